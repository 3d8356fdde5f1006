#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChartApp;
class XChFieldDef;

// Asks the project that owns the object for the field definition of the object's id (profile
// lines, summary and index items name their field by their own id). With out, the definition
// is stored there; without, only whether it exists is answered. False for null, for an object
// that is no stored object and for one that belongs to no project.
bool ForwardIdToOwner(XObj* object, XPtr<XChFieldDef>* out);
// The field definition that the object names by its id, or false and null.
bool DispatchToObjectHandler(XObj* object, XPtr<XChFieldDef>& out);

// The application behind a model object: for a project its own, for any other object that of
// the project that owns it. Null when there is none (an object outside a project, a project
// made without the application).
XChartApp* QueryNestedObject(XObj* object);

}  // namespace ywx

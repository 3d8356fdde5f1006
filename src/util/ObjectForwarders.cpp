/*
 * Starts from a model object, finds the project that owns it and asks that project for a field
 * definition or for the application. Both public lookups rest on OwningProject, and any missing
 * link in the chain ends them with false or null.
 */
#include "util/ObjectForwarders.h"

#include "core/CDataUnknown.h"
#include "core/XChartApp.h"
#include "core/XDataUnknown.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"

namespace ywx {

namespace {

// The project whose factory owns the object, or the object itself when it is a project.
XProject* OwningProject(XObj* object)
{
    if (!object) {
        return nullptr;
    }
    if (XProject* project = object->AsProject()) {
        return project;
    }
    const XPtr<XObject> stored = XPtr<XObject>::Cast(object);
    XObj* factory = stored ? stored->GetFactory() : nullptr;
    return factory ? factory->AsProject() : nullptr;
}

}  // namespace

bool ForwardIdToOwner(XObj* object, XPtr<XChFieldDef>* out)
{
    // Cleared before any check, so that a failed lookup leaves no earlier definition in the
    // caller's pointer.
    if (out) {
        out->ResetObjectPtr();
    }
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    XProject* project = data ? OwningProject(object) : nullptr;
    // The project is only looked up when data is set, so data cannot be null here.
    return project && project->FindFieldDef(data->GetId(), out);
}

bool DispatchToObjectHandler(XObj* object, XPtr<XChFieldDef>& out)
{
    return ForwardIdToOwner(object, &out) && out;
}

XChartApp* QueryNestedObject(XObj* object)
{
    XProject* project = OwningProject(object);
    XIFHolder* holder = project ? project->GetApplicationServices() : nullptr;
    return holder ? holder->GetChartApp() : nullptr;
}

}  // namespace ywx

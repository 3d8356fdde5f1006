#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CProject;
class XObj;

// Builds a template from a box of an open chart. The folder the path lies in decides the kind:
// the box design template folder gives a box design template, the branch template folder a
// branch template, the temporary folder and the folder of designs with box designs a design
// template that also carries the box's box design, any other a design template. The template
// takes the source project's design texts. When the path names a file the template is saved
// there as a template file (history discarded); a path that names only a folder saves nothing.
//
// Answers -2 for a missing box, else the builder's or the save's result code; on success out
// (when given) receives the template, on failure it is left as it was and the template is
// dropped, an existing file left untouched.
int32_t CreateTemplateFromBox(XObj* box, const QString& path, XPtr<CProject>* out);

// Installs what the new-project code needs of templates; once at start-up.
void InstallTemplateEntries();

}  // namespace ywx

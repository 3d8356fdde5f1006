#pragma once

#include "core/XPtr.h"

namespace ywx {
class XProject;
}
namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

// A box's own instance of the project's default layout, fitted by the layout service to the
// layout that the box's style names. False when the project has no default layout or no
// instance could be made.
bool MakeBoxLayoutInstance(XProject* project, ywxl6::ILSBoxLayout* styleLayout,
                           XPtr<ywxl6::ILSBoxLayout>* out);

}  // namespace ywx

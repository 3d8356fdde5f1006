/*
 * Asks the project for a single style setting and trusts the byte only if the mask still carries
 * its bit afterwards.
 */
#include "panels/info/ReadStyleFlag64.h"

#include "core/XProject.h"
#include "styles/CProjectStyle.h"

namespace ywx {

uint8_t ReadStyleFlag64(XProject* project)
{
    if (!project) {
        return 0;
    }
    CProjectStyle style(CProjectStyle::kMaskSetting40);
    if (!project->GetProjectStyle(style) || !(style.mask & CProjectStyle::kMaskSetting40)) {
        return 0;
    }
    return style.setting40;
}

}  // namespace ywx

/*
 * Derives a new layout from the project's default one, lets the layout service fit it to the
 * style's layout, and hands it out.
 */
#include "styles/BoxLayoutInstance.h"

#include "core/CDataCached.h"
#include "core/XProject.h"
#include "styles/IBoxLayoutService.h"
#include "styles/IL6BoxLayout.h"

namespace ywx {

bool MakeBoxLayoutInstance(XProject* project, ywxl6::ILSBoxLayout* styleLayout,
                           XPtr<ywxl6::ILSBoxLayout>* out)
{
    XPtr<CDataCached> defaultLayout;
    if (!project || !project->GetDefaultBoxLayout(&defaultLayout)) {
        return false;
    }
    auto layout = XPtr<ywxl6::ILSBoxLayout>::Cast(defaultLayout.Root());
    XPtr<ywxl6::ILSBoxLayout> instance;
    if (!layout || !layout->CreateDerivedLayout(&instance, false) || !instance) {
        return false;
    }
    // Without a service the instance stays unfitted, and the call still succeeds.
    if (ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot()) {
        service->ApplyLayout(instance.Get(), styleLayout, 0);
    }
    // A null out is allowed; the result then tells only whether an instance could be made.
    if (out) {
        *out = instance;
    }
    return true;
}

}  // namespace ywx

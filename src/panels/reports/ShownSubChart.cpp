#include "panels/reports/ShownSubChart.h"

#include "entities/XChSubChart.h"
#include "scene/CQVChart.h"
#include "view/CQVView.h"

namespace ywx {

XPtr<XObj> GetShownSubChart(ISelectionChange* source)
{
    auto* view = dynamic_cast<CQVView*>(source);
    CQVChart* scene = view ? view->GetChart() : nullptr;
    XPtr<XChSubChart> subChart;
    if (!scene || !scene->GetSubChart(subChart) || !subChart) {
        return {};
    }
    return XPtr<XObj>(subChart.Get());
}

}  // namespace ywx

/*
 * Narrows a panel's selection source to chart data: any source can name its object, only a CQVView
 * its sub-chart.
 */
#include "panels/common/ShownSubChart.h"

#include "app/CSelection.h"
#include "view/CQVView.h"

namespace ywx {

XObj* GetShownObject(ISelectionChange* source)
{
    return source ? source->GetChartDataObject() : nullptr;
}

XChSubChart* GetShownSubChart(ISelectionChange* source)
{
    auto* view = dynamic_cast<CQVView*>(source);
    return view ? FindShownSubChart(view->GetChart()) : nullptr;
}

}  // namespace ywx

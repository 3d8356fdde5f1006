#include "app/CQVREditChart.h"

namespace ywx {

CQVREditChart::CQVREditChart(XChart* chart, const CQVChartAttr* attr, IEditChartOwner* owner)
    : CQVEditChartBase(chart, attr), m_owner(owner)
{
}

bool CQVREditChart::RemoveView(CQVView* view)
{
    if (!CQVEditChartBase::RemoveView(view)) {
        return false;
    }
    if (GetViews().empty() && m_owner != nullptr) {
        // The owner deletes this scene: nothing of it is touched afterwards.
        m_owner->RemoveScene(this);
    }
    return true;
}

}  // namespace ywx

#include "view/CQVView.h"

#include "scene/CQVChart.h"

namespace ywx {

CQVView::CQVView(QWidget* parent) : QAbstractScrollArea(parent) {}

CQVView::~CQVView() = default;

bool CQVView::ShowChart(XChart* /*chart*/, XChPosition* /*root*/, const CQVChartAttr* /*options*/)
{
    // Not done yet: no scene is built.
    return false;
}

CQVChart* CQVView::GetChart() const
{
    return nullptr;
}

XChart* CQVView::GetChartObject() const
{
    return nullptr;
}

}  // namespace ywx

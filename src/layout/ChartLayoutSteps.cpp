// The steps of the chart layout pass that read chart-wide values, classify the boxes, and place
// free-form branches at their stored positions.

#include <algorithm>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "layout/ContourRect.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/ChartGeometry.h"
#include "styles/CChartStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

constexpr double kEps = 1e-6;
constexpr int kLastOrientation = 3;
// The position layout fields that hold a free-form box's stored location.
constexpr uint32_t kFreeFormLocationMask = CPosLayout::kMaskOffset | CPosLayout::kMaskFlag100000;

// Both kinds looked for in one walk, which ends once both are found.
struct SBoxKindsFound {
    bool freeForm = false;
    bool multiRecord = false;
};

bool FoundBothBoxKinds(CQVGroupBox* box, void* context)
{
    auto& found = *static_cast<SBoxKindsFound*>(context);
    if (!found.freeForm && box->GetFreeFormRouting(nullptr)) {
        found.freeForm = true;
    }
    if (!found.multiRecord && box->IsMultiRecord()) {
        found.multiRecord = true;
    }
    return found.freeForm && found.multiRecord;
}

// Every box of the tree, hidden, collapsed and inner boxes included.
constexpr int kWalkEverything = kWalkHidden | kWalkCollapsed | kWalkInner;

}  // namespace

CDRect GetContourRect(const nsLayout::IContour& contour, bool alternate)
{
    double l = 0.0;
    double t = 0.0;
    double r = 0.0;
    double b = 0.0;
    contour.GetRect(&l, &t, &r, &b, alternate);
    return CDRect(l, t, r, b);
}

void CQVChart::ReadChartStyleValue()
{
    CChartStyle style(CChartStyle::kMaskChartValue1);
    ReadChartStyle(style);
    // Values the tree layout does not know count as top down.
    const int value = style.chartValue1;
    m_orientationValue = value >= 0 && value <= kLastOrientation ? value : 0;
}

void CQVChart::UpdateBoxKindFlags()
{
    m_hasFreeFormBoxes = false;
    m_hasMultiRecordBoxes = false;
    if (m_rootGroupBox == nullptr) {
        return;
    }
    SBoxKindsFound found;
    m_rootGroupBox->FindFirstBox(&FoundBothBoxKinds, kWalkEverything, &found);
    m_hasFreeFormBoxes = found.freeForm;
    m_hasMultiRecordBoxes = found.multiRecord;
}

void CQVChart::RecalcLineLabels()
{
    for (CQVLineLabel* label : m_lineLabels) {
        label->RecalcUnplaced();
    }
}

bool CQVChart::FitFreeFormBranches()
{
    if (!m_hasFreeFormBoxes || m_rootGroupBox == nullptr) {
        return false;
    }
    // Each free-form box goes to its stored location with its branch.
    auto place = [](CQVGroupBox* box, const CDPoint& /*origin*/, CDPoint& target, void*) {
        XChPosition* position = box->GetPosition();
        if (position == nullptr || !box->GetFreeFormRouting(nullptr)) {
            return false;
        }
        CPosLayout layout(kFreeFormLocationMask);
        if (!position->GetPositionLayout(layout, box->GetChart() != nullptr)) {
            layout.offset = CPairD{0.0, 0.0};
        }
        target = CDPoint(std::max(layout.offset.first, 0.0), std::max(layout.offset.second, 0.0));
        return true;
    };
    m_rootGroupBox->MoveBoxesTo(place, nullptr);

    RouteAuxLines();
    const CDRect lines = GetAuxLineBounds(true);
    RecalcAttachedObjects();
    const CDRect objects = GetAttachedObjectBounds(true);
    CDRect u = GetContentBounds(true, true);
    u.UnionWith(lines);
    u.UnionWith(objects);

    if (u.left < -kEps || u.top < -kEps) {
        const CDPoint d(-std::min(u.left, 0.0), -std::min(u.top, 0.0));
        m_rootGroupBox->OffsetBy(d.x, d.y);
        MoveAuxLines(d);
        MoveFreeObjects(d, kFreeObjectsAll);
    }
    // The content moved right and down by what lay left of and above the origin.
    if (u.left < 0) {
        u.right -= u.left;
        u.left = 0;
    }
    if (u.top < 0) {
        u.bottom -= u.top;
        u.top = 0;
    }
    bool grew = false;
    CDSize size = GetContentSize();
    if (size.cx + kEps < u.right) {
        size.cx = u.right;
        grew = true;
    }
    const double bottom = GetMaxFooterHeight(false) + u.bottom;
    if (size.cy + kEps < bottom) {
        size.cy = bottom;
        grew = true;
    }
    SetContentSize(size);
    return grew;
}

}  // namespace ywx

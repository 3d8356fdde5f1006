/*
 * Finds the chart position behind an auxiliary line's end and does the side geometry for its
 * routes. An end is resolved from the chart's root position, which decides whether the record is
 * asked by sub-chart or by chart. CustomRoute combines attach points, a direction code and three
 * user offsets into a six-point path.
 */
#include "scene/AuxLineRouting.h"

#include <cmath>

#include "boxes/CQVBox.h"
#include "model/CRecord.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"

namespace ywx {

XChPosition* AuxEndRoot(const CQVChart& chart)
{
    // The chart's own root object wins; the model chart's root position is used only when there is
    // none.
    XChPosition* root = chart.GetRootModelObject();
    if (root == nullptr && chart.GetModelChart() != nullptr) {
        root = chart.GetModelChart()->GetRootPosition();
    }
    return root;
}

XChPosition* FindAuxEndPosition(const CQVChart& chart, XObj* end)
{
    // Tested here too, so that an end that is no record, null included, costs no root lookup.
    if (dynamic_cast<CRecord*>(end) == nullptr) {
        return nullptr;
    }
    return FindAuxEndPosition(AuxEndRoot(chart), end);
}

XChPosition* FindAuxEndPosition(XChPosition* root, XObj* end)
{
    auto* record = dynamic_cast<CRecord*>(end);
    if (record == nullptr || root == nullptr) {
        return nullptr;
    }
    if (CDataUnknown* subChart = root->GetSubChartObject()) {
        return record->GetPositionInSubChart(subChart);
    }
    // Positions of a chart without sub-charts: the record's one in this chart, never one
    // of another chart that has no sub-chart either.
    CDataUnknown* chartObject = root->GetChartObject();
    return chartObject != nullptr ? record->GetPositionInChart(chartObject) : nullptr;
}

// One top or bottom side is enough for the up-down code. With sides left and top, a = (1, 1) and b
// = (3, 0), the result is 0x2000 | 0x100 = 0x2100. Equal coordinates count as back.
int DirectionCode(int sideA, int sideB, const CDPoint& a, const CDPoint& b)
{
    const auto upDown = [](int side) { return side == kAuxSideTop || side == kAuxSideBottom; };
    if (upDown(sideA) || upDown(sideB)) {
        return kAuxDirectionUpDown | (b.x > a.x ? kAuxDirectionForward : kAuxDirectionBack);
    }
    return kAuxDirectionAcross | (b.y > a.y ? kAuxDirectionForward : kAuxDirectionBack);
}

void SideDirection(int side, int direction[2])
{
    switch (side) {
        case kAuxSideLeft:
            direction[0] = -1;
            direction[1] = 0;
            break;
        case kAuxSideTop:
            direction[0] = 0;
            // Negative because y grows downwards.
            direction[1] = -1;
            break;
        case kAuxSideRight:
            direction[0] = 1;
            direction[1] = 0;
            break;
        case kAuxSideBottom:
            direction[0] = 0;
            direction[1] = 1;
            break;
        default:
            break;
    }
}

void MovePointBySide(CDPoint& point, int side, double d)
{
    switch (side) {
        case kAuxSideLeft:
            point.x -= d;
            break;
        case kAuxSideTop:
            point.y -= d;
            break;
        case kAuxSideRight:
            point.x += d;
            break;
        case kAuxSideBottom:
            point.y += d;
            break;
        default:
            break;
    }
}

namespace {

constexpr size_t kCustomOffsetCount = 3;

// Moves a point out of its side by d: along x for a left or right side, else along y.
CDPoint MoveOut(CDPoint point, int side, double d)
{
    // The sign of d is not turned by the side, unlike in MovePointBySide: a positive d goes right
    // or down even from a left or top side.
    if (IsSideways(side)) {
        point.x += d;
    } else {
        point.y += d;
    }
    return point;
}

}  // namespace

bool CustomRoute(const CQVBox* boxA, uint8_t sideA, const CQVBox* boxB, uint8_t sideB,
                 AuxLinePath* path, const std::vector<double>* offsets)
{
    // The null test on offsets must precede the size test. Each refusal returns before the path is
    // written, so the caller's path stays as it was.
    if (boxA == nullptr || boxB == nullptr || path == nullptr || offsets == nullptr ||
        offsets->size() != kCustomOffsetCount) {
        return false;
    }
    const std::vector<double>& o = *offsets;
    if (o[0] == 0.0 && o[1] == 0.0 && o[2] == 0.0) {
        return false;
    }
    // Offsets that are not finite make no route; the line goes around the boxes instead.
    if (!std::isfinite(o[0]) || !std::isfinite(o[1]) || !std::isfinite(o[2])) {
        return false;
    }
    CDPoint pa;
    CDPoint pb;
    boxA->GetAttachPoint(sideA, pa);
    boxB->GetAttachPoint(sideB, pb);
    // The attach points above need the full side codes; the direction tests need the side alone.
    const int a = sideA & kAuxSideMask;
    const int b = sideB & kAuxSideMask;
    const bool horizontalExits = (DirectionCode(a, b, pa, pb) & kAuxDirectionAcross) != 0;
    const CDPoint r = MoveOut(pa, a, o[0]);
    const CDPoint s = MoveOut(pb, b, o[2]);
    // Each segment runs along one axis. For a right side at (2, 5), a left side at (6, 8) and
    // offsets 1, 2, -1, r is (3, 5) and s is (5, 8); the second offset is subtracted, so w is (3,
    // 3), and c is (5, 3), with x from s and y from w.
    const CDPoint w = horizontalExits ? CDPoint(r.x, r.y - o[1]) : CDPoint(r.x - o[1], r.y);
    const CDPoint c = horizontalExits ? CDPoint(s.x, w.y) : CDPoint(w.x, s.y);
    *path = {pa, r, w, c, s, pb};
    return true;
}

}  // namespace ywx

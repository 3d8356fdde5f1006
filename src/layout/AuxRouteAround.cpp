#include <algorithm>
#include <climits>
#include <cmath>

#include "boxes/CQVBox.h"
#include "scene/AuxLineRouting.h"
#include "scene/CQVChart.h"

namespace ywx {

namespace {

// A narrow gap costs up to this much.
constexpr int kNarrowGapCost = 25;
// A gap where the lane can only sit in the middle.
constexpr int kMiddleOnlyCost = 60;
constexpr double kMoveTolerance = 1e-6;

// The coordinate the sweep moves along: x for a vertical channel, y for a horizontal one.
double& Along(CDPoint& p, bool vertical)
{
    return vertical ? p.x : p.y;
}
double Along(const CDPoint& p, bool vertical)
{
    return vertical ? p.x : p.y;
}

bool Moved(const CDPoint& a, const CDPoint& b)
{
    return std::fabs(a.x - b.x) > kMoveTolerance || std::fabs(a.y - b.y) > kMoveTolerance;
}

// Whether the sweep has not passed its limit yet.
bool BeforeLimit(int direction, const CDPoint& p, double limit)
{
    switch (direction) {
        case CEdgeIndex::kDirectionRight:
            return p.x <= limit;
        case CEdgeIndex::kDirectionLeft:
            return p.x >= limit;
        case CEdgeIndex::kDirectionUp:
            return p.y >= limit;
        case CEdgeIndex::kDirectionDown:
            return p.y <= limit;
        default:
            return false;
    }
}

// The channel's far end: from the lane across to the height (or x) of P4.
CDPoint ChannelEnd(const CDPoint& lane, const CDPoint& p4, bool vertical)
{
    return vertical ? CDPoint(lane.x, p4.y) : CDPoint(p4.x, lane.y);
}

int64_t Magnitude(int64_t v)
{
    return v < 0 ? -v : v;
}

}  // namespace

int CQVAuxLine::CAroundBoxBuilder::Route(AuxLinePath& points, uint8_t side0, uint8_t side1)
{
    if (m_fromBox == nullptr || m_toBox == nullptr || m_chart == nullptr) {
        return kNoRoute;
    }
    CDRect label;
    CDRect bounds;
    MakeEndPoints(points, side0, side1, label, bounds);
    const int direction =
        DirectionCode(side0 & kAuxSideMask, side1 & kAuxSideMask, points[0], points[5]);
    return SweepChannel(points, direction, label, bounds);
}

void CQVAuxLine::CAroundBoxBuilder::MakeEndPoints(AuxLinePath& points, uint8_t side0, uint8_t side1,
                                                  CDRect& label, CDRect& bounds) const
{
    CDRect r0;
    CDRect r1;
    m_fromBox->GetRect(r0, false);
    m_toBox->GetRect(r1, false);
    bounds = CDRect(std::min(r0.left, r1.left), std::min(r0.top, r1.top),
                    std::max(r0.right, r1.right), std::max(r0.bottom, r1.bottom));
    const bool hasLabel = GetLabelRect(label);
    const double step = hasLabel ? kLabelStep : kPlainStep;
    const int k0 = side0 & kAuxSideMask;
    const int k1 = side1 & kAuxSideMask;
    const double w = label.Width();
    const double h = label.Height();
    const double ext = IsSideways(k1) ? w : h;
    CDPoint p0;
    CDPoint p5;
    m_fromBox->GetAttachPoint(side0, p0);
    m_toBox->GetAttachPoint(side1, p5);
    CDPoint p1 = p0;
    CDPoint p4 = p5;
    MovePointBySide(p1, k0, step);
    MovePointBySide(p4, k1, step + ext);
    // The label sits beside box 1, next to where the line enters it.
    switch (k1) {
        case kAuxSideLeft:
            label.Offset(r1.left - w / 2, p4.y);
            break;
        case kAuxSideTop:
            label.Offset(p4.x, r1.top - h / 2);
            break;
        case kAuxSideRight:
            label.Offset(r1.right + w / 2, p4.y);
            break;
        case kAuxSideBottom:
            label.Offset(p4.x, r1.bottom + h / 2);
            break;
        default:
            break;
    }
    bounds.Inflate(step, step);
    switch (k1) {
        case kAuxSideLeft:
            bounds.left -= ext;
            break;
        case kAuxSideTop:
            bounds.top -= ext;
            break;
        case kAuxSideRight:
            bounds.right += ext;
            break;
        case kAuxSideBottom:
            bounds.bottom += ext;
            break;
        default:
            break;
    }
    points[0] = p0;
    points[1] = p1;
    points[4] = p4;
    points[5] = p5;
}

int CQVAuxLine::CAroundBoxBuilder::SweepChannel(AuxLinePath& points, int direction,
                                                const CDRect& label, const CDRect& bounds) const
{
    const CEdgeIndex* index = GetEdgeIndex();
    if (index == nullptr || !index->IsBuilt()) {
        return kNoRoute;
    }
    const bool vertical = (direction & kAuxDirectionUpDown) != 0;
    const bool towardSmaller = (direction & CEdgeIndex::kTowardSmaller) != 0;
    const CDPoint p1 = points[1];
    const CDPoint p4 = points[4];
    CDPoint p2 = vertical ? CDPoint(p4.x, p1.y) : CDPoint(p1.x, p4.y);
    double limit = Along(p1, vertical);
    const double hi = vertical ? bounds.right : bounds.bottom;
    const double lo = vertical ? bounds.left : bounds.top;
    const double span = hi - lo;
    // The sweep starts at the far edge of the bounds and ends at the near one.
    if (towardSmaller) {
        Along(p2, vertical) = std::max(Along(p2, vertical), hi);
        limit = std::min(limit, lo);
    } else {
        Along(p2, vertical) = std::min(Along(p2, vertical), lo);
        limit = std::max(limit, hi);
    }
    CDPoint p3 = vertical ? CDPoint(p2.x, p4.y) : CDPoint(p4.x, p2.y);
    int64_t best = INT_MAX;
    CDPoint bestLane = p2;
    CDPoint previous = p2;
    // The weights the legs P1-P2 and P3-P4 cross, kept up to date as the channel moves: the
    // first loses an edge each time the channel passes one, the second counts down to P4 and
    // up beyond it.
    // Every lane spans the same stretch across the sweep.
    CEdgeIndex::CStretchCosts lanes(*index, GetLineWidth());
    int64_t cost0 = index->CrossingCost(p2, p1, 0.0);
    int64_t cost1 = -int64_t{index->CrossingCost(p3, p4, 0.0)};
    while (BeforeLimit(direction, p2, limit)) {
        CDPoint a;
        int wa = 0;
        if (index->FindNextEdge(p2, direction, &a, &wa) && Moved(a, p2)) {
            p2 = a;
            cost0 -= wa;
            CDPoint b;
            int wb = 0;
            if (index->FindNextEdge(p3, direction, &b, &wb)) {
                p3 = b;
                cost1 += wb;
            }
        } else {
            if (Along(p2, vertical) == limit) {
                break;
            }
            Along(p2, vertical) = limit;
        }
        const double gap = std::fabs(Along(p2, vertical) - Along(previous, vertical));
        int64_t pen = 0;
        if (span != 0.0) {
            const double narrow = std::trunc((1.0 - gap / span) * kNarrowGapCost);
            // A gap wider than the bounds earns nothing back.
            pen = narrow > 0.0 && std::isfinite(narrow) ? static_cast<int64_t>(narrow) : 0;
        }
        CDPoint lane;
        pen += ChooseLane(points, p2, p3, vertical, limit, previous, label, lane);
        previous = p2;
        const CDPoint laneEnd = vertical ? CDPoint(lane.x, p3.y) : CDPoint(p3.x, lane.y);
        const int64_t total = pen + Magnitude(cost1) + Magnitude(cost0) +
                              lanes.CrossingCost(lane, laneEnd);
        if (total < best) {
            best = total;
            bestLane = lane;
        }
    }
    if (best >= 0) {
        points[2] = bestLane;
        points[3] = ChannelEnd(bestLane, p4, vertical);
    }
    return static_cast<int>(std::clamp<int64_t>(best, INT_MIN, INT_MAX));
}

int CQVAuxLine::CAroundBoxBuilder::ChooseLane(AuxLinePath& points, const CDPoint& p2,
                                              const CDPoint& p3, bool vertical, double limit,
                                              const CDPoint& previous, const CDRect& label,
                                              CDPoint& lane) const
{
    const double here = Along(p2, vertical);
    const double before = Along(previous, vertical);
    double candidates[3];
    size_t count = 0;
    candidates[count++] = here == limit ? limit : (here + before) / 2;
    const double c4 = Along(points[4], vertical);
    const double c1 = Along(points[1], vertical);
    if (IsInHalfOpenRange(c4, here, before)) {
        candidates[count++] = c4;
    }
    if (IsInHalfOpenRange(c1, here, before)) {
        candidates[count++] = c1;
    }
    // A lane in line with P1 or P4 saves a bend; the middle is taken only when there is none.
    const size_t first = count > 1 ? 1 : 0;
    int best = INT_MAX;
    lane = previous;
    for (size_t i = first; i < count; ++i) {
        CDPoint at = previous;
        Along(at, vertical) = candidates[i];
        points[2] = at;
        points[3] = ChannelEnd(at, points[4], vertical);
        const int cost = BendCost(points) + RectCrossCost(points, label);
        if (cost < best) {
            best = cost;
            lane = at;
        }
    }
    points[2] = p2;
    points[3] = p3;
    return count == 1 ? best + kMiddleOnlyCost : best;
}

}  // namespace ywx

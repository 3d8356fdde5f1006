/*
 * Chooses the middle lane of a six-point route between two boxes. Route has the builder set the
 * end points, derives the direction from them and calls Sweep. Sweep moves points 2 and 3 together
 * across the bounds, scores a lane at each stop, and writes the cheapest back. The result is that
 * lane's cost, or kNoRoute when a box is missing or the index is not built.
 */
#pragma once

// The channel sweep of the around-box router done the plain way, one edge line at a time with
// a full crossing-cost search per lane: what the router's own sweep must match exactly, lane
// for lane and point for point.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "scene/AuxLineRouting.h"
#include "scene/CEdgeIndex.h"
#include "scene/CQVAuxLine.h"

namespace plainsweep {

// The coordinate the sweep moves: a vertical lane shifts in x, a horizontal one in y. It is a
// reference so callers can set it.
inline double& AlongOf(ywx::CDPoint& p, bool vertical)
{
    return vertical ? p.x : p.y;
}

inline bool MovedFrom(const ywx::CDPoint& a, const ywx::CDPoint& b)
{
    constexpr double kTolerance = 1e-6;
    return std::fabs(a.x - b.x) > kTolerance || std::fabs(a.y - b.y) > kTolerance;
}

inline bool NotPastLimit(int direction, const ywx::CDPoint& p, double limit)
{
    switch (direction) {
        case ywx::CEdgeIndex::kDirectionRight:
            return p.x <= limit;
        case ywx::CEdgeIndex::kDirectionLeft:
            return p.x >= limit;
        case ywx::CEdgeIndex::kDirectionUp:
            return p.y >= limit;
        case ywx::CEdgeIndex::kDirectionDown:
            return p.y <= limit;
        default:
            // An unknown direction ends the sweep before its first lane, so the starting lane is
            // kept at cost INT_MAX.
            return false;
    }
}

// The sweep over points whose P0, P1, P4 and P5 are set.
inline int Sweep(const ywx::CQVAuxLine::CAroundBoxBuilder& builder, const ywx::CEdgeIndex& index,
                 ywx::AuxLinePath& points, int direction, const ywx::CDRect& label,
                 const ywx::CDRect& bounds)
{
    using ywx::CDPoint;
    if (!index.IsBuilt()) {
        return ywx::CQVAuxLine::CBaseBuilder::kNoRoute;
    }
    const bool vertical = (direction & ywx::kAuxDirectionUpDown) != 0;
    const bool towardSmaller = (direction & ywx::CEdgeIndex::kTowardSmaller) != 0;
    const CDPoint p1 = points[1];
    const CDPoint p4 = points[4];
    CDPoint p2 = vertical ? CDPoint(p4.x, p1.y) : CDPoint(p1.x, p4.y);
    double limit = vertical ? p1.x : p1.y;
    const double hi = vertical ? bounds.right : bounds.bottom;
    const double lo = vertical ? bounds.left : bounds.top;
    const double span = hi - lo;
    // The range runs from p4's coordinate to p1's, widened to the bounds. Toward larger values
    // with bounds 0 to 10, p4 at 4 and p1 at 12, it starts at 0 and ends at 12.
    if (towardSmaller) {
        AlongOf(p2, vertical) = std::max(AlongOf(p2, vertical), hi);
        limit = std::min(limit, lo);
    } else {
        AlongOf(p2, vertical) = std::min(AlongOf(p2, vertical), lo);
        limit = std::max(limit, hi);
    }
    CDPoint p3 = vertical ? CDPoint(p2.x, p4.y) : CDPoint(p4.x, p2.y);
    int64_t best = INT_MAX;
    CDPoint bestLane = p2;
    CDPoint previous = p2;
    // Running costs of the two legs, updated per edge instead of searched again. With edges of
    // weight 1, a cost0 of 3 falls to 0 as p2 reaches p1, then goes to -1 beyond it, which the
    // absolute value counts as 1. cost1 starts negative and climbs the same way.
    int64_t cost0 = index.CrossingCost(p2, p1, 0.0);
    int64_t cost1 = -int64_t{index.CrossingCost(p3, p4, 0.0)};
    while (NotPastLimit(direction, p2, limit)) {
        CDPoint a;
        int wa = 0;
        if (index.FindNextEdge(p2, direction, &a, &wa) && MovedFrom(a, p2)) {
            p2 = a;
            cost0 -= wa;
            CDPoint b;
            int wb = 0;
            if (index.FindNextEdge(p3, direction, &b, &wb)) {
                p3 = b;
                cost1 += wb;
            }
        } else {
            // With no further edge, p2 jumps to the limit for one last lane; the exact comparison
            // holds because the value was assigned from limit.
            if (AlongOf(p2, vertical) == limit) {
                break;
            }
            AlongOf(p2, vertical) = limit;
        }
        const double gap = std::fabs(AlongOf(p2, vertical) - AlongOf(previous, vertical));
        int64_t pen = 0;
        if (span != 0.0) {
            // Narrow gaps cost more: with span 10, a gap of 5 gives 12.5, cut to 12, and a gap of
            // 10 or more gives 0.
            const double narrow = std::trunc((1.0 - gap / span) * 25);
            pen = narrow > 0.0 && std::isfinite(narrow) ? static_cast<int64_t>(narrow) : 0;
        }
        CDPoint lane;
        pen += builder.ChooseLane(points, p2, p3, vertical, limit, previous, label, lane);
        // Updated only now, since the gap and ChooseLane both need the former stop.
        previous = p2;
        const CDPoint laneEnd = vertical ? CDPoint(lane.x, p3.y) : CDPoint(p3.x, lane.y);
        const int64_t total = pen + std::abs(cost1) + std::abs(cost0) +
                              index.CrossingCost(lane, laneEnd, builder.GetLineWidth());
        // Strictly less, so the first of equally cheap lanes wins.
        if (total < best) {
            best = total;
            bestLane = lane;
        }
    }
    if (best >= 0) {
        points[2] = bestLane;
        points[3] = vertical ? CDPoint(bestLane.x, p4.y) : CDPoint(p4.x, bestLane.y);
    }
    return static_cast<int>(std::clamp<int64_t>(best, INT_MIN, INT_MAX));
}

// The whole route of one pair of side codes, as CAroundBoxBuilder::Route makes it.
inline int Route(const ywx::CQVAuxLine::CAroundBoxBuilder& builder, const ywx::CEdgeIndex& index,
                 ywx::AuxLinePath& points, uint8_t side0, uint8_t side1)
{
    if (builder.GetBox(0) == nullptr || builder.GetBox(1) == nullptr) {
        return ywx::CQVAuxLine::CBaseBuilder::kNoRoute;
    }
    ywx::CDRect label;
    ywx::CDRect bounds;
    // Must come before DirectionCode, which reads points 0 and 5.
    builder.MakeEndPoints(points, side0, side1, label, bounds);
    const int direction = ywx::DirectionCode(side0 & ywx::kAuxSideMask, side1 & ywx::kAuxSideMask,
                                             points[0], points[5]);
    return Sweep(builder, index, points, direction, label, bounds);
}

}  // namespace plainsweep

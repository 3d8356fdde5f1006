/*
 * Builds a displaced auxiliary line between two boxes and prices it. Route steps out from both
 * attach points, compares the two step directions to choose an L, a step or a bracket, and reduces
 * that shape to three signed offsets for CustomRoute. The resulting points are then priced by
 * their crossings with the outlines of both boxes and by their bends, so a lower result means a
 * better line.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "boxes/CQVBox.h"
#include "scene/AuxLineRouting.h"

namespace ywx {

namespace {

// What a shape costs that the displaced route cannot make.
constexpr int kNoShapeCost = 1000;

}  // namespace

int CQVAuxLine::CUnderBoxBuilder::TwoBoxCrossCost(const AuxLinePath& points) const
{
    if (m_fromBox == nullptr || m_toBox == nullptr) {
        return 0;
    }
    CDRect r0;
    CDRect r1;
    m_fromBox->GetRect(r0, false);
    m_toBox->GetRect(r1, false);
    const auto sides = [](const CDRect& r, CDPoint(*out)[2]) {
        out[0][0] = {r.left, r.top};
        out[0][1] = {r.right, r.top};
        out[1][0] = {r.right, r.top};
        out[1][1] = {r.right, r.bottom};
        out[2][0] = {r.right, r.bottom};
        out[2][1] = {r.left, r.bottom};
        out[3][0] = {r.left, r.bottom};
        out[3][1] = {r.left, r.top};
    };
    CDPoint edges[8][2];
    sides(r0, edges);
    sides(r1, edges + 4);
    return CountEdgeCrossings(points, edges, 8);
}

// Without both boxes it returns kNoRoute and leaves points as they were.
int CQVAuxLine::CUnderBoxBuilder::Route(AuxLinePath& points, uint8_t side0, uint8_t side1)
{
    if (m_fromBox == nullptr || m_toBox == nullptr) {
        return kNoRoute;
    }
    CDPoint c0;
    CDPoint c1;
    m_fromBox->GetAttachPoint(side0, c0);
    m_toBox->GetAttachPoint(side1, c1);
    const int k0 = side0 & kAuxSideMask;
    const int k1 = side1 & kAuxSideMask;
    CDRect label;
    const bool hasLabel = GetLabelRect(label);
    const double step = hasLabel ? kLabelStep : kPlainStep;
    // Only B's end is lengthened to make room for the label, by its width on a sideways side and
    // by its height otherwise.
    const double ext = !hasLabel ? 0.0 : IsSideways(k1) ? label.Width() : label.Height();
    CDPoint a = c0;
    CDPoint b = c1;
    MovePointBySide(a, k0, step);
    MovePointBySide(b, k1, step + ext);
    const CDPoint e0(c0.x - a.x, c0.y - a.y);
    const CDPoint e1(c1.x - b.x, c1.y - b.y);
    const bool horizontal = (DirectionCode(k0, k1, c0, c1) & kAuxDirectionAcross) != 0;
    // The cost of one displaced shape into out: 1000 more when it cannot be made.
    const auto price = [&](double d1, double d2, double d3, AuxLinePath& out) {
        const std::vector<double> offsets{d1, d2, d3};
        const bool made = CustomRoute(m_fromBox, side0, m_toBox, side1, &out, &offsets);
        // Summed in 64 bits and capped, so a huge cost saturates at INT_MAX instead of wrapping to
        // a cheap one.
        const int64_t cost =
            int64_t{made ? 0 : kNoShapeCost} + TwoBoxCrossCost(out) + BendCost(out);
        return static_cast<int>(std::min<int64_t>(cost, INT_MAX));
    };

    if (e0.x * e1.x + e0.y * e1.y == 0.0) {
        // At right angles: an L, turning first at A's or at B's coordinate.
        const double d1 = e0.x != 0.0 ? -e0.x : -e0.y;
        // The vectors point back to the boxes, so negating gives the outward step: c1.x = 10 and
        // b.x = 30 make e1.x = -20 and d3 = 20.
        const double d3 = e1.x != 0.0 ? -e1.x : -e1.y;
        const double dist = horizontal ? a.y - b.y : a.x - b.x;
        int best = INT_MAX;
        for (const double d2 : {0.0, dist}) {
            // Each try starts from the caller's points, not from the other try's result; on equal
            // costs the first one, with d2 = 0, stays.
            AuxLinePath scratch = points;
            const int cost = price(d1, d2, d3, scratch);
            if (cost < best) {
                best = cost;
                points = scratch;
            }
        }
        return best;
    }
    double d1 = 0.0;
    double d2 = 0.0;
    double d3 = 0.0;
    if (k0 != k1) {
        // Facing each other (or away): a step with its middle leg halfway between the ends.
        d1 = (IsSideways(k0) ? c1.x - c0.x : c1.y - c0.y) / 2;
        d2 = horizontal ? c0.y - c1.y : c0.x - c1.x;
        // Measured from B's end, so its sign is opposite to d1: with x at 0 and 100, d1 = 50 and
        // d3 = -50 both reach 50.
        d3 = (IsSideways(k1) ? c0.x - c1.x : c0.y - c1.y) / 2;
    } else {
        // The same side: a bracket along the outermost of the two stepped-out points.
        double m = 0.0;
        switch (k0) {
            case kAuxSideLeft:
                m = std::min(a.x, b.x);
                break;
            case kAuxSideRight:
                m = std::max(a.x, b.x);
                break;
            case kAuxSideTop:
                m = std::min(a.y, b.y);
                break;
            default:
                m = std::max(a.y, b.y);
                break;
        }
        // Both ends must reach the same m: on the left side, c0.x = 30, c1.x = 15 and m = 5 give
        // d1 = -25 and d3 = -10.
        d1 = IsSideways(k0) ? m - c0.x : m - c0.y;
        d3 = IsSideways(k0) ? m - c1.x : m - c1.y;
        d2 = horizontal ? a.y - b.y : a.x - b.x;
    }
    return price(d1, d2, d3, points);
}

}  // namespace ywx

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boxes/CQVBox.h"
#include "scene/AuxLineRouting.h"
#include "scene/CQVChart.h"

namespace ywx {

namespace {

// A narrow gap costs up to this much.
constexpr int kNarrowGapCost = 25;
// A gap where the lane can only sit in the middle.
constexpr int kMiddleOnlyCost = 60;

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
    return std::fabs(a.x - b.x) > CEdgeIndex::kSweepMoveTolerance ||
           std::fabs(a.y - b.y) > CEdgeIndex::kSweepMoveTolerance;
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

namespace {

// The cost of a gap between two lines of the sweep: a narrow gap costs up to 25.
int64_t GapCost(double gap, double span)
{
    if (span == 0.0) {
        return 0;
    }
    const double narrow = std::trunc((1.0 - gap / span) * kNarrowGapCost);
    // A gap wider than the bounds earns nothing back.
    return narrow > 0.0 && std::isfinite(narrow) ? static_cast<int64_t>(narrow) : 0;
}

// Whether the sweep at that coordinate has not passed its limit yet.
bool BeforeLimitAt(int direction, double c, double limit)
{
    switch (direction) {
        case CEdgeIndex::kDirectionRight:
        case CEdgeIndex::kDirectionDown:
            return c <= limit;
        case CEdgeIndex::kDirectionLeft:
        case CEdgeIndex::kDirectionUp:
            return c >= limit;
        default:
            return false;
    }
}

// Coordinates that the quick weighing of long runs can reason about: finite, neither so large
// that a step out of a box is lost in rounding nor so small that products of differences fall
// to nothing.
bool IsPlainCoordinate(double v)
{
    constexpr double kLargest = 1e9;
    constexpr double kSmallest = 1e-200;
    const double size = std::fabs(v);
    return std::isfinite(v) && size <= kLargest && (v == 0.0 || size >= kSmallest);
}

// Runs shorter than this are swept one line at a time.
constexpr size_t kShortestQuickRun = 8;
// A lane this close to P0, P1, P4, P5 or the limit along the sweep may bend or line up
// differently from its neighbours.
constexpr double kLaneZoneMargin = 1e-5;

// One sweep of a channel across the lines of the edge index, from the far edge of the bounds
// to the limit: each gap between two lines offers a lane, and the cheapest lane wins, the
// first of equal ones.
//
// Steps are taken one at a time where the sweep does something unusual (a step that
// FindNextEdge would skip a line on or that moves too little, the step past the limit). A long
// run of plain steps is weighed through the edge index's sweep steps instead, over a tree of
// its lines whose nodes carry a bound below the cost of every lane they hold: the nodes are
// opened cheapest bound first to find the run's least cost, and then, only when that beats the
// best lane before the run, once more in sweep order to find the first lane of that cost. A
// leaf is weighed exactly as a step weighs it. So the lane chosen and its cost are the ones the
// plain sweep finds, and a sweep across a large chart weighs only the lanes near the cheapest.
class CChannelSweep {
public:
    CChannelSweep(const CQVAuxLine::CAroundBoxBuilder& builder, const CEdgeIndex& index,
                  AuxLinePath& points, int direction, const CDRect& label, const CDRect& bounds)
        : m_builder(builder),
          m_index(index),
          m_points(points),
          m_direction(direction),
          m_label(label),
          m_vertical((direction & kAuxDirectionUpDown) != 0),
          m_lanes(index, builder.GetLineWidth())
    {
        const bool towardSmaller = (direction & CEdgeIndex::kTowardSmaller) != 0;
        const CDPoint p1 = points[1];
        const CDPoint p4 = points[4];
        m_p2 = m_vertical ? CDPoint(p4.x, p1.y) : CDPoint(p1.x, p4.y);
        m_limit = Along(p1, m_vertical);
        const double hi = m_vertical ? bounds.right : bounds.bottom;
        const double lo = m_vertical ? bounds.left : bounds.top;
        m_span = hi - lo;
        // The sweep starts at the far edge of the bounds and ends at the near one.
        if (towardSmaller) {
            Along(m_p2, m_vertical) = std::max(Along(m_p2, m_vertical), hi);
            m_limit = std::min(m_limit, lo);
        } else {
            Along(m_p2, m_vertical) = std::min(Along(m_p2, m_vertical), lo);
            m_limit = std::max(m_limit, hi);
        }
        m_p3 = m_vertical ? CDPoint(m_p2.x, p4.y) : CDPoint(p4.x, m_p2.y);
        m_bestLane = m_p2;
        m_previous = m_p2;
        // The weights the legs P1-P2 and P3-P4 cross, kept up to date as the channel moves: the
        // first loses an edge each time the channel passes one, the second counts down to P4
        // and up beyond it.
        m_cost0 = index.CrossingCost(m_p2, p1, 0.0);
        m_cost1 = -int64_t{index.CrossingCost(m_p3, p4, 0.0)};
        m_steps = index.SweepSteps(direction);
        m_quick = m_steps.IsUsable() && IsPlainCoordinate(m_limit) &&
                  IsPlainCoordinate(Along(m_p2, m_vertical));
        for (const size_t i : {size_t{0}, size_t{1}, size_t{4}, size_t{5}}) {
            m_quick = m_quick && IsPlainCoordinate(points[i].x) && IsPlainCoordinate(points[i].y);
        }
    }

    // Places P2 and P3 in the cheapest lane; answers its cost.
    int Run()
    {
        while (BeforeLimit(m_direction, m_p2, m_limit)) {
            if (m_quick && Along(m_p3, m_vertical) == Along(m_p2, m_vertical)) {
                QuickRun();
            }
            CDPoint a;
            int wa = 0;
            if (m_index.FindNextEdge(m_p2, m_direction, &a, &wa) && Moved(a, m_p2)) {
                m_p2 = a;
                m_cost0 -= wa;
                CDPoint b;
                int wb = 0;
                if (m_index.FindNextEdge(m_p3, m_direction, &b, &wb)) {
                    m_p3 = b;
                    m_cost1 += wb;
                }
            } else {
                if (Along(m_p2, m_vertical) == m_limit) {
                    break;
                }
                Along(m_p2, m_vertical) = m_limit;
            }
            Weigh(m_p2, m_p3, m_previous, m_cost0, m_cost1);
            m_previous = m_p2;
        }
        if (m_best >= 0) {
            m_points[2] = m_bestLane;
            m_points[3] = ChannelEnd(m_bestLane, m_points[4], m_vertical);
        }
        return static_cast<int>(std::clamp<int64_t>(m_best, INT_MIN, INT_MAX));
    }

private:
    // What a lane costs in the gap between previous and p2, with the legs' crossing weights as
    // they stand once the channel reached p2; lane gets the lane.
    int64_t LaneTotal(const CDPoint& p2, const CDPoint& p3, const CDPoint& previous, int64_t cost0,
                      int64_t cost1, CDPoint& lane)
    {
        const double gap = std::fabs(Along(p2, m_vertical) - Along(previous, m_vertical));
        int64_t pen = GapCost(gap, m_span);
        pen += m_builder.ChooseLane(m_points, p2, p3, m_vertical, m_limit, previous, m_label, lane);
        const CDPoint laneEnd = m_vertical ? CDPoint(lane.x, p3.y) : CDPoint(p3.x, lane.y);
        return pen + Magnitude(cost1) + Magnitude(cost0) + m_lanes.CrossingCost(lane, laneEnd);
    }

    // Weighs the lane of one step; the first of equal lanes stays the best.
    void Weigh(const CDPoint& p2, const CDPoint& p3, const CDPoint& previous, int64_t cost0,
               int64_t cost1)
    {
        CDPoint lane;
        const int64_t total = LaneTotal(p2, p3, previous, cost0, cost1, lane);
        if (total < m_best) {
            m_best = total;
            m_bestLane = lane;
        }
    }

    // The lane of the step onto line i from the place before, and its cost, the legs' weights
    // given as they stand after the step.
    int64_t StepTotal(size_t i, double before, int64_t cost0, int64_t cost1, CDPoint& lane)
    {
        CDPoint p2 = m_p2;
        CDPoint p3 = m_p3;
        CDPoint previous = m_previous;
        Along(p2, m_vertical) = m_steps.Place(i);
        Along(p3, m_vertical) = m_steps.Place(i);
        Along(previous, m_vertical) = before;
        return LaneTotal(p2, p3, previous, cost0, cost1, lane);
    }

    // A node of the step tree over lines [lo, hi) of the run, with the legs' weights summed
    // over the run's lines below lo and below hi, and a bound on the cost of its lanes.
    struct SNode {
        size_t node;
        size_t lo;
        size_t hi;
        int64_t below0[2];  // at lo, at hi; for the leg P1-P2
        int64_t below1[2];  // for the leg P3-P4
        int64_t bound;
        // Whether the bound counts the edges every lane crosses, which costs a search.
        bool full;
    };
    struct SLaterBound {
        bool operator()(const SNode& a, const SNode& b) const { return a.bound > b.bound; }
    };
    struct SByNode {
        bool operator()(const SNode& a, const SNode& b) const
        {
            return a.node != b.node ? a.node < b.node : a.full < b.full;
        }
    };

    // The legs' weights summed over the run's lines [m_runLo, b).
    void WeightsBelow(size_t b, int64_t& w0, int64_t& w1) const
    {
        w0 = b > m_runLo ? m_steps.StepWeights(m_runLo, b - 1, m_other0) : 0;
        w1 = b > m_runLo ? m_steps.StepWeights(m_runLo, b - 1, m_other1) : 0;
    }

    // The legs' weights as they stand before the first step of the node, in sweep order.
    void CostsBefore(const SNode& n, int64_t& cost0, int64_t& cost1) const
    {
        if (m_steps.TowardSmaller()) {
            cost0 = m_runCost0 - (m_runBelow0 - n.below0[1]);
            cost1 = m_runCost1 + (m_runBelow1 - n.below1[1]);
        } else {
            cost0 = m_runCost0 - n.below0[0];
            cost1 = m_runCost1 + n.below1[0];
        }
    }

    // The node of the tree with its weights below and its bound.
    SNode MakeNode(size_t node, size_t lo, size_t hi, const int64_t below0[2],
                   const int64_t below1[2])
    {
        SNode n{node, lo, hi, {below0[0], below0[1]}, {below1[0], below1[1]}, 0, true};
        if (hi - lo == 1) {
            n.bound = LeafBound(n);
        } else {
            n.bound = NodeBound(n);
            n.full = false;
        }
        m_made.push_back(n);
        return n;
    }

    // Adds the edges every lane of the node crosses to its bound.
    void Complete(SNode& n)
    {
        if (n.full) {
            return;
        }
        const bool down = m_steps.TowardSmaller();
        const double a = m_steps.Place(down ? n.hi : n.lo - 1);
        const double b = m_steps.Place(down ? n.lo : n.hi - 1);
        CDPoint lane = m_previous;
        Along(lane, m_vertical) = std::min(a, b);
        const CDPoint laneEnd = m_vertical ? CDPoint(lane.x, m_p3.y) : CDPoint(m_p3.x, lane.y);
        n.bound += m_lanes.LeastCost(lane, laneEnd, std::min(a, b), std::max(a, b));
        n.full = true;
        m_made.push_back(n);
    }

    // The node as the search for the least cost made it, or made now.
    SNode Node(size_t node, size_t lo, size_t hi, const int64_t below0[2], const int64_t below1[2])
    {
        const SNode key{node, lo, hi, {}, {}, 0, true};
        // The last of a node's entries is its most complete.
        const auto it = std::upper_bound(m_known.begin(), m_known.end(), key, SByNode());
        if (it != m_known.begin() && (it - 1)->node == node) {
            return *(it - 1);
        }
        return MakeNode(node, lo, hi, below0, below1);
    }

    // A leaf is weighed exactly; its bound is its cost.
    int64_t LeafBound(const SNode& n)
    {
        int64_t cost0 = 0;
        int64_t cost1 = 0;
        CostsBefore(n, cost0, cost1);
        cost0 -= n.below0[1] - n.below0[0];
        cost1 += n.below1[1] - n.below1[0];
        CDPoint lane;
        const size_t i = n.lo;
        return StepTotal(i, m_steps.Place(m_steps.TowardSmaller() ? i + 1 : i - 1), cost0, cost1,
                         lane);
    }

    // A bound on the cost of every lane of the node's steps, from below on each part: the
    // widest gap, the bends of a middle lane and the legs' weights at their least over the node
    // (Complete adds the edges every lane of the node crosses).
    int64_t NodeBound(const SNode& n)
    {
        const bool down = m_steps.TowardSmaller();
        // Every lane lies between the place the node's first step starts from and the place of
        // its last line.
        const double a = m_steps.Place(down ? n.hi : n.lo - 1);
        const double b = m_steps.Place(down ? n.lo : n.hi - 1);
        const double from = std::min(a, b);
        const double to = std::max(a, b);
        int64_t bound = 0;
        if (m_span > 0.0 && std::isfinite(m_span)) {
            // The widest gap costs least.
            bound += GapCost(m_steps.MaxGap(n.node), m_span);
        }
        bound += MiddleLaneCost(from, to);
        int64_t cost0 = 0;
        int64_t cost1 = 0;
        CostsBefore(n, cost0, cost1);
        const int64_t w0 = n.below0[1] - n.below0[0];
        const int64_t w1 = n.below1[1] - n.below1[0];
        // The legs' weights move one way through the node: cost0 down by w0, cost1 up by w1.
        bound += cost0 - w0 > 0 ? cost0 - w0 : (cost0 < 0 ? -cost0 : 0);
        bound += cost1 > 0 ? cost1 : (cost1 + w1 < 0 ? -(cost1 + w1) : 0);
        return bound;
    }

    // The children of a node, each with its weights below and its bound: the one the sweep
    // meets first first.
    std::array<SNode, 2> Split(const SNode& n)
    {
        const size_t middle = n.lo + (n.hi - n.lo) / 2;
        int64_t mid0 = 0;
        int64_t mid1 = 0;
        WeightsBelow(middle, mid0, mid1);
        const int64_t lower0[2] = {n.below0[0], mid0};
        const int64_t lower1[2] = {n.below1[0], mid1};
        const int64_t upper0[2] = {mid0, n.below0[1]};
        const int64_t upper1[2] = {mid1, n.below1[1]};
        SNode lower = Node(2 * n.node, n.lo, middle, lower0, lower1);
        SNode upper = Node(2 * n.node + 1, middle, n.hi, upper0, upper1);
        if (m_steps.TowardSmaller()) {
            return {upper, lower};
        }
        return {lower, upper};
    }

    // From where P2 and P3 stand together, takes the run of plain steps ahead that stays
    // before the limit, leaving the sweep as the steps one at a time would: at the place of
    // the run's last line, with the run's best lane weighed in.
    void QuickRun()
    {
        const double from = Along(m_p2, m_vertical);
        const size_t first = m_steps.NextLine(from);
        if (first == CEdgeIndex::CSweepSteps::kNone) {
            return;
        }
        const double place = m_steps.Place(first);
        if (!(std::fabs(place - from) > CEdgeIndex::kSweepMoveTolerance) ||
            !BeforeLimitAt(m_direction, place, m_limit)) {
            return;
        }
        // The run: steps onto first .. last, in the sweep's direction.
        const bool down = m_steps.TowardSmaller();
        const size_t end = m_steps.RunEnd(first);
        size_t count = (down ? first - end : end - first) + 1;
        const auto lineAt = [&](size_t n) { return down ? first - n : first + n; };
        // Only steps that end before the limit: the one past it ends the sweep its own way.
        size_t inside = 1;
        size_t outside = count;
        while (inside < outside) {
            const size_t middle = inside + (outside - inside) / 2;
            if (BeforeLimitAt(m_direction, m_steps.Place(lineAt(middle)), m_limit)) {
                inside = middle + 1;
            } else {
                outside = middle;
            }
        }
        count = inside;
        if (count < kShortestQuickRun) {
            return;
        }
        const size_t last = lineAt(count - 1);
        m_other0 = m_vertical ? m_p2.y : m_p2.x;
        m_other1 = m_vertical ? m_p3.y : m_p3.x;

        // The first step starts from where the sweep stands, not from a line's place.
        m_cost0 -= m_steps.StepWeights(first, first, m_other0);
        m_cost1 += m_steps.StepWeights(first, first, m_other1);
        {
            CDPoint p2 = m_p2;
            Along(p2, m_vertical) = place;
            CDPoint p3 = m_p3;
            Along(p3, m_vertical) = place;
            Weigh(p2, p3, m_previous, m_cost0, m_cost1);
        }

        // The other steps, onto the lines [m_runLo, m_runHi).
        m_runLo = down ? last : first + 1;
        m_runHi = down ? first : last + 1;
        m_runCost0 = m_cost0;
        m_runCost1 = m_cost1;
        WeightsBelow(m_runHi, m_runBelow0, m_runBelow1);
        const int64_t before = m_best;
        m_made.clear();
        m_known.clear();
        const int64_t least = LeastOfRun(before);
        if (least < before) {
            m_known.swap(m_made);
            std::stable_sort(m_known.begin(), m_known.end(), SByNode());
            FirstAtCost(least);
        }
        m_cost0 = m_runCost0 - m_runBelow0;
        m_cost1 = m_runCost1 + m_runBelow1;
        Along(m_p2, m_vertical) = m_steps.Place(last);
        Along(m_p3, m_vertical) = m_steps.Place(last);
        m_previous = m_p2;
    }

    // The nodes of the tree that together hold the run's lines, each whole, in sweep order.
    void RunNodes(std::vector<SNode>& out)
    {
        out.clear();
        size_t knownAt = CEdgeIndex::CSweepSteps::kNone;
        int64_t known0 = 0;
        int64_t known1 = 0;
        const auto below = [&](size_t b, int64_t& w0, int64_t& w1) {
            if (b != knownAt) {
                WeightsBelow(b, known0, known1);
                knownAt = b;
            }
            w0 = known0;
            w1 = known1;
        };
        m_spans.clear();
        m_spans.push_back({1, 0, m_steps.Leaves()});
        while (!m_spans.empty()) {
            const SSpan s = m_spans.back();
            m_spans.pop_back();
            if (s.hi <= m_runLo || s.lo >= m_runHi) {
                continue;
            }
            if (s.lo >= m_runLo && s.hi <= m_runHi) {
                int64_t lo0 = 0;
                int64_t lo1 = 0;
                int64_t hi0 = 0;
                int64_t hi1 = 0;
                // The nodes come end to end: the boundary a node shares with the one before
                // is asked last for that one and first for this one.
                if (m_steps.TowardSmaller()) {
                    below(s.hi, hi0, hi1);
                    below(s.lo, lo0, lo1);
                } else {
                    below(s.lo, lo0, lo1);
                    below(s.hi, hi0, hi1);
                }
                const int64_t below0[2] = {lo0, hi0};
                const int64_t below1[2] = {lo1, hi1};
                out.push_back(Node(s.node, s.lo, s.hi, below0, below1));
                continue;
            }
            const size_t middle = s.lo + (s.hi - s.lo) / 2;
            const SSpan lower{2 * s.node, s.lo, middle};
            const SSpan upper{2 * s.node + 1, middle, s.hi};
            m_spans.push_back(m_steps.TowardSmaller() ? lower : upper);
            m_spans.push_back(m_steps.TowardSmaller() ? upper : lower);
        }
    }

    // The least cost of the run's lanes when it is below best, else best: the nodes are opened
    // cheapest bound first, and a node whose bound is not below the least found is left shut.
    int64_t LeastOfRun(int64_t best)
    {
        RunNodes(m_open);
        std::make_heap(m_open.begin(), m_open.end(), SLaterBound());
        while (!m_open.empty()) {
            std::pop_heap(m_open.begin(), m_open.end(), SLaterBound());
            const SNode n = m_open.back();
            m_open.pop_back();
            if (n.bound >= best) {
                break;
            }
            if (n.hi - n.lo == 1) {
                best = n.bound;  // a leaf's bound is its cost
                m_leastLine = n.lo;
                continue;
            }
            if (!n.full) {
                SNode complete = n;
                Complete(complete);
                if (complete.bound < best) {
                    m_open.push_back(complete);
                    std::push_heap(m_open.begin(), m_open.end(), SLaterBound());
                }
                continue;
            }
            for (const SNode& child : Split(n)) {
                if (child.bound < best) {
                    m_open.push_back(child);
                    std::push_heap(m_open.begin(), m_open.end(), SLaterBound());
                }
            }
        }
        return best;
    }

    // Takes the first lane of the run, in sweep order, that costs least as the best one.
    void FirstAtCost(int64_t least)
    {
        RunNodes(m_open);
        // A stack: the node the sweep meets first on top.
        std::reverse(m_open.begin(), m_open.end());
        const bool down = m_steps.TowardSmaller();
        while (!m_open.empty()) {
            SNode n = m_open.back();
            m_open.pop_back();
            // Nothing after the lane the search found costs less, or comes first.
            if (n.bound > least || (down ? n.hi <= m_leastLine : n.lo > m_leastLine)) {
                continue;
            }
            if (n.hi - n.lo > 1) {
                Complete(n);
                if (n.bound > least) {
                    continue;
                }
                const std::array<SNode, 2> children = Split(n);
                m_open.push_back(children[1]);
                m_open.push_back(children[0]);
                continue;
            }
            if (n.bound == least) {
                int64_t cost0 = 0;
                int64_t cost1 = 0;
                CostsBefore(n, cost0, cost1);
                cost0 -= n.below0[1] - n.below0[0];
                cost1 += n.below1[1] - n.below1[0];
                const size_t i = n.lo;
                CDPoint lane;
                StepTotal(i, m_steps.Place(m_steps.TowardSmaller() ? i + 1 : i - 1), cost0, cost1,
                          lane);
                m_best = least;
                m_bestLane = lane;
                return;
            }
        }
    }

    // A lower bound of what ChooseLane answers for every gap lying within [from, to]: away from
    // P0, P1, P4, P5 and the limit, a gap's only lane is its middle, and every such lane makes
    // the same bends (its label crossings are left out of the bound); near them, nothing.
    int64_t MiddleLaneCost(double from, double to)
    {
        const double marks[] = {Along(m_points[0], m_vertical), Along(m_points[1], m_vertical),
                                Along(m_points[4], m_vertical), Along(m_points[5], m_vertical),
                                m_limit};
        for (const double mark : marks) {
            if (mark + kLaneZoneMargin >= from && mark - kLaneZoneMargin <= to) {
                return 0;
            }
        }
        AuxLinePath path = m_points;
        path[2] = m_previous;
        Along(path[2], m_vertical) = from;
        path[3] = ChannelEnd(path[2], path[4], m_vertical);
        return kMiddleOnlyCost + BendCost(path);
    }

    const CQVAuxLine::CAroundBoxBuilder& m_builder;
    const CEdgeIndex& m_index;
    AuxLinePath& m_points;
    const int m_direction;
    const CDRect& m_label;
    const bool m_vertical;
    CEdgeIndex::CStretchCosts m_lanes;
    CEdgeIndex::CSweepSteps m_steps;
    bool m_quick = false;
    CDPoint m_p2;
    CDPoint m_p3;
    CDPoint m_previous;
    CDPoint m_bestLane;
    double m_limit = 0.0;
    double m_span = 0.0;
    int64_t m_best = INT_MAX;
    int64_t m_cost0 = 0;
    int64_t m_cost1 = 0;
    // The coordinates of P2 and P3 across the sweep, which the legs' weights are taken at.
    double m_other0 = 0.0;
    double m_other1 = 0.0;
    // The run being weighed: its lines after the first, the legs' weights after its first
    // step, and the legs' weights summed over all its lines after the first.
    size_t m_runLo = 0;
    size_t m_runHi = 0;
    int64_t m_runCost0 = 0;
    int64_t m_runCost1 = 0;
    int64_t m_runBelow0 = 0;
    int64_t m_runBelow1 = 0;
    std::vector<SNode> m_open;
    // The nodes the search for the least cost made, and, sorted by node, those it made before.
    std::vector<SNode> m_made;
    std::vector<SNode> m_known;
    // The line of the lane the search found at the least cost.
    size_t m_leastLine = 0;
    // A node of the tree and its lines, while the run's nodes are looked for.
    struct SSpan {
        size_t node;
        size_t lo;
        size_t hi;
    };
    std::vector<SSpan> m_spans;
};

}  // namespace

int CQVAuxLine::CAroundBoxBuilder::SweepChannel(AuxLinePath& points, int direction,
                                                const CDRect& label, const CDRect& bounds) const
{
    const CEdgeIndex* index = GetEdgeIndex();
    if (index == nullptr || !index->IsBuilt()) {
        return kNoRoute;
    }
    CChannelSweep sweep(*this, *index, points, direction, label, bounds);
    return sweep.Run();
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "scene/ElementLists.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace ywx {

class CQVChart;
class CQVElement;
class XChAuxLine;
class XChPosition;

// True when the segment p-q runs more along y than along x; exactly 45 degrees counts as
// horizontal.
bool IsMoreVertical(const CDPoint& p, const CDPoint& q);

// One indexed edge: its extent along the line it lies on and what crossing it costs.
struct EdgeSpan {
    double low = 0.0;
    double high = 0.0;
    int weight = 0;
};

// The obstacles that auxiliary lines are routed around: every box side and connecting-line
// segment of a chart, keyed by the coordinate it lies on, with a crossing weight; and which
// auxiliary-line ends sit on which side of which box. Filled while the chart routes its
// auxiliary lines, empty otherwise.
//
// Edges go in while the index is built and are only read while lines are routed, so the reads
// run on a query structure made once after the last edge went in: crossing costs in
// O(log^2 E) and next-edge searches in O(log E).
class CEdgeIndex {
    class CQuery;
    struct SSweepData;

public:
    // Crossing weights.
    static constexpr int kBoxSideWeight = 250;
    static constexpr int kConnectorWeight = 100;
    static constexpr int kBoundsWeight = 20;
    // From this many boxes on, only the chart's content bounds are indexed: routes then go
    // around the chart as a whole.
    static constexpr size_t kMaxIndexedBoxes = 5000;
    // How far past an edge's line FindNextEdge places its point.
    static constexpr double kEdgeStep = 1e-15;

    // Directions of FindNextEdge.
    enum EdgeDirection : int {
        kAlongY = 0x1000,        // meets horizontal edges (keyed by y); else vertical ones
        kTowardSmaller = 0x100,  // toward smaller coordinates; else larger
        kDirectionRight = 0x2200,
        kDirectionLeft = 0x2100,
        kDirectionUp = 0x1100,
        kDirectionDown = 0x1200,
    };

    // The identity of a box that line ends attach to: the position it shows. Held in memory
    // only, never stored.
    using AnchorKey = const XChPosition*;

    // Visits the ends attached to one box.
    class IOccupantVisitor {
    public:
        virtual ~IOccupantVisitor() = default;
        // The line and its side byte, which the visitor may change; false stops the walk.
        virtual bool Test(XChAuxLine* line, uint8_t* side) = 0;
    };

    CEdgeIndex();
    ~CEdgeIndex();
    CEdgeIndex(const CEdgeIndex&) = delete;
    CEdgeIndex& operator=(const CEdgeIndex&) = delete;

    void Clear();
    // Fills the index from the chart when it is not built or when forced; nothing without a
    // chart.
    void Build(CQVChart* chart, bool force);
    // Indexes one segment; a segment with a coordinate that is not finite is left out.
    void AddEdge(const CDPoint& p, const CDPoint& q, int weight);
    // The four sides of a box and its connecting-line segments; false only for no element.
    bool AddBoxEdges(const CQVElement* element);
    // The four sides of a rectangle, unless it is null or empty.
    void AddRectSides(const CDRect& rect, int weight);
    // Records both attached ends of every line of the list, as the chart resolves them.
    void AddAuxLineEnds(const CQVAuxLineList& lines, const CQVChart& chart);

    // From a, the nearest edge line strictly past a in the direction; b gets a moved just past
    // that line, weight (when asked) the weight of the first span of the line that b's other
    // coordinate falls in (low < c <= high), else 0.
    bool FindNextEdge(const CDPoint& a, int flags, CDPoint* b, int* weight = nullptr) const;
    // The summed weight of the edges that the segment p-q of the width crosses; 0 when the
    // index is not built.
    int CrossingCost(const CDPoint& p, const CDPoint& q, double width) const;

    // The crossing costs of segments of one width that lie over the same stretch the same
    // way and differ only in the line they lie on, such as the lanes of one channel sweep:
    // each answer is CrossingCost's. The stretch's key range is found once, on the first ask;
    // an ask costs O(log^2 E) and sorts nothing, however long the stretch. Only while the
    // index does not change.
    class CStretchCosts {
    public:
        CStretchCosts(const CEdgeIndex& index, double width);
        int CrossingCost(const CDPoint& p, const CDPoint& q);
        // A lower bound of CrossingCost for every segment over the stretch of p-q that lies
        // on a line from `from` to `to` (from <= to) across it: the weight of the edges that
        // every such segment crosses. 0 when it knows of none, or where it cannot tell.
        int64_t LeastCost(const CDPoint& p, const CDPoint& q, double from, double to);

    private:
        // Takes the stretch of p-q as the one asked about; false for a segment that crosses
        // nothing.
        bool Bind(const CDPoint& p, const CDPoint& q, double& fixed);

        const CEdgeIndex& m_index;
        double m_half;
        // The stretch of the first segment asked about, as key indexes.
        bool m_haveStretch = false;
        bool m_vertical = false;
        double m_lo = 0.0;
        double m_hi = 0.0;
        size_t m_k0 = 0;
        size_t m_k1 = 0;
    };

    // How far a step of a channel sweep must move for the sweep to take it.
    static constexpr double kSweepMoveTolerance = 1e-6;

    // The steps of a channel sweep over the edge lines of one orientation in one direction, as
    // FindNextEdge makes them one at a time: line i's place (the point just past it), which
    // steps from one line to the next FindNextEdge takes without skipping a line and with a
    // move beyond the tolerance, the largest gap between places over a range of steps, and the
    // weights FindNextEdge reports over a range of lines. A sweep uses it to weigh a long run
    // of steps in O(log^2 E) instead of one step at a time. Only while the index does not
    // change.
    class CSweepSteps {
    public:
        static constexpr size_t kNone = SIZE_MAX;

        // False when the answers below cannot be had: an edge of negative weight, or no edges.
        bool IsUsable() const { return m_data != nullptr; }
        bool TowardSmaller() const { return m_towardSmaller; }
        size_t Count() const;
        double Key(size_t i) const;
        // Where FindNextEdge places a point it moves past line i.
        double Place(size_t i) const;
        // The line FindNextEdge moves a point at that coordinate past; kNone for none.
        size_t NextLine(double from) const;
        // The line after (in the sweep's direction) i; kNone at the end.
        size_t Next(size_t i) const;
        // From a point just past line i, the farthest line j that steps from line to line reach
        // with every step taken as a move: each from the place of the line before onto the
        // next line, none skipped. i itself when the first step is not such.
        size_t RunEnd(size_t i) const;
        // The sum of FindNextEdge's weights over the lines from a to b (either order,
        // both included) for points at the coordinate c across the sweep.
        int64_t StepWeights(size_t a, size_t b, double c) const;
        // The largest gap between the place of a line and the place of the line before it
        // (in the sweep's direction), over the lines of a node of the step tree.
        double MaxGap(size_t node) const;
        // The step tree: node 1 holds lines [0, Leaves()), node n's children are 2n and
        // 2n + 1, the leaf of line i is Leaves() + i.
        size_t Leaves() const;

    private:
        friend class CEdgeIndex;
        const SSweepData* m_data = nullptr;
        const CQuery* m_query = nullptr;
        bool m_towardSmaller = false;
    };
    // The sweep steps of a direction of FindNextEdge; built on the first ask after a change.
    CSweepSteps SweepSteps(int flags) const;

    bool AddOccupant(AnchorKey key, uint8_t side, XChAuxLine* line);
    // Visits the ends of the key in the order they were added until the visitor says stop.
    void ForEachOccupant(AnchorKey key, IOccupantVisitor& visitor);

    bool IsBuilt() const { return m_built; }
    size_t GetEdgeCount(bool vertical) const;
    size_t GetOccupantCount() const { return m_occupants.size(); }
    // The spans of one key in index order; empty when the key has none.
    std::vector<EdgeSpan> GetSpans(bool vertical, double key) const;

private:
    // Decreasing low coordinate; a span goes after those with an equal low.
    struct SpanOrder {
        bool operator()(const EdgeSpan& a, const EdgeSpan& b) const { return a.low > b.low; }
    };
    using SpanSet = std::multiset<EdgeSpan, SpanOrder>;

    // The spans of one orientation, keyed by the coordinate their line lies on.
    struct SEdgeMap {
        std::map<double, SpanSet> keys;
        size_t count = 0;
        bool negativeWeights = false;
        // Loaded on the first read after a change; its buffers are kept for the next load.
        mutable std::unique_ptr<CQuery> query;
        mutable bool queryStale = true;
        // What channel sweeps read, loaded on their first read after a change.
        mutable std::unique_ptr<SSweepData> sweep;
        mutable bool sweepStale = true;

        const CQuery& Query() const;
        const SSweepData* Sweep() const;
        void Clear();
    };

    struct SOccupant {
        XChAuxLine* line = nullptr;
        uint8_t side = 0;
    };

    SEdgeMap m_verticalEdges;
    SEdgeMap m_horizontalEdges;
    std::multimap<AnchorKey, SOccupant> m_occupants;
    bool m_built = false;
};

}  // namespace ywx

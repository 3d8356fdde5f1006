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
    // each answer is CrossingCost's. Once it has been asked often enough to pay for it, it
    // sorts the edges of the stretch once and answers from them alone. Only while the index
    // does not change.
    class CStretchCosts {
    public:
        CStretchCosts(const CEdgeIndex& index, double width);
        int CrossingCost(const CDPoint& p, const CDPoint& q);

    private:
        // Sorts the edges of the stretch by either end, with the running sums of weights.
        void Prepare();

        const CEdgeIndex& m_index;
        double m_width;
        // The stretch of the first segment asked about, as key indexes and span indexes.
        bool m_haveStretch = false;
        bool m_vertical = false;
        double m_lo = 0.0;
        double m_hi = 0.0;
        size_t m_k0 = 0;
        size_t m_k1 = 0;
        size_t m_asked = 0;
        bool m_prepared = false;
        std::vector<double> m_lows;
        std::vector<double> m_highs;
        std::vector<int64_t> m_lowSums;  // weight of the first i lows; one more entry
        std::vector<int64_t> m_highSums;
    };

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
    class CQuery;

    // The spans of one orientation, keyed by the coordinate their line lies on.
    struct SEdgeMap {
        std::map<double, SpanSet> keys;
        size_t count = 0;
        // Loaded on the first read after a change; its buffers are kept for the next load.
        mutable std::unique_ptr<CQuery> query;
        mutable bool queryStale = true;

        const CQuery& Query() const;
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

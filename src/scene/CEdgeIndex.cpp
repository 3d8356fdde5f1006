#include "scene/CEdgeIndex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "boxes/CQVBox.h"
#include "entities/XChAuxLine.h"
#include "scene/AuxLineRouting.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnector.h"
#include "styles/CAuxLineStyle.h"

namespace ywx {

bool IsMoreVertical(const CDPoint& p, const CDPoint& q)
{
    return std::fabs(p.y - q.y) > std::fabs(p.x - q.x);
}

namespace {

// Where a leg from p to q runs: along which axis, the stretch it covers on it, and where it
// lies across it.
struct SLegSpan {
    bool vertical = false;
    double lo = 0;
    double hi = 0;
    double fixed = 0;
};

// False for a leg of no length, or not at a finite place: it crosses nothing.
bool LegSpanOf(const CDPoint& p, const CDPoint& q, SLegSpan& span)
{
    span.vertical = IsMoreVertical(p, q);
    span.lo = span.vertical ? std::min(p.y, q.y) : std::min(p.x, q.x);
    span.hi = span.vertical ? std::max(p.y, q.y) : std::max(p.x, q.x);
    span.fixed = span.vertical ? p.x : p.y;
    return span.lo < span.hi && std::isfinite(span.fixed);
}

}  // namespace

// The read side of one edge map. The spans are laid out flat, key after key in increasing key
// order and, within a key, in index order. Over that sequence:
// - a max tree of the high ends finds the first span of a key that covers a coordinate;
// - a merge-sort tree (per level, each block of 2^level spans sorted by low and by high end,
//   with prefix sums of the weights) gives the weight of the spans of a key range that lie
//   wholly below or wholly above a band.
class CEdgeIndex::CQuery {
public:
    // Lays the spans out anew. The buffers of the previous load are reused: building the index
    // for every routing must not fetch fresh pages from the system each time.
    void Load(const std::map<double, SpanSet>& keys)
    {
        m_keys.clear();
        m_keyStart.clear();
        m_low.clear();
        m_high.clear();
        m_weight.clear();
        for (const auto& [key, spans] : keys) {
            m_keys.push_back(key);
            m_keyStart.push_back(m_low.size());
            for (const EdgeSpan& span : spans) {
                m_low.push_back(span.low);
                m_high.push_back(span.high);
                m_weight.push_back(span.weight);
            }
        }
        m_keyStart.push_back(m_low.size());
        Finish();
    }

    // Lays out, under the keys of another query, for each key the parts of its line where
    // CoveringWeight of that query answers a span: each part (low, high] with that span's
    // weight. Summed over keys, a band of no width then gives what FindNextEdge reports.
    // False, with nothing laid out, when every part is a whole span: then the other query's
    // own band weights give the same.
    bool LoadCoveringParts(const CQuery& from)
    {
        m_keys = from.m_keys;
        m_keyStart.clear();
        m_low.clear();
        m_high.clear();
        m_weight.clear();
        // The parts taken so far on the key's line, disjoint, the one of the smallest low on
        // top. A span meets them in index order, that is by decreasing low: every part taken
        // lies at or above its low, so it takes what is free below its high and joins the
        // parts it reaches into one.
        std::vector<std::pair<double, double>> taken;
        bool cut = false;
        const auto part = [this](double low, double high, int weight) {
            m_low.push_back(low);
            m_high.push_back(high);
            m_weight.push_back(weight);
        };
        for (size_t k = 0; k < m_keys.size(); ++k) {
            m_keyStart.push_back(m_low.size());
            taken.clear();
            for (size_t i = from.m_keyStart[k]; i < from.m_keyStart[k + 1]; ++i) {
                const double low = from.m_low[i];
                const double high = from.m_high[i];
                if (!(low < high)) {
                    continue;  // covers no point
                }
                double free = low;
                double reach = high;
                while (!taken.empty() && taken.back().first <= high) {
                    const auto [l, h] = taken.back();
                    taken.pop_back();
                    // A part taken before that starts below this high cuts this span.
                    cut = cut || l < high;
                    if (l > free) {
                        part(free, l, from.m_weight[i]);
                    }
                    free = std::max(free, h);
                    reach = std::max(reach, h);
                }
                if (free < high) {
                    part(free, high, from.m_weight[i]);
                }
                taken.emplace_back(low, reach);
            }
        }
        m_keyStart.push_back(m_low.size());
        if (!cut) {
            m_keys.clear();
            m_keyStart.clear();
            m_low.clear();
            m_high.clear();
            m_weight.clear();
            return false;
        }
        Finish();
        return true;
    }

    // The weight of the spans of the keys [k0, k1) whose low end is at or above the bound, or
    // whose high end lies below it.
    int64_t LowAtLeast(size_t k0, size_t k1, double bound) const
    {
        return RangeWeight(m_lowLevels, m_keyStart[k0], m_keyStart[k1], bound, false);
    }
    int64_t HighBelow(size_t k0, size_t k1, double bound) const
    {
        return RangeWeight(m_highLevels, m_keyStart[k0], m_keyStart[k1], bound, true);
    }
    int64_t TotalWeight(size_t k0, size_t k1) const
    {
        return m_weightPrefix[m_keyStart[k1]] - m_weightPrefix[m_keyStart[k0]];
    }

private:
    void Finish()
    {
        const size_t n = m_low.size();
        m_weightPrefix.resize(n + 1);
        m_weightPrefix[0] = 0;
        for (size_t i = 0; i < n; ++i) {
            m_weightPrefix[i + 1] = m_weightPrefix[i] + m_weight[i];
        }
        BuildMaxTree();
        BuildSortedLevels(m_low, m_lowLevels);
        BuildSortedLevels(m_high, m_highLevels);
    }

public:
    size_t KeyCount() const { return m_keys.size(); }
    double Key(size_t k) const { return m_keys[k]; }
    // The first key index whose key is greater than (or, with orEqual, not less than) v.
    size_t KeyAfter(double v, bool orEqual) const
    {
        const auto it = orEqual ? std::lower_bound(m_keys.begin(), m_keys.end(), v)
                                : std::upper_bound(m_keys.begin(), m_keys.end(), v);
        return static_cast<size_t>(it - m_keys.begin());
    }

    // The weight of the first span of key k, in index order, with low < c <= high; 0 for none.
    int CoveringWeight(size_t k, double c) const
    {
        const size_t begin = m_keyStart[k];
        const size_t end = m_keyStart[k + 1];
        // The lows decrease along a key: the spans with low < c are a tail of it.
        const auto first = std::partition_point(m_low.begin() + static_cast<std::ptrdiff_t>(begin),
                                                m_low.begin() + static_cast<std::ptrdiff_t>(end),
                                                [c](double low) { return low >= c; });
        const size_t from = static_cast<size_t>(first - m_low.begin());
        const size_t found = FirstHighAtLeast(from, end, c);
        return found < end ? m_weight[found] : 0;
    }

    // The weight of the spans of the keys [k0, k1) that meet the band [a, b): those not wholly
    // below it (high < a) and not wholly above it (low >= b). a <= b.
    int64_t BandWeight(size_t k0, size_t k1, double a, double b) const
    {
        const size_t i = m_keyStart[k0];
        const size_t j = m_keyStart[k1];
        if (i >= j) {
            return 0;
        }
        int64_t total = m_weightPrefix[j] - m_weightPrefix[i];
        total -= RangeWeight(m_highLevels, i, j, a, true);
        total -= RangeWeight(m_lowLevels, i, j, b, false);
        return total;
    }

private:
    // One level of the merge-sort tree: blocks of 2^level spans, each sorted, with the prefix
    // sums of their weights over the whole level.
    struct SLevel {
        std::vector<double> values;
        std::vector<int64_t> prefix;
    };

    // The number of levels over n spans: blocks of 1, 2, 4, ... until one block holds all.
    static size_t LevelCount(size_t n)
    {
        size_t levels = n > 0 ? 1 : 0;
        for (size_t width = 1; width < n; width *= 2) {
            ++levels;
        }
        return levels;
    }

    void BuildMaxTree()
    {
        const size_t n = m_high.size();
        m_maxLevels.resize(LevelCount(n));
        if (n == 0) {
            return;
        }
        m_maxLevels[0].assign(m_high.begin(), m_high.end());
        for (size_t level = 1; level < m_maxLevels.size(); ++level) {
            const std::vector<double>& below = m_maxLevels[level - 1];
            std::vector<double>& up = m_maxLevels[level];
            up.resize((below.size() + 1) / 2);
            for (size_t b = 0; b < up.size(); ++b) {
                const size_t l = 2 * b;
                up[b] = l + 1 < below.size() ? std::max(below[l], below[l + 1]) : below[l];
            }
        }
    }

    // The first index in [from, to) whose high is at least c; to when none.
    size_t FirstHighAtLeast(size_t from, size_t to, double c) const
    {
        if (from >= to) {
            return to;
        }
        // The canonical blocks of [from, to), left to right.
        struct SBlock {
            size_t level;
            size_t index;
        };
        SBlock left[64];
        SBlock right[64];
        size_t leftCount = 0;
        size_t rightCount = 0;
        size_t l = from;
        size_t r = to;
        for (size_t level = 0; l < r; ++level) {
            if (l & 1) {
                left[leftCount++] = {level, l++};
            }
            if (r & 1) {
                right[rightCount++] = {level, --r};
            }
            l >>= 1;
            r >>= 1;
        }
        const auto descend = [&](SBlock block) {
            while (block.level > 0) {
                const size_t child = block.index * 2;
                block.level -= 1;
                block.index = m_maxLevels[block.level][child] >= c ? child : child + 1;
            }
            return block.index;
        };
        for (size_t k = 0; k < leftCount; ++k) {
            if (m_maxLevels[left[k].level][left[k].index] >= c) {
                return descend(left[k]);
            }
        }
        for (size_t k = rightCount; k-- > 0;) {
            if (m_maxLevels[right[k].level][right[k].index] >= c) {
                return descend(right[k]);
            }
        }
        return to;
    }

    void BuildSortedLevels(const std::vector<double>& values, std::vector<SLevel>& levels)
    {
        const size_t n = values.size();
        levels.resize(LevelCount(n));
        if (n == 0) {
            return;
        }
        m_items.resize(n);
        m_merged.resize(n);
        for (size_t i = 0; i < n; ++i) {
            m_items[i] = {values[i], m_weight[i]};
        }
        const auto keep = [n](const std::vector<SItem>& from, SLevel& out) {
            out.values.resize(n);
            out.prefix.resize(n + 1);
            out.prefix[0] = 0;
            for (size_t i = 0; i < n; ++i) {
                out.values[i] = from[i].first;
                out.prefix[i + 1] = out.prefix[i] + from[i].second;
            }
        };
        keep(m_items, levels[0]);
        const auto byValue = [](const SItem& a, const SItem& b) { return a.first < b.first; };
        size_t level = 1;
        for (size_t width = 1; width < n; width *= 2, ++level) {
            for (size_t start = 0; start < n; start += 2 * width) {
                const size_t mid = std::min(start + width, n);
                const size_t end = std::min(start + 2 * width, n);
                std::merge(m_items.begin() + static_cast<std::ptrdiff_t>(start),
                           m_items.begin() + static_cast<std::ptrdiff_t>(mid),
                           m_items.begin() + static_cast<std::ptrdiff_t>(mid),
                           m_items.begin() + static_cast<std::ptrdiff_t>(end),
                           m_merged.begin() + static_cast<std::ptrdiff_t>(start), byValue);
            }
            m_items.swap(m_merged);
            keep(m_items, levels[level]);
        }
    }

    // The weight of the spans of [i, j) whose value (low or high end, as the levels hold)
    // lies below the bound, or with below false at or above it.
    static int64_t RangeWeight(const std::vector<SLevel>& levels, size_t i, size_t j, double bound,
                               bool below)
    {
        int64_t sum = 0;
        const auto add = [&](size_t level, size_t block) {
            const SLevel& lv = levels[level];
            const size_t start = block << level;
            const size_t end = std::min(start + (size_t{1} << level), lv.values.size());
            const auto first = lv.values.begin() + static_cast<std::ptrdiff_t>(start);
            const auto last = lv.values.begin() + static_cast<std::ptrdiff_t>(end);
            const size_t cut =
                static_cast<size_t>(std::lower_bound(first, last, bound) - lv.values.begin());
            sum += below ? lv.prefix[cut] - lv.prefix[start] : lv.prefix[end] - lv.prefix[cut];
        };
        size_t l = i;
        size_t r = j;
        for (size_t level = 0; l < r; ++level) {
            if (l & 1) {
                add(level, l++);
            }
            if (r & 1) {
                add(level, --r);
            }
            l >>= 1;
            r >>= 1;
        }
        return sum;
    }

    std::vector<double> m_keys;
    std::vector<size_t> m_keyStart;  // key index -> first span; one more entry at the end
    std::vector<double> m_low;
    std::vector<double> m_high;
    std::vector<int> m_weight;
    std::vector<int64_t> m_weightPrefix;
    std::vector<std::vector<double>> m_maxLevels;
    std::vector<SLevel> m_lowLevels;
    std::vector<SLevel> m_highLevels;
    // Scratch of the merges.
    using SItem = std::pair<double, int>;
    std::vector<SItem> m_items;
    std::vector<SItem> m_merged;
};

namespace {

// Whether the element is a box of its own (not a group of them). Nearly every box is of one of
// the two classes told here by their class alone, without a search of the hierarchy.
bool IsPlainBox(CQVGroupBox* box)
{
    if (typeid(*box) == typeid(CQVBox)) {
        return true;
    }
    if (typeid(*box) == typeid(CQVGroupBox)) {
        return false;
    }
    return dynamic_cast<CQVBox*>(box) != nullptr;
}

// The boxes that CQVChart::CollectBoxes lists without inner boxes, counted up to the limit: a
// larger chart is indexed by its bounds alone, however many more it has.
size_t CountBoxesUpTo(const CQVChart& chart, size_t limit)
{
    CQVGroupBox* root = chart.GetRootGroupBox();
    struct SCount {
        size_t count;
        size_t limit;
    } counted{0, limit};
    if (root != nullptr) {
        root->FindFirstBox(
            [](CQVGroupBox* box, void* context) {
                auto& c = *static_cast<SCount*>(context);
                if (IsPlainBox(box)) {
                    ++c.count;
                }
                return c.count >= c.limit;
            },
            kWalkHidden | kWalkCollapsed, &counted);
    }
    return counted.count;
}

}  // namespace

// ---- Edge maps ----

// What channel sweeps read of one edge map, beside its query: the parts of each key's line
// that FindNextEdge's weight comes from, and for either direction the largest gaps between the
// places of neighbouring lines (as a max tree) and how far steps from line to line go before
// one that FindNextEdge would not take as a plain move onto the next line.
struct CEdgeIndex::SSweepData {
    CQuery parts;
    // Whether parts holds anything: edges that overlap on one line.
    bool cut = false;
    size_t leaves = 1;
    std::vector<double> gapsUp;  // toward larger coordinates
    std::vector<double> gapsDown;
    std::vector<size_t> runUp;
    std::vector<size_t> runDown;

    void Load(const CQuery& query)
    {
        cut = parts.LoadCoveringParts(query);
        const size_t n = query.KeyCount();
        leaves = 1;
        while (leaves < n) {
            leaves *= 2;
        }
        const auto up = [&query](size_t i) { return query.Key(i) + kEdgeStep; };
        const auto down = [&query](size_t i) { return query.Key(i) - kEdgeStep; };
        gapsUp.assign(2 * leaves, 0.0);
        gapsDown.assign(2 * leaves, 0.0);
        runUp.resize(n);
        runDown.resize(n);
        for (size_t i = 0; i + 1 < n; ++i) {
            gapsUp[leaves + i + 1] = std::fabs(up(i + 1) - up(i));
            gapsDown[leaves + i] = std::fabs(down(i) - down(i + 1));
        }
        for (size_t node = leaves - 1; node >= 1; --node) {
            gapsUp[node] = std::max(gapsUp[2 * node], gapsUp[2 * node + 1]);
            gapsDown[node] = std::max(gapsDown[2 * node], gapsDown[2 * node + 1]);
        }
        // A step from just past line a onto line b is plain when b is the first line past that
        // place and the step moves beyond the tolerance.
        for (size_t i = n; i-- > 0;) {
            const bool plain = i + 1 < n && query.Key(i + 1) > up(i) &&
                               std::fabs(up(i + 1) - up(i)) > kSweepMoveTolerance;
            runUp[i] = plain ? runUp[i + 1] : i;
        }
        for (size_t i = 0; i < n; ++i) {
            const bool plain = i > 0 && query.Key(i - 1) < down(i) &&
                               std::fabs(down(i - 1) - down(i)) > kSweepMoveTolerance;
            runDown[i] = plain ? runDown[i - 1] : i;
        }
    }
};

const CEdgeIndex::CQuery& CEdgeIndex::SEdgeMap::Query() const
{
    if (!query) {
        query = std::make_unique<CQuery>();
    }
    if (queryStale) {
        query->Load(keys);
        queryStale = false;
    }
    return *query;
}

const CEdgeIndex::SSweepData* CEdgeIndex::SEdgeMap::Sweep() const
{
    if (negativeWeights || count == 0) {
        return nullptr;
    }
    const CQuery& read = Query();
    if (!sweep) {
        sweep = std::make_unique<SSweepData>();
    }
    if (sweepStale) {
        sweep->Load(read);
        sweepStale = false;
    }
    return sweep.get();
}

void CEdgeIndex::SEdgeMap::Clear()
{
    keys.clear();
    count = 0;
    negativeWeights = false;
    queryStale = true;
    sweepStale = true;
}

CEdgeIndex::CEdgeIndex() = default;
CEdgeIndex::~CEdgeIndex() = default;

void CEdgeIndex::Clear()
{
    m_built = false;
    m_verticalEdges.Clear();
    m_horizontalEdges.Clear();
    m_occupants.clear();
}

void CEdgeIndex::Build(CQVChart* chart, bool force)
{
    if (chart == nullptr || (m_built && !force)) {
        return;
    }
    Clear();
    AddAuxLineEnds(chart->GetAuxLines(), *chart);
    // Counted first: a large chart needs only its bounds, not a list of every box.
    const size_t count = CountBoxesUpTo(*chart, kMaxIndexedBoxes);
    if (count == 0 || count >= kMaxIndexedBoxes) {
        AddRectSides(chart->GetContentBounds(true, true), kBoundsWeight);
        return;
    }
    CQVBoxList boxes;
    chart->CollectBoxes(boxes, false);
    for (const CQVBox* box : boxes) {
        if (!AddBoxEdges(box)) {
            Clear();
            return;
        }
    }
}

void CEdgeIndex::AddEdge(const CDPoint& p, const CDPoint& q, int weight)
{
    // A coordinate that is not finite has no place in an ordered map.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) {
        return;
    }
    const bool vertical = IsMoreVertical(p, q);
    SEdgeMap& map = vertical ? m_verticalEdges : m_horizontalEdges;
    const double key = vertical ? p.x : p.y;
    const double a = vertical ? p.y : p.x;
    const double b = vertical ? q.y : q.x;
    // A multiset places an equal element after the ones already there.
    map.keys[key].insert(EdgeSpan{std::min(a, b), std::max(a, b), weight});
    ++map.count;
    map.negativeWeights = map.negativeWeights || weight < 0;
    map.queryStale = true;
    map.sweepStale = true;
    m_built = true;
}

void CEdgeIndex::AddRectSides(const CDRect& rect, int weight)
{
    if (rect.IsNull() || !(rect.Width() > 0.0) || !(rect.Height() > 0.0)) {
        return;
    }
    AddEdge({rect.left, rect.top}, {rect.left, rect.bottom}, weight);
    AddEdge({rect.left, rect.top}, {rect.right, rect.top}, weight);
    AddEdge({rect.right, rect.top}, {rect.right, rect.bottom}, weight);
    AddEdge({rect.left, rect.bottom}, {rect.right, rect.bottom}, weight);
}

bool CEdgeIndex::AddBoxEdges(const CQVElement* element)
{
    if (element == nullptr) {
        return false;
    }
    const auto* box = dynamic_cast<const CQVBox*>(element);
    if (box == nullptr) {
        return true;
    }
    CDRect rect;
    box->GetRect(rect, false);
    AddRectSides(rect, kBoxSideWeight);
    const CQVConnector& connector = box->GetConnector();
    for (int i = 0; i < connector.GetSegmentCount(); ++i) {
        if (const CQVConnectorSegment* segment = connector.GetConnectorSegment(i)) {
            AddEdge(segment->GetStartPoint(), segment->GetEndPoint(), kConnectorWeight);
        }
    }
    return true;
}

void CEdgeIndex::AddAuxLineEnds(const CQVAuxLineList& lines, const CQVChart& chart)
{
    if (lines.IsEmpty()) {
        return;
    }
    // Every end is looked up under the same root, which costs a search of its own.
    XChPosition* const root = AuxEndRoot(chart);
    for (const CQVAuxLine* element : lines) {
        XChAuxLine* line = element != nullptr ? element->GetModel() : nullptr;
        if (line == nullptr) {
            continue;
        }
        CAuxLineStyle style(CAuxLineStyle::kMaskEdgeOne | CAuxLineStyle::kMaskPositionOne |
                            CAuxLineStyle::kMaskEdgeTwo | CAuxLineStyle::kMaskPositionTwo);
        if (!line->GetAuxLineStyle(style)) {
            continue;
        }
        // An end that shows in no box of this chart has nothing to occupy.
        if (const XChPosition* start = FindAuxEndPosition(root, style.positionOne.Get())) {
            AddOccupant(start, style.edgeOne, line);
        }
        if (const XChPosition* end = FindAuxEndPosition(root, style.positionTwo.Get())) {
            AddOccupant(end, style.edgeTwo, line);
        }
    }
}

bool CEdgeIndex::FindNextEdge(const CDPoint& a, int flags, CDPoint* b, int* weight) const
{
    if (b == nullptr) {
        return false;
    }
    const bool alongY = (flags & kAlongY) != 0;
    const bool towardSmaller = (flags & kTowardSmaller) != 0;
    const double from = alongY ? a.y : a.x;
    if (std::isnan(from)) {
        return false;
    }
    const CQuery& query = (alongY ? m_horizontalEdges : m_verticalEdges).Query();
    size_t k = 0;
    if (towardSmaller) {
        // The last key strictly smaller than the coordinate.
        k = query.KeyAfter(from, true);
        if (k == 0) {
            return false;
        }
        --k;
    } else {
        k = query.KeyAfter(from, false);
        if (k >= query.KeyCount()) {
            return false;
        }
    }
    const double key = query.Key(k);
    *b = a;
    double& moved = alongY ? b->y : b->x;
    moved = towardSmaller ? key - kEdgeStep : key + kEdgeStep;
    if (weight != nullptr) {
        *weight = query.CoveringWeight(k, alongY ? b->x : b->y);
    }
    return true;
}

int CEdgeIndex::CrossingCost(const CDPoint& p, const CDPoint& q, double width) const
{
    if (!m_built) {
        return 0;
    }
    SLegSpan leg;
    if (!LegSpanOf(p, q, leg)) {
        return 0;
    }
    const auto [vertical, lo, hi, fixed] = leg;
    // A width that is negative or not a number is taken as none: the band is a line.
    const double half = width > 0.0 && std::isfinite(width) ? width / 2 : 0.0;
    const CQuery& query = (vertical ? m_horizontalEdges : m_verticalEdges).Query();
    const size_t k0 = query.KeyAfter(lo, true);
    const size_t k1 = query.KeyAfter(hi, false);
    if (k0 >= k1) {
        return 0;
    }
    // A span counts when fixed - half <= high and fixed + half > low.
    const int64_t cost = query.BandWeight(k0, k1, fixed - half, fixed + half);
    return static_cast<int>(std::clamp<int64_t>(cost, INT_MIN, INT_MAX));
}

// ---- Costs over one stretch ----

CEdgeIndex::CStretchCosts::CStretchCosts(const CEdgeIndex& index, double width)
    : m_index(index), m_half(width > 0.0 && std::isfinite(width) ? width / 2 : 0.0)
{
}

bool CEdgeIndex::CStretchCosts::Bind(const CDPoint& p, const CDPoint& q, double& fixed)
{
    SLegSpan leg;
    if (!m_index.m_built || !LegSpanOf(p, q, leg)) {
        return false;
    }
    fixed = leg.fixed;
    if (!m_haveStretch) {
        const CQuery& query =
            (leg.vertical ? m_index.m_horizontalEdges : m_index.m_verticalEdges).Query();
        m_haveStretch = true;
        m_vertical = leg.vertical;
        m_lo = leg.lo;
        m_hi = leg.hi;
        m_k0 = query.KeyAfter(leg.lo, true);
        m_k1 = query.KeyAfter(leg.hi, false);
        return true;
    }
    return leg.vertical == m_vertical && leg.lo == m_lo && leg.hi == m_hi;
}

int CEdgeIndex::CStretchCosts::CrossingCost(const CDPoint& p, const CDPoint& q)
{
    double fixed = 0;
    if (!Bind(p, q, fixed)) {
        // Another stretch than the first, or one that crosses nothing.
        return m_index.CrossingCost(p, q, 2 * m_half);
    }
    if (m_k0 >= m_k1) {
        return 0;
    }
    const CQuery& query =
        (m_vertical ? m_index.m_horizontalEdges : m_index.m_verticalEdges).Query();
    const int64_t cost = query.BandWeight(m_k0, m_k1, fixed - m_half, fixed + m_half);
    return static_cast<int>(std::clamp<int64_t>(cost, INT_MIN, INT_MAX));
}

int64_t CEdgeIndex::CStretchCosts::LeastCost(const CDPoint& p, const CDPoint& q, double from,
                                             double to)
{
    double fixed = 0;
    if (!Bind(p, q, fixed) || m_k0 >= m_k1 || !(from <= to)) {
        return 0;
    }
    const SEdgeMap& map = m_vertical ? m_index.m_horizontalEdges : m_index.m_verticalEdges;
    if (map.negativeWeights) {
        return 0;
    }
    // Every segment on a line in [from, to] counts an edge that reaches below its band's top
    // and up to its band's bottom for the line nearest each end: low < from + half and
    // high >= to - half. Those with high below to - half are at most all that fail the
    // second test, so subtracting all of them leaves a lower bound.
    const CQuery& query = map.Query();
    const int64_t reaching =
        query.TotalWeight(m_k0, m_k1) - query.LowAtLeast(m_k0, m_k1, from + m_half);
    const int64_t bound = reaching - query.HighBelow(m_k0, m_k1, to - m_half);
    return std::clamp<int64_t>(bound, 0, INT_MAX);
}

// ---- Sweep steps ----

CEdgeIndex::CSweepSteps CEdgeIndex::SweepSteps(int flags) const
{
    const SEdgeMap& map = (flags & kAlongY) != 0 ? m_horizontalEdges : m_verticalEdges;
    CSweepSteps steps;
    steps.m_towardSmaller = (flags & kTowardSmaller) != 0;
    if (!m_built) {
        return steps;
    }
    steps.m_data = map.Sweep();
    steps.m_query = steps.m_data != nullptr ? &map.Query() : nullptr;
    return steps;
}

size_t CEdgeIndex::CSweepSteps::Count() const
{
    return m_query != nullptr ? m_query->KeyCount() : 0;
}

double CEdgeIndex::CSweepSteps::Key(size_t i) const
{
    return m_query->Key(i);
}

double CEdgeIndex::CSweepSteps::Place(size_t i) const
{
    // As FindNextEdge moves a point.
    return m_towardSmaller ? m_query->Key(i) - kEdgeStep : m_query->Key(i) + kEdgeStep;
}

size_t CEdgeIndex::CSweepSteps::NextLine(double from) const
{
    if (m_query == nullptr || std::isnan(from)) {
        return kNone;
    }
    if (m_towardSmaller) {
        const size_t k = m_query->KeyAfter(from, true);
        return k > 0 ? k - 1 : kNone;
    }
    const size_t k = m_query->KeyAfter(from, false);
    return k < m_query->KeyCount() ? k : kNone;
}

size_t CEdgeIndex::CSweepSteps::Next(size_t i) const
{
    if (m_towardSmaller) {
        return i > 0 ? i - 1 : kNone;
    }
    return i + 1 < Count() ? i + 1 : kNone;
}

size_t CEdgeIndex::CSweepSteps::RunEnd(size_t i) const
{
    return m_towardSmaller ? m_data->runDown[i] : m_data->runUp[i];
}

int64_t CEdgeIndex::CSweepSteps::StepWeights(size_t a, size_t b, double c) const
{
    const size_t first = std::min(a, b);
    const size_t last = std::max(a, b);
    return (m_data->cut ? m_data->parts : *m_query).BandWeight(first, last + 1, c, c);
}

double CEdgeIndex::CSweepSteps::MaxGap(size_t node) const
{
    return m_towardSmaller ? m_data->gapsDown[node] : m_data->gapsUp[node];
}

size_t CEdgeIndex::CSweepSteps::Leaves() const
{
    return m_data->leaves;
}

bool CEdgeIndex::AddOccupant(AnchorKey key, uint8_t side, XChAuxLine* line)
{
    // Equal keys keep the order they were added in.
    m_occupants.emplace(key, SOccupant{line, side});
    return true;
}

void CEdgeIndex::ForEachOccupant(AnchorKey key, IOccupantVisitor& visitor)
{
    const auto [first, last] = m_occupants.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (!visitor.Test(it->second.line, &it->second.side)) {
            return;
        }
    }
}

size_t CEdgeIndex::GetEdgeCount(bool vertical) const
{
    return (vertical ? m_verticalEdges : m_horizontalEdges).count;
}

std::vector<EdgeSpan> CEdgeIndex::GetSpans(bool vertical, double key) const
{
    const SEdgeMap& map = vertical ? m_verticalEdges : m_horizontalEdges;
    const auto found = map.keys.find(key);
    if (found == map.keys.end()) {
        return {};
    }
    return {found->second.begin(), found->second.end()};
}

}  // namespace ywx

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "entities/XChConnector.h"
#include "layout/LineOverlaps.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/ConnectorStyleCache.h"
#include "scene/PackedRectTree.h"
#include "scene/SceneIndex.h"
#include "styles/CLineStyle.h"

namespace ywx {

namespace {

constexpr double kFlatTolerance = 1e-6;
// An overlap counts when it is longer than this and more than three times longer than wide.
constexpr double kMinOverlapLength = 1.0 / 24;
constexpr double kMinOverlapRatio = 3.0;
// Stored connector styles are read as the scene reads them for painting.
constexpr uint8_t kConnectorStyleReadFlag = 0;

struct SSegment {
    CDPoint a;
    CDPoint b;
};

bool IsFlat(const CDPoint& a, const CDPoint& b)
{
    return std::fabs(a.y - b.y) < kFlatTolerance;
}

CDRect Widened(const CDPoint& a, const CDPoint& b, double half)
{
    return CDRect(std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
                  std::max(a.y, b.y) + half);
}

CDRect Square(const CDPoint& p, double half)
{
    return CDRect(p.x - half, p.y - half, p.x + half, p.y + half);
}

std::vector<SSegment> Segments(const std::vector<CDPoint>& polyline)
{
    std::vector<SSegment> segments;
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
        segments.push_back({polyline[i], polyline[i + 1]});
    }
    return segments;
}

// One auxiliary line under test: its width, colour and the legs of its route.
struct SLineWork {
    CQVAuxLine* line = nullptr;
    double half = 0.0;
    CDRect rect;
    uint32_t colour = 0;
    std::vector<SSegment> segments;
};

SLineWork MakeWork(CQVAuxLine* line)
{
    SLineWork work;
    work.line = line;
    CLineStyle style(CLineStyle::kMaskColor | CLineStyle::kMaskWidth);
    line->GetLineStyle(style);
    work.half = std::isfinite(style.width) ? style.width * 0.5 : 0.0;
    work.colour = style.color;
    line->GetRect(work.rect);
    work.segments = Segments(SimplifyPolyline(line->GetPoints()));
    return work;
}

CDRect NormalizedRect(CDRect r)
{
    r.Normalize();
    return r;
}

bool IsUsable(const CDRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

// The leg's end points spread by the half width on every side, whatever the sign of the half
// width: everything a test of two legs looks at lies inside it, so legs whose spreads do not
// meet cannot touch.
CDRect Spread(const CDPoint& a, const CDPoint& b, double half)
{
    return NormalizedRect(Widened(a, b, std::fabs(half)));
}

// Keeps the first of repeated elements: the place an element has in a walk is its first.
// Repeats are rare, so an open table of the elements seen finds them in one pass, with no
// sort of a chart's worth of pointers.
std::vector<bool> FirstOccurrences(const std::vector<const void*>& elements)
{
    std::vector<bool> first(elements.size(), true);
    size_t tableSize = 16;
    while (tableSize < 2 * elements.size()) {
        tableSize *= 2;
    }
    std::vector<const void*> table(tableSize, nullptr);
    bool seenNull = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const void* element = elements[i];
        if (element == nullptr) {
            first[i] = !seenNull;
            seenNull = true;
            continue;
        }
        size_t at = (std::hash<const void*>()(element) * 0x9E3779B97F4A7C15ull) >> 16;
        for (;; ++at) {
            const void*& slot = table[at & (tableSize - 1)];
            if (slot == nullptr) {
                slot = element;
                break;
            }
            if (slot == element) {
                first[i] = false;
                break;
            }
        }
    }
    return first;
}

// The lines with both ends shown, in list order.
struct SLineSet {
    std::vector<SLineWork> work;
    // Whether a line is the first of its repeats in the list (only the first is indexed).
    std::vector<bool> first;

    explicit SLineSet(CQVAuxLineList& lines)
    {
        std::vector<const void*> elements;
        for (CQVAuxLine* line : lines) {
            if (line == nullptr || !line->HasValidEnds()) {
                continue;
            }
            work.push_back(MakeWork(line));
            elements.push_back(line);
        }
        first = FirstOccurrences(elements);
    }
};

// The legs of every line of a set, one after another in line order, each spread by its line's
// half width and packed once, so that each line finds the legs of earlier lines that may touch
// its own: only lines whose rectangles meet its own, and only leg pairs whose spreads meet (the
// others can neither overlap nor cross).
class CEarlierLegs {
public:
    CEarlierLegs(const SLineSet& lines, std::vector<CDRect> spreads, std::vector<uint32_t> start)
        : m_lines(lines), m_spreads(std::move(spreads)), m_start(std::move(start))
    {
        const size_t count = m_lines.work.size();
        m_owner.resize(m_spreads.size());
        m_rects.resize(count);
        m_usable.resize(count);
        for (size_t at = 0; at < count; ++at) {
            for (uint32_t leg = m_start[at]; leg < m_start[at + 1]; ++leg) {
                m_owner[leg] = static_cast<uint32_t>(at);
            }
            // The lines that the index of whole line rectangles finds before this one.
            m_rects[at] = NormalizedRect(m_lines.work[at].rect);
            m_usable[at] = IsUsable(m_rects[at]);
        }
        m_tree.Build(m_spreads);
    }

    const CDRect& Spread(size_t at, uint32_t leg) const { return m_spreads[m_start[at] + leg]; }
    uint32_t LegCount(size_t at) const { return m_start[at + 1] - m_start[at]; }

    // Calls take(line before, own leg, other leg) for every leg pair of the line at and an
    // earlier line (the first of its repeats) that may touch, in no particular order.
    template <class F>
    void ForEach(size_t at, F&& take) const
    {
        if (!m_usable[at]) {
            return;
        }
        const CDRect& own = m_lines.work[at].rect;
        for (uint32_t leg = 0; leg < LegCount(at); ++leg) {
            m_tree.VisitBelow(m_spreads[m_start[at] + leg], m_start[at], [&](uint32_t id) {
                const uint32_t before = m_owner[id];
                if (m_lines.first[before] && m_rects[before].Meets(m_rects[at]) &&
                    m_lines.work[before].rect.Meets(own)) {
                    take(before, leg, id - m_start[before]);
                }
            });
        }
    }

private:
    const SLineSet& m_lines;
    std::vector<CDRect> m_spreads;  // every leg, line after line
    std::vector<uint32_t> m_start;  // line -> its first leg; one more entry at the end
    std::vector<uint32_t> m_owner;  // leg -> its line
    std::vector<CDRect> m_rects;    // line -> its rectangle, normalised
    std::vector<bool> m_usable;     // line -> whether that rectangle is finite
    CPackedRectTree m_tree;
};

// A leg pair of the line at hand and an earlier line, in the order their results are kept:
// by the earlier line, then the own leg, then the other leg.
struct SPairKey {
    uint64_t lineAndOwn;  // the earlier line above, the own leg below
    uint32_t other;
    SPairKey(uint32_t line, uint32_t own, uint32_t otherLeg)
        : lineAndOwn((static_cast<uint64_t>(line) << 32) | own), other(otherLeg)
    {
    }
    uint32_t Line() const { return static_cast<uint32_t>(lineAndOwn >> 32); }
    uint32_t Own() const { return static_cast<uint32_t>(lineAndOwn); }
    bool operator<(const SPairKey& o) const
    {
        return lineAndOwn != o.lineAndOwn ? lineAndOwn < o.lineAndOwn : other < o.other;
    }
};

// The elements that a box walk reaches, in walk order, by their rectangles.
std::vector<CSceneIndex::SItem> WalkItems(CQVGroupBox* root, int flags, bool segments)
{
    std::vector<CSceneIndex::SItem> items;
    if (root == nullptr) {
        return items;
    }
    struct SCollect {
        std::vector<CSceneIndex::SItem>* items;
        bool segments;
    } collect{&items, segments};
    root->ForEachBox(
        [](CQVGroupBox* box, void* context) {
            auto& c = *static_cast<SCollect*>(context);
            if (!c.segments) {
                if (auto* plain = dynamic_cast<CQVBox*>(box)) {
                    CDRect rect;
                    plain->GetRect(rect, false);
                    c.items->push_back({plain, rect});
                }
                return;
            }
            const CQVConnector& connector = box->GetConnector();
            for (int i = 0; i < connector.GetSegmentCount(); ++i) {
                if (CQVConnectorSegment* segment = connector.GetConnectorSegment(i)) {
                    CDRect rect;
                    segment->GetRect(rect);
                    c.items->push_back({segment, rect});
                }
            }
        },
        flags, &collect);
    return items;
}

double HalfOfWidth(double width)
{
    return std::isfinite(width) ? width * 0.5 : 0.0;
}

// The colour and width a segment draws in, as its effective line style gives them. Of its
// connector's stored style only these two fields are read: the connector takes them from its
// source box alone, whatever else is asked, and the rest of a full read (pen style, arrows
// from its own box) is most of its cost, paid for every box of the chart on every pass.
void ReadColourAndWidth(const CQVConnectorSegment& segment, CConnectorStyleCache& cache,
                        uint32_t& colour, double& width)
{
    CLineStyle style(segment.GetOwnStyle());
    XChConnector* connector = segment.GetConnector();
    const uint32_t wanted = (CLineStyle::kMaskColor | CLineStyle::kMaskWidth) & ~style.mask;
    if (connector != nullptr && wanted != 0) {
        bool filled = false;
        CConnectorStyleCache::SEntry& slot = cache.Slot(connector, wanted, filled);
        if (!filled) {
            slot.style = CLineStyle(wanted);
            slot.found = connector->GetLineStyle(slot.style, kConnectorStyleReadFlag);
        }
        if (slot.found) {
            style.FillFrom(slot.style);
        }
    }
    colour = style.color;
    // Without a connector a segment is one point wide whatever its own style says.
    width = connector != nullptr ? style.width : segment.GetLineWidth();
}

// Elements a walk reaches (the first of repeats), in walk order, packed by their normalised
// rectangles so that an area finds them in about what lies near it.
struct SWalkSet {
    std::vector<CSceneIndex::SItem> items;
    std::vector<bool> first;
    CPackedRectTree tree;

    explicit SWalkSet(std::vector<CSceneIndex::SItem> walked) : items(std::move(walked))
    {
        std::vector<const void*> elements;
        elements.reserve(items.size());
        for (const CSceneIndex::SItem& item : items) {
            elements.push_back(item.element);
        }
        first = FirstOccurrences(elements);
        std::vector<CDRect> rects;
        rects.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            // A repeat is never found; its rectangle is left out of reach.
            rects.push_back(first[i] && items[i].element != nullptr ? NormalizedRect(items[i].rect)
                                                                    : CDRect(NAN, NAN, NAN, NAN));
        }
        tree.Build(rects);
    }

    // Calls take(place) with the walk place of every item whose rectangle meets the area, as
    // the scene index finds them: the area normalised, none for an area that is not finite.
    template <class F>
    void Visit(const CDRect& area, F&& take) const
    {
        const CDRect probe = NormalizedRect(area);
        if (IsUsable(probe)) {
            tree.VisitMeeting(probe, take);
        }
    }
};

// The connecting lines of every box a walk reaches, hidden ones included, with the style each
// draws in, read once for the pass, and the largest half width among them, so that a leg
// finds what may lie on it by its own area.
struct SSegmentSet : SWalkSet {
    std::vector<uint32_t> colours;
    std::vector<double> halves;
    // The segments' ends and editing state, read with their styles, so that the many
    // candidates a leg finds are judged without visiting each segment again.
    std::vector<SSegment> ends;
    // Each segment's ends spread by its half width.
    std::vector<CDRect> reach;
    std::vector<bool> editing;
    double maxHalf = 0.0;

    explicit SSegmentSet(CQVGroupBox* root) : SWalkSet(WalkItems(root, kWalkHidden, true))
    {
        CConnectorStyleCache cache;
        colours.resize(items.size());
        halves.resize(items.size());
        ends.resize(items.size());
        reach.resize(items.size());
        editing.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const auto* segment = static_cast<const CQVConnectorSegment*>(items[i].element);
            if (!first[i]) {
                continue;
            }
            double width = 0.0;
            ReadColourAndWidth(*segment, cache, colours[i], width);
            halves[i] = HalfOfWidth(width);
            ends[i] = {segment->GetStartPoint(), segment->GetEndPoint()};
            reach[i] = Spread(ends[i].a, ends[i].b, halves[i]);
            editing[i] = segment->IsEditing();
            maxHalf = std::max(maxHalf, halves[i]);
        }
    }

    // Calls take(place) once for every segment near any of the legs, in no particular order.
    // seen is scratch as long as the set, with no entry equal to stamp.
    template <class F>
    void Near(const std::vector<SSegment>& legs, double half, std::vector<uint32_t>& seen,
              uint32_t stamp, F&& take) const
    {
        for (const SSegment& leg : legs) {
            Visit(Widened(leg.a, leg.b, half + maxHalf), [&](uint32_t place) {
                if (seen[place] != stamp) {
                    seen[place] = stamp;
                    take(place);
                }
            });
        }
    }
};

bool HasNaN(const CDRect& r)
{
    return std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.right) || std::isnan(r.bottom);
}

// Whether two legs may lie on each other: their spreads meet. Every stretch that
// LineOverlapArea finds lies in both legs' rectangles widened by their half widths, and those
// lie inside the spreads, so legs whose spreads do not meet need no test. A spread with a
// coordinate that is not a number proves nothing.
bool MayOverlap(const CDRect& a, const CDRect& b)
{
    return a.Meets(b) || HasNaN(a) || HasNaN(b);
}

}  // namespace

std::vector<CDPoint> SimplifyPolyline(const std::vector<CDPoint>& points)
{
    std::vector<CDPoint> out;
    out.reserve(points.size());
    for (const CDPoint& p : points) {
        while (out.size() >= 2 &&
               IsFlat(out[out.size() - 2], out.back()) == IsFlat(out.back(), p)) {
            out.pop_back();
        }
        out.push_back(p);
    }
    return out;
}

bool LineOverlapArea(const CDPoint& s0, const CDPoint& s1, double h1, const CDPoint& t0,
                     const CDPoint& t1, double h2, CDRect& area)
{
    const CDRect ws = Widened(s0, s1, h1);
    const CDRect wt = Widened(t0, t1, h2);
    bool overlaps = false;
    if (IsFlat(s0, s1) == IsFlat(t0, t1)) {
        overlaps = ws.Meets(wt);
    } else {
        // Corners and T-junctions, not plain crossings.
        overlaps = Square(t0, h2).Meets(ws) || Square(t1, h2).Meets(ws) ||
                   Square(s0, h1).Meets(wt) || Square(s1, h1).Meets(wt);
    }
    if (!overlaps) {
        return false;
    }
    const CDRect w(std::max(ws.left, wt.left), std::max(ws.top, wt.top),
                   std::min(ws.right, wt.right), std::min(ws.bottom, wt.bottom));
    const double width = w.Width();
    const double height = w.Height();
    const bool longEnough = width > kMinOverlapLength || height > kMinOverlapLength;
    const bool thin = kMinOverlapRatio * height < width || kMinOverlapRatio * width < height;
    if (!longEnough || !thin) {
        return false;
    }
    area = w;
    return true;
}

void CQVChart::RebuildLineOverlaps()
{
    m_lineOverlaps.clear();
    SLineSet lines(m_auxLines);
    if (lines.work.empty()) {
        return;
    }
    // The connecting lines of every box the walk reaches, hidden ones included, in walk order.
    const SSegmentSet segments(m_rootGroupBox);
    std::vector<CDRect> spreads;
    std::vector<uint32_t> start{0};
    for (const SLineWork& work : lines.work) {
        for (const SSegment& s : work.segments) {
            spreads.push_back(Spread(s.a, s.b, work.half));
        }
        start.push_back(static_cast<uint32_t>(spreads.size()));
    }
    const CEarlierLegs earlier(lines, std::move(spreads), std::move(start));
    // Only the few pairs that show are put in order: first those with connecting lines, by walk
    // place and leg, then those with earlier lines.
    struct SSegmentMark {
        uint64_t key;  // walk place above, leg below
        COverlappedRect mark;
    };
    struct SLineMark {
        SPairKey key;
        COverlappedRect mark;
    };
    std::vector<SSegmentMark> segmentMarks;
    std::vector<SLineMark> lineMarks;
    std::vector<uint32_t> seen(segments.items.size(), 0);
    for (size_t at = 0; at < lines.work.size(); ++at) {
        const SLineWork& a = lines.work[at];
        segmentMarks.clear();
        lineMarks.clear();
        if (!a.segments.empty()) {
            const auto stamp = static_cast<uint32_t>(at + 1);
            segments.Near(a.segments, a.half, seen, stamp, [&](uint32_t place) {
                // The segment's bounds as the walk took them in this pass.
                if (!segments.items[place].rect.Meets(a.rect) || segments.editing[place]) {
                    return;
                }
                const SSegment& t = segments.ends[place];
                const CDRect& reach = segments.reach[place];
                for (size_t leg = 0; leg < a.segments.size(); ++leg) {
                    CDRect area;
                    if (MayOverlap(earlier.Spread(at, static_cast<uint32_t>(leg)), reach) &&
                        LineOverlapArea(a.segments[leg].a, a.segments[leg].b, a.half, t.a, t.b,
                                        segments.halves[place], area)) {
                        segmentMarks.push_back({(static_cast<uint64_t>(place) << 32) | leg,
                                                {area, segments.colours[place], a.colour}});
                    }
                }
            });
        }
        earlier.ForEach(at, [&](uint32_t before, uint32_t own, uint32_t other) {
            const SLineWork& b = lines.work[before];
            CDRect area;
            if (LineOverlapArea(a.segments[own].a, a.segments[own].b, a.half, b.segments[other].a,
                                b.segments[other].b, b.half, area)) {
                lineMarks.push_back({SPairKey(before, own, other), {area, b.colour, a.colour}});
            }
        });
        std::sort(segmentMarks.begin(), segmentMarks.end(),
                  [](const SSegmentMark& x, const SSegmentMark& y) { return x.key < y.key; });
        std::sort(lineMarks.begin(), lineMarks.end(),
                  [](const SLineMark& x, const SLineMark& y) { return x.key < y.key; });
        for (const SSegmentMark& m : segmentMarks) {
            m_lineOverlaps.push_back(m.mark);
        }
        for (const SLineMark& m : lineMarks) {
            m_lineOverlaps.push_back(m.mark);
        }
    }
}

void CQVChart::CollectAuxLineCrossings()
{
    for (CQVAuxLine* line : m_auxLines) {
        if (line != nullptr) {
            line->GetCrossings().clear();
        }
    }
    SLineSet lines(m_auxLines);
    if (lines.work.empty()) {
        return;
    }
    const SWalkSet boxes(WalkItems(m_rootGroupBox, kWalkInner, false));
    // The boxes a line may run over without crossing them: its two end boxes and, for a line
    // into a record's inner box, the box that holds it (it enters that box).
    struct SEnds {
        const CQVElement* boxes[4] = {};
        bool Contains(const CQVElement* box) const
        {
            return box == boxes[0] || box == boxes[1] || box == boxes[2] || box == boxes[3];
        }
    };
    const auto endsOf = [](const CQVAuxLine* line) {
        SEnds ends;
        int count = 0;
        for (const CQVBox* end : {line->GetFromBox(), line->GetToBox()}) {
            ends.boxes[count++] = end;
            const auto* inner = dynamic_cast<const CQVMRBInnerBox*>(end);
            ends.boxes[count++] = inner != nullptr ? inner->GetOwnerBox() : end;
        }
        return ends;
    };
    std::vector<CDPoint> points;
    std::vector<CDRect> widened;
    std::vector<CDRect> spreads;
    std::vector<uint32_t> start{0};
    for (const SLineWork& work : lines.work) {
        work.line->CollectDrawPoints(points);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            widened.push_back(Widened(points[i], points[i + 1], work.half));
            spreads.push_back(Spread(points[i], points[i + 1], work.half));
        }
        start.push_back(static_cast<uint32_t>(widened.size()));
    }
    const CEarlierLegs earlier(lines, std::move(spreads), start);
    std::vector<uint32_t> found;
    std::vector<SPairKey> pairs;
    std::vector<CDRect> crossings;
    for (size_t at = 0; at < lines.work.size(); ++at) {
        CQVAuxLine* line = lines.work[at].line;
        const SEnds ends = endsOf(line);
        // Lines listed twice collect twice, as they always have.
        crossings.assign(line->GetCrossings().begin(), line->GetCrossings().end());
        for (uint32_t leg = start[at]; leg < start[at + 1]; ++leg) {
            found.clear();
            boxes.Visit(widened[leg], [&](uint32_t place) { found.push_back(place); });
            std::sort(found.begin(), found.end());
            for (const uint32_t place : found) {
                // The rectangle the walk took in this pass: no box moves within it.
                const CSceneIndex::SItem& box = boxes.items[place];
                CDRect overlap;
                if (!ends.Contains(box.element) &&
                    IntersectRects(overlap, widened[leg], box.rect)) {
                    crossings.push_back(overlap);
                }
            }
        }
        // Nearly every pair found crosses: the pairs are put in order before they are judged.
        pairs.clear();
        earlier.ForEach(at, [&](uint32_t before, uint32_t own, uint32_t other) {
            pairs.emplace_back(before, own, other);
        });
        std::sort(pairs.begin(), pairs.end());
        for (const SPairKey& pair : pairs) {
            CDRect overlap;
            if (IntersectRects(overlap, widened[start[at] + pair.Own()],
                               widened[start[pair.Line()] + pair.other])) {
                crossings.push_back(overlap);
            }
        }
        // A line crossing much of a large chart holds many: keep no growth slack per line.
        std::vector<CDRect>& kept = line->GetCrossings();
        if (kept.capacity() < crossings.size() ||
            kept.capacity() > crossings.size() + crossings.size() / 4) {
            std::vector<CDRect>(crossings.begin(), crossings.end()).swap(kept);
        } else {
            kept.assign(crossings.begin(), crossings.end());
        }
    }
}

}  // namespace ywx

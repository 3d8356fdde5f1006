#include <algorithm>
#include <cmath>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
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

void TestPair(const SSegment& s, double h1, const SSegment& t, double h2, uint32_t otherColour,
              uint32_t ownColour, std::vector<COverlappedRect>& marks)
{
    CDRect area;
    if (LineOverlapArea(s.a, s.b, h1, t.a, t.b, h2, area)) {
        marks.push_back({area, otherColour, ownColour});
    }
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
std::vector<bool> FirstOccurrences(const std::vector<const void*>& elements)
{
    std::vector<bool> first(elements.size(), true);
    std::vector<std::pair<const void*, size_t>> sorted;
    sorted.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        sorted.emplace_back(elements[i], i);
    }
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].first == sorted[i - 1].first) {
            first[sorted[i].second] = false;
        }
    }
    return first;
}

// Two legs that may touch: a leg of an earlier line and one of the line at hand.
struct SLegPair {
    uint32_t line;   // the earlier line
    uint32_t own;    // the leg of the line at hand
    uint32_t other;  // the leg of the earlier line
    bool operator<(const SLegPair& o) const
    {
        return line != o.line ? line < o.line : own != o.own ? own < o.own : other < o.other;
    }
};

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

    // For each line, the legs of lines before it that may touch its own legs, as (line before,
    // own leg, other leg) in that order: only lines whose rectangles meet its own, and only leg
    // pairs whose spreads meet (the others can neither overlap nor cross). legs[i] are the legs
    // of line i, each spread by its line's half width.
    std::vector<std::vector<SLegPair>> Earlier(const std::vector<std::vector<CDRect>>& legs) const
    {
        std::vector<CDRect> all;
        std::vector<std::pair<uint32_t, uint32_t>> owner;  // (line, leg)
        for (size_t at = 0; at < legs.size(); ++at) {
            for (size_t i = 0; i < legs[at].size(); ++i) {
                all.push_back(legs[at][i]);
                owner.emplace_back(static_cast<uint32_t>(at), static_cast<uint32_t>(i));
            }
        }
        CPackedRectTree tree;
        tree.Build(all);
        std::vector<std::vector<SLegPair>> earlier(work.size());
        std::vector<uint32_t> found;
        for (size_t i = 0; i < all.size(); ++i) {
            const auto [at, leg] = owner[i];
            found.clear();
            tree.Query(all[i], found);
            for (const uint32_t other : found) {
                const auto [before, otherLeg] = owner[other];
                if (before < at && first[before]) {
                    earlier[at].push_back({before, leg, otherLeg});
                }
            }
        }
        for (size_t at = 0; at < earlier.size(); ++at) {
            std::vector<SLegPair>& list = earlier[at];
            // The lines that the index of whole line rectangles finds before this one.
            const CDRect probe = NormalizedRect(work[at].rect);
            const bool usable = IsUsable(probe);
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const SLegPair& pair) {
                                          const CDRect& rect = work[pair.line].rect;
                                          return !usable || !NormalizedRect(rect).Meets(probe) ||
                                                 !rect.Meets(work[at].rect);
                                      }),
                       list.end());
            std::sort(list.begin(), list.end());
        }
        return earlier;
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

    // Appends the walk places of the items whose rectangles meet the area, as the scene index
    // finds them: the area normalised, none for an area that is not finite.
    void Query(const CDRect& area, std::vector<uint32_t>& out) const
    {
        const CDRect probe = NormalizedRect(area);
        if (IsUsable(probe)) {
            tree.Query(probe, out);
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
    std::vector<bool> editing;
    double maxHalf = 0.0;

    explicit SSegmentSet(CQVGroupBox* root) : SWalkSet(WalkItems(root, kWalkHidden, true))
    {
        CConnectorStyleCache cache;
        colours.resize(items.size());
        halves.resize(items.size());
        ends.resize(items.size());
        editing.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const auto* segment = static_cast<const CQVConnectorSegment*>(items[i].element);
            if (!first[i]) {
                continue;
            }
            const CLineStyle style = segment->GetEffectiveLineStyle(cache);
            // Without a connector a segment is one point wide whatever its own style says.
            const double width =
                segment->GetConnector() != nullptr ? style.width : segment->GetLineWidth();
            colours[i] = style.color;
            halves[i] = HalfOfWidth(width);
            ends[i] = {segment->GetStartPoint(), segment->GetEndPoint()};
            editing[i] = segment->IsEditing();
            maxHalf = std::max(maxHalf, halves[i]);
        }
    }

    // The walk places of the segments near any of the legs, once each, in walk order.
    void Near(const std::vector<SSegment>& legs, double half, std::vector<uint32_t>& out) const
    {
        out.clear();
        for (const SSegment& leg : legs) {
            Query(Widened(leg.a, leg.b, half + maxHalf), out);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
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
    std::vector<std::vector<CDRect>> spread(lines.work.size());
    for (size_t at = 0; at < lines.work.size(); ++at) {
        for (const SSegment& s : lines.work[at].segments) {
            spread[at].push_back(Spread(s.a, s.b, lines.work[at].half));
        }
    }
    const std::vector<std::vector<SLegPair>> earlier = lines.Earlier(spread);
    std::vector<uint32_t> found;
    std::vector<COverlappedRect> marks;
    for (size_t at = 0; at < lines.work.size(); ++at) {
        const SLineWork& a = lines.work[at];
        marks.clear();
        if (!a.segments.empty()) {
            segments.Near(a.segments, a.half, found);
            for (const uint32_t place : found) {
                // The segment's bounds as the walk took them in this pass.
                if (!segments.items[place].rect.Meets(a.rect) || segments.editing[place]) {
                    continue;
                }
                const SSegment& t = segments.ends[place];
                const CDRect reach = Spread(t.a, t.b, segments.halves[place]);
                for (size_t leg = 0; leg < a.segments.size(); ++leg) {
                    if (MayOverlap(spread[at][leg], reach)) {
                        TestPair(a.segments[leg], a.half, t, segments.halves[place],
                                 segments.colours[place], a.colour, marks);
                    }
                }
            }
        }
        for (const SLegPair& pair : earlier[at]) {
            const SLineWork& b = lines.work[pair.line];
            TestPair(a.segments[pair.own], a.half, b.segments[pair.other], b.half, b.colour,
                     a.colour, marks);
        }
        m_lineOverlaps.insert(m_lineOverlaps.end(), marks.begin(), marks.end());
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
    std::vector<std::vector<CDRect>> widened(lines.work.size());
    std::vector<std::vector<CDRect>> spread(lines.work.size());
    for (size_t at = 0; at < lines.work.size(); ++at) {
        const double half = lines.work[at].half;
        lines.work[at].line->CollectDrawPoints(points);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            widened[at].push_back(Widened(points[i], points[i + 1], half));
            spread[at].push_back(Spread(points[i], points[i + 1], half));
        }
    }
    const std::vector<std::vector<SLegPair>> earlier = lines.Earlier(spread);
    std::vector<uint32_t> found;
    std::vector<CDRect> crossings;
    for (size_t at = 0; at < lines.work.size(); ++at) {
        CQVAuxLine* line = lines.work[at].line;
        const SEnds ends = endsOf(line);
        // Lines listed twice collect twice, as they always have.
        crossings.assign(line->GetCrossings().begin(), line->GetCrossings().end());
        for (const CDRect& leg : widened[at]) {
            found.clear();
            boxes.Query(leg, found);
            std::sort(found.begin(), found.end());
            for (const uint32_t place : found) {
                // The rectangle the walk took in this pass: no box moves within it.
                const CSceneIndex::SItem& box = boxes.items[place];
                CDRect overlap;
                if (!ends.Contains(box.element) && IntersectRects(overlap, leg, box.rect)) {
                    crossings.push_back(overlap);
                }
            }
        }
        for (const SLegPair& pair : earlier[at]) {
            CDRect overlap;
            if (IntersectRects(overlap, widened[at][pair.own], widened[pair.line][pair.other])) {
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

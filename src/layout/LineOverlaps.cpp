#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "layout/LineOverlaps.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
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

// The lines with both ends shown, in list order, and a spatial index over their rectangles.
struct SLineSet {
    std::vector<SLineWork> work;
    std::unordered_map<const CQVElement*, size_t> ordinal;
    CSceneIndex index;

    explicit SLineSet(CQVAuxLineList& lines)
    {
        std::vector<CSceneIndex::SItem> items;
        for (CQVAuxLine* line : lines) {
            if (line == nullptr || !line->HasValidEnds()) {
                continue;
            }
            ordinal.emplace(line, work.size());
            work.push_back(MakeWork(line));
            items.push_back({line, work.back().rect});
        }
        index.BulkLoad(items);
    }

    // The lines before the one at ordinal whose rectangles meet its own, in list order.
    void Earlier(size_t at, std::vector<size_t>& out) const
    {
        out.clear();
        std::vector<CQVElement*> found;
        index.Query(work[at].rect, 0, false, found);
        for (CQVElement* element : found) {
            const auto it = ordinal.find(element);
            if (it != ordinal.end() && it->second < at &&
                work[it->second].rect.Meets(work[at].rect)) {
                out.push_back(it->second);
            }
        }
        std::sort(out.begin(), out.end());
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

double HalfWidth(const CQVConnectorSegment* segment)
{
    const double width = segment->GetLineWidth();
    return std::isfinite(width) ? width * 0.5 : 0.0;
}

// The connecting lines a walk reaches, indexed, with their places in walk order and the
// largest half width among them, so that a leg finds what may lie on it by its own area.
struct SSegmentSet {
    CSceneIndex index;
    std::unordered_map<const CQVElement*, size_t> ordinal;
    double maxHalf = 0.0;

    explicit SSegmentSet(CQVGroupBox* root)
    {
        const std::vector<CSceneIndex::SItem> items = WalkItems(root, kWalkHidden, true);
        ordinal.reserve(items.size());
        for (const CSceneIndex::SItem& item : items) {
            ordinal.emplace(item.element, ordinal.size());
            maxHalf =
                std::max(maxHalf, HalfWidth(static_cast<const CQVConnectorSegment*>(item.element)));
        }
        index.BulkLoad(items);
    }

    // The segments near any of the legs, once each, in walk order.
    void Near(const std::vector<SSegment>& legs, double half, std::vector<CQVElement*>& out) const
    {
        std::vector<std::pair<size_t, CQVElement*>> keyed;
        std::vector<CQVElement*> found;
        for (const SSegment& leg : legs) {
            index.Query(Widened(leg.a, leg.b, half + maxHalf), 0, false, found);
            for (CQVElement* element : found) {
                const auto it = ordinal.find(element);
                if (it != ordinal.end()) {
                    keyed.emplace_back(it->second, element);
                }
            }
        }
        std::sort(keyed.begin(), keyed.end());
        keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
        out.clear();
        for (const auto& [at, element] : keyed) {
            out.push_back(element);
        }
    }
};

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
    std::vector<CQVElement*> found;
    std::vector<size_t> earlier;
    std::vector<COverlappedRect> marks;
    for (size_t at = 0; at < lines.work.size(); ++at) {
        const SLineWork& a = lines.work[at];
        marks.clear();
        if (!a.segments.empty()) {
            segments.Near(a.segments, a.half, found);
            for (CQVElement* element : found) {
                auto* segment = static_cast<CQVConnectorSegment*>(element);
                CDRect rect;
                segment->GetRect(rect);
                if (!rect.Meets(a.rect) || segment->IsEditing()) {
                    continue;
                }
                const CLineStyle style = segment->GetEffectiveLineStyle();
                const double half = HalfWidth(segment);
                const SSegment t{segment->GetStartPoint(), segment->GetEndPoint()};
                for (const SSegment& s : a.segments) {
                    TestPair(s, a.half, t, half, style.color, a.colour, marks);
                }
            }
        }
        lines.Earlier(at, earlier);
        for (const size_t before : earlier) {
            const SLineWork& b = lines.work[before];
            if (a.segments.empty() || b.segments.empty()) {
                continue;
            }
            for (const SSegment& s : a.segments) {
                for (const SSegment& t : b.segments) {
                    TestPair(s, a.half, t, b.half, b.colour, a.colour, marks);
                }
            }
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
    CSceneIndex boxes;
    boxes.BulkLoad(WalkItems(m_rootGroupBox, kWalkInner, false));
    const auto isEnd = [](const CQVAuxLine* line, const CQVElement* box) {
        for (const CQVBox* end : {line->GetFromBox(), line->GetToBox()}) {
            if (end == box) {
                return true;
            }
            // A line into a record's inner box enters the box that holds it.
            const auto* inner = dynamic_cast<const CQVMRBInnerBox*>(end);
            if (inner != nullptr && inner->GetOwnerBox() == box) {
                return true;
            }
        }
        return false;
    };
    std::vector<CQVElement*> found;
    std::vector<size_t> earlier;
    std::vector<CDPoint> points;
    std::vector<std::vector<CDRect>> widened(lines.work.size());
    for (size_t at = 0; at < lines.work.size(); ++at) {
        CQVAuxLine* line = lines.work[at].line;
        const double half = lines.work[at].half;
        line->CollectDrawPoints(points);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            widened[at].push_back(Widened(points[i], points[i + 1], half));
        }
        std::vector<CDRect>& crossings = line->GetCrossings();
        for (const CDRect& leg : widened[at]) {
            boxes.Query(leg, 0, false, found);
            for (CQVElement* box : found) {
                CDRect rect;
                static_cast<CQVBox*>(box)->GetRect(rect, false);
                CDRect overlap;
                if (!isEnd(line, box) && IntersectRects(overlap, leg, rect)) {
                    crossings.push_back(overlap);
                }
            }
        }
        lines.Earlier(at, earlier);
        for (const size_t before : earlier) {
            for (const CDRect& leg : widened[at]) {
                for (const CDRect& other : widened[before]) {
                    CDRect overlap;
                    if (IntersectRects(overlap, leg, other)) {
                        crossings.push_back(overlap);
                    }
                }
            }
        }
    }
}

}  // namespace ywx

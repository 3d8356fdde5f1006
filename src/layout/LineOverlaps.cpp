#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "core/ChangeStamp.h"
#include "entities/XChConnector.h"
#include "layout/LineOverlaps.h"
#include "platform/PagePrefault.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/ChartGeometry.h"
#include "scene/ConnectorStyleCache.h"
#include "scene/PackedRectTree.h"
#include "styles/CLineStyle.h"

namespace ywx {

namespace {

constexpr double kFlatTolerance = 1e-6;
// An overlap counts when it is longer than this and more than three times longer than wide.
constexpr double kMinOverlapLength = 1.0 / 24;
constexpr double kMinOverlapRatio = 3.0;
// Stored connector styles are read as the scene reads them for painting.
constexpr uint8_t kConnectorStyleReadFlag = 0;
// How many segments ahead of the one judged a line's search fetches what the next one reads.
constexpr size_t kFetchAhead = 8;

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

double HalfOfWidth(double width)
{
    return std::isfinite(width) ? width * 0.5 : 0.0;
}

// Equality of the stored bits: a value that compares equal but is written differently (0 and
// -0, two not-a-numbers) may give different results, so it counts as a change.
bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}
bool SameBits(const CDPoint& a, const CDPoint& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}
bool SameBits(const CDRect& a, const CDRect& b)
{
    return SameBits(a.left, b.left) && SameBits(a.top, b.top) && SameBits(a.right, b.right) &&
           SameBits(a.bottom, b.bottom);
}
bool SameBits(const SSegment& a, const SSegment& b)
{
    return SameBits(a.a, b.a) && SameBits(a.b, b.b);
}
bool SameBits(uint32_t a, uint32_t b)
{
    return a == b;
}
bool SameBits(uint64_t a, uint64_t b)
{
    return a == b;
}
bool SameBits(const void* a, const void* b)
{
    return a == b;
}

// A list that a pass fills anew over what the last pass left in it, telling whether it came
// out the same. It keeps its storage, so that the passes after the first need no new pages.
template <class T>
class CRefilled {
public:
    void Begin()
    {
        m_used = 0;
        m_same = true;
    }
    void Put(const T& value)
    {
        if (m_used < m_values.size()) {
            if (!SameBits(m_values[m_used], value)) {
                m_values[m_used] = value;
                m_same = false;
            }
        } else {
            m_values.push_back(value);
            m_same = false;
        }
        ++m_used;
    }
    // Drops what the last pass had beyond this one's; whether everything came out the same.
    bool End()
    {
        if (m_used != m_values.size()) {
            m_values.resize(m_used);
            m_same = false;
        }
        return m_same;
    }
    // Room for count values at once (see qvplatform::ReserveSoon).
    void Expect(size_t count) { qvplatform::ReserveSoon(m_values, count); }
    // What the last pass put at the place the next Put fills; null beyond its end.
    const T* Previous() const { return m_used < m_values.size() ? &m_values[m_used] : nullptr; }
    size_t Size() const { return m_values.size(); }
    const T& operator[](size_t i) const { return m_values[i]; }
    const std::vector<T>& Values() const { return m_values; }

private:
    std::vector<T> m_values;
    size_t m_used = 0;
    bool m_same = true;
};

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

// The lines with both ends shown, in list order, as a pass reads them: each line's width and
// rectangle, and its route as points (a line's points run from its start to the next line's).
struct SLineInputs {
    CRefilled<const void*> lines;
    CRefilled<uint64_t> halves;  // half widths, as their bits
    CRefilled<CDRect> rects;
    CRefilled<uint32_t> start;  // line -> its first point; one more entry at the end
    CRefilled<CDPoint> points;

    void Begin()
    {
        lines.Begin();
        halves.Begin();
        rects.Begin();
        start.Begin();
        points.Begin();
    }
    // Reads the line; false for one without both ends shown, which is left out.
    bool Put(CQVAuxLine* line, uint32_t* colour)
    {
        if (line == nullptr || !line->HasValidEnds()) {
            return false;
        }
        CLineStyle style(CLineStyle::kMaskColor | CLineStyle::kMaskWidth);
        line->GetLineStyle(style);
        lines.Put(line);
        halves.Put(std::bit_cast<uint64_t>(HalfOfWidth(style.width)));
        if (colour != nullptr) {
            *colour = style.color;
        }
        CDRect rect;
        line->GetRect(rect);
        rects.Put(rect);
        start.Put(m_pointCount);
        return true;
    }
    void PutPoint(const CDPoint& p)
    {
        points.Put(p);
        ++m_pointCount;
    }
    bool End()
    {
        start.Put(m_pointCount);
        m_pointCount = 0;
        // Every list is ended, whatever the first says.
        const bool a = lines.End();
        const bool b = halves.End();
        const bool c = rects.End();
        const bool d = start.End();
        const bool e = points.End();
        return a && b && c && d && e;
    }
    size_t Count() const { return lines.Size(); }
    double Half(size_t at) const { return std::bit_cast<double>(halves[at]); }
    uint32_t First(size_t at) const { return start[at]; }
    uint32_t Last(size_t at) const { return start[at + 1]; }  // one past

private:
    uint32_t m_pointCount = 0;
};

// The legs of every line of a set, one after another in line order, each spread by its line's
// half width and packed once, so that each line finds the legs of earlier lines that may touch
// its own: only lines whose rectangles meet its own, and only leg pairs whose spreads meet (the
// others can neither overlap nor cross).
class CEarlierLegs {
public:
    // rects are the lines' rectangles as they are, first whether a line is the first of its
    // repeats in the list (only the first is found), start each line's first leg.
    CEarlierLegs(const std::vector<CDRect>& rects, const std::vector<bool>& first,
                 std::vector<CDRect> spreads, std::vector<uint32_t> start)
        : m_lineRects(rects),
          m_first(first),
          m_spreads(std::move(spreads)),
          m_start(std::move(start))
    {
        const size_t count = m_lineRects.size();
        m_owner.resize(m_spreads.size());
        m_rects.resize(count);
        m_usable.resize(count);
        for (size_t at = 0; at < count; ++at) {
            for (uint32_t leg = m_start[at]; leg < m_start[at + 1]; ++leg) {
                m_owner[leg] = static_cast<uint32_t>(at);
            }
            // The lines that the index of whole line rectangles finds before this one.
            m_rects[at] = NormalizedRect(m_lineRects[at]);
            m_usable[at] = IsUsable(m_rects[at]);
        }
        // Legs lie flat or stand up, and most are long: packed together, every group of them
        // spans much of the chart both ways and a search opens nearly all. Packed by which way
        // they run, each group stays thin across its run. Every leg is in one of the two.
        std::vector<CDRect> part(m_spreads.size(), CDRect(NAN, NAN, NAN, NAN));
        for (size_t leg = 0; leg < m_spreads.size(); ++leg) {
            if (IsWide(m_spreads[leg])) {
                part[leg] = m_spreads[leg];
            }
        }
        m_wide.Build(part);
        for (size_t leg = 0; leg < m_spreads.size(); ++leg) {
            part[leg] = IsWide(m_spreads[leg]) ? CDRect(NAN, NAN, NAN, NAN) : m_spreads[leg];
        }
        m_tall.Build(part);
    }

    const CDRect& Spread(size_t at, uint32_t leg) const { return m_spreads[m_start[at] + leg]; }
    uint32_t LegCount(size_t at) const { return m_start[at + 1] - m_start[at]; }
    uint32_t Start(size_t at) const { return m_start[at]; }

    // Calls take(line before, own leg, other leg) for every leg pair of the line at and an
    // earlier line (the first of its repeats) that may touch, in no particular order.
    template <class F>
    void ForEach(size_t at, F&& take) const
    {
        if (!m_usable[at]) {
            return;
        }
        const CDRect& own = m_lineRects[at];
        for (uint32_t leg = 0; leg < LegCount(at); ++leg) {
            const auto found = [&](uint32_t id) {
                const uint32_t before = m_owner[id];
                if (m_first[before] && m_rects[before].Meets(m_rects[at]) &&
                    m_lineRects[before].Meets(own)) {
                    take(before, leg, id - m_start[before]);
                }
            };
            const CDRect& area = m_spreads[m_start[at] + leg];
            m_wide.VisitBelow(area, m_start[at], found);
            m_tall.VisitBelow(area, m_start[at], found);
        }
    }

private:
    const std::vector<CDRect>& m_lineRects;
    const std::vector<bool>& m_first;
    std::vector<CDRect> m_spreads;  // every leg, line after line
    std::vector<uint32_t> m_start;  // line -> its first leg; one more entry at the end
    std::vector<uint32_t> m_owner;  // leg -> its line
    std::vector<CDRect> m_rects;    // line -> its rectangle, normalised
    std::vector<bool> m_usable;     // line -> whether that rectangle is finite
    // Whether a leg's spread is at least as wide as it is high.
    static bool IsWide(const CDRect& spread) { return spread.Width() >= spread.Height(); }

    CPackedRectTree m_wide;  // the legs whose spreads are at least as wide as high
    CPackedRectTree m_tall;  // the others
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
struct SWalkIndex {
    const std::vector<bool>& first;
    CPackedRectTree tree;

    // first tells whether each element is the first of its repeats.
    SWalkIndex(const std::vector<const void*>& elements, const std::vector<CDRect>& rects,
               const std::vector<bool>& firstOfRepeats)
        : first(firstOfRepeats)
    {
        // Packed from the walk's rectangles as they are, with no copy of a chart's worth of
        // them. A repeat is never found; its rectangle is left out of reach.
        tree.BuildFrom(rects.size(), [&](size_t i) {
            return first[i] && elements[i] != nullptr ? NormalizedRect(rects[i])
                                                      : CDRect(NAN, NAN, NAN, NAN);
        });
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
    // The same items, each given by its place in the tree (LeafIds maps it to the walk place).
    template <class F>
    void VisitLeaves(const CDRect& area, F&& take) const
    {
        const CDRect probe = NormalizedRect(area);
        if (IsUsable(probe)) {
            tree.VisitPlaces(probe, take);
        }
    }
    const std::vector<uint32_t>& LeafIds() const { return tree.LeafIds(); }
};

// What a segment's colour and width are read from besides the model: its connector and the
// fields of its own style that the read looks at.
struct SStyleSource {
    const void* connector = nullptr;
    uint32_t ownMask = 0;
    uint32_t ownColour = 0;
    uint64_t ownWidth = 0;  // as its bits
};

bool SameBits(const SStyleSource& a, const SStyleSource& b)
{
    return a.connector == b.connector && a.ownMask == b.ownMask && a.ownColour == b.ownColour &&
           a.ownWidth == b.ownWidth;
}

// The connecting lines of every box a walk reaches, hidden ones included, in walk order, with
// their bounds, ends, editing state and the style each draws in, as a pass reads them. A layout
// pass makes the segments anew: what the marks depend on is not which objects they are but
// which of them repeat an earlier one.
struct SSegmentInputs {
    CRefilled<const void*> elements;
    std::vector<bool> first;
    CRefilled<CDRect> rects;
    CRefilled<uint32_t> colours;
    CRefilled<uint64_t> halves;  // half widths, as their bits
    CRefilled<SSegment> ends;
    CRefilled<uint32_t> editing;
    CRefilled<SStyleSource> sources;
    // The model's change stamp through the last read, none when it changed during the read.
    // While the model stays as it was, a segment with the style source that the last read
    // found at its place draws as that one did: its style is not read again.
    uint64_t modelStamp = 0;
    bool modelStampKept = false;
    bool reuseStyles = false;

    // Reads the walk anew; whether it came out as the last time.
    bool Read(CQVGroupBox* root)
    {
        const uint64_t stamp = GetModelChangeStamp();
        reuseStyles = modelStampKept && stamp == modelStamp;
        modelStampKept = false;
        elements.Begin();
        rects.Begin();
        colours.Begin();
        halves.Begin();
        ends.Begin();
        editing.Begin();
        sources.Begin();
        if (root != nullptr && elements.Size() == 0) {
            // The first read counts the segments first; a later one has room for as many as the
            // last read found.
            size_t count = 0;
            root->ForEachBox(
                [](CQVGroupBox* box, void* context) {
                    *static_cast<size_t*>(context) +=
                        static_cast<size_t>(std::max(box->GetConnector().GetSegmentCount(), 0));
                },
                kWalkHidden, &count);
            elements.Expect(count);
            rects.Expect(count);
            colours.Expect(count);
            halves.Expect(count);
            ends.Expect(count);
            editing.Expect(count);
            sources.Expect(count);
        }
        if (root != nullptr) {
            struct SRead {
                SSegmentInputs* inputs;
                CConnectorStyleCache cache;
            } read{this, {}};
            root->ForEachBox(
                [](CQVGroupBox* box, void* context) {
                    auto& r = *static_cast<SRead*>(context);
                    const CQVConnector& connector = box->GetConnector();
                    for (int i = 0; i < connector.GetSegmentCount(); ++i) {
                        if (CQVConnectorSegment* segment = connector.GetConnectorSegment(i)) {
                            r.inputs->Put(*segment, r.cache);
                        }
                    }
                },
                kWalkHidden, &read);
        }
        bool a = elements.End();
        if (!a) {
            std::vector<bool> now = FirstOccurrences(elements.Values());
            a = now == first;
            first = std::move(now);
        }
        const bool b = rects.End();
        const bool c = colours.End();
        const bool d = halves.End();
        const bool e = ends.End();
        const bool f = editing.End();
        const bool g = sources.End();
        // Style reads may themselves change the model (objects made on first use): what was
        // read then is not kept for the next pass.
        modelStamp = stamp;
        modelStampKept = GetModelChangeStamp() == stamp;
        return a && b && c && d && e && f && g;
    }
    void Put(const CQVConnectorSegment& segment, CConnectorStyleCache& cache)
    {
        const CLineStyle& own = segment.GetOwnStyle();
        const SStyleSource source{segment.GetConnector(),
                                  own.mask & (CLineStyle::kMaskColor | CLineStyle::kMaskWidth),
                                  own.color, std::bit_cast<uint64_t>(own.width)};
        const SStyleSource* before = sources.Previous();
        const uint32_t* colourBefore = colours.Previous();
        const uint64_t* halfBefore = halves.Previous();
        if (reuseStyles && source.connector != nullptr && before != nullptr &&
            SameBits(*before, source) && colourBefore != nullptr && halfBefore != nullptr) {
            colours.Put(*colourBefore);
            halves.Put(*halfBefore);
        } else {
            uint32_t colour = 0;
            double width = 0.0;
            // The layout that placed the segment read them for its bounds, as a rule.
            if (!segment.GetKeptColourAndWidth(colour, width)) {
                ReadColourAndWidth(segment, cache, colour, width);
            }
            colours.Put(colour);
            halves.Put(std::bit_cast<uint64_t>(HalfOfWidth(width)));
            // A read that changed the model leaves nothing of this pass to reuse.
            reuseStyles = reuseStyles && GetModelChangeStamp() == modelStamp;
        }
        sources.Put(source);
        elements.Put(&segment);
        CDRect rect;
        segment.GetRect(rect);
        rects.Put(rect);
        ends.Put({segment.GetStartPoint(), segment.GetEndPoint()});
        editing.Put(segment.IsEditing() ? 1 : 0);
    }
    double Half(size_t at) const { return std::bit_cast<double>(halves[at]); }
};

bool HasNaN(const CDRect& r)
{
    return std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.right) || std::isnan(r.bottom);
}

bool IsFinite(const SSegment& s)
{
    return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) &&
           std::isfinite(s.b.y);
}

// What a set of runs (connecting-line segments, or the legs of lines) gives its index: each
// run's ends, the rectangle a plain search would find it by, its half width, and whether it
// may be found at all.
struct SRunItem {
    SSegment ends;
    CDRect rect;
    double half = 0.0;
    bool findable = false;
};

// Rectangles in rows by their top edge, each row in order of left edge, for areas that are thin
// across the rows, such as the band along a flat leg: an area visits only the rows it spans and
// in each only the run that its left and right edges bound. A packed tree would visit every
// group of rectangles along a band's whole length. Built across, x and y change roles.
class CRowIndex {
public:
    explicit CRowIndex(bool across) : m_across(across) {}

    // Empties the index, keeping room for count entries: grown step by step, a large one would
    // fetch fresh pages for every size it passes through.
    void Clear(size_t count)
    {
        m_entries.clear();
        m_entries.reserve(count);
        m_maxHeight = 0.0;
    }
    // A normalised rectangle with no coordinate that is not a number.
    void Add(const CDRect& rect, uint32_t id)
    {
        const CDRect r = Turned(rect);
        m_entries.push_back({r.top, r.left, r.right, AtLeast(r.right), id});
        Cover(rect);
    }
    // Widens every search as Add of the rectangle would, without holding it: the searches
    // then find of the rectangles held exactly what they would find with this one held too.
    void Cover(const CDRect& rect)
    {
        const CDRect r = Turned(rect);
        m_maxHeight = std::max(m_maxHeight, r.bottom - r.top);
    }
    void Finish()
    {
        std::sort(m_entries.begin(), m_entries.end(), [](const SEntry& a, const SEntry& b) {
            return a.top != b.top ? a.top < b.top
                                  : (a.left != b.left ? a.left < b.left : a.id < b.id);
        });
        // The furthest right edge so far in each row, which only grows along it.
        for (size_t i = 1; i < m_entries.size(); ++i) {
            if (m_entries[i].top == m_entries[i - 1].top) {
                m_entries[i].reach = std::max(m_entries[i].reach, m_entries[i - 1].reach);
            }
        }
    }
    // Calls take(id) for every rectangle below the bound that meets the area (edges included),
    // and maybe for some that come within the tallest rectangle's height of it.
    template <class F>
    void Visit(const CDRect& area, uint32_t bound, F&& take) const
    {
        if (HasNaNRect(area)) {
            return;
        }
        const CDRect a = Turned(area);
        const auto begin = m_entries.begin();
        const auto end = m_entries.end();
        const double lowest = a.top - m_maxHeight;
        auto row =
            std::partition_point(begin, end, [&](const SEntry& e) { return e.top < lowest; });
        while (row != end && row->top <= a.bottom) {
            // Rows are mostly short: their ends are found by steps that double from the start.
            const double top = row->top;
            auto below = row;
            size_t step = 1;
            while (static_cast<size_t>(end - below) > step && below[step].top <= top) {
                below += step;
                step *= 2;
            }
            const auto limit = static_cast<size_t>(end - below) > step ? below + step + 1 : end;
            const auto rowEnd =
                std::partition_point(below, limit, [top](const SEntry& e) { return e.top <= top; });
            auto at = std::partition_point(row, rowEnd, [&](const SEntry& e) {
                return static_cast<double>(e.reach) < a.left;
            });
            for (; at != rowEnd && at->left <= a.right; ++at) {
                if (at->right >= a.left && at->id < bound) {
                    take(at->id);
                }
            }
            row = rowEnd;
        }
    }

private:
    struct SEntry {
        double top;
        double left;
        double right;
        // The furthest right edge from the row's start to here, or a little beyond: it only
        // bounds where a search starts, and single precision keeps an entry at 32 bytes.
        float reach;
        uint32_t id;
    };
    // The nearest single-precision value not below v.
    static float AtLeast(double v)
    {
        if (v > std::numeric_limits<float>::max()) {
            return std::numeric_limits<float>::infinity();
        }
        if (v < -std::numeric_limits<float>::max()) {
            return -std::numeric_limits<float>::max();
        }
        const auto f = static_cast<float>(v);
        return static_cast<double>(f) < v
                   ? std::nextafter(f, std::numeric_limits<float>::infinity())
                   : f;
    }
    static bool HasNaNRect(const CDRect& r)
    {
        return std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.right) ||
               std::isnan(r.bottom);
    }
    CDRect Turned(const CDRect& r) const
    {
        return m_across ? CDRect(r.top, r.left, r.bottom, r.right) : r;
    }

    bool m_across;
    std::vector<SEntry> m_entries;
    double m_maxHeight = 0.0;
};

// Runs indexed so that a leg finds those that may lie on it, and not the many that only cross
// it: two runs lie on each other only when they run the same way and their widened rectangles
// meet, or when they run at right angles and an end of one comes within both half widths of
// the other. So a leg looks for runs of its own way along its whole length, for the ends of
// runs of the other way along its whole length, and for runs of the other way about its own
// two ends. Areas are grown by a hair beyond the largest half width, so that rounding in the
// exact test can never make it find more than these searches do.
//
// Flat runs lie in rows and upright ones in columns, where the bands along flat and upright
// legs find them; each row also holds the ends of the runs that are not flat, each column the
// ends of the flat runs. Slanting runs are packed in a tree. Runs with an end that is not
// finite are found by every search. The storage of the last build is kept for the next.
class CRunIndex {
public:
    static constexpr uint32_t kAll = UINT32_MAX;

    // itemAt(i) gives run i of count. The rectangles by which VisitMeeting finds runs are the
    // items' rectangles grown to hold their ends.
    template <class ItemAt>
    void Build(size_t count, ItemAt&& itemAt)
    {
        const auto every = [](size_t) { return true; };
        Build(count, itemAt, every, count);
    }
    // The same holding only the findable runs that held(i) accepts, about heldCount of them:
    // the others still widen the searches as they would if they were held, so that each search
    // finds of the runs held exactly what it would find with every findable run held.
    template <class ItemAt, class Held>
    void Build(size_t count, ItemAt&& itemAt, Held&& held, size_t heldCount)
    {
        m_maxHalf = 0.0;
        m_loose.clear();
        // A run goes in one of the two as itself, and in the other as its two ends.
        m_rows.Clear(2 * heldCount);
        m_columns.Clear(2 * heldCount);
        m_slanting.clear();
        for (size_t i = 0; i < count; ++i) {
            const SRunItem item = itemAt(i);
            if (!item.findable) {
                continue;
            }
            const auto id = static_cast<uint32_t>(i);
            const SSegment& e = item.ends;
            const bool holds = held(i);
            if (!IsFinite(e)) {
                if (holds) {
                    m_loose.push_back(id);
                }
                continue;
            }
            // Not a number never widens an area.
            const double half = std::fabs(item.half);
            if (half > m_maxHalf) {
                m_maxHalf = half;
            }
            CDRect hull = NormalizedRect(item.rect);
            hull.UnionWith(Widened(e.a, e.b, 0.0));
            const bool flat = IsFlat(e.a, e.b);
            CRowIndex& along = flat ? m_rows : m_columns;
            CRowIndex& across = flat ? m_columns : m_rows;
            if (!holds) {
                if (flat || IsUpright(e.a, e.b)) {
                    along.Cover(hull);
                }
                continue;
            }
            if (flat || IsUpright(e.a, e.b)) {
                along.Add(hull, id);
            } else {
                m_slanting.resize(count, CDRect(NAN, NAN, NAN, NAN));
                m_slanting[i] = hull;
            }
            across.Add(CDRect(e.a.x, e.a.y, e.a.x, e.a.y), id);
            across.Add(CDRect(e.b.x, e.b.y, e.b.x, e.b.y), id);
        }
        m_rows.Finish();
        m_columns.Finish();
        m_slant.Build(m_slanting);
    }

    // Calls take(run) for every run below the bound that may lie on the leg, a run with an end
    // that is not finite included, in no particular order and maybe more than once. The leg's
    // ends are finite.
    template <class F>
    void VisitNear(const SSegment& leg, double half, uint32_t bound, F&& take) const
    {
        const double reach = std::fabs(half) + m_maxHalf;
        const double scale = std::max(
            {std::fabs(leg.a.x), std::fabs(leg.a.y), std::fabs(leg.b.x), std::fabs(leg.b.y)});
        const double hair = kRoundingAllowance * (1.0 + scale + reach);
        CDRect along = Widened(leg.a, leg.b, reach);
        along.Inflate(hair, hair);
        const bool flat = IsFlat(leg.a, leg.b);
        // Runs of its own way, and ends of the others, along it.
        if (flat) {
            m_rows.Visit(along, bound, take);
        } else {
            m_columns.Visit(along, bound, take);
            m_slant.VisitBelow(along, bound, take);
        }
        // Runs of the other way about its ends.
        for (const CDPoint& p : {leg.a, leg.b}) {
            CDRect about = Square(p, reach);
            about.Inflate(hair, hair);
            if (flat) {
                m_columns.Visit(about, bound, take);
                m_slant.VisitBelow(about, bound, take);
            } else {
                m_rows.Visit(about, bound, take);
            }
        }
        VisitLoose(bound, take);
    }

    // Calls take(run) for every run below the bound whose rectangle meets the area (edges
    // included), and every run with an end that is not finite; maybe more than once.
    template <class F>
    void VisitMeeting(const CDRect& area, uint32_t bound, F&& take) const
    {
        m_rows.Visit(area, bound, take);
        m_columns.Visit(area, bound, take);
        m_slant.VisitBelow(area, bound, take);
        VisitLoose(bound, take);
    }

private:
    // Far more than rounding in a few sums can reach, relative to the sizes in them.
    static constexpr double kRoundingAllowance = 1e-9;

    static bool IsUpright(const CDPoint& a, const CDPoint& b)
    {
        return std::fabs(a.x - b.x) < kFlatTolerance;
    }
    template <class F>
    void VisitLoose(uint32_t bound, F& take) const
    {
        for (const uint32_t id : m_loose) {
            if (id >= bound) {
                break;
            }
            take(id);
        }
    }

    CRowIndex m_rows{false};
    CRowIndex m_columns{true};
    CPackedRectTree m_slant;         // slanting runs
    std::vector<CDRect> m_slanting;  // run -> its rectangle when slanting; scratch of a build
    std::vector<uint32_t> m_loose;   // runs with an end that is not finite, in order
    double m_maxHalf = 0.0;          // the largest half width of a finite run, made positive
};

// Whether two legs may lie on each other: their spreads meet. Every stretch that
// LineOverlapArea finds lies in both legs' rectangles widened by their half widths, and those
// lie inside the spreads, so legs whose spreads do not meet need no test. A spread with a
// coordinate that is not a number proves nothing.
bool MayOverlap(const CDRect& a, const CDRect& b)
{
    return a.Meets(b) || HasNaN(a) || HasNaN(b);
}

// The boxes a line may run over without crossing them: its two end boxes and, for a line into
// a record's inner box, the box that holds it (it enters that box).
struct SEnds {
    const void* boxes[4] = {};
    bool Contains(const void* box) const
    {
        return box == boxes[0] || box == boxes[1] || box == boxes[2] || box == boxes[3];
    }
};

bool SameBits(const SEnds& a, const SEnds& b)
{
    return std::equal(std::begin(a.boxes), std::end(a.boxes), std::begin(b.boxes));
}

// The box as an ordinary box: the two classes nearly every box has are told by their class
// alone, without a search of the hierarchy.
CQVBox* AsBox(CQVGroupBox* box)
{
    if (box == nullptr) {
        return nullptr;
    }
    if (typeid(*box) == typeid(CQVBox)) {
        return static_cast<CQVBox*>(box);
    }
    if (typeid(*box) == typeid(CQVGroupBox)) {
        return nullptr;
    }
    return dynamic_cast<CQVBox*>(box);
}

SEnds EndsOf(const CQVAuxLine& line)
{
    SEnds ends;
    int count = 0;
    for (const CQVBox* end : {line.GetFromBox(), line.GetToBox()}) {
        ends.boxes[count++] = static_cast<const CQVElement*>(end);
        const auto* inner = dynamic_cast<const CQVMRBInnerBox*>(end);
        ends.boxes[count++] =
            static_cast<const CQVElement*>(inner != nullptr ? inner->GetOwnerBox() : end);
    }
    return ends;
}

// What the overlap marks were found from: the lines (simplified routes) with their colours, and
// the connecting lines.
struct SOverlapInputs {
    SLineInputs lines;
    CRefilled<uint32_t> colours;
    SSegmentInputs segments;
    // The searches, kept so that later passes need no fresh pages for them.
    CRunIndex segmentIndex;
    CRunIndex legIndex;
    // What a line's marks are found from when it is painted: each line's legs one after
    // another, their spreads and owners, and per line its normalised rectangle, whether it is
    // usable, whether it is the first of its repeats and where its legs may leave marks.
    std::vector<SSegment> legs;
    std::vector<CDRect> spreads;
    std::vector<uint32_t> legStart{0};  // line -> its first leg; one more entry at the end
    std::vector<uint32_t> owner;        // leg -> its line
    std::vector<bool> firstLines;
    std::vector<CDRect> lineRects;
    std::vector<bool> usable;
    std::vector<CDRect> reach;     // the union of the line's leg spreads
    std::vector<bool> reachKnown;  // false when a spread is not a number
    double maxHalf = 0.0;          // of the findable connecting lines
    double widestHalf = 0.0;       // of every line and connecting line
    bool valid = false;
    bool ready = false;  // the lists above belong to the lines read last
    bool anyMarks = false;
};

// A line's search marks: the segments its legs found, and a stamp per leg, so that each is
// judged once.
struct SMarkScratch {
    std::vector<uint32_t> found;    // segments found by the line's legs, maybe more than once
    std::vector<uint32_t> legSeen;  // leg -> the stamp of the last leg that found it
    uint32_t stamp = 0;
    std::vector<CDRect> probes;
    std::vector<bool> probing;
    std::vector<bool> chosen;

    explicit SMarkScratch(const SOverlapInputs& memo) : legSeen(memo.legs.size(), 0) {}
    uint32_t Next()
    {
        if (++stamp == 0) {
            std::fill(legSeen.begin(), legSeen.end(), 0);
            stamp = 1;
        }
        return stamp;
    }
    // Sorts the segments found and drops repeats.
    void SortFound()
    {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    // Notes a segment found. Legs find the same segments many times over: the list is sorted
    // and rid of repeats whenever it has doubled since, so that it never holds much more than
    // the segments there are.
    void Find(uint32_t place)
    {
        found.push_back(place);
        if (found.size() >= m_compactAt) {
            SortFound();
            m_compactAt = std::max(kFirstCompact, 2 * found.size());
        }
    }
    void ClearFound()
    {
        found.clear();
        m_compactAt = kFirstCompact;
    }

private:
    static constexpr size_t kFirstCompact = 4096;
    size_t m_compactAt = kFirstCompact;
};

struct SMarkAt {
    SOverlapOrder order;
    COverlappedRect mark;
};

bool Before(const SOverlapOrder& x, const SOverlapOrder& y)
{
    if (x.line != y.line) {
        return x.line < y.line;
    }
    if (x.group != y.group) {
        return x.group < y.group;
    }
    return x.first != y.first ? x.first < y.first : x.second < y.second;
}

// The area in which a leg of a line looks for connecting-line segments that may lie on it: the
// leg widened by its line's half width and the largest half width of a findable segment.
CDRect LegProbe(const SSegment& leg, double half, double maxHalf)
{
    return NormalizedRect(Widened(leg.a, leg.b, half + maxHalf));
}

// The connecting-line segments that some leg of a line reaches. The segments are sorted into
// the cells of a grid over them, the cells taken along a curve that keeps neighbours near
// each other (no comparison sort, and a few bytes a segment); runs of segments in that order,
// runs of those runs and so on up to one are boxed. Each box counts the segments inside it that
// no leg has reached yet: the legs of a chart's lines run along the same ways many times over,
// and a later leg passes by whatever the earlier ones have reached already.
class CReachedSegments {
public:
    // rectAt(i) is segment i's rectangle, normalised; one that is not a number is never
    // reached.
    template <class RectAt>
    CReachedSegments(size_t count, const RectAt& rectAt) : m_reached(count, false)
    {
        SortIntoCells(count, rectAt);
        const auto at = [&](size_t k) { return rectAt(m_order[k]); };
        SLevel leaves;
        for (size_t run = 0; run < m_order.size(); run += kFanOut) {
            uint32_t open = 0;
            leaves.boxes.push_back(
                HullOf(run, std::min(m_order.size(), run + kFanOut), at, open, nullptr));
            leaves.open.push_back(open);
        }
        m_levels.push_back(std::move(leaves));
        while (m_levels.back().boxes.size() > 1) {
            const SLevel& below = m_levels.back();
            const auto boxAt = [&below](size_t i) { return below.boxes[i]; };
            SLevel above;
            for (size_t run = 0; run < below.boxes.size(); run += kFanOut) {
                uint32_t open = 0;
                above.boxes.push_back(HullOf(run, std::min(below.boxes.size(), run + kFanOut),
                                             boxAt, open, &below.open));
                above.open.push_back(open);
            }
            m_levels.push_back(std::move(above));
        }
    }

    // Marks every segment not reached yet whose rectangle meets the area (edges included).
    template <class RectAt>
    void Reach(const CDRect& area, const RectAt& rectAt)
    {
        if (HasNaN(area)) {
            return;
        }
        m_stack.clear();
        const auto top = static_cast<uint32_t>(m_levels.size() - 1);
        const auto meets = [&area](const SLevel& level, size_t i) {
            return level.open[i] != 0 && level.boxes[i].Meets(area);
        };
        for (uint32_t i = 0; i < m_levels[top].boxes.size(); ++i) {
            if (meets(m_levels[top], i)) {
                m_stack.emplace_back(top, i);
            }
        }
        while (!m_stack.empty()) {
            const auto [depth, run] = m_stack.back();
            m_stack.pop_back();
            const size_t first = size_t(run) * kFanOut;
            if (depth == 0) {
                const size_t end = std::min(m_order.size(), first + kFanOut);
                for (size_t k = first; k < end; ++k) {
                    const uint32_t item = m_order[k];
                    if (!m_reached[item] && rectAt(item).Meets(area)) {
                        Close(k);
                    }
                }
                continue;
            }
            const SLevel& below = m_levels[depth - 1];
            const size_t end = std::min(below.boxes.size(), first + kFanOut);
            for (size_t i = first; i < end; ++i) {
                if (meets(below, i)) {
                    m_stack.emplace_back(depth - 1, static_cast<uint32_t>(i));
                }
            }
        }
    }
    // Whether every segment that can be reached is.
    bool AllReached() const
    {
        const SLevel& top = m_levels.back();
        return top.open.empty() || top.open[0] == 0;
    }
    size_t Count() const { return m_reachedCount; }
    // Whether each segment was reached; the search ends.
    std::vector<bool> TakeReached() { return std::move(m_reached); }

private:
    static constexpr size_t kFanOut = 16;
    struct SLevel {
        std::vector<CDRect> boxes;
        std::vector<uint32_t> open;  // the segments inside each box not reached yet
    };

    // The distance along a Hilbert curve of cell (x, y) of a side by side grid, side a power
    // of two.
    static uint32_t CurveDistance(uint32_t side, uint32_t x, uint32_t y)
    {
        uint32_t d = 0;
        for (uint32_t s = side / 2; s > 0; s /= 2) {
            const uint32_t rx = (x & s) != 0 ? 1 : 0;
            const uint32_t ry = (y & s) != 0 ? 1 : 0;
            d += s * s * ((3 * rx) ^ ry);
            if (ry == 0) {
                if (rx == 1) {
                    x = side - 1 - x;
                    y = side - 1 - y;
                }
                std::swap(x, y);
            }
        }
        return d;
    }
    // m_order: the segments that are numbers, by the cell of their rectangle's middle along
    // the curve, in walk order within a cell.
    template <class RectAt>
    void SortIntoCells(size_t count, const RectAt& rectAt)
    {
        const auto middle = [](double a, double b) {
            const double m = (a + b) / 2;
            return std::isfinite(m) ? m : 0.0;
        };
        CDRect bounds;
        size_t numbers = 0;
        for (size_t i = 0; i < count; ++i) {
            const CDRect r = rectAt(i);
            if (HasNaN(r)) {
                continue;
            }
            const double x = middle(r.left, r.right);
            const double y = middle(r.top, r.bottom);
            bounds = numbers++ == 0 ? CDRect(x, y, x, y)
                                    : CDRect(std::min(bounds.left, x), std::min(bounds.top, y),
                                             std::max(bounds.right, x), std::max(bounds.bottom, y));
        }
        // About a run's worth of segments a cell.
        uint32_t side = 1;
        while (side < 1024 && size_t(side) * side * kFanOut < numbers) {
            side *= 2;
        }
        const double sx = bounds.Width() > 0 ? side / bounds.Width() : 0.0;
        const double sy = bounds.Height() > 0 ? side / bounds.Height() : 0.0;
        const auto cellOf = [&](const CDRect& r) {
            const auto cell = [side](double v) {
                return static_cast<uint32_t>(std::clamp(v, 0.0, double(side - 1)));
            };
            return CurveDistance(side, cell((middle(r.left, r.right) - bounds.left) * sx),
                                 cell((middle(r.top, r.bottom) - bounds.top) * sy));
        };
        std::vector<uint32_t> starts(size_t(side) * side + 1, 0);
        for (size_t i = 0; i < count; ++i) {
            const CDRect r = rectAt(i);
            if (!HasNaN(r)) {
                ++starts[cellOf(r) + 1];
            }
        }
        for (size_t c = 1; c < starts.size(); ++c) {
            starts[c] += starts[c - 1];
        }
        m_order.resize(numbers);
        for (size_t i = 0; i < count; ++i) {
            const CDRect r = rectAt(i);
            if (!HasNaN(r)) {
                m_order[starts[cellOf(r)]++] = static_cast<uint32_t>(i);
            }
        }
    }
    // The hull of the items in [first, end) and how many of them are open (each one, or as
    // many as openBelow says); a hull that is not a number when there are none.
    template <class RectAt>
    static CDRect HullOf(size_t first, size_t end, const RectAt& rectAt, uint32_t& open,
                         const std::vector<uint32_t>* openBelow)
    {
        CDRect hull(NAN, NAN, NAN, NAN);
        bool any = false;
        for (size_t i = first; i < end; ++i) {
            const CDRect r = rectAt(i);
            if (HasNaN(r)) {
                continue;
            }
            open += openBelow != nullptr ? (*openBelow)[i] : 1;
            hull = !any ? r
                        : CDRect(std::min(hull.left, r.left), std::min(hull.top, r.top),
                                 std::max(hull.right, r.right), std::max(hull.bottom, r.bottom));
            any = true;
        }
        return hull;
    }
    void Close(size_t place)
    {
        m_reached[m_order[place]] = true;
        ++m_reachedCount;
        for (SLevel& level : m_levels) {
            place /= kFanOut;
            --level.open[place];
        }
    }

    std::vector<bool> m_reached;
    size_t m_reachedCount = 0;
    std::vector<uint32_t> m_order;  // segment by place
    std::vector<SLevel> m_levels;   // the runs of places, then of runs, up to one
    std::vector<std::pair<uint32_t, uint32_t>> m_stack;  // (level, run)
};

// The marks of one line in the order they are drawn: first those with connecting lines, by walk
// place and leg, then those with earlier lines, by earlier line, own leg and other leg. With an
// area, only the legs whose spread meets it are looked at: a mark lies inside its own leg's
// spread, so every mark that meets the area is among them, in the same order.
void FindLineMarks(const SOverlapInputs& memo, SMarkScratch& scratch, size_t at, const CDRect* area,
                   std::vector<SMarkAt>& out)
{
    const SLineInputs& lines = memo.lines;
    const SSegmentInputs& in = memo.segments;
    const std::vector<uint32_t>& legStart = memo.legStart;
    const SSegment* own = memo.legs.data() + legStart[at];
    const size_t ownCount = legStart[at + 1] - legStart[at];
    const double half = lines.Half(at);
    const CDRect& rect = lines.rects[at];
    const uint32_t colour = memo.colours[at];
    // The segments a leg of the line finds by its area are those it is tested against, with
    // every leg of the line.
    std::vector<CDRect>& probes = scratch.probes;
    std::vector<bool>& probing = scratch.probing;
    std::vector<bool>& chosen = scratch.chosen;
    probes.clear();
    probing.clear();
    chosen.clear();
    bool allFinite = true;
    bool anyChosen = false;
    for (size_t leg = 0; leg < ownCount; ++leg) {
        probes.push_back(LegProbe(own[leg], half, memo.maxHalf));
        probing.push_back(IsUsable(probes.back()));
        allFinite = allFinite && IsFinite(own[leg]);
        const CDRect& spread = memo.spreads[legStart[at] + leg];
        chosen.push_back(area == nullptr || HasNaN(spread) || spread.Meets(*area));
        anyChosen = anyChosen || chosen.back();
    }
    if (!anyChosen) {
        return;
    }
    // Each segment found is judged once, in walk order, and its marks come out in the order
    // they are drawn in: by walk place, then leg.
    const auto judge = [&](uint32_t place) {
        const CDRect found = NormalizedRect(in.rects[place]);
        bool reached = false;
        for (size_t leg = 0; leg < ownCount && !reached; ++leg) {
            reached = probing[leg] && found.Meets(probes[leg]);
        }
        if (!reached || in.editing[place] != 0 || !in.rects[place].Meets(rect)) {
            return;
        }
        const SSegment& t = in.ends[place];
        const double tHalf = in.Half(place);
        const CDRect reach = Spread(t.a, t.b, tHalf);
        for (size_t leg = 0; leg < ownCount; ++leg) {
            CDRect mark;
            if (chosen[leg] && MayOverlap(memo.spreads[legStart[at] + leg], reach) &&
                LineOverlapArea(own[leg].a, own[leg].b, half, t.a, t.b, tHalf, mark)) {
                out.push_back({{static_cast<uint32_t>(at), 0, (uint64_t{place} << 32) | leg, 0},
                               {mark, in.colours[place], colour}});
            }
        }
    };
    scratch.ClearFound();
    const auto find = [&scratch](uint32_t place) { scratch.Find(place); };
    for (size_t leg = 0; leg < ownCount; ++leg) {
        if (!chosen[leg]) {
            continue;
        }
        if (allFinite) {
            memo.segmentIndex.VisitNear(own[leg], half, CRunIndex::kAll, find);
        } else if (probing[leg]) {
            // A leg with an end that is not finite may lie on segments that other legs find:
            // every segment found is tested.
            memo.segmentIndex.VisitMeeting(probes[leg], CRunIndex::kAll, find);
        }
    }
    scratch.SortFound();
    // The segments found lie all over the walk: what judging one reads is fetched a few
    // judgements ahead, so that the fetches overlap instead of each waiting for memory.
    const std::vector<uint32_t>& found = scratch.found;
    for (size_t k = 0; k < found.size(); ++k) {
        if (k + kFetchAhead < found.size()) {
            const uint32_t ahead = found[k + kFetchAhead];
            __builtin_prefetch(&in.rects[ahead]);
            __builtin_prefetch(&in.ends[ahead]);
            __builtin_prefetch(&in.editing[ahead]);
            __builtin_prefetch(&in.halves[ahead]);
        }
        judge(found[k]);
    }
    const size_t linesFrom = out.size();
    // Legs of earlier lines, each the first of its repeats, whose line's rectangle meets this
    // one's and whose spread meets the leg's own.
    std::vector<uint32_t>& legSeen = scratch.legSeen;
    for (size_t leg = 0; memo.usable[at] && leg < ownCount; ++leg) {
        const uint32_t id = legStart[at] + static_cast<uint32_t>(leg);
        const CDRect& spread = memo.spreads[id];
        if (!chosen[leg] || HasNaN(spread)) {
            continue;
        }
        const uint32_t legStamp = scratch.Next();
        const auto judgeLeg = [&](uint32_t other) {
            if (legSeen[other] == legStamp) {
                return;
            }
            legSeen[other] = legStamp;
            const uint32_t before = memo.owner[other];
            if (!memo.spreads[other].Meets(spread) || !memo.firstLines[before] ||
                !memo.lineRects[before].Meets(memo.lineRects[at]) ||
                !lines.rects[before].Meets(rect)) {
                return;
            }
            const SSegment& b = memo.legs[other];
            CDRect mark;
            if (LineOverlapArea(own[leg].a, own[leg].b, half, b.a, b.b, lines.Half(before), mark)) {
                out.push_back({{static_cast<uint32_t>(at), 1,
                                (uint64_t{before} << 32) | static_cast<uint32_t>(leg),
                                other - legStart[before]},
                               {mark, memo.colours[before], colour}});
            }
        };
        if (IsFinite(own[leg])) {
            memo.legIndex.VisitNear(own[leg], half, legStart[at], judgeLeg);
        } else {
            memo.legIndex.VisitMeeting(spread, legStart[at], judgeLeg);
        }
    }
    // The marks with segments came out in order; those with earlier lines are put in it.
    const auto before = [](const SMarkAt& x, const SMarkAt& y) { return Before(x.order, y.order); };
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(linesFrom), out.end(), before);
}

// What a leg's search reads of a box besides its rectangle, kept at the box's place in the
// index.
struct SBoxAtLeaf {
    const void* element;
    uint32_t place;
};

// What the crossings were found from: the lines (routes as drawn) with their end boxes, and the
// boxes; and every entry of the list with the stamp its crossings had when the pass had set them.
struct SCrossingInputs {
    SLineInputs lines;
    CRefilled<SEnds> ends;
    CRefilled<const void*> boxes;
    CRefilled<CDRect> boxRects;
    CRefilled<const void*> entries;
    CRefilled<uint64_t> stamps;
    bool valid = false;
};

// The crossings of one pass, found again for a line whenever it asks for them (see
// SCrossingSource): the boxes that a leg's widened rectangle overlaps, in walk order, other
// than the line's own end boxes; then the legs of earlier lines (each the first of its repeats)
// that it overlaps, by earlier line, own leg and other leg.
class CCrossingFinder final : public CQVAuxLine::SCrossingSource {
public:
    CCrossingFinder(const std::vector<const void*>& boxElements,
                    const std::vector<CDRect>& boxRects, const SLineInputs& lines,
                    const std::vector<SEnds>& ends)
        : m_atLeaf(RoomFor(boxElements.size(), boxes)),
          m_firstBoxes(FirstOccurrences(boxElements)),
          m_boxes(boxElements, boxRects, m_firstBoxes),
          m_ends(ends),
          m_lineRects(lines.rects.Values()),
          m_firstLines(FirstOccurrences(lines.lines.Values()))
    {
        // What a leg reads of each box it finds, at the box's place in the index.
        const std::vector<uint32_t>& leafIds = m_boxes.LeafIds();
        m_atLeaf.resize(leafIds.size());
        boxes.resize(leafIds.size());
        for (size_t leaf = 0; leaf < m_atLeaf.size(); ++leaf) {
            const uint32_t place = leafIds[leaf];
            m_atLeaf[leaf] = {boxElements[place], place};
            boxes[leaf] = boxRects[place];
        }
        std::vector<CDRect> spreads;
        m_start.push_back(0);
        for (size_t at = 0; at < lines.Count(); ++at) {
            const double half = lines.Half(at);
            for (uint32_t p = lines.First(at); p + 1 < lines.Last(at); ++p) {
                legs.push_back(Widened(lines.points[p], lines.points[p + 1], half));
                spreads.push_back(Spread(lines.points[p], lines.points[p + 1], half));
            }
            m_start.push_back(static_cast<uint32_t>(legs.size()));
        }
        legs.shrink_to_fit();
        legStart = m_start;
        m_earlier =
            std::make_unique<CEarlierLegs>(m_lineRects, m_firstLines, std::move(spreads), m_start);
    }
    CCrossingFinder(const CCrossingFinder&) = delete;
    CCrossingFinder& operator=(const CCrossingFinder&) = delete;

    // Whether every crossing can be referred to (see kCrossMaxIndex).
    bool ByRef() const
    {
        return boxes.size() <= CQVAuxLine::kCrossMaxIndex &&
               legs.size() <= CQVAuxLine::kCrossMaxIndex;
    }

    // Calls put(own leg, kind, index, rectangle) for every crossing of the line at the place,
    // in order; kind is 0 for a box (index its place in the index) or kCrossOtherLeg.
    template <class F>
    void Find(uint32_t at, F&& put) const
    {
        const SEnds& ends = m_ends[at];
        std::vector<uint64_t> found;  // walk place above, place in the index below
        for (uint32_t leg = m_start[at]; leg < m_start[at + 1]; ++leg) {
            found.clear();
            const CDRect& area = legs[leg];
            m_boxes.VisitLeaves(area, [&](uint32_t leaf) {
                // The rectangle the walk took in this pass: no box moves within it.
                const CDRect& box = boxes[leaf];
                if (RectsOverlap(area, box) && !ends.Contains(m_atLeaf[leaf].element)) {
                    found.push_back((static_cast<uint64_t>(m_atLeaf[leaf].place) << 32) | leaf);
                }
            });
            // In walk order.
            std::sort(found.begin(), found.end());
            for (const uint64_t f : found) {
                const auto leaf = static_cast<uint32_t>(f);
                put(leg, 0u, leaf, boxes[leaf]);
            }
        }
        // Nearly every pair found crosses: the pairs are put in order before they are judged.
        std::vector<SPairKey> pairs;
        m_earlier->ForEach(at, [&](uint32_t before, uint32_t own, uint32_t other) {
            pairs.emplace_back(before, own, other);
        });
        std::sort(pairs.begin(), pairs.end());
        for (const SPairKey& pair : pairs) {
            const uint32_t own = m_start[at] + pair.Own();
            const uint32_t other = m_start[pair.Line()] + pair.other;
            if (RectsOverlap(legs[own], legs[other])) {
                put(own, CQVAuxLine::kCrossOtherLeg, other, legs[other]);
            }
        }
    }

    void FindRefs(uint32_t place, std::vector<uint32_t>& refs) const override
    {
        uint32_t ownLeg = UINT32_MAX;
        Find(place, [&](uint32_t leg, uint32_t kind, uint32_t index, const CDRect&) {
            if (leg != ownLeg) {
                refs.push_back(CQVAuxLine::kCrossOwnLeg | leg);
                ownLeg = leg;
            }
            refs.push_back(kind | index);
        });
    }

private:
    // The room the constructor fills for every box, asked for first: its pages are made present
    // on another core while the boxes are indexed.
    static std::vector<SBoxAtLeaf> RoomFor(size_t count, std::vector<CDRect>& rects)
    {
        qvplatform::ReserveSoon(rects, count);
        std::vector<SBoxAtLeaf> atLeaf;
        qvplatform::ReserveSoon(atLeaf, count);
        return atLeaf;
    }

    std::vector<SBoxAtLeaf> m_atLeaf;
    std::vector<bool> m_firstBoxes;
    SWalkIndex m_boxes;         // reads m_firstBoxes
    std::vector<SEnds> m_ends;  // each line's end boxes
    std::vector<CDRect> m_lineRects;
    std::vector<bool> m_firstLines;
    std::vector<uint32_t> m_start;  // line -> its first leg; one more entry at the end
    std::unique_ptr<CEarlierLegs> m_earlier;
};

}  // namespace

// What the last passes over the lines read, and whether their results still stand: a layout
// pass that moved nothing finds the same overlaps and crossings, and so need not look again.
struct SLinePassMemo {
    SOverlapInputs overlaps;
    SCrossingInputs crossings;
};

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

namespace {

// What the overlap search works out from the lines and segments a pass read: the legs, the
// segments that some leg may reach, the indexes over both, and whether any line has a mark. It
// reads and writes the memo alone, so that it may run beside other work on the scene.
void PrepareOverlapSearch(SOverlapInputs& memo)
{
    const SLineInputs& lines = memo.lines;
    const size_t count = lines.Count();
    // Each line's legs, one after another. Marks are not kept: a painted area finds those of
    // the lines that lie in it, so memory follows the lines, not the marks.
    std::vector<SSegment>& legs = memo.legs;
    std::vector<CDRect>& spreads = memo.spreads;
    std::vector<uint32_t>& legStart = memo.legStart;
    legs.clear();
    spreads.clear();
    legStart.assign(1, 0);
    memo.reach.assign(count, CDRect());
    memo.reachKnown.assign(count, true);
    memo.widestHalf = 0.0;
    for (size_t at = 0; at < count; ++at) {
        const double half = lines.Half(at);
        memo.widestHalf = std::max(memo.widestHalf, std::fabs(half));
        for (uint32_t p = lines.First(at); p + 1 < lines.Last(at); ++p) {
            legs.push_back({lines.points[p], lines.points[p + 1]});
            spreads.push_back(Spread(lines.points[p], lines.points[p + 1], half));
            const CDRect& spread = spreads.back();
            if (HasNaN(spread)) {
                memo.reachKnown[at] = false;
            } else if (p == lines.First(at)) {
                memo.reach[at] = spread;
            } else {
                CDRect& r = memo.reach[at];
                r = CDRect(std::min(r.left, spread.left), std::min(r.top, spread.top),
                           std::max(r.right, spread.right), std::max(r.bottom, spread.bottom));
            }
        }
        legStart.push_back(static_cast<uint32_t>(legs.size()));
    }
    memo.firstLines = FirstOccurrences(lines.lines.Values());
    memo.lineRects.resize(count);  // normalised
    memo.usable.resize(count);
    std::vector<uint32_t>& owner = memo.owner;
    owner.resize(legs.size());
    for (size_t at = 0; at < count; ++at) {
        memo.lineRects[at] = NormalizedRect(lines.rects[at]);
        memo.usable[at] = IsUsable(memo.lineRects[at]);
        std::fill(owner.begin() + legStart[at], owner.begin() + legStart[at + 1],
                  static_cast<uint32_t>(at));
    }
    const SSegmentInputs& in = memo.segments;
    // A segment is found as the first of its repeats only, and only by its rectangle as the
    // walk took it, normalised: one with a coordinate that is not a number never.
    memo.maxHalf = 0.0;
    for (size_t i = 0; i < in.elements.Size(); ++i) {
        if (in.first[i]) {
            memo.maxHalf = std::max(memo.maxHalf, in.Half(i));
        }
        memo.widestHalf = std::max(memo.widestHalf, std::fabs(in.Half(i)));
    }
    const auto findable = [&in](size_t i) {
        return in.first[i] && in.elements[i] != nullptr && !HasNaN(NormalizedRect(in.rects[i]));
    };
    // A line judges only the segments whose rectangles meet the probe of one of its legs (see
    // FindLineMarks): the index holds those that some leg's probe meets, and of a chart's
    // connecting lines these are few.
    std::vector<bool> reached;
    size_t reachedCount = 0;
    {
        // Searched from each leg: a chart has far fewer legs than segments, and a long leg
        // passes most of the segments by high up, where a search from each segment for the
        // legs that meet it would look through every long leg that passes anywhere near.
        const auto rectAt = [&](size_t i) {
            return findable(i) ? NormalizedRect(in.rects[i]) : CDRect(NAN, NAN, NAN, NAN);
        };
        CReachedSegments search(in.elements.Size(), rectAt);
        for (size_t i = 0; i < legs.size() && !search.AllReached(); ++i) {
            const CDRect probe = LegProbe(legs[i], lines.Half(owner[i]), memo.maxHalf);
            if (IsUsable(probe)) {
                search.Reach(probe, rectAt);
            }
        }
        reachedCount = search.Count();
        reached = search.TakeReached();
    }
    const auto segmentAt = [&](size_t i) {
        return SRunItem{in.ends[i], in.rects[i], in.Half(i), findable(i)};
    };
    const auto held = [&reached](size_t i) { return static_cast<bool>(reached[i]); };
    memo.segmentIndex.Build(in.elements.Size(), segmentAt, held, reachedCount);
    // A leg is found by its spread, as it is for crossings; one with a coordinate that is not
    // a number never.
    memo.legIndex.Build(legs.size(), [&](size_t i) {
        return SRunItem{legs[i], spreads[i], lines.Half(owner[i]), !HasNaN(spreads[i])};
    });
    memo.ready = true;
    // Whether any line has a mark: the first found answers.
    memo.anyMarks = false;
    SMarkScratch scratch(memo);
    std::vector<SMarkAt> found;
    for (size_t at = 0; at < count && !memo.anyMarks; ++at) {
        FindLineMarks(memo, scratch, at, nullptr, found);
        memo.anyMarks = !found.empty();
    }
    memo.valid = true;
}

}  // namespace

std::function<void()> CQVChart::ReadLineOverlapInputs()
{
    if (m_linePassMemo == nullptr) {
        m_linePassMemo = std::make_shared<SLinePassMemo>();
    }
    auto& memo = m_linePassMemo->overlaps;
    const bool stood = memo.valid;
    memo.valid = false;
    SLineInputs& lines = memo.lines;
    lines.Begin();
    memo.colours.Begin();
    std::vector<CDPoint> simplified;
    for (CQVAuxLine* line : m_auxLines) {
        uint32_t colour = 0;
        if (!lines.Put(line, &colour)) {
            continue;
        }
        memo.colours.Put(colour);
        simplified = SimplifyPolyline(line->GetPoints());
        // The legs of a route are its points taken in pairs, one leg fewer than points.
        for (const CDPoint& p : simplified) {
            lines.PutPoint(p);
        }
    }
    const bool sameLines = lines.End();
    const bool sameColours = memo.colours.End();
    if (lines.Count() == 0) {
        memo.ready = false;
        memo.anyMarks = false;
        return nullptr;
    }
    // The connecting lines of every box the walk reaches, hidden ones included, in walk order.
    const bool sameSegments = memo.segments.Read(m_rootGroupBox);
    if (stood && sameLines && sameColours && sameSegments && memo.ready) {
        memo.valid = true;
        return nullptr;
    }
    memo.ready = false;
    // The work holds the memo, so that it outlives a chart that goes before the work is done.
    return [held = m_linePassMemo] { PrepareOverlapSearch(held->overlaps); };
}

void CQVChart::RebuildLineOverlaps()
{
    if (const std::function<void()> work = ReadLineOverlapInputs()) {
        work();
    }
}

bool CQVChart::HasOverlappedSegments() const
{
    return m_linePassMemo != nullptr && m_linePassMemo->overlaps.ready &&
           m_linePassMemo->overlaps.anyMarks;
}

double CQVChart::WidestLineOverlap() const
{
    if (m_linePassMemo == nullptr || !m_linePassMemo->overlaps.ready) {
        return 0.0;
    }
    return 2 * m_linePassMemo->overlaps.widestHalf;
}

void CQVChart::CollectLineOverlaps(const CDRect* area, std::vector<COverlappedRect>& marks,
                                   std::vector<SOverlapOrder>* order) const
{
    marks.clear();
    if (order != nullptr) {
        order->clear();
    }
    if (!HasOverlappedSegments()) {
        return;
    }
    const SOverlapInputs& memo = m_linePassMemo->overlaps;
    // An area that is not a plain rectangle finds every line's marks.
    std::optional<CDRect> within;
    if (area != nullptr) {
        const CDRect r = NormalizedRect(*area);
        if (IsUsable(r)) {
            within = r;
        }
    }
    SMarkScratch scratch(memo);
    std::vector<SMarkAt> found;
    for (size_t at = 0; at < memo.lines.Count(); ++at) {
        if (within && memo.reachKnown[at] && !memo.reach[at].Meets(*within)) {
            continue;
        }
        found.clear();
        FindLineMarks(memo, scratch, at, within ? &*within : nullptr, found);
        for (const SMarkAt& m : found) {
            marks.push_back(m.mark);
            if (order != nullptr) {
                order->push_back(m.order);
            }
        }
    }
}

bool CQVChart::LineOverlapFollows(const SOverlapOrder& previous, const SOverlapOrder& next) const
{
    if (!HasOverlappedSegments()) {
        return true;
    }
    const SOverlapInputs& memo = m_linePassMemo->overlaps;
    SMarkScratch scratch(memo);
    std::vector<SMarkAt> found;
    const size_t last = std::min<size_t>(next.line, memo.lines.Count() - 1);
    for (size_t at = previous.line; at <= last; ++at) {
        found.clear();
        FindLineMarks(memo, scratch, at, nullptr, found);
        for (const SMarkAt& m : found) {
            if (Before(previous, m.order) && Before(m.order, next)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<COverlappedRect> CQVChart::GetLineOverlaps() const
{
    std::vector<COverlappedRect> marks;
    CollectLineOverlaps(nullptr, marks, nullptr);
    return marks;
}

size_t CQVChart::CountLineOverlaps() const
{
    if (!HasOverlappedSegments()) {
        return 0;
    }
    const SOverlapInputs& memo = m_linePassMemo->overlaps;
    SMarkScratch scratch(memo);
    std::vector<SMarkAt> found;
    size_t count = 0;
    for (size_t at = 0; at < memo.lines.Count(); ++at) {
        found.clear();
        FindLineMarks(memo, scratch, at, nullptr, found);
        count += found.size();
    }
    return count;
}

void CQVChart::CollectAuxLineCrossings()
{
    std::function<void()> finish;
    if (const std::function<void()> work = ReadAuxLineCrossingInputs(finish)) {
        work();
    }
    if (finish) {
        finish();
    }
}

std::function<void()> CQVChart::ReadAuxLineCrossingInputs(std::function<void()>& finish)
{
    finish = nullptr;
    if (m_linePassMemo == nullptr) {
        m_linePassMemo = std::make_shared<SLinePassMemo>();
    }
    auto& memo = m_linePassMemo->crossings;
    const bool stood = memo.valid;
    memo.valid = false;
    // Every line's crossings are as the last pass left them, unless something changed them.
    memo.entries.Begin();
    memo.stamps.Begin();
    for (CQVAuxLine* line : m_auxLines) {
        memo.entries.Put(line);
        memo.stamps.Put(line != nullptr ? line->GetCrossingsStamp() : 0);
    }
    const bool sameEntries = memo.entries.End();
    const bool sameStamps = memo.stamps.End();
    SLineInputs& lines = memo.lines;
    lines.Begin();
    memo.ends.Begin();
    std::vector<CDPoint> points;
    for (CQVAuxLine* line : m_auxLines) {
        if (!lines.Put(line, nullptr)) {
            continue;
        }
        memo.ends.Put(EndsOf(*line));
        line->CollectDrawPoints(points);
        for (const CDPoint& p : points) {
            lines.PutPoint(p);
        }
    }
    const bool sameLines = lines.End();
    const bool sameEnds = memo.ends.End();
    bool sameBoxes = true;
    if (lines.Count() != 0) {
        memo.boxes.Begin();
        memo.boxRects.Begin();
        if (m_rootGroupBox != nullptr) {
            m_rootGroupBox->ForEachBox(
                [](CQVGroupBox* box, void* context) {
                    if (CQVBox* plain = AsBox(box)) {
                        auto& m = *static_cast<SCrossingInputs*>(context);
                        CDRect rect;
                        plain->GetRect(rect, false);
                        m.boxes.Put(static_cast<const CQVElement*>(plain));
                        m.boxRects.Put(rect);
                    }
                },
                kWalkInner, &memo);
        }
        const bool a = memo.boxes.End();
        const bool b = memo.boxRects.End();
        sameBoxes = a && b;
    }
    if (stood && sameEntries && sameStamps && sameLines && sameEnds && sameBoxes) {
        memo.valid = true;
        return nullptr;
    }
    // The finder works from what was read alone: it may be made beside other work on the
    // scene. The lines take their crossings from it afterwards, on this thread.
    auto made = std::make_shared<std::shared_ptr<const CCrossingFinder>>();
    std::function<void()> work;
    if (lines.Count() != 0) {
        work = [held = m_linePassMemo, made] {
            const SCrossingInputs& inputs = held->crossings;
            *made = std::make_shared<const CCrossingFinder>(inputs.boxes.Values(),
                                                            inputs.boxRects.Values(), inputs.lines,
                                                            inputs.ends.Values());
        };
    }
    finish = [this, made] {
        auto& memo = m_linePassMemo->crossings;
        const SLineInputs& lines = memo.lines;
        const std::shared_ptr<const CCrossingFinder>& finder = *made;
        for (CQVAuxLine* line : m_auxLines) {
            if (line != nullptr) {
                line->ClearCrossings();
            }
        }
        const size_t count = lines.Count();
        if (count != 0 && finder != nullptr) {
            // The lines keep their places in the pass, and find their crossings when asked.
            const std::shared_ptr<const CQVAuxLine::SCrossingSource> shared = finder;
            // Sources too large to refer into keep their crossings as rectangles.
            const bool byRef = finder->ByRef();
            for (size_t at = 0; at < count; ++at) {
                // Only lines with both ends shown are read; they are kept as lines.
                auto* line = static_cast<CQVAuxLine*>(const_cast<void*>(lines.lines[at]));
                const auto place = static_cast<uint32_t>(at);
                if (byRef) {
                    // Lines listed twice collect twice, as they always have.
                    line->AddCrossingPlace(shared, place);
                    continue;
                }
                std::vector<CDRect>& spelled = line->GetCrossings();
                finder->Find(place, [&](uint32_t leg, uint32_t, uint32_t, const CDRect& with) {
                    CDRect overlap;
                    IntersectRects(overlap, finder->legs[leg], with);
                    spelled.push_back(overlap);
                });
            }
        }
        // The stamps the crossings have now, which the next pass finds unless they change.
        memo.stamps.Begin();
        for (CQVAuxLine* line : m_auxLines) {
            memo.stamps.Put(line != nullptr ? line->GetCrossingsStamp() : 0);
        }
        memo.stamps.End();
        memo.valid = true;
    };
    return work;
}

}  // namespace ywx

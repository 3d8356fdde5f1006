/*
 * Chooses the sides of two boxes, and the slot on each side, between which an auxiliary line runs,
 * and keeps the cheapest path. The work has two passes that meet in the chart's edge index.
 * SettleSides tries pairs of sides and records one entry for each end; Build then reads the
 * entries at both ends, routes the slot candidates and writes the winner to the entries, the line
 * and m_path. An automatic end gets candidates only from its line's own entry, so SettleSides must
 * come before Build. The free functions price a path by bends, reversals and crossed edges, and
 * measure its length.
 */
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "boxes/CQVBox.h"
#include "scene/AuxLineRouting.h"
#include "scene/CQVChart.h"
#include "styles/CLineStyle.h"

namespace ywx {

namespace {

// The weights matter relative to each other: one edge contact costs as much as two reversals or
// four bends.
constexpr int kBendCost = 50;
constexpr int kReversalCost = 100;
constexpr int kEdgeCrossCost = 200;
constexpr double kSameTolerance = 1e-6;
// Starting length for the tie-break in Build; a real path has to be shorter than this to win a tie
// against the initial best cost.
constexpr double kNoLength = 1e10;
// Each slot is a separate bit, so the finders can OR the slots of several lines into one mask and
// test it for gaps.
constexpr uint8_t kSlotMiddle = 0x10;
constexpr uint8_t kSlotFirstQuarter = 0x20;
constexpr uint8_t kSlotSecondQuarter = 0x40;
// The automatic side tries the sides in this order; on equal cost the first wins.
constexpr uint8_t kAutomaticOrder[] = {kAuxSideLeft, kAuxSideRight, kAuxSideTop, kAuxSideBottom};

bool Coincide(const CDPoint& a, const CDPoint& b)
{
    return std::fabs(a.x - b.x) <= kSameTolerance && std::fabs(a.y - b.y) <= kSameTolerance;
}

bool IsRealSide(int side)
{
    return side >= kAuxSideLeft && side <= kAuxSideBottom;
}

// The runs of coincident points: the index of each run's first point, and how many points the
// run holds.
struct SRuns {
    // Entries at or beyond count are not initialised. The arrays limit a path to six runs.
    size_t first[6];
    size_t size[6];
    size_t count = 0;
};

SRuns MakeRuns(const AuxLinePath& points)
{
    SRuns runs;
    for (size_t i = 0; i < points.size(); ++i) {
        // Comparing with the run's first point, not the previous one, stops a chain of tiny steps
        // from drifting into one long run. Equal points that are not neighbours stay in separate
        // runs.
        if (runs.count > 0 && Coincide(points[i], points[runs.first[runs.count - 1]])) {
            ++runs.size[runs.count - 1];
            continue;
        }
        runs.first[runs.count] = i;
        runs.size[runs.count] = 1;
        ++runs.count;
    }
    return runs;
}

// Whether the path turns back at b on its way from a to c.
bool Reverses(const CDPoint& a, const CDPoint& b, const CDPoint& c)
{
    // Compares the direction of both steps on each axis. With x going 0, 10, 4 the differences are
    // -10 and 6, so the signs differ and the path turns back. A right-angled bend can give true as
    // well, so callers first check that the points lie on one line.
    const bool x1 = a.x - b.x > 0;
    const bool x2 = b.x - c.x > 0;
    if (x1 != x2) {
        return true;
    }
    return (a.y - b.y > 0) != (b.y - c.y > 0);
}

// Costs are summed in 64 bits and cut to the int range here, so a very large route cost plus a
// surcharge stays at INT_MAX instead of wrapping to a negative, cheap-looking value.
int ClampCost(int64_t cost)
{
    return static_cast<int>(std::clamp<int64_t>(cost, INT_MIN, INT_MAX));
}

}  // namespace

// ---- Costs over a path ----

int SegmentRelation(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d,
                    CDPoint* out)
{
    // Solves a + t(b - a) = c + u(d - c). For (0,0)-(10,0) against (5,-5)-(5,5), den is 100 and nu
    // and nt are 50, so t and u are both 0.5 and the segments cross at (5,0). A zero den means
    // parallel lines or a segment of no length.
    const double den = (c.x - d.x) * (b.y - a.y) - (b.x - a.x) * (c.y - d.y);
    const double nu = (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
    const double nt = (c.x - d.x) * (c.y - a.y) - (c.x - a.x) * (c.y - d.y);
    if (den == 0.0) {
        return nu == 0.0 && nt == 0.0 ? kSegmentsOnOneLine : kSegmentsParallel;
    }
    const double u = nu / den;
    const double t = nt / den;
    // The point is also written when the segments are apart, where it lies on the extended lines;
    // it stays untouched when den is zero. Callers must check the result before using it.
    if (out != nullptr) {
        *out = CDPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
    // Written so that a value that is not a number counts as apart.
    if (!(u >= 0.0 && u <= 1.0 && t >= 0.0 && t <= 1.0)) {
        return kSegmentsApart;
    }
    if (u == 0.0 || u == 1.0 || t == 0.0 || t == 1.0) {
        return kSegmentsTouching;
    }
    return kSegmentsCrossing;
}

bool IsInHalfOpenRange(double v, double a, double b)
{
    // The bounds may come in either order. The lower one belongs to the range and the upper one
    // does not, so 5 is inside (10, 5) but 10 is not, and equal bounds hold nothing.
    return std::min(a, b) <= v && v < std::max(a, b);
}

int BendCost(const AuxLinePath& points)
{
    // Working on runs keeps repeated points from hiding a bend. The path (0,0), (10,0), (10,0),
    // (10,10), (20,10) has four runs and two turns, so it costs 100; going straight on costs
    // nothing.
    const SRuns runs = MakeRuns(points);
    int cost = 0;
    for (size_t r = 2; r < runs.count; ++r) {
        const CDPoint& a = points[runs.first[r - 2]];
        const CDPoint& b = points[runs.first[r - 1]];
        const CDPoint& c = points[runs.first[r]];
        const int relation = SegmentRelation(a, b, b, c);
        if (relation == kSegmentsOnOneLine) {
            cost += Reverses(a, b, c) ? kReversalCost : 0;
        } else if (relation != kSegmentsParallel) {
            cost += kBendCost;
        }
    }
    return cost;
}

int CountEdgeCrossings(const AuxLinePath& points, const CDPoint (*edges)[2], size_t count)
{
    int cost = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // A step within the tolerance is not exactly zero, so without this skip it could still
        // touch an edge and be charged.
        if (Coincide(points[i], points[i + 1])) {
            continue;
        }
        for (size_t e = 0; e < count; ++e) {
            const int relation =
                SegmentRelation(points[i], points[i + 1], edges[e][0], edges[e][1]);
            // The charge is per segment and edge: passing straight through a rectangle costs 400,
            // and a path point lying on an edge is charged for both segments that meet there. A
            // segment running along an edge is not charged for that edge.
            if (relation == kSegmentsTouching || relation == kSegmentsCrossing) {
                cost += kEdgeCrossCost;
            }
        }
    }
    return cost;
}

int RectCrossCost(const AuxLinePath& points, const CDRect& rect)
{
    // A rectangle shrunk to a point, such as the place of a label a line does not have, has
    // sides of no length: no segment touches or crosses one.
    if (rect.left == rect.right && rect.top == rect.bottom) {
        return 0;
    }
    const CDPoint edges[4][2] = {
        {{rect.left, rect.top}, {rect.right, rect.top}},
        {{rect.right, rect.top}, {rect.right, rect.bottom}},
        {{rect.right, rect.bottom}, {rect.left, rect.bottom}},
        {{rect.left, rect.bottom}, {rect.left, rect.top}},
    };
    return CountEdgeCrossings(points, edges, 4);
}

double PathLength(const AuxLinePath& points)
{
    double length = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        length += std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    }
    return length;
}

// ---- Finders over the ends on one box ----

bool CQVAuxLine::CBaseBuilder::CEdgeFinder::Test(XChAuxLine* line, uint8_t* side)
{
    if (side == nullptr) {
        return true;
    }
    if (line == m_line) {
        // The entry settled last is the one the line routes from.
        m_own = side;
        return true;
    }
    const int s = *side & kAuxSideMask;
    if (!IsRealSide(s)) {
        return true;
    }
    // Entries without a slot are counted, while entries with one are merged into a mask;
    // MakeCandidates treats the two differently.
    const uint8_t slotBits = *side & kAuxSideShiftMask;
    if (slotBits == 0) {
        ++m_middleCount[s - 1];
    } else {
        m_slots[s - 1] |= slotBits;
    }
    return true;
}

std::shared_ptr<CQVAuxLine::CBaseBuilder::IEdgeOccupant>
CQVAuxLine::CBaseBuilder::CEdgeFinder::MakeCandidates(std::vector<uint8_t>& candidates) const
{
    candidates.clear();
    if (m_own == nullptr) {
        return std::make_shared<CEdgeOccupant>(nullptr);
    }
    const int s = *m_own & kAuxSideMask;
    if (!IsRealSide(s)) {
        // The own entry never settled on a side: nothing to offer.
        return std::make_shared<CEdgeOccupant>(nullptr);
    }
    const auto side = static_cast<uint8_t>(s);
    const uint8_t used = m_slots[s - 1];
    // With no slot taken, a line alone on the side gets the middle; if other lines are settled
    // there without a slot, both quarters are offered, which leaves the middle free.
    if (used == 0) {
        if (m_middleCount[s - 1] == 0) {
            candidates.push_back(side | kSlotMiddle);
        } else {
            candidates.push_back(side | kSlotFirstQuarter);
            candidates.push_back(side | kSlotSecondQuarter);
        }
    } else if (used == kAuxSideShiftMask) {
        // Every slot is taken, so sharing is unavoidable and all three are offered, quarters
        // first.
        candidates = {static_cast<uint8_t>(side | kSlotFirstQuarter),
                      static_cast<uint8_t>(side | kSlotSecondQuarter),
                      static_cast<uint8_t>(side | kSlotMiddle)};
    } else {
        // Offers the free quarters: a mask of 0x30 leaves only 0x40, while 0x10 leaves both. If
        // both quarters are taken, only the middle remains.
        for (const uint8_t quarter : {kSlotFirstQuarter, kSlotSecondQuarter}) {
            if ((used & quarter) == 0) {
                candidates.push_back(side | quarter);
            }
        }
        if (candidates.empty()) {
            candidates.push_back(side | kSlotMiddle);
        }
    }
    return std::make_shared<CEdgeOccupant>(m_own);
}

bool CQVAuxLine::CBaseBuilder::CSideFinder::Test(XChAuxLine* /*line*/, uint8_t* side)
{
    if (side == nullptr || (*side & kAuxSideMask) != m_side) {
        return true;
    }
    const uint8_t slotBits = *side & kAuxSideShiftMask;
    m_slots |= slotBits;
    if (slotBits == 0) {
        ++m_middleCount;
    }
    return true;
}

bool CQVAuxLine::CBaseBuilder::CSideFinder::IsFull() const
{
    // Each entry without a slot counts, but lines sharing a slot count once. One unslotted entry
    // plus slots 0x20 and 0x40 makes three, which is full.
    return m_middleCount + std::popcount(static_cast<unsigned>(m_slots)) > 2;
}

// ---- The builder ----

CQVAuxLine::CBaseBuilder::CBaseBuilder(CQVAuxLine& line, AuxLinePath& path)
    : m_line(line),
      m_fromBox(line.GetFromBox()),
      m_toBox(line.GetToBox()),
      m_fromSide(line.GetFromSide()),
      m_toSide(line.GetToSide()),
      m_chart(line.GetChart()),
      m_path(path)
{
    CLineStyle style(CLineStyle::kMaskWidth);
    // The width is taken only if the style still reports it as set and it is finite; otherwise
    // m_lineWidth keeps its earlier value.
    if (line.GetLineStyle(style) && (style.mask & CLineStyle::kMaskWidth) != 0 &&
        std::isfinite(style.width)) {
        m_lineWidth = style.width;
    }
}

CQVAuxLine::CBaseBuilder::~CBaseBuilder() = default;

CEdgeIndex::AnchorKey CQVAuxLine::CBaseBuilder::GetKey(int end) const
{
    return end != 0 ? m_line.GetToPosition() : m_line.GetFromPosition();
}

CEdgeIndex* CQVAuxLine::CBaseBuilder::GetEdgeIndex() const
{
    // Null when the line has no chart. SettleSides then charges and records nothing, and an
    // automatic end gets no candidates in Build.
    return m_chart != nullptr ? &m_chart->GetEdgeIndex() : nullptr;
}

bool CQVAuxLine::CBaseBuilder::GetLabelRect(CDRect& rect) const
{
    // Reset first, so that on false the caller holds a default rectangle and not old contents.
    rect = CDRect();
    const CQVElement* label = m_line.GetLabel();
    if (label == nullptr) {
        return false;
    }
    label->GetRect(rect);
    return true;
}

bool CQVAuxLine::CBaseBuilder::SettleSides()
{
    if (m_fromBox == nullptr || m_toBox == nullptr) {
        return false;
    }
    const auto sidesToTry = [](uint8_t code, std::vector<uint8_t>& out) {
        out.clear();
        if ((code & kAuxSideMask) == kAuxSideAny) {
            out.assign(std::begin(kAutomaticOrder), std::end(kAutomaticOrder));
        } else {
            out.push_back(code);
        }
    };
    std::vector<uint8_t> list0;
    std::vector<uint8_t> list1;
    sidesToTry(m_fromSide, list0);
    sidesToTry(m_toSide, list1);
    CEdgeIndex* index = GetEdgeIndex();
    // Applies to the trial route only: a code that already names a slot is tried with the middle
    // bit added, but the index receives the original code.
    const auto withSlot = [](uint8_t code) {
        return (code & kAuxSideShiftMask) != 0 ? static_cast<uint8_t>(code | kSlotMiddle) : code;
    };
    const auto fullCost = [&](int end, uint8_t code) {
        if (index == nullptr) {
            return 0;
        }
        CSideFinder finder(code & kAuxSideMask);
        index->ForEachOccupant(GetKey(end), finder);
        return finder.IsFull() ? kFullSideCost : 0;
    };
    AuxLinePath scratch{};
    int best = INT_MAX;
    // These defaults are recorded if no pair can be routed, so each end still gets an entry.
    uint8_t chosen0 = list0.front();
    uint8_t chosen1 = list1.front();
    for (const uint8_t c0 : list0) {
        for (const uint8_t c1 : list1) {
            const uint8_t e0 = withSlot(c0);
            const uint8_t e1 = withSlot(c1);
            const int route = Route(scratch, e0, e1);
            // A pair that cannot be routed is no choice at all.
            if (route < 0) {
                continue;
            }
            const int cost = ClampCost(int64_t{route} + fullCost(0, e0) + fullCost(1, e1));
            // The strict comparison lets the earlier pair win a tie, which is what gives the
            // automatic order its meaning.
            if (cost < best) {
                best = cost;
                chosen0 = c0;
                chosen1 = c1;
            }
        }
    }
    // Entries are added only after all pairs are priced, so the trials do not count the entries of
    // this call. The model is the key by which CEdgeFinder later recognises the line's own entry.
    if (index != nullptr) {
        XChAuxLine* model = m_line.GetModel();
        index->AddOccupant(GetKey(0), chosen0, model);
        index->AddOccupant(GetKey(1), chosen1, model);
    }
    return true;
}

std::shared_ptr<CQVAuxLine::CBaseBuilder::IEdgeOccupant>
CQVAuxLine::CBaseBuilder::CollectCandidates(int end, std::vector<uint8_t>& candidates)
{
    // Every path returns an occupant object, even when there is no entry behind it, so Build can
    // call SetSide without a null check.
    candidates.clear();
    if (GetBox(end) == nullptr) {
        return std::make_shared<CEdgeOccupant>(nullptr);
    }
    const uint8_t code = GetSide(end);
    if ((code & kAuxSideMask) != kAuxSideAny) {
        // A fixed end keeps its code and writes nothing back.
        candidates.push_back(code);
        return std::make_shared<CEdgeOccupant>(nullptr);
    }
    CEdgeFinder finder(m_line.GetModel());
    if (CEdgeIndex* index = GetEdgeIndex()) {
        index->ForEachOccupant(GetKey(end), finder);
    }
    return finder.MakeCandidates(candidates);
}

bool CQVAuxLine::CBaseBuilder::Build()
{
    if (m_fromBox == nullptr || m_toBox == nullptr) {
        return false;
    }
    std::vector<uint8_t> candidates0;
    std::vector<uint8_t> candidates1;
    const std::shared_ptr<IEdgeOccupant> occupant0 = CollectCandidates(0, candidates0);
    const std::shared_ptr<IEdgeOccupant> occupant1 = CollectCandidates(1, candidates1);
    int best = INT_MAX;
    double bestLength = kNoLength;
    bool found = false;
    for (const uint8_t c0 : candidates0) {
        for (const uint8_t c1 : candidates1) {
            AuxLinePath points{};
            const int route = Route(points, c0, c1);
            if (route < 0) {
                continue;
            }
            int64_t cost = route;
            cost += (c0 & kAuxSideShiftMask) != 0 ? kSlotCost : 0;
            cost += (c1 & kAuxSideShiftMask) != 0 ? kSlotCost : 0;
            const double length = PathLength(points);
            const int total = ClampCost(cost);
            // Equal costs are decided by length. Each improvement is written out at once and
            // overwrites the previous one, so the last write is the winner; if no pair succeeds,
            // the entries and the line's sides stay as they were.
            if (total < best || (total == best && length < bestLength)) {
                best = total;
                bestLength = length;
                occupant0->SetSide(c0);
                occupant1->SetSide(c1);
                m_line.SetSides(c0, c1);
                m_path = points;
                found = true;
            }
        }
    }
    // Folding comes after the choice, so the lengths compared above still include any spikes.
    RemoveSpikes(m_path);
    return found;
}

void CQVAuxLine::CBaseBuilder::RemoveSpikes(AuxLinePath& points)
{
    // The runs are taken once, from the path as it comes; the folds move whole runs, so the
    // later checks see the moved points through the runs' first indexes.
    const SRuns runs = MakeRuns(points);
    for (size_t r = 2; r < runs.count; ++r) {
        const CDPoint a = points[runs.first[r - 2]];
        const CDPoint b = points[runs.first[r - 1]];
        const CDPoint c = points[runs.first[r]];
        // Only a tip made of at least two coincident points is folded. In (0,0), (10,0), (10,0),
        // (4,0) both points at x = 10 move to (0,0), and the path then runs straight to (4,0) with
        // its number of points unchanged.
        if (runs.size[r - 1] < 2 || SegmentRelation(a, b, b, c) != kSegmentsOnOneLine ||
            !Reverses(a, b, c)) {
            continue;
        }
        for (size_t i = 0; i < runs.size[r - 1]; ++i) {
            points[runs.first[r - 1] + i] = a;
        }
    }
}

}  // namespace ywx

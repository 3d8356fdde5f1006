/*
 * Arranges a box whose connector is routed around a keep-out region instead of running straight.
 * An inner maker, created for the same box, arranges the children, and this maker keeps it lined
 * up with the box and takes over its anchor and segment. Once ConnectToParentFreeForm or
 * KeepIncoming has stored the incoming segment, the connection points and the region are kept
 * relative to the box corner and turned into the chart's orientation by the placing methods.
 * OnEnterRelease then builds the bends from the placed box and cuts them into segments. The
 * settings, stand-offs, region and segments pass between these steps in m_link.
 */
#include "layout/makers/CFreeFormMaker.h"

#include <algorithm>
#include <utility>

#include "layout/IContour.h"
#include "layout/IOutline.h"
#include "layout/ISegment.h"
#include "layout/makers/LayoutMakerFactory.h"

namespace nsLayout {

namespace {

// The routing value: the preferred entry side and the reversed route.
constexpr int kRoutingSideMask = 0xF00;
constexpr int kRoutingLeft = 0x100;
constexpr int kRoutingTop = 0x200;
constexpr int kRoutingRight = 0x400;
constexpr int kRoutingBottom = 0x800;
constexpr int kRoutingReversed = 0x80;

// Fields of the packed settings word.
constexpr int kOpenShift = 0;
// Each field takes four bits: open directions in bits 0 to 3, the two line ends in 4 to 7 and 12
// to 15, entry sides in 8 to 11, the preferred side in 16 to 19. The reversed bit stands just
// above them.
constexpr int kEndAShift = 4;
constexpr int kEntryShift = 8;
constexpr int kEndBShift = 12;
constexpr int kPreferredShift = 16;
constexpr uint32_t kReversedBit = 1u << 20;
constexpr uint32_t kNibble = 0xF;

// Segment bits of the route's pieces: left out of the connector's bounds, no decoration at the
// end, none at the start.
constexpr int kBitsOutOfBounds = 0x2;
constexpr int kBitsNoEndDecoration = 0x4;
constexpr int kBitsNoStartDecoration = 0x8;

// Allocation block of the route's points.
constexpr size_t kBendBlock = 10;

// The side bits are compared as a whole, so a routing value with two of them, such as 0x300, gives
// 0 and counts as no preference.
int PreferredFromRouting(int routing)
{
    switch (routing & kRoutingSideMask) {
        case kRoutingLeft:
            return kSideLeft;
        case kRoutingTop:
            return kSideTop;
        case kRoutingRight:
            return kSideRight;
        case kRoutingBottom:
            return kSideBottom;
        default:
            return 0;
    }
}

// A value that is not exactly one side, 0 included, comes back unchanged.
int Opposite(int side)
{
    switch (side) {
        case kSideTop:
            return kSideBottom;
        case kSideBottom:
            return kSideTop;
        case kSideLeft:
            return kSideRight;
        case kSideRight:
            return kSideLeft;
        default:
            return side;
    }
}

bool Vertical(int side)
{
    return side == kSideTop || side == kSideBottom;
}

void SetField(uint32_t* word, int shift, int bits, bool on)
{
    // Setting only adds bits to the field: 0x4 set on a field that holds 0x3 leaves 0x7. To
    // replace a field, clear it with kSideAll first, as SetLineEnds and PermuteSides do.
    const uint32_t mask = (uint32_t(bits) & kNibble) << shift;
    *word = on ? (*word | mask) : (*word & ~mask);
}

int Field(uint32_t word, int shift)
{
    return int((word >> shift) & kNibble);
}

// Maps each of the four side bits of a mask through map (top, left, right, bottom).
int MapSides(int mask, const int map[4])
{
    const int sides[4] = {kSideTop, kSideLeft, kSideRight, kSideBottom};
    // The result is gathered apart from the mask, so a bit that has moved to another side is not
    // moved a second time.
    int out = 0;
    for (int k = 0; k < 4; ++k) {
        if ((mask & sides[k]) != 0) {
            out |= map[k];
        }
    }
    return out;
}

// The entry side when neither the preferred side nor the route's own choice may be entered.
int FallbackEntry(int approach, int allowed)
{
    // The tries run from the approach side to its clockwise neighbour, then the other neighbour,
    // and last the opposite side. When nothing is allowed the approach side itself is the answer,
    // so the route still ends somewhere. Coming from the top with only the bottom allowed gives
    // the bottom.
    auto blocked = [allowed](int side) { return (allowed & side) == 0; };
    switch (approach) {
        case kSideTop:
            if (blocked(kSideTop) && blocked(kSideRight)) {
                if (!blocked(kSideLeft)) {
                    return kSideLeft;
                }
                return blocked(kSideBottom) ? kSideTop : kSideBottom;
            }
            return blocked(kSideTop) ? kSideRight : kSideTop;
        case kSideLeft:
            if (blocked(kSideLeft) && blocked(kSideTop)) {
                if (!blocked(kSideBottom)) {
                    return kSideBottom;
                }
                return blocked(kSideRight) ? kSideLeft : kSideRight;
            }
            return blocked(kSideLeft) ? kSideTop : kSideLeft;
        case kSideRight:
            if (blocked(kSideRight) && blocked(kSideBottom)) {
                if (!blocked(kSideTop)) {
                    return kSideTop;
                }
                return blocked(kSideLeft) ? kSideRight : kSideLeft;
            }
            return blocked(kSideRight) ? kSideBottom : kSideRight;
        default:
            if (blocked(kSideBottom) && blocked(kSideLeft)) {
                if (!blocked(kSideRight)) {
                    return kSideRight;
                }
                return blocked(kSideTop) ? kSideBottom : kSideTop;
            }
            return blocked(kSideBottom) ? kSideLeft : kSideBottom;
    }
}

// Canonical layout frame to the chart's frame, relative to the origin (the axis of a bottom-up
// chart only moves everything, which relative positions do not see).
ywx::CDPoint ToChart(int orientation, const ywx::CDPoint& p)
{
    switch (orientation) {
        case IOutline::kLeftToRight:
            return {p.y, p.x};
        case IOutline::kRightToLeft:
            return {-p.y, p.x};
        case IOutline::kBottomUp:
            return {p.x, -p.y};
        default:
            return p;
    }
}

ywx::CDRect ToChart(int orientation, const ywx::CDRect& r)
{
    // Turning can change which corner is the left or the top one, so the result is sorted again.
    // The rectangle (0, 0, 4, 2) in a right-to-left chart has its corners at (0, 0) and (-2, 4),
    // which gives (-2, 0, 0, 4).
    const ywx::CDPoint a = ToChart(orientation, ywx::CDPoint(r.left, r.top));
    const ywx::CDPoint b = ToChart(orientation, ywx::CDPoint(r.right, r.bottom));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool SameUnits(double a, double b)
{
    // Coordinates are equal when they round to the same layout unit, so tiny floating point
    // differences do not make a bend in BuildRoute.
    return RoundTimes144(a) == RoundTimes144(b);
}

}  // namespace

CFreeFormMaker::CFreeFormMaker(IContour* box, int routing) : CDrillMaker(box, box->IsDrillDown())
{
    WalksOwnItems();
    m_bends.reserve(kBendBlock);
    // Entry is open on all sides at first; SetEntrySides can close some later.
    SetField(&m_link.settings, kEntryShift, kSideAll, true);
    SetField(&m_link.settings, kPreferredShift, PreferredFromRouting(routing), true);
    if ((routing & kRoutingReversed) != 0) {
        m_link.settings |= kReversedBit;
    }
    if (box->IsDrillDown()) {
        // The drill mark is laid out under the box, so the line must not come in from below.
        SetEntrySides(kSideBottom, false);
    }
    // The inner maker arranges the box's children; the walks reach it as the held maker.
    HoldExtra(CreateLayoutMaker(box, nullptr, this, 0));
}

CFreeFormMaker::~CFreeFormMaker() = default;

void CFreeFormMaker::SetOpenDirections(int bits, bool on)
{
    // Only the named directions change. They have to be set before the chart is placed, as
    // PermuteSides turns them with the rest.
    SetField(&m_link.settings, kOpenShift, bits, on);
}

void CFreeFormMaker::SetLineEnds(int a, int b)
{
    SetField(&m_link.settings, kEndAShift, kSideAll, false);
    SetField(&m_link.settings, kEndAShift, a, true);
    SetField(&m_link.settings, kEndBShift, kSideAll, false);
    SetField(&m_link.settings, kEndBShift, b, true);
}

void CFreeFormMaker::SetEntrySides(int bits, bool on)
{
    SetField(&m_link.settings, kEntryShift, bits, on);
}

void CFreeFormMaker::GetPassItems(EPass /*pass*/, std::vector<CPassItem>& items)
{
    // The same item is given for whatever pass is asked, since the children hang under the inner
    // maker and not under this one.
    if (CLayoutMaker* inner = GetInner()) {
        items.push_back(CPassItem{inner, false});
    }
}

void CFreeFormMaker::Arrange()
{
    CLayoutMaker* inner = GetInner();
    // The inner maker has its own copy of the box rectangle, so its whole branch moves by the
    // difference of the corners. With this box at (500, 200) and the inner one at (440, 200), the
    // branch goes 60 to the right.
    inner->MoveBy(m_boxRect.left - inner->m_boxRect.left, m_boxRect.top - inner->m_boxRect.top,
                  true);
    m_anchor = inner->m_anchor;
    CDrillMaker::Arrange();
}

void CFreeFormMaker::SetAttachFromTop(LUnit d)
{
    // Both makers stand for the same box, so the distance goes to both, or they would disagree
    // about where the line attaches.
    GetInner()->SetAttachFromTop(d);
    CDrillMaker::SetAttachFromTop(d);
}

void CFreeFormMaker::ComputeConnectionPoints()
{
    CDrillMaker::ComputeConnectionPoints();
    // The parent may have moved this box alone: the inner branch follows before it connects.
    CLayoutMaker* inner = GetInner();
    const LUnit dx = m_boxRect.left - inner->m_boxRect.left;
    const LUnit dy = m_boxRect.top - inner->m_boxRect.top;
    if (dx != 0 || dy != 0) {
        inner->MoveBy(dx, dy, true);
    }
}

void CFreeFormMaker::Connect()
{
    // The inner maker connects the children, so its segment serves as this maker's own.
    m_pSegment = GetInner()->TakeSegment();
}

ISegment* CFreeFormMaker::ConnectToParentFreeForm(const ywx::CDPoint& from, const ywx::CDPoint& to)
{
    // In line mode 1 a second segment carries the line from the entry point on to m_ptCentre. It
    // is made before the parent is checked, so a box without a parent gets it too, and BuildRoute
    // moves its start once the entry side is known.
    if (m_lineMode == 1 && HasLine()) {
        ISegment* through = AcquireSegment(kSegThrough, nullptr);
        if (through != nullptr) {
            through->SetStartJoin(kJoinBox);
            through->SetPoints(to.x, to.y, m_ptCentre.x, m_ptCentre.y);
            through->TakeStyle(m_pContour, nullptr);
        }
        m_link.through = through;
    }
    if (m_pParent == nullptr) {
        return nullptr;
    }
    ISegment* drop = m_pParent->AcquireSegmentFor(this, kSegDrop);
    if (drop == nullptr) {
        return nullptr;
    }
    drop->SetPoints(from.x, from.y, to.x, to.y);
    drop->SetEndJoin(kJoinBox);
    ApplyLineStyle(this, drop);
    drop->SetEndArrow(m_lineMode != 2);
    // Storing the segment is what turns routing on: without it PermuteSides and OnEnterRelease do
    // nothing. The geometry is taken right after, while the points are still in the layout frame.
    m_link.incoming = drop;
    RefreshLinkGeometry();
    return drop;
}

void CFreeFormMaker::KeepIncoming(ISegment* s)
{
    // A null segment switches the routing off for this box.
    m_link.incoming = s;
    RefreshLinkGeometry();
}

void CFreeFormMaker::RefreshLinkGeometry()
{
    // Layout units become chart units here, and half the spacing is the stand-off: a gap of 72
    // units is 0.5, which keeps the route 0.25 away.
    m_link.standOffX = DivideBy144(m_gapHoriz) / 2;
    m_link.standOffY = DivideBy144(m_gapVert) / 2;
    // All values are kept relative to the box's top left corner, so they stay right when the box
    // moves later; BuildRoute adds the placed corner back.
    const ywx::CDPoint corner(DivideBy144(m_boxRect.left), DivideBy144(m_boxRect.top));
    auto relative = [&corner](const ywx::CDPoint& p) {
        return ywx::CDPoint(p.x - corner.x, p.y - corner.y);
    };
    m_ptLeftRel = relative(m_ptLeft);
    m_ptRightRel = relative(m_ptRight);
    m_ptTopRel = relative(m_ptTop);
    m_ptBottomRel = relative(m_ptBottom);
    // The bottom keeps half the horizontal spacing, as the region has always been drawn.
    m_link.region = ywx::CDRect(DivideBy144(m_frameRect.left) - corner.x - m_link.standOffX,
                                DivideBy144(m_frameRect.top) - corner.y - m_link.standOffY,
                                DivideBy144(m_frameRect.right) - corner.x + m_link.standOffX,
                                DivideBy144(m_frameRect.bottom) - corner.y + m_link.standOffX);
}

void CFreeFormMaker::ToChartFrame(int orientation)
{
    // The stored values are turned in place, so this may run only once after RefreshLinkGeometry;
    // a second call would turn them again.
    if (orientation == IOutline::kTopDown) {
        return;
    }
    // The points and the region were taken in the layout frame; the route runs in the chart's,
    // so they turn with the chart, each point going to the side of the box it lands on.
    const ywx::CDRect box(0.0, 0.0, DivideBy144(m_boxRect.Width()),
                          DivideBy144(m_boxRect.Height()));
    const ywx::CDRect turned = ToChart(orientation, box);
    // The turned box can lie at negative coordinates, so its new corner is taken off again. In a
    // right-to-left chart a box 2 wide and 1 high turns to (-1, 0, 0, 2), and its bottom point (1,
    // 1) goes to (-1, 1) and then (0, 1), the middle of the left side.
    auto turn = [&](const ywx::CDPoint& p) {
        const ywx::CDPoint q = ToChart(orientation, p);
        return ywx::CDPoint(q.x - turned.left, q.y - turned.top);
    };
    // All four points are turned before any is stored, because each member is overwritten with the
    // point of another side.
    const ywx::CDPoint top = turn(m_ptTopRel);
    const ywx::CDPoint left = turn(m_ptLeftRel);
    const ywx::CDPoint right = turn(m_ptRightRel);
    const ywx::CDPoint bottom = turn(m_ptBottomRel);
    switch (orientation) {
        case IOutline::kLeftToRight:
            m_ptTopRel = left;
            m_ptLeftRel = top;
            m_ptRightRel = bottom;
            m_ptBottomRel = right;
            break;
        case IOutline::kRightToLeft:
            m_ptTopRel = left;
            m_ptLeftRel = bottom;
            m_ptRightRel = top;
            m_ptBottomRel = right;
            break;
        default:
            m_ptTopRel = bottom;
            m_ptBottomRel = top;
            m_ptLeftRel = left;
            m_ptRightRel = right;
            break;
    }
    const ywx::CDRect region = ToChart(orientation, m_link.region);
    m_link.region = ywx::CDRect(region.left - turned.left, region.top - turned.top,
                                region.right - turned.left, region.bottom - turned.top);
    if (orientation == IOutline::kBottomUp) {
        // Turning upside down swaps the stand-offs of the top and the bottom; the region's bottom
        // keeps half the horizontal spacing and its top half the vertical in every orientation.
        const double shift = m_link.standOffX - m_link.standOffY;
        // With stand-offs of 0.5 across and 0.25 down, the flip leaves 0.5 above the frame and
        // 0.25 below it. Moving both edges down by 0.25 gives 0.25 above and 0.5 below.
        m_link.region.top += shift;
        m_link.region.bottom += shift;
    }
}

void CFreeFormMaker::PermuteSides(const int map[4])
{
    if (m_link.incoming == nullptr) {
        return;
    }
    // Both fields are read and mapped before they are cleared. The preferred side, the line ends
    // and the reversed bit are not mapped and keep the values they were given.
    const int open = MapSides(Field(m_link.settings, kOpenShift), map);
    const int entry = MapSides(Field(m_link.settings, kEntryShift), map);
    SetField(&m_link.settings, kOpenShift, kSideAll, false);
    SetField(&m_link.settings, kOpenShift, open, true);
    SetField(&m_link.settings, kEntryShift, kSideAll, false);
    SetField(&m_link.settings, kEntryShift, entry, true);
}

void CFreeFormMaker::PlaceLeftToRight()
{
    static constexpr int kMap[4] = {kSideLeft, kSideBottom, kSideTop, kSideRight};
    PermuteSides(kMap);
    ToChartFrame(IOutline::kLeftToRight);
}

void CFreeFormMaker::PlaceRightToLeft()
{
    // The entries stand for the layout's top, left, right and bottom, in the order MapSides
    // expects. A drill-down box closed at its layout bottom is thus closed on the left here, the
    // side where ToChartFrame puts the bottom point.
    static constexpr int kMap[4] = {kSideRight, kSideTop, kSideBottom, kSideLeft};
    PermuteSides(kMap);
    ToChartFrame(IOutline::kRightToLeft);
}

// The axis is not needed, since the points and the region are relative to the box and only have to
// be flipped.
void CFreeFormMaker::PlaceBottomUp(LUnit /*axis*/)
{
    static constexpr int kMap[4] = {kSideBottom, kSideRight, kSideLeft, kSideTop};
    PermuteSides(kMap);
    ToChartFrame(IOutline::kBottomUp);
}

void CFreeFormMaker::OnEnterPlace(int orientation, LUnit axis)
{
    if (orientation != IOutline::kBottomUp) {
        return;
    }
    // The inner branch turns about its own bottom rather than the chart's axis: moving it by the
    // difference first gives the same places when the walk turns it about the axis.
    CLayoutMaker* inner = GetInner();
    // With the axis at 1000 and the branch's bottom at 700, the branch goes down by 300 and its
    // bottom stands on the axis.
    inner->MoveBy(0, axis - inner->GetBranchBottom(true), true);
}

void CFreeFormMaker::OnEnterRelease()
{
    // The route waits until now because it needs the box's rectangle in the chart. The flag also
    // stays set when BuildRoute leaves the plain drop as it is.
    m_routed = m_link.incoming != nullptr;
    if (!m_routed) {
        return;
    }
    BuildRoute();
}

void CFreeFormMaker::BuildRoute()
{
    // Take a region from 10 to 20 both ways, a left entry point (11, 15) and a start at (0, 0)
    // that may leave downwards. The line leaves down, arrives from the left and needs no extra
    // turn, so the route is (0, 0), (0, 15), (11, 15).
    double l = 0.0;
    double t = 0.0;
    double r = 0.0;
    double b = 0.0;
    m_pContour->GetRect(&l, &t, &r, &b, false);
    const ywx::CDPoint corner(l, t);
    m_pContour->GetFrameRect(&l, &t, &r, &b);
    m_boxArea = ywx::CDRect(l, t, r, b);
    const ywx::CDRect& rel = m_link.region;
    m_region = ywx::CDRect(rel.left + corner.x, rel.top + corner.y, rel.right + corner.x,
                           rel.bottom + corner.y);
    auto placed = [&corner](const ywx::CDPoint& p) {
        return ywx::CDPoint(p.x + corner.x, p.y + corner.y);
    };
    const ywx::CDPoint pointOf[4] = {placed(m_ptTopRel), placed(m_ptLeftRel), placed(m_ptRightRel),
                                     placed(m_ptBottomRel)};
    double sx = 0.0;
    double sy = 0.0;
    m_link.incoming->GetStart(sx, sy);
    m_ptStart = ywx::CDPoint(sx, sy);
    m_boxCentre = m_boxArea.Center();
    const ywx::CDPoint s = m_ptStart;
    const ywx::CDPoint c = m_boxCentre;
    const double rl = m_region.left;
    const double rt = m_region.top;
    const double rr = m_region.right;
    const double rb = m_region.bottom;
    // This is the corner of the region that faces the start; a route that has to reach the far
    // side goes round it.
    m_cornerX = c.x > s.x ? rl : rr;
    m_cornerY = c.y > s.y ? rt : rb;

    // The route: the side it would enter, the side of the region it arrives from and the
    // direction in which it leaves the start.
    int entry = 0;
    int approach = 0;
    int exit = 0;
    auto choose = [&](int e, int a, int x) {
        entry = e;
        approach = a;
        exit = x;
    };
    // A start straight above or below the region enters by the near side but arrives sideways
    // along its edge. With the region from 10 to 20 and a top point (15, 11), a start at (12, 0)
    // gives (12, 0), (12, 10), (15, 10), (15, 11).
    const int across = s.x < c.x ? kSideLeft : kSideRight;
    if (s.y > rb) {
        if (s.x < rl) {
            choose(kSideLeft, kSideLeft, kSideTop);
        } else if (s.x < rr) {
            choose(kSideBottom, across, kSideTop);
        } else {
            choose(kSideRight, kSideRight, kSideTop);
        }
    } else if (s.y > rt) {
        // Beside the region the line leaves up or down, towards the height of the box's centre.
        const int leave = s.y < c.y ? kSideBottom : kSideTop;
        if (s.x < rl) {
            choose(kSideLeft, kSideLeft, leave);
        } else if (s.x >= rr) {
            choose(kSideRight, kSideRight, leave);
        } else {
            return;  // the start lies in the keep-out region: the plain drop stays
        }
    } else if (s.x < rl) {
        choose(kSideLeft, kSideLeft, kSideBottom);
    } else if (s.x < rr) {
        choose(kSideTop, across, kSideBottom);
    } else {
        choose(kSideRight, kSideRight, kSideBottom);
    }
    const int open = m_link.OpenDirections();
    // Swaps the order of the two legs: leaving downwards and arriving from the left becomes
    // leaving to the right and arriving from the top.
    auto turnAround = [&approach, &exit]() {
        const int a = approach;
        approach = Opposite(exit);
        exit = Opposite(a);
    };
    if ((open & exit) == 0) {
        turnAround();
    }
    // Turning around twice restores the first choice. A reversed route whose first exit was closed
    // therefore has that closed exit again, and the start leg below has to get around it.
    if (m_link.IsReversed()) {
        turnAround();
    }

    // Start leg.
    m_bends.clear();
    m_bends.push_back(s);
    auto step = [this](double dx, double dy) {
        const ywx::CDPoint last = m_bends.back();
        m_bends.push_back(ywx::CDPoint(last.x + dx, last.y + dy));
    };
    const double hx = m_link.standOffX;
    const double vy = m_link.standOffY;
    auto horizontalDelta = [&](int side) { return side == kSideLeft ? -hx : hx; };
    auto verticalDelta = [&](int side) { return side == kSideTop ? -vy : vy; };
    // With the exit closed, the line first makes a short step in an open direction: sideways
    // towards the box, else sideways away from it, else backwards and then sideways. If only the
    // top is open at (0, 0), with stand-offs 0.5 and 0.25 and the box to the right, it goes to (0,
    // -0.25) and then (0.5, -0.25). With nothing open no step is added.
    if ((open & exit) == 0) {
        if (Vertical(exit)) {
            const int towards = c.x < s.x ? kSideLeft : kSideRight;
            if ((open & towards) != 0) {
                step(horizontalDelta(towards), 0.0);
            } else if ((open & Opposite(towards)) != 0) {
                step(horizontalDelta(Opposite(towards)), 0.0);
            } else if ((open & Opposite(exit)) != 0) {
                step(0.0, verticalDelta(Opposite(exit)));
                step(horizontalDelta(towards), 0.0);
            }
        } else {
            // The same order of tries for a sideways exit, with the two axes exchanged.
            const int towards = s.y > c.y ? kSideTop : kSideBottom;
            if ((open & towards) != 0) {
                step(0.0, verticalDelta(towards));
            } else if ((open & Opposite(towards)) != 0) {
                step(0.0, verticalDelta(Opposite(towards)));
            } else if ((open & Opposite(exit)) != 0) {
                step(horizontalDelta(Opposite(exit)), 0.0);
                step(0.0, verticalDelta(towards));
            }
        }
    }
    // The rest of the route starts from the end of the start leg, and afterStart is the index at
    // which the entry leg will begin.
    const ywx::CDPoint q = m_bends.back();
    m_ptStart = q;
    const size_t afterStart = m_bends.size();

    // Entry side.
    const int allowed = m_link.EntrySides();
    const int preferred = m_link.PreferredSide();
    int e = 0;
    if (preferred != 0 && (allowed & preferred) != 0) {
        e = preferred;
        // Only an approach along the preferred side's own axis is corrected, by which side of that
        // region edge the line now stands on. On the outer side the line enters directly; on the
        // inner side the approach becomes the opposite side, and the entry leg goes round the
        // corner.
        switch (preferred) {
            case kSideTop:
                if (Vertical(approach)) {
                    approach = q.y < rt ? kSideTop : kSideBottom;
                }
                break;
            case kSideBottom:
                if (Vertical(approach)) {
                    approach = q.y < rb ? kSideTop : kSideBottom;
                }
                break;
            case kSideLeft:
                if (!Vertical(approach)) {
                    approach = q.x < rl ? kSideLeft : kSideRight;
                }
                break;
            default:
                if (!Vertical(approach)) {
                    approach = q.x < rr ? kSideLeft : kSideRight;
                }
                break;
        }
    } else if ((allowed & entry) != 0) {
        e = entry;
    } else {
        e = FallbackEntry(approach, allowed);
    }

    // Entry leg.
    const ywx::CDPoint P = pointOf[e == kSideTop     ? 0
                                   : e == kSideLeft  ? 1
                                   : e == kSideRight ? 2
                                                     : 3];
    // The last turn before the box lies on this edge of the region, level with the entry point.
    const double edge = e == kSideTop ? rt : e == kSideLeft ? rl : e == kSideRight ? rr : rb;
    if (approach != e) {
        // From the opposite side the line passes the facing corner first. With the region from 10
        // to 20, a start at (0, 30) arriving from below and a top point (15, 11), the finished
        // route is (0, 30), (10, 30), (10, 10), (15, 10), (15, 11).
        if (approach == Opposite(e)) {
            m_bends.push_back(Vertical(e) ? ywx::CDPoint(m_cornerX, edge)
                                          : ywx::CDPoint(edge, m_cornerY));
        }
        m_bends.push_back(Vertical(e) ? ywx::CDPoint(P.x, edge) : ywx::CDPoint(edge, P.y));
    }
    m_bends.push_back(P);
    // The line through the box now starts at the chosen entry point and keeps its end.
    if (m_link.through != nullptr) {
        double ex = 0.0;
        double ey = 0.0;
        m_link.through->GetEnd(ex, ey);
        m_link.through->SetPoints(P.x, P.y, ex, ey);
    }
    // The corner that joins the two legs.
    const ywx::CDPoint p = m_bends[afterStart];
    // The corner shares one coordinate with each neighbour, so both legs run parallel to an axis
    // and the last stretch comes from the approach side. When the neighbours already line up it
    // repeats one of them, and the merging below absorbs it.
    const ywx::CDPoint middle =
        Vertical(approach) ? ywx::CDPoint(p.x, q.y) : ywx::CDPoint(q.x, p.y);
    m_bends.insert(m_bends.begin() + std::ptrdiff_t(afterStart), middle);

    // Pieces: collinear points extend the current piece, each real bend starts a new one.
    ISegment* piece = m_link.incoming;
    // The incoming segment becomes the first piece. Its end decoration is switched off in case
    // more pieces follow; the last piece gets it back after the loop.
    piece->SetFlag(kBitsNoEndDecoration, true);
    piece->SetFlag(kBitsOutOfBounds, true);
    ywx::CDPoint from = m_bends.front();
    ywx::CDPoint to = m_bends.size() > 1 ? m_bends[1] : from;
    piece->SetPoints(from.x, from.y, to.x, to.y);
    for (size_t i = 2; i < m_bends.size(); ++i) {
        const ywx::CDPoint& next = m_bends[i];
        // Three points on one line need no new piece. This also covers a next point that lies back
        // over the piece, which then simply ends there.
        const bool sameX = SameUnits(from.x, to.x) && SameUnits(to.x, next.x);
        const bool sameY = SameUnits(from.y, to.y) && SameUnits(to.y, next.y);
        if (sameX || sameY) {
            to = next;
            piece->SetPoints(from.x, from.y, to.x, to.y);
            continue;
        }
        // New pieces belong to the parent's box, like the drop itself. Having no parent is handled
        // like a refused piece: the bend is dropped, but the line still reaches the entry point.
        ISegment* made = m_pParent != nullptr
                             ? m_pParent->m_pContour->AddSegment(m_pContour, kSegDrop)
                             : nullptr;
        if (made == nullptr) {
            // The parent's box takes no more pieces: the last one runs straight on.
            to = next;
            piece->SetPoints(from.x, from.y, to.x, to.y);
            continue;
        }
        from = to;
        to = next;
        made->SetPoints(from.x, from.y, to.x, to.y);
        // Style and active state come from the piece before, and the link leads back to it, so the
        // pieces form a chain that ends at the incoming segment.
        made->TakeStyle(nullptr, piece);
        made->SetFlag(kBitsOutOfBounds | kBitsNoEndDecoration | kBitsNoStartDecoration, true);
        made->SetActive(piece->IsActive());
        made->SetLinked(piece);
        piece = made;
    }
    // This piece may still be the incoming segment if no bend was made, so all its flags are set
    // here again: no start decoration, but the end decoration where the line meets the box.
    piece->SetFlag(kBitsOutOfBounds, true);
    piece->SetFlag(kBitsNoStartDecoration, true);
    piece->SetFlag(kBitsNoEndDecoration, false);
}

}  // namespace nsLayout

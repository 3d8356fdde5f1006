/*
 * Models one straight piece of a connecting line between boxes: its end points, its bounds, the
 * style it shows, hit testing and drawing. The look is layered: fields set in the segment's own
 * style record win, and the connector supplies the rest. Segments without a style of their own
 * point at one shared empty record, so the own style is replaced through SetOwnStyle and not
 * edited in place. Line widths read from the model are kept under the model's change stamp and
 * reused while it stands still. The owning CQVConnector keeps the union of its segments' bounds,
 * so a change that affects it must reach ForgetOwnerBounds.
 */
#include "scene/CQVConnectorSegment.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boxes/CQVGroupBox.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "entities/XChConnector.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnector.h"
#include "scene/ChartDrawContext.h"
#include "scene/ConnectorStyleCache.h"
#include "scene/LinePainter.h"
#include "scene/SelectionMark.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

constexpr double kDefaultLineWidth = 1.0 / 72;
// Both extents of a segment must be below this for ContainsPoint to treat it as having no length.
constexpr double kTiny = 1e-6;
constexpr int kHitPixels = 3;
// Handles answered by HitHandle.
constexpr int kHandleStart = 1;
constexpr int kHandleEnd = 5;
// The flag the segment passes when it reads the connector's styles.
constexpr uint8_t kStyleReadFlag = 0;

// Whether the connector belongs to a project, whose changes move the model's change stamp.
bool IsTracked(XChConnector& connector)
{
    CDataUnknown* data = connector.AsDataObject();
    return data != nullptr && data->GetDataFactory() != nullptr;
}

}  // namespace

// Makes a segment without a connector, so UpdateBounds works with the default width: the bounds
// reach 1/144 beyond the ends on every side.
CQVConnectorSegment::CQVConnectorSegment(CQVChart* chart, const CDPoint& start, const CDPoint& end)
    : CQVElement(chart), m_ownStyle(&EmptyOwnStyle()), m_start(start), m_end(end)
{
    UpdateBounds();
}

// Leaves the bounds uncomputed, since there are no end points yet; SetPoints must follow before
// they mean anything. CQVConnector::CreateSegment passes a null connector here and moves the one
// it found in afterwards.
CQVConnectorSegment::CQVConnectorSegment(CQVChart* chart, XChConnector* connector)
    : CQVElement(chart), m_connector(connector), m_ownStyle(&EmptyOwnStyle())
{
}

// Deletes only a record the segment allocated itself; the shared empty one is a static that other
// segments still point at.
CQVConnectorSegment::~CQVConnectorSegment()
{
    if (OwnsStyle()) {
        delete m_ownStyle;
    }
}

// Shared by address: SetOwnStyle recognises this very object, so callers can pass it to mean "no
// own style" without a field comparison.
const CLineStyle& CQVConnectorSegment::EmptyOwnStyle()
{
    static const CLineStyle empty(0);
    return empty;
}

bool CQVConnectorSegment::IsEmptyOwnStyle(const CLineStyle& style)
{
    // To the bit, so that the shared record reads exactly as the copy it stands for.
    const CLineStyle& empty = EmptyOwnStyle();
    // Plain == would take -0.0 for 0.0 and never match a NaN; comparing the bits avoids both.
    const auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    const auto sameArrow = [&same](const CArrowFormat& a, const CArrowFormat& b) {
        return a.kind == b.kind && same(a.height, b.height) && same(a.length, b.length) &&
               same(a.offset, b.offset);
    };
    return style.mask == empty.mask && style.style == empty.style &&
           style.direction == empty.direction && style.color == empty.color &&
           same(style.width, empty.width) && sameArrow(style.startArrow, empty.startArrow) &&
           sameArrow(style.endArrow, empty.endArrow) && style.lineMode == empty.lineMode;
}

bool CQVConnectorSegment::HasOwnStyle(nsLayout::ISegment* segment)
{
    const CQVConnectorSegment* other = segment != nullptr ? segment->AsConnectorSegment() : nullptr;
    return other != nullptr && other->OwnsStyle();
}

// Leaves the segment either on the shared record or with a heap record it owns. A style that
// equals the empty one field by field is folded back into the shared record, which frees the own
// one, so the argument must not be used after that if it referred to it.
void CQVConnectorSegment::SetOwnStyle(const CLineStyle& style)
{
    if (&style == &EmptyOwnStyle()) {
        if (OwnsStyle()) {
            delete m_ownStyle;
            m_ownStyle = &EmptyOwnStyle();
        }
        return;
    }
    if (IsEmptyOwnStyle(style)) {
        if (OwnsStyle()) {
            delete m_ownStyle;
            m_ownStyle = &EmptyOwnStyle();
        }
        return;
    }
    if (OwnsStyle()) {
        // The cast is sound because an owned record was allocated non-const below; the shared
        // record never gets here.
        const_cast<CLineStyle*>(m_ownStyle)->CopyFrom(style);
    } else {
        auto* own = new CLineStyle(0);
        own->CopyFrom(style);
        m_ownStyle = own;
    }
}

// Drops the claim to every field but keeps the values, which still serve as fallback where the
// connector gives none. The segment may therefore go on owning a record whose mask is 0;
// SetOwnStyle gives it up only if all the values match the empty record too.
void CQVConnectorSegment::ClearOwnStyleMask()
{
    if (!OwnsStyle() || m_ownStyle->mask == 0) {
        return;
    }
    CLineStyle cleared(*m_ownStyle);
    cleared.mask = 0;
    SetOwnStyle(cleared);
}

XObj* CQVConnectorSegment::GetData() const
{
    return m_connector.Get();
}

CLineStyle CQVConnectorSegment::GetEffectiveLineStyle() const
{
    return EffectiveStyle(nullptr);
}

CLineStyle CQVConnectorSegment::GetEffectiveLineStyle(CConnectorStyleCache& cache) const
{
    return EffectiveStyle(&cache);
}

// Starts from a copy of the own record and asks the connector only for the fields missing in its
// mask. With just the width set there, for instance, everything except the width is requested.
// With a cache, segments that share a connector and a set of missing fields share one read.
CLineStyle CQVConnectorSegment::EffectiveStyle(CConnectorStyleCache* cache) const
{
    CLineStyle style(*m_ownStyle);
    XChConnector* connector = m_connector.Get();
    int32_t arrows = 0;
    if (connector != nullptr) {
        const uint32_t wanted = CLineStyle::kAllFieldsMask & ~m_ownStyle->mask;
        if (wanted != 0) {
            if (cache != nullptr) {
                bool filled = false;
                CConnectorStyleCache::SEntry& slot = cache->Slot(connector, wanted, filled);
                if (!filled) {
                    slot.style = CLineStyle(wanted);
                    // The outcome is stored with the style, so a failed read is remembered as well
                    // and not repeated for this slot.
                    slot.found = connector->GetLineStyle(slot.style, kStyleReadFlag);
                }
                if (slot.found) {
                    style.FillFrom(slot.style);
                }
            } else {
                CLineStyle stored(wanted);
                if (connector->GetLineStyle(stored, kStyleReadFlag)) {
                    style.FillFrom(stored);
                }
            }
        }
        arrows = connector->GetArrowBits();
    }
    // An arrow survives only if the connector shows it and the segment's own flag does not
    // suppress it. Without a connector the bits are 0, so both arrows go.
    if ((arrows & kConnectorFirstArrow) == 0 || (m_flags & kFlagNoStartArrow) != 0) {
        ClearArrowFormat(style.startArrow);
    }
    if ((arrows & kConnectorSecondArrow) == 0 || (m_flags & kFlagNoEndArrow) != 0) {
        ClearArrowFormat(style.endArrow);
    }
    return style;
}

double CQVConnectorSegment::GetLineWidth() const
{
    XChConnector* connector = m_connector.Get();
    if (connector == nullptr) {
        return kDefaultLineWidth;
    }
    // An own width is never replaced by the connector's, so the connector's line style (a
    // resolution through the model on every read) is needed only without one.
    const CLineStyle& own = *m_ownStyle;
    if ((own.mask & CLineStyle::kMaskWidth) != 0) {
        return own.width;
    }
    // The effective style's width: the stored one where the style gives it, else the own
    // record's (unmasked) value. The stored style resolves each field on its own, so asking for
    // the width alone gives the width a read of every field would, at a fraction of the cost.
    const auto wanted = static_cast<uint8_t>(CLineStyle::kAllFieldsMask & ~own.mask);
    const uint64_t stamp = GetModelChangeStamp();
    // The set of missing fields is part of the key because a change of the own style's mask does
    // not move the model's stamp.
    if (m_widthStamp != stamp || m_widthFields != wanted) {
        // The colour is a field of the same record, resolved on its own like the width: asked
        // for with it, it costs little more than the width alone.
        CLineStyle stored(CLineStyle::kMaskWidth | (CLineStyle::kMaskColor & ~own.mask));
        const bool read = connector->GetLineStyle(stored, kStyleReadFlag);
        const bool found = read && (stored.mask & CLineStyle::kMaskWidth) != 0;
        // Changes to an untracked connector need not move the stamp, so a kept width could go
        // stale unnoticed; it is read afresh on every call.
        if (!IsTracked(*connector)) {
            return found ? stored.width : own.width;
        }
        const bool colourFound = read && (stored.mask & CLineStyle::kMaskColor) != 0;
        // A width that was not found is kept as such, not as the own value, so the fallback below
        // still reads the own record as it is at that time.
        SetKeptWidth({stamp, found ? stored.width : 0.0, wanted, found,
                      colourFound ? stored.color : 0u, colourFound});
    }
    return m_widthFound ? m_keptWidth : own.width;
}

// Answers only from what is already at hand and never reads the model. False means the caller has
// to resolve the style itself; the outputs are then untouched.
bool CQVConnectorSegment::GetKeptColourAndWidth(uint32_t& colour, double& width) const
{
    if (m_connector.IsNull()) {
        return false;
    }
    const CLineStyle& own = *m_ownStyle;
    const bool ownColour = (own.mask & CLineStyle::kMaskColor) != 0;
    if ((own.mask & CLineStyle::kMaskWidth) != 0) {
        // The width is never read then, nor the colour with it.
        if (!ownColour) {
            return false;
        }
        colour = own.color;
        width = own.width;
        return true;
    }
    const auto wanted = static_cast<uint8_t>(CLineStyle::kAllFieldsMask & ~own.mask);
    // Kept values count only if some were stored, the model has not changed since, and the same
    // fields are still missing from the own style.
    if (m_widthStamp == kNoStamp || m_widthStamp != GetModelChangeStamp() ||
        m_widthFields != wanted) {
        return false;
    }
    width = m_widthFound ? m_keptWidth : own.width;
    colour = !ownColour && m_colourFound ? m_keptColour : own.color;
    return true;
}

// Uses the line width at the time of the call; a later style change shows in the bounds only after
// the next call. A line from (1, 3) to (1, 1) with width 0.5 gets 0.75 to 1.25 across and 0.75 to
// 3.25 down.
void CQVConnectorSegment::UpdateBounds()
{
    const double half = GetLineWidth() / 2;
    m_bounds = CDRect(m_start.x, m_start.y, m_end.x, m_end.y);
    // Ends may come in either order, and inflating a reversed rectangle would shrink it.
    m_bounds.Normalize();
    m_bounds.Inflate(half, half);
}

bool CQVConnectorSegment::GetSelectionMark(SelectionMark& mark) const
{
    const CLineStyle style = GetEffectiveLineStyle();
    mark.kind = SelectionMark::kLine;
    // Not normalized, so the mark still tells the start from the end.
    mark.rect = CDRect(m_start.x, m_start.y, m_end.x, m_end.y);
    mark.lineWidth = m_connector.Get() != nullptr ? style.width : kDefaultLineWidth;
    mark.lineColour = style.color;
    return true;
}

double CQVConnectorSegment::HitTolerance(ChartDrawContext* context)
{
    return context != nullptr ? context->DeviceToChart(kHitPixels, kHitPixels).x : 0.0;
}

// Tests the rectangle spanned by the ends, grown by half the line width and the pixel tolerance,
// not the distance to the line itself. A segment from (0, 0) to (2, 2) is thus also hit at (2, 0).
bool CQVConnectorSegment::ContainsPoint(const CDPoint& point, ChartDrawContext* context)
{
    if (std::fabs(m_end.x - m_start.x) < kTiny && std::fabs(m_end.y - m_start.y) < kTiny) {
        return false;
    }
    const double grow = GetLineWidth() / 2 + HitTolerance(context);
    CDRect area(m_start.x, m_start.y, m_end.x, m_end.y);
    area.Normalize();
    area.Inflate(grow, grow);
    return area.PtInRect(point);
}

bool CQVConnectorSegment::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    return rect.PtInRect(m_start) && rect.PtInRect(m_end);
}

// Handles exist only on a selected segment. Where both ends lie within the tolerance, the start
// wins.
int CQVConnectorSegment::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!m_selected || context == nullptr) {
        return 0;
    }
    const double t = HitTolerance(context);
    const auto near = [&](const CDPoint& handle) {
        return std::fabs(point.x - handle.x) <= t && std::fabs(point.y - handle.y) <= t;
    };
    if (near(m_start)) {
        return kHandleStart;
    }
    return near(m_end) ? kHandleEnd : 0;
}

std::unique_ptr<CElHitTestInfo> CQVConnectorSegment::HitTest(const CDPoint& /*point*/, int mode,
                                                             ChartDrawContext* /*context*/)
{
    return std::make_unique<CElHitTestInfo>(mode);
}

CDRect& CQVConnectorSegment::GetRect(CDRect& rect) const
{
    rect = m_bounds;
    return rect;
}

// For moving a single segment. CQVConnector::Offset calls MoveBy instead, because it shifts its
// kept union along with all segments and would lose it here.
void CQVConnectorSegment::Offset(double dx, double dy)
{
    MoveBy(dx, dy);
    ForgetOwnerBounds();
}

void CQVConnectorSegment::MoveBy(double dx, double dy)
{
    m_start = m_start.Add(dx, dy);
    m_end = m_end.Add(dx, dy);
    // A shift leaves the width alone, so the bounds move along without another width lookup.
    m_bounds.Offset(dx, dy);
}

void CQVConnectorSegment::ForgetOwnerBounds()
{
    if (m_owner != nullptr) {
        m_owner->ForgetBounds();
    }
}

nsLayout::ISegment* CQVConnectorSegment::GetLinked()
{
    return m_linked;
}

void CQVConnectorSegment::SetLinked(nsLayout::ISegment* segment)
{
    // A segment of another kind is stored as no link at all.
    m_linked = segment != nullptr ? segment->AsConnectorSegment() : nullptr;
}

void CQVConnectorSegment::SetPoints(double x1, double y1, double x2, double y2)
{
    m_start = {x1, y1};
    m_end = {x2, y2};
    UpdateBounds();
    ForgetOwnerBounds();
}

void CQVConnectorSegment::GetStart(double& x, double& y)
{
    x = m_start.x;
    y = m_start.y;
}

void CQVConnectorSegment::GetEnd(double& x, double& y)
{
    x = m_end.x;
    y = m_end.y;
}

// The flag stays with this segment, while the mode bit goes to the connector, where other segments
// on the same connector see it too.
void CQVConnectorSegment::SetActive(bool on)
{
    SetFlag(kFlagActive, on);
    if (XChConnector* connector = m_connector.Get()) {
        // The connector takes the value only in the modes that may switch.
        connector->SetModeBit(on);
    }
}

// Held by the connector, not the segment; kFlagNoStartArrow can still hide the arrow on this
// segment alone.
void CQVConnectorSegment::SetStartArrow(bool on)
{
    if (XChConnector* connector = m_connector.Get()) {
        connector->SetFirstArrowShown(on);
    }
}

void CQVConnectorSegment::SetEndArrow(bool on)
{
    if (XChConnector* connector = m_connector.Get()) {
        connector->SetSecondArrowShown(on);
    }
}

void CQVConnectorSegment::SetFlag(int mask, bool on)
{
    const int flags = on ? m_flags | mask : m_flags & ~mask;
    // The exclusive or leaves just the bits that change, so setting the flag to the value it
    // already has keeps the owner's union.
    if (((flags ^ m_flags) & kFlagOutOfBounds) != 0) {
        ForgetOwnerBounds();
    }
    m_flags = flags;
}

// A box takes precedence over a segment, even when it has no position or its style cannot be read:
// the result then has an empty mask and the segment is not consulted.
CLineStyle CQVConnectorSegment::ReferenceStyle(nsLayout::IContour* box,
                                               nsLayout::ISegment* segment) const
{
    CLineStyle style(0);
    if (box != nullptr) {
        const CQVGroupBox* groupBox = box->AsGroupBox();
        XChPosition* position = groupBox != nullptr ? groupBox->GetPosition() : nullptr;
        if (position != nullptr) {
            // The mask is the request for all fields going in, and is reset on failure so that no
            // value counts as set.
            style.mask = CLineStyle::kAllFieldsMask;
            if (!position->GetClampedLineStyle(style)) {
                style.mask = 0;
            }
        }
        return style;
    }
    if (const CQVConnectorSegment* other =
            segment != nullptr ? segment->AsConnectorSegment() : nullptr) {
        // Copies the other segment's own record, not its effective style, so what its connector
        // supplies is not taken over.
        style.CopyFrom(*other->m_ownStyle);
    }
    return style;
}

// With neither source only the mask is cleared and the old values stay as fallback; a segment
// without an own style resets this one to the empty record entirely.
void CQVConnectorSegment::TakeStyle(nsLayout::IContour* box, nsLayout::ISegment* segment)
{
    if (box == nullptr && segment == nullptr) {
        ClearOwnStyleMask();
        return;
    }
    if (box == nullptr && !HasOwnStyle(segment)) {
        // Most segments take the empty record from the one before them: nothing to copy.
        SetOwnStyle(EmptyOwnStyle());
        return;
    }
    CLineStyle taken(0);
    taken.CopyFrom(ReferenceStyle(box, segment));
    SetOwnStyle(taken);
}

// Keeps the own style only if it sets the same fields to the same values as the reference;
// otherwise the connector's style shows through again.
void CQVConnectorSegment::ClearStyleIfDifferent(nsLayout::IContour* box,
                                                nsLayout::ISegment* segment)
{
    if (box == nullptr && !OwnsStyle() && !HasOwnStyle(segment)) {
        // Both hold the shared empty record, which equals itself.
        return;
    }
    const CLineStyle reference = ReferenceStyle(box, segment);
    if (m_ownStyle->mask != reference.mask || !m_ownStyle->IsEqual(reference)) {
        ClearOwnStyleMask();
    }
}

// Draws the shadow, the line or both, as the mode says. CQVConnector::DrawSegments makes two
// passes, shadows first with one shared style, then lines with a null shadow, which is fine
// because the line mode never reads one.
void CQVConnectorSegment::DrawSegment(qvplatform::CGraphics& g, ChartDrawContext* context, int mode,
                                      const CShadowStyle* shadow)
{
    XChConnector* connector = m_connector.Get();
    if (connector == nullptr) {
        return;
    }
    const CQVChart* chart = GetChart();
    const bool showHidden = chart != nullptr && chart->ShowsHiddenLines();
    if (!showHidden && connector->GetModeBit() != 0) {
        return;
    }
    const CLineStyle style = GetEffectiveLineStyle();
    if (style.style == kPenNone) {
        return;
    }
    // Declared at this level because the shadow pointer may refer to it until the drawing call
    // below.
    CShadowStyle own(CShadowStyle::kAllFieldsMask);
    if (mode != kLineDrawLine && shadow == nullptr) {
        if (!connector->GetLineShadowStyle(own, kStyleReadFlag)) {
            // Without a stored shadow the line gets none, rather than whatever the fresh record
            // holds.
            own.style = CShadowStyle::kShadowNone;
        }
        shadow = &own;
    }
    DrawLineSegment(g, context, m_start, m_end, style, shadow, mode,
                    m_startJoin == nsLayout::kJoinLine, m_endJoin == nsLayout::kJoinLine);
}

}  // namespace ywx

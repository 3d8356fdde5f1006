/*
 * Reads a box's styles, margins and state bits through its model position and derives its
 * rectangles, connection points and neighbours from them. The geometry is one chain: the box
 * rectangle, less the label strips, less the frame and outline shape, less the margins, gives the
 * content area; GetFrameForContent takes the last two steps backwards. Design and frame fields are
 * kept in the box under the model's change stamp and the position, margins until they are
 * invalidated. The box owns its inner boxes and two cached arrangements, while the layout manager
 * is a borrowed pointer that may refer to one of those.
 */
#include "boxes/CQVBox.h"

#include <algorithm>

#include "boxes/CQVBoxCommands.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/PositionStyleReads.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/ILayoutManager.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "definitions/BoxLayoutQueries.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVShape.h"
#include "scene/ChartGeometry.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"

namespace ywx {

namespace {

// Strip heights at or below this are no strips.
constexpr double kStripTolerance = 1e-6;
// The flag word of a position layout read for IsPositionLayoutFlagSet, and the bit it reports.
constexpr uint32_t kPositionLayoutFlagsMask = 0x3e1fa;
constexpr uint32_t kPositionLayoutReportedFlag = 0x200000;

// Connection codes: the side in the low four bits, the place on it in 0x70.
constexpr int kAttachSideMask = 0xf;
// Two values under this mask shift the point by a quarter of the side; with any other value it
// stays at the middle.
constexpr int kAttachPlaceMask = 0x70;
constexpr int kAttachQuarterForward = 0x20;
constexpr int kAttachQuarterBack = 0x40;
enum EAttachSide : int {
    kAttachLeft = 1,
    kAttachTop = 2,
    kAttachRight = 3,
    kAttachBottom = 4,
    kAttachCentre = 5,
};

// A range test, so any code between the two ends counts as ordinary. Selection and the search for
// the next or previous box both rely on it.
bool IsOrdinaryKind(int32_t kind)
{
    return kind >= kLinkCoManaged && kind <= kLinkSubordinate;
}

// The four margins of a box content layout object; false when it gives none.
bool ReadLayoutMargins(XObj* layout, CDRect& margins)
{
    return CQVBoxLayoutInfo::ReadDesignMargins(layout, margins);
}

// Callers pass a copy of the margins, so the stored ones stay as the design gave them. A margin of
// 0 becomes 1/72 inch, about 0.0139, while 0.05 is left alone.
void RaiseToMinimum(CDRect& m)
{
    m.left = std::max(m.left, kMinimumMargin);
    m.top = std::max(m.top, kMinimumMargin);
    m.right = std::max(m.right, kMinimumMargin);
    m.bottom = std::max(m.bottom, kMinimumMargin);
}

// The frame inset of a style in inches: doubled for shapes with an inner outline unless the
// style keeps it single.
double FrameInsetOfStyle(const CBoxStyle& style, const CQVShape& shape)
{
    double points = FrameInsetPointsOfType(style.frameStyle);
    // For example, 3 points on a shape with an inner outline become 6, which is 6/72 or about
    // 0.083 inch; with pixelFrame set they stay 3 points, about 0.042 inch.
    if (shape.HasInnerShape() && style.pixelFrame == 0) {
        points *= 2;
    }
    return points / 72.0;
}

// The context must be a CQVBoxList, since the cast from void* is unchecked. Group boxes that are
// not CQVBox are passed over.
void VisitCollect(CQVGroupBox* box, void* context)
{
    if (auto* ordinary = dynamic_cast<CQVBox*>(box)) {
        static_cast<CQVBoxList*>(context)->AddTail(ordinary);
    }
}

}  // namespace

// Takes off the frame inset first and then lets the shape reduce the rest to its content
// rectangle. GetFrameOuterRect undoes the two steps in the opposite order; a change to one needs
// the matching change in the other.
CDRect& CQVBox::GetFrameInnerRect(CDRect& out, const CBoxStyle& style, const CDRect& frame)
{
    out = frame;
    const CQVShape& shape = GetShapeByKind(style.shape);
    const double d = FrameInsetOfStyle(style, shape);
    out.OffsetBack(d, d);
    shape.OuterToContent(out, style.pixelFrame != 0);
    return out;
}

CDRect& CQVBox::GetFrameOuterRect(CDRect& out, const CBoxStyle& style, const CDRect& inner)
{
    out = inner;
    const CQVShape& shape = GetShapeByKind(style.shape);
    // The shape comes before the inset here because the inner rectangle was reached through the
    // inset first and the shape second.
    shape.ContentToOuter(out, style.pixelFrame != 0);
    const double d = FrameInsetOfStyle(style, shape);
    out.Inflate(d, d);
    return out;
}

// ---- Construction ----

CQVBox::CQVBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* position, int32_t level)
    : CQVGroupBox(chart, parent, position), m_level(level)
{
}

CQVBox::~CQVBox()
{
    // The layout manager may point at an arrangement that m_cachedLayouts owns. Both raw pointers
    // are cleared before the arrangements go, so nothing that runs later in the destruction finds
    // a dangling one. A manager set from elsewhere is left as it is and is not deleted here.
    if (m_layoutManager == m_activeLayout) {
        m_layoutManager = nullptr;
    }
    m_activeLayout = nullptr;
    m_cachedLayouts[0].reset();
    m_cachedLayouts[1].reset();
    // Inner boxes are deleted here because this list owns them: AddInnerBox does not hand them to
    // the parent as children.
    for (CQVBox* inner : m_innerBoxes) {
        delete inner;
    }
    m_innerBoxes.clear();
}

CQVMRBInnerBox* CQVBox::AddInnerBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* record,
                                    int32_t level)
{
    // The constructor gets a null parent, and the parent field is filled in afterwards, so the new
    // box knows its parent without being listed among its children.
    auto* inner = new CQVMRBInnerBox(chart, nullptr, record, level);
    inner->SetParentField(parent);
    inner->SetOwnerBox(this);
    m_innerBoxes.push_back(inner);
    return inner;
}

void CQVBox::DeleteInnerBox(CQVMRBInnerBox* innerBox)
{
    // The list is the proof of ownership: the pointer is deleted only if it was found and taken
    // out. A second call with the same pointer finds nothing and returns without touching it.
    if (!m_innerBoxes.remove(innerBox)) {
        return;
    }
    delete innerBox;
}

// ---- Element operations ----

bool CQVBox::ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/)
{
    CDRect r;
    r.SetOriginSize(m_origin.x, m_origin.y, m_size.cx, m_size.cy);
    if (!r.PtInRect(point)) {
        return false;
    }
    // A co-box answers only through its expand button, which the decorations draw; without
    // them nothing of a co-box is hit.
    return !IsCoBox();
}

bool CQVBox::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    // For an upright rectangle two opposite corners are enough: when both lie inside, the rest of
    // the box does too.
    return rect.PtInRect(m_origin) && rect.PtInRect(m_origin.Add(m_size.cx, m_size.cy));
}

CDRect& CQVBox::GetRect(CDRect& rect) const
{
    rect.SetOriginSize(m_origin.x, m_origin.y, m_size.cx, m_size.cy);
    // Only the shadow of the box's style reaches beyond it: the rest of the style is not read.
    // A box without the shape switch draws no shadow.
    if (GetPosition() && (GetLayoutFlags() & kLayoutShapeSwitch)) {
        CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
        GetBoxShadowPlacement(shadow);
        // The shadow is applied to a copy, because ExtendRectByShadow changes its argument and the
        // unshadowed rectangle is still needed for the union.
        CDRect shadowed = rect;
        if (shadow.style != CShadowStyle::kShadowNone && ExtendRectByShadow(shadowed, shadow)) {
            // The shadow may be shifted clear of the box; the bounds keep both.
            rect.UnionWith(shadowed);
        }
    }
    if (!m_drillDown && !m_drillMarked) {
        return rect;
    }
    // The drill-down mark extends the side the branch grows towards, the other mark the side
    // opposite. Orientation 1 puts drill-down on the right, 2 on the left, 3 at the top, and any
    // other value, including the 0 used without a chart, at the bottom.
    const int orientation = m_chart ? m_chart->GetOrientation() : 0;
    const CDSize mark = m_chart ? m_chart->GetDrillMarkSize() : CDSize();
    if (orientation == 1 || orientation == 2) {
        // The larger of the box's own extent and the chart's mark size counts: an extent of 0.4
        // with a mark of 0.25 reaches 0.4. Orientations 1 and 2 use the mark's width, the others
        // its height.
        const double reach = std::max(m_drillMarkExtent, mark.cx);
        const bool right = orientation == 1;
        if (m_drillDown) {
            (right ? rect.right : rect.left) += right ? reach : -reach;
        }
        if (m_drillMarked) {
            (right ? rect.left : rect.right) += right ? -reach : reach;
        }
    } else {
        const double reach = std::max(m_drillMarkExtent, mark.cy);
        const bool down = orientation != 3;
        if (m_drillDown) {
            (down ? rect.bottom : rect.top) += down ? reach : -reach;
        }
        if (m_drillMarked) {
            (down ? rect.top : rect.bottom) += down ? -reach : reach;
        }
    }
    return rect;
}

QString CQVBox::GetText() const
{
    XChPosition* position = GetPosition();
    CDataUnknown* data = position ? position->AsDataObject() : nullptr;
    // A co-box answers an empty text even when its position has a data object.
    if (!data || IsCoBox()) {
        return {};
    }
    QString text;
    data->GetDisplayName(text);
    return text;
}

bool CQVBox::IsSelectable() const
{
    return IsOrdinaryKind(GetPositionKind());
}

// ---- Box operations ----

bool CQVBox::GetOwnBoxStyle(CBoxStyle& style) const
{
    XChPosition* position = GetPosition();
    if (!position) {
        // Clearing the mask tells callers that no field was filled; ReadFrameStyle tests these
        // bits before it uses a value.
        style.mask = 0;
        return false;
    }
    return ReadBoxStyle(position, style, m_chart != nullptr);
}

bool CQVBox::IsPositionLayoutFlagSet() const
{
    XChPosition* position = GetPosition();
    CPosLayout layout(kPositionLayoutFlagsMask);
    if (!position || !ReadPositionLayout(position, layout, true)) {
        return false;
    }
    return (layout.layoutFlags & kPositionLayoutReportedFlag) != 0;
}

// The new state goes into the position, where IsCollapsed reads it back. While the chart expands
// everything, IsCollapsed still answers false after a call with true.
void CQVBox::SetCollapsed(bool collapsed)
{
    if (!GetPosition()) {
        return;
    }
    CPosLayout record(CPosLayout::kMaskFlag100);
    record.layoutFlags = collapsed ? uint32_t{kStateCollapsed} : 0u;
    ApplyPosLayoutToPosition(GetPosition(), record);
}

bool CQVBox::PositionAutoWidth(bool effective) const
{
    return (GetPositionState(effective) & kStateAutoWidth) != 0;
}

bool CQVBox::PositionAutoHeight(bool effective) const
{
    return (GetPositionState(effective) & kStateAutoHeight) != 0;
}

CDSize CQVBox::GetExplicitSize(bool effective) const
{
    XChPosition* position = GetPosition();
    CPosLayout layout(CPosLayout::kMaskBoxSize);
    // A successful read is not enough: the mask must also show that a box size was given.
    // Otherwise the answer is an empty size, which a caller cannot tell from a stored size of
    // zero.
    if (!position || !ReadPositionLayout(position, layout, effective) ||
        !(layout.mask & CPosLayout::kMaskBoxSize)) {
        return {};
    }
    CDSize size(layout.boxSize.first, layout.boxSize.second);
    if (IsAutoWidth()) {
        if (m_layoutFlags & kLayoutWidthPlaced) {
            size.cx = 0;
        }
        if (m_layoutFlags & kLayoutHeightPlaced) {
            size.cy = 0;
        }
    }
    return size;
}

double CQVBox::GetExplicitWidth(bool effective) const
{
    XChPosition* position = GetPosition();
    CPosLayout layout(CPosLayout::kMaskBoxSize);
    if (!position || !ReadPositionLayout(position, layout, effective) ||
        !(layout.mask & CPosLayout::kMaskBoxSize)) {
        return 0;
    }
    return layout.boxSize.first;
}

bool CQVBox::IsExplicitSizeFromPosition(bool effective) const
{
    return (GetPositionState(effective) & kStateExplicitSize) != 0;
}

// The bare box, without the shadow and drill marks that the one-argument GetRect adds. Without a
// chart the result stays in chart units even when device units were asked for.
CDRect& CQVBox::GetRect(CDRect& rect, bool onDevice) const
{
    const CDPoint origin = GetOrigin();
    rect.SetOriginSize(origin.x, origin.y, m_size.cx, m_size.cy);
    if (onDevice && m_chart) {
        m_chart->ToDeviceRect(rect);
    }
    return rect;
}

void CQVBox::GetContentGeometry(CDPoint& origin, CDSize& size, CDPoint& contentOrigin,
                                CDSize& contentSize) const
{
    origin = GetOrigin();
    size = GetSize();
    CDRect content;
    // GetContentRect uses the margins as stored, so ComputeMargins has to have run for the content
    // values to follow the current design.
    GetContentRect(content);
    contentOrigin = content.TopLeft();
    contentSize = content.Size();
}

CDPoint CQVBox::GetOriginOnDevice() const
{
    CDPoint p = GetOrigin();
    if (m_chart) {
        m_chart->ToDevicePoint(p);
    }
    return p;
}

CDSize CQVBox::GetSizeOnDevice() const
{
    CDSize s = m_size;
    if (m_chart) {
        // A size is only scaled, whereas an origin goes through ToDevicePoint as a position.
        m_chart->ScaleToDevice(s);
    }
    return s;
}

// ---- Outline state ----

bool CQVBox::IsHidden() const
{
    if (!(GetPositionState(true) & kStateHidden)) {
        return false;
    }
    if (m_chart && m_chart->LaysOutHiddenBoxes()) {
        return false;
    }
    // A box being edited counts as shown even though its position is hidden, so it does not drop
    // out of the layout under the edit.
    return !IsEditing();
}

bool CQVBox::IsCollapsed() const
{
    if (m_chart && m_chart->IsExpandAll()) {
        return false;
    }
    // Asks for the position's own state, not the effective one that IsHidden uses, so collapsing
    // is not taken over from further up the tree.
    return (GetPositionState(false) & kStateCollapsed) != 0;
}

void CQVBox::ResetLayout()
{
    // The base reset goes first, so it cannot undo the automatic-size bits set below. Those bits
    // are only ever added here, never cleared.
    CQVGroupBox::ResetLayout();
    // One read of the position's state for both flags: the effective state is resolved up the
    // tree each time.
    const uint32_t state = GetPositionState(m_chart != nullptr);
    if (state & kStateAutoWidth) {
        m_layoutFlags |= kLayoutAutoWidth;
    }
    if (state & kStateAutoHeight) {
        m_layoutFlags |= kLayoutAutoHeight;
    }
}

void CQVBox::SetRect(double l, double t, double r, double b)
{
    m_origin = {l, t};
    // The size goes through the virtual setter and is read back below, so the layout rectangle
    // holds what the box reports, not the raw arguments.
    SetSize(CDSize(r - l, b - t));
    const CDPoint origin = GetOrigin();
    const CDSize size = GetSize();
    m_layoutRect.SetOriginSize(origin.x, origin.y, size.cx, size.cy);
}

// ---- Margins and frame geometry ----

CDRect CQVBox::ReadMarginsFromModel() const
{
    // Starts from the margins the box already has, so they stand when neither the position's
    // design nor the arranged one gives any.
    CDRect margins = m_margins;
    // The margins of the position's design stand when it has them; the arranged design's
    // only otherwise, so that one is not read for nothing.
    if (GetPosition()) {
        // A multi-record position refers to its second layout.
        const bool multiRecord = (GetPositionState(false) & kStateMultiRecordPosition) != 0;
        XPtr<ywxl6::ILSBoxLayout> holder;
        ywxl6::ILSBoxLayout* design = nullptr;
        if (multiRecord) {
            holder = ReadPositionDesign(true);
            design = holder.Get();
        } else {
            design = KeptPositionDesign();
        }
        if (ReadLayoutMargins(design, margins)) {
            return margins;
        }
    }
    if (m_layoutManager) {
        ReadLayoutMargins(m_layoutManager->GetLayoutObject(), margins);
    }
    return margins;
}

XPtr<ywxl6::ILSBoxLayout> CQVBox::ReadPositionDesign(bool multiRecord) const
{
    if (!multiRecord) {
        // The ordinary design is wrapped in a counted pointer of its own, so this result stays
        // valid even if the box later replaces the design it keeps.
        return XPtr<ywxl6::ILSBoxLayout>(KeptPositionDesign());
    }
    XPtr<ywxl6::ILSBoxLayout> design;
    XChPosition* position = GetPosition();
    if (!position) {
        return design;
    }
    CL6PosStyle style(CL6PosStyle::kMaskOwnBoxLayout);
    if (position->GetL6PositionStyle(style, m_chart != nullptr)) {
        design = style.ownBoxLayout;
    }
    return design;
}

// Tries three sources in turn: the design already kept in this read scope, the one from an earlier
// measure pass, and the model. The pointer is lent and holds only until the box reads its design
// again, so a caller that needs it longer must take a reference.
ywxl6::ILSBoxLayout* CQVBox::KeptPositionDesign() const
{
    if (IsKept(kKeptDesign)) {
        return m_keptDesign.Get();
    }
    XChPosition* position = GetPosition();
    if (!position) {
        return nullptr;
    }
    // The design comes from the model through the position alone: a measure pass takes the
    // one an earlier pass read while neither changed.
    const uint64_t stamp = GetModelChangeStamp();
    // Outside a measure pass the kept design is not taken over, whatever its stamp.
    // m_keptDesignRead is tested separately because a null design is also a valid answer worth
    // keeping.
    if (CQVLabel::GetMeasurePass() != 0 && m_keptDesignRead && m_keptDesignStamp == stamp &&
        m_keptDesignPosition == position) {
        MarkKept(kKeptDesign);
        return m_keptDesign.Get();
    }
    XPtr<ywxl6::ILSBoxLayout> design;
    CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
    if (position->GetL6PositionStyle(style, m_chart != nullptr)) {
        design = style.boxLayout;
    }
    // A read that found nothing stores null here too, which spares later passes the same fruitless
    // read.
    m_keptDesign = std::move(design);
    m_keptDesignStamp = stamp;
    m_keptDesignPosition = position;
    m_keptDesignRead = true;
    MarkKept(kKeptDesign);
    return m_keptDesign.Get();
}

// Reads the model once and then answers from m_margins until InvalidateMargins is called. The kept
// value is also the one SetMargin raises.
const CDRect& CQVBox::ComputeMargins()
{
    if (!m_marginsComputed) {
        m_margins = ReadMarginsFromModel();
        m_marginsComputed = true;
    }
    return m_margins;
}

double CQVBox::GetMargin(int side)
{
    const CDRect& m = ComputeMargins();
    switch (side) {
        case kMarginLeft:
            return m.left;
        case kMarginTop:
            return m.top;
        case kMarginRight:
            return m.right;
        case kMarginBottom:
            return m.bottom;
        default:
            return 0;
    }
}

void CQVBox::SetMargin(int side, double value)
{
    // Must come first: if the margins were still to be read, a later ComputeMargins would
    // overwrite the value raised here.
    ComputeMargins();
    double* target = nullptr;
    switch (side) {
        case kMarginLeft:
            target = &m_margins.left;
            break;
        case kMarginTop:
            target = &m_margins.top;
            break;
        case kMarginRight:
            target = &m_margins.right;
            break;
        case kMarginBottom:
            target = &m_margins.bottom;
            break;
        default:
            return;
    }
    *target = std::max(*target, value);
}

CDRect& CQVBox::GetLayoutFrameRect(CDRect& out, bool onDevice) const
{
    GetRect(out, onDevice);
    if (!m_layoutManager) {
        return out;
    }
    const double strip1 = m_layoutManager->GetStripTotal(true);
    const double strip0 = m_layoutManager->GetStripTotal(false);
    if (strip1 <= kStripTolerance && strip0 <= kStripTolerance) {
        return out;
    }
    // Holds two heights, not a width and a height: cx is the strip at the top, cy the one at the
    // bottom.
    CDSize strips(strip1, strip0);
    if (onDevice && m_chart) {
        // Heights scale with the vertical zoom.
        CDPoint scaled(0, strip1);
        m_chart->ScaleToDevice(scaled);
        // The strip height was placed in y so that the vertical scale applies to it, and it is
        // taken back from y.
        strips.cx = scaled.y;
        scaled = CDPoint(0, strip0);
        m_chart->ScaleToDevice(scaled);
        strips.cy = scaled.y;
    }
    out.top += strips.cx;
    out.bottom -= strips.cy;
    return out;
}

bool CQVBox::ReadOwnFrameFields(CBoxStyle& style) const
{
    // The mask asks for the three frame fields alone. On return it shows which of them the style
    // really has, and the kept copy restores that answer as well.
    style.mask = CBoxStyle::kMaskShape | CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskPixelFrame;
    // The style comes from the model through the position alone: what one pass read stands
    // for the next one while neither changed.
    const uint64_t pass = CQVLabel::GetMeasurePass();
    const uint64_t stamp = GetModelChangeStamp();
    SFrameFields& kept = m_frameRead;
    // A pass number of zero means no measuring is under way: the fields are then neither taken
    // from the kept copy nor stored in it.
    if (pass != 0 && kept.read && kept.modelStamp == stamp && kept.position == GetPosition()) {
        style.mask = kept.mask;
        style.shape = kept.shape;
        style.frameStyle = kept.frameStyle;
        style.pixelFrame = kept.pixelFrame;
        return kept.found;
    }
    const bool found = GetOwnBoxStyle(style);
    if (pass != 0) {
        // A failed read is stored as well, with found false, so that the next pass repeats that
        // answer without asking the model.
        kept = {GetPosition(),    stamp, style.mask, style.shape, style.frameStyle,
                style.pixelFrame, found, true};
    }
    return found;
}

void CQVBox::ReadFrameStyle(CBoxStyle& style, bool forLayout) const
{
    if (!ReadOwnFrameFields(style)) {
        style.shape = 0;
        style.frameStyle = CBoxStyle::kFrameNone;
        style.pixelFrame = 0;
    }
    // A successful read may still leave fields out. Each field whose bit is missing gets its
    // default, so callers can use all three without looking at the mask.
    if (!(style.mask & CBoxStyle::kMaskShape)) {
        style.shape = 0;
    }
    if (!(style.mask & CBoxStyle::kMaskFrameStyle)) {
        style.frameStyle = CBoxStyle::kFrameNone;
    }
    if (!(style.mask & CBoxStyle::kMaskPixelFrame)) {
        style.pixelFrame = 0;
    }
    // The remaining rules apply to layout only. GetContentAreaRect and GetFrameForContent ask for
    // them; GetContentRect does not, so its result can differ for the same box.
    if (!forLayout) {
        return;
    }
    if (GetLinkMode() == 0) {
        style.frameStyle = CBoxStyle::kFrameNone;
    }
    if (!(m_layoutFlags & kLayoutShapeSwitch)) {
        style.shape = CBoxStyle::kShapeRect;
    }
}

CDRect& CQVBox::GetContentAreaRect(CDRect& out, const CDRect* frame)
{
    CDRect f;
    if (frame) {
        f = *frame;
    } else {
        GetLayoutFrameRect(f, false);
    }
    // For an inner box the frame rectangle is itself the content area: no frame lines, shape or
    // margins are taken off.
    if (IsInnerBox()) {
        out = f;
        return out;
    }
    CBoxStyle style(0);
    ReadFrameStyle(style, true);
    GetFrameInnerRect(out, style, f);
    // A copy, so the minimum does not get into the stored margins. With an inside running from 1.0
    // to 3.0, a left margin of 0 and a right one of 0.1, the content runs from about 1.0139 to
    // 2.9.
    CDRect m = ComputeMargins();
    RaiseToMinimum(m);
    out.left += m.left;
    out.top += m.top;
    out.right -= m.right;
    out.bottom -= m.bottom;
    return out;
}

// Being const, it cannot compute the margins and takes m_margins as it stands. Call ComputeMargins
// first when they may be out of date.
CDRect& CQVBox::GetContentRect(CDRect& out) const
{
    CDRect f;
    GetLayoutFrameRect(f, false);
    CBoxStyle style(0);
    ReadFrameStyle(style, false);
    GetFrameInnerRect(out, style, f);
    CDRect m = m_margins;
    RaiseToMinimum(m);
    out.left += m.left;
    out.top += m.top;
    out.right -= m.right;
    out.bottom -= m.bottom;
    return out;
}

// Adds the margins before the frame, the reverse of GetContentAreaRect, and uses the same minimum
// margins and layout style, so that the two agree on the frame around a content area.
CDRect& CQVBox::GetFrameForContent(CDRect& out, const CDRect& content)
{
    CDRect m = ComputeMargins();
    RaiseToMinimum(m);
    CDRect r = content;
    r.InflateRect(m.left, m.top, m.right, m.bottom);
    CBoxStyle style(0);
    ReadFrameStyle(style, true);
    return GetFrameOuterRect(out, style, r);
}

// ---- Connection points ----

void CQVBox::GetAttachPoint(int code, CDPoint& out) const
{
    CDRect r;
    GetRect(r, false);
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;
    const int place = code & kAttachPlaceMask;
    double factor = 0;
    if (place == kAttachQuarterForward) {
        // The sign is applied the other way round on the left and top than on the right and
        // bottom, so opposite sides get points mirrored through the centre. For a box from (0, 0)
        // to (4, 2), code 0x21 gives (0, 1.5) and 0x23 gives (4, 0.5).
        factor = -0.25;
    } else if (place == kAttachQuarterBack) {
        factor = 0.25;
    }
    switch (code & kAttachSideMask) {
        case kAttachLeft:
            out = {r.left, cy - r.Height() * factor};
            break;
        case kAttachTop:
            out = {cx - r.Width() * factor, r.top};
            break;
        case kAttachRight:
            out = {r.right, cy + r.Height() * factor};
            break;
        case kAttachBottom:
            out = {cx + r.Width() * factor, r.bottom};
            break;
        case kAttachCentre:
            out = {cx, cy};
            break;
        default:
            break;
    }
}

// ---- Content lookup and navigation ----

void CQVBox::CollectBoxes(CQVBoxList& list, int flags)
{
    list.RemoveAll();
    CQVGroupBox* parent = GetParent();
    // A co-managed box stands for the whole group under its parent, so the branches of all the
    // parent's ordinary child boxes are collected, its own included.
    if (GetPositionKind() == kLinkCoManaged && parent) {
        for (CQVGroupBox* child : parent->GetChildren()) {
            if (dynamic_cast<CQVBox*>(child)) {
                child->ForEachBox(&VisitCollect, flags, &list);
            }
        }
        return;
    }
    ForEachBox(&VisitCollect, flags, &list);
}

// Adds to the list without emptying it, unlike CollectBoxes, so boxes that were already there also
// make the answer true. Without a parent the box itself is the only candidate.
bool CQVBox::CollectVisibleBoxes(CQVBoxList& list)
{
    CQVGroupBox* parent = GetParent();
    if (!parent) {
        if (!IsGhost()) {
            list.AddTail(this);
        }
        return !list.IsEmpty();
    }
    for (CQVGroupBox* child : parent->GetChildren()) {
        auto* box = dynamic_cast<CQVBox*>(child);
        if (box && !box->IsGhost()) {
            list.AddTail(box);
        }
    }
    return !list.IsEmpty();
}

namespace {

// The chart's boxes in tree order and this box's place among them; walks the other way when
// backwards. Null when no box qualifies.
CQVBox* FindBoxInChart(CQVBox& from, bool skipGhosts, bool withInner, bool backwards)
{
    CQVChart* chart = from.GetChart();
    if (!chart) {
        return nullptr;
    }
    CQVBoxList boxes;
    chart->CollectBoxes(boxes, withInner);
    const CQVBox* start = &from;
    if (from.IsInnerBox() && !withInner) {
        // The list holds no inner boxes in this case, so the search starts from the box that owns
        // this one.
        start = static_cast<CQVMRBInnerBox&>(from).GetOwnerBox();
    }
    std::vector<CQVBox*> order(boxes.begin(), boxes.end());
    if (backwards) {
        std::reverse(order.begin(), order.end());
    }
    const auto at = std::find(order.begin(), order.end(), start);
    const size_t n = order.size();
    // Starts just after the box, or at the front when it is not in the list. With A, B, C and a
    // start at B, first is 2 and the order tried is C, A, B; backwards the list is C, B, A and the
    // order is A, C, B. An empty list never reaches the modulo.
    const size_t first = at == order.end() ? 0 : static_cast<size_t>(at - order.begin()) + 1;
    // Once round, wrapping, so a box that is the only one qualifying finds itself.
    for (size_t k = 0; k < n; ++k) {
        CQVBox* box = order[(first + k) % n];
        if (!IsOrdinaryKind(box->GetPositionKind())) {
            continue;
        }
        if (skipGhosts && box->IsGhost()) {
            continue;
        }
        return box;
    }
    return nullptr;
}

}  // namespace

CQVBox* CQVBox::FindNextBoxInChart(bool skipGhosts, bool withInner)
{
    return FindBoxInChart(*this, skipGhosts, withInner, false);
}

CQVBox* CQVBox::FindPreviousBoxInChart(bool skipGhosts, bool withInner)
{
    return FindBoxInChart(*this, skipGhosts, withInner, true);
}

// A box that is no co-box, or has no parent, answers itself. Otherwise the first sibling that is
// no co-box is taken, and the result is null when there is none, so callers must check it.
CQVGroupBox* CQVBox::FindFirstNonCoBox()
{
    CQVGroupBox* parent = GetParent();
    if (!IsCoBox() || !parent) {
        return this;
    }
    for (CQVGroupBox* child : parent->GetChildren()) {
        if (!child->IsCoBox()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace ywx

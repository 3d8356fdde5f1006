/*
 * Lays out, draws and hit-tests a comment card placed beside the chart box its drawing is anchored
 * to: a coloured band with the author's name above a rich-text body. Recalc turns the drawing's
 * stored size, author and text into the member rectangles, and drawing, hit testing and editing
 * then read those, so it has to run before them. BuildFrame derives the header, outer and bounds
 * rectangles from the body rectangle, both for Recalc and for a rectangle sent back by an editor.
 * Without an anchor box the card is neither drawn nor hit.
 */
#include "scene/CQVComment.h"

#include <QColor>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObjBox.h"
#include "scene/ChartDrawContext.h"
#include "scene/FreeObjSupport.h"
#include "scene/IChartDrawView.h"
#include "scene/SelectionMark.h"
#include "scene/TextDrawing.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "text/RichTextDrawing.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Slack for size comparisons: a shortfall or spare room no larger than this counts as none.
[[maybe_unused]] constexpr double kEps = 1e-6;
// Walk flags that find a position's box wherever it lies: hidden, collapsed or inner boxes.
constexpr int kFindAnyBox = kWalkHidden | kWalkCollapsed | kWalkInner;
// The header band's fill.
constexpr int kHeaderRed = 255;
constexpr int kHeaderGreen = 130;
constexpr int kHeaderBlue = 132;
// The author line's font.
constexpr int32_t kHeaderFontHeight = -8;
constexpr int32_t kHeaderFontWeight = 700;
// A COLORREF holds blue, green and red from high to low, but with three equal bytes the order
// makes no difference: this is a dark grey.
constexpr COLORREF kHeaderTextColour = 0x282828;
constexpr uint8_t kHeaderAlign = 0x18;  // left, vertically centred
// Alignment bits of a text style's alignment byte.
constexpr int kVerticalAlignMask = 0x18;
constexpr int kVerticalCentre = 0x18;
constexpr int kVerticalBottom = 0x8;
// Authors whose header size is kept; the cache starts afresh beyond it.
constexpr size_t kMaxCachedAuthors = 4096;

// True when the text has to be pushed down inside its rectangle. The other two values of the
// masked bits, 0 and 0x10, leave it at the top.
bool IsOffsetAlignment(int align)
{
    const int vertical = align & kVerticalAlignMask;
    return vertical == kVerticalCentre || vertical == kVerticalBottom;
}

// The box of the position the drawing is bound to; null when it has none in the chart.
const CQVBox* BoundBox(const CQVChart* chart, XChDrawing* drawing)
{
    if (chart == nullptr || drawing == nullptr) {
        return nullptr;
    }
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    if (!drawing->GetDrawingStyle(style) || (style.mask & CDrawingStyle::kMaskAnchor) == 0 ||
        style.anchor.IsNull()) {
        return nullptr;
    }
    // The cast turns a found element that is not a CQVBox into null, so callers treat it like a
    // missing box.
    return dynamic_cast<const CQVBox*>(chart->FindBoxByPosition(style.anchor.Get(), kFindAnyBox));
}

// The author's size in the header font on one line, inches. Authors repeat over the comments
// of a chart and the font and screen never change during a run, so sizes are kept by text, per
// thread (a preview may lay a chart out on a worker).
CDSize AuthorSize(const QString& author, const CTextStyle& font)
{
    // The key is the text alone, so every caller must pass the same font; a header font that
    // varied between comments would get sizes measured for another one.
    thread_local std::unordered_map<QString, CDSize> cache;
    const auto found = cache.find(author);
    if (found != cache.end()) {
        return found->second;
    }
    const CDSize size = MeasureTextSizeInches(author, font, 0.0);
    // Clearing is harmless here because the new size is already held in a local and is returned by
    // value.
    if (cache.size() >= kMaxCachedAuthors) {
        cache.clear();
    }
    cache.emplace(author, size);
    return size;
}

}  // namespace

CQVComment::CQVComment(XChDrawing* drawing, CQVChart* chart)
    : CQVFreeObj(drawing, chart, false), m_headerFont(CTextStyle::kAllFieldsMask)
{
    // The whole LOGFONTW is zeroed before single fields are set, so fields not named below stay at
    // zero and the later assignments are not wiped.
    m_headerFont.logFont = LOGFONTW{};
    m_headerFont.SetFaceName(u"Arial");
    m_headerFont.logFont.lfHeight = kHeaderFontHeight;
    m_headerFont.logFont.lfWeight = kHeaderFontWeight;
    m_headerFont.color = kHeaderTextColour;
    m_headerFont.wordWrap = 0;
    m_headerFont.align = kHeaderAlign;
}

// ---- Element ----

bool CQVComment::GetSelectionMark(SelectionMark& mark) const
{
    // The frame without its shadow, the same rectangle whose handles HitHandle tests.
    mark.rect = m_outerRect;
    return true;
}

bool CQVComment::ContainsPoint(const CDPoint& point, ChartDrawContext* context)
{
    // What is not drawn is not hit either: a comment of a collapsed branch stays out of clicks.
    return m_hasBox && IsShown(context) && IsAnchorBoxShown() && m_outerRect.PtInRect(point);
}

int CQVComment::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!m_selected || !m_hasBox || context == nullptr || context->view == nullptr) {
        return 0;
    }
    const CDPoint half = CQVFreeObj::PixelsToChart(context, kHandlePixels);
    // Handles are numbered 1 to 8 and the lowest number wins where two overlap, as on a very small
    // card; 0 means none was hit.
    for (int handle = 1; handle <= 8; ++handle) {
        if (GetHandleRect(m_outerRect, half, handle).PtInRect(point)) {
            return handle;
        }
    }
    return 0;
}

std::unique_ptr<CElHitTestInfo> CQVComment::HitTest(const CDPoint& point, int mode,
                                                    ChartDrawContext* context)
{
    if (!m_hasBox) {
        return nullptr;
    }
    auto info = std::make_unique<CRectHitTestInfo>();
    // A nonzero mode is handed back as the part itself, without looking at the point.
    if (mode != 0) {
        info->part = mode;
        return info;
    }
    const CDPoint band = CQVFreeObj::PixelsToChart(context, kHandlePixels);
    const CDRect inner = Inflated(m_outerRect, -band.x / 2, -band.y / 2);
    // A point counts as body when it lies in the text rectangle and clear of the border strip.
    // Everything else, the header band included, is frame; a point outside the card also gets that
    // answer, so ContainsPoint must decide whether the card is hit at all.
    info->part = inner.PtInRect(point) && m_bodyRect.PtInRect(point) ? kHitPartBody : kHitPartFrame;
    return info;
}

void CQVComment::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr || context == nullptr || !context->showComments || !m_hasBox ||
        !IsShown(context) || !IsAnchorBoxShown()) {
        return;
    }
    // The bounds include the shadow, so a card is still painted when just its shadow reaches into
    // the visible area.
    if (!g.IsVisible(m_bounds.ToRectF())) {
        return;
    }
    CQVBoxStyle style = CQVBoxStyle::ConstructForObject(drawing, m_chart);
    const CDRect& r = m_outerRect;
    context->pass = kPassShadows;
    style.Draw(g, context, r, true, false);
    context->pass = kPassTreeBoxes;
    // The header band lies between the background and the frame.
    style.parts = kPartsFillOnly;
    style.Draw(g, context, r, true, false);
    g.Painter().fillRect(m_headerRect.ToRectF(), QColor(kHeaderRed, kHeaderGreen, kHeaderBlue));
    const QString author = GetAuthor();
    if (!author.isEmpty()) {
        const CDRect area = Inflated(m_headerRect, -kHeaderInset, -kHeaderInset);
        DrawStyledText(g, context, author, area.ToRectF(), m_headerFont, nullptr, true, -1, false);
    }
    // The frame comes after the band and the author's name, so neither can cover its inner edge.
    style.parts = kPartsFrameOnly;
    style.Draw(g, context, r, true, false);
    if (IsEditing()) {
        return;
    }
    const QString text = GetBodyText();
    if (text.isEmpty()) {
        return;
    }
    CTextStyle textStyle(CTextStyle::kAllFieldsMask);
    drawing->GetTextStyle(textStyle);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    const bool hasShadow = drawing->GetTextShadowStyle(shadow);
    CDRect body = m_bodyRect;
    if (IsOffsetAlignment(textStyle.align)) {
        // The rectangle is shifted, not shrunk. Recalc measured the offset from the spare height,
        // so the shifted text still ends within the body.
        body.Offset(0.0, m_bodyOffset);
    }
    const bool output = context->offScreen || context->hideSelection || context->hideGuides ||
                        context->freeObjectsScaled;
    DrawRichTextScaled(&g, textStyle, text, body, context->scale, output,
                       hasShadow ? &shadow : nullptr, false);
}

bool CQVComment::GetEditRect(CDRect& rect) const
{
    rect = m_bodyRect;
    return true;
}

void CQVComment::ApplyEditRect(QObject* window, const CDRect& rect, int /*flags*/)
{
    const CDRect before = m_bounds;
    // A rectangle with non-finite coordinates becomes an empty one, which keeps them out of the
    // frame and bounds. The new body is not written to the drawing here, so the next Recalc
    // replaces it with the stored size.
    m_bodyRect = CQVFreeObj::IsFiniteRect(rect) ? rect : CDRect();
    // Relies on the header size left by the last Recalc, since the author is not measured again.
    BuildFrame(CQVBoxStyle::ConstructForObject(GetDrawing(), m_chart));
    RepaintFreeObject(window, m_chart, m_bounds, before, kRepaintMarginPixels);
}

CQVEditor* CQVComment::CreateEditor(CQVView* view)
{
    IFieldEditorFactory* factory = GetFieldEditorFactory();
    return factory != nullptr ? factory->CreateCommentEditor(view, *this) : nullptr;
}

// ---- Free object ----

void CQVComment::OffsetBy(const CDPoint& delta)
{
    // All four rectangles move together. The header size and body offset are relative and need no
    // change.
    m_bounds.Offset(delta.x, delta.y);
    m_bodyRect.Offset(delta.x, delta.y);
    m_outerRect.Offset(delta.x, delta.y);
    m_headerRect.Offset(delta.x, delta.y);
}

void CQVComment::Recalc()
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return;
    }
    const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(drawing, m_chart);
    const CDRect stored = CQVFreeObj::ReadDrawingRect(drawing);
    CDRect r(0.0, 0.0, stored.Width(), stored.Height());

    // The card sits to the right of its box's frame, its corner raised above the middle of the
    // box's text.
    const CQVBox* box = BoundBox(m_chart, drawing);
    // Refreshed on each layout, so a card whose box has gone stops being drawn and hit.
    m_hasBox = box != nullptr;
    if (box != nullptr) {
        CDRect text;
        box->GetContentRect(text);
        const double boxFrame = CQVBoxStyle::ConstructForBox(*box, false).GetFrameThickness();
        const double ownFrame = style.GetFrameThickness();
        // The offset is relative to the anchor origin added at the end. BuildFrame later grows the
        // card outwards by kContentInset, and that term in y cancels the growth at the top.
        r.Offset(ownFrame + kBoxGap,
                 text.Height() / 2 + boxFrame + ownFrame + kContentInset - kRaise);
    }

    QString author = GetAuthor();
    if (author.isEmpty()) {
        author = QStringLiteral("Author");
    }
    const CDSize authorSize = AuthorSize(author, m_headerFont);
    m_headerSize = {authorSize.cx + 2 * kHeaderInset, authorSize.cy + 2 * kHeaderInset};

    const CDPoint need(m_headerSize.x, std::max(kMinHeight, m_headerSize.y));
    if (r.Width() + kEps < need.x || r.Height() + kEps < need.y) {
        // Growth goes right and down, so the top left corner stays put. With 0.8 needed and 0.5
        // stored, the width becomes 0.8, while a height that is already sufficient is kept.
        r.right = r.left + std::max(r.Width(), need.x);
        r.bottom = r.top + std::max(r.Height(), need.y);
    }

    // The stored height covers header and body together: 1.0 with a 0.2 header leaves 0.8 for the
    // text.
    r.top += m_headerSize.y;
    const QString text = GetBodyText();
    if (!text.isEmpty()) {
        m_bodyOffset = 0.0;
        CTextStyle textStyle(CTextStyle::kAllFieldsMask);
        drawing->GetTextStyle(textStyle);
        if (IsOffsetAlignment(textStyle.align)) {
            const SScreenDpi dpi = GetScreenDpi();
            QSize measured;
            if (m_measure.Measure(text, textStyle, CFreeTextMeasure::ToPixels(r.Width(), dpi.x),
                                  CFreeTextMeasure::ToPixels(r.Height(), dpi.y), measured)) {
                // Measured pixels are divided by the resolution to match the rectangle's inches. A
                // body 1.0 high with text 0.4 high has 0.6 to spare, giving an offset of 0.3 when
                // centred and 0.6 at the bottom. Text taller than the body keeps offset 0 and
                // starts at the top.
                const double room = r.Height() - measured.height() / dpi.y;
                if (room > kEps) {
                    const bool centred = (textStyle.align & kVerticalAlignMask) == kVerticalCentre;
                    m_bodyOffset = centred ? room / 2 : room;
                }
            }
        }
    }
    m_bodyRect = r;
    BuildFrame(style);

    // Up to here the rectangles are relative to the anchor. They are moved once all are built, and
    // stay relative when placement is off.
    if (IsPlacementEnabled() && m_hasBox) {
        OffsetBy(GetAnchorOrigin());
    }
}

// ---- Comment ----

CDRect& CQVComment::GetOuterRect(CDRect& rect) const
{
    rect = m_outerRect;
    return rect;
}

CDRect& CQVComment::DeflateForText(CDRect& out, const CDRect& rect) const
{
    out = Inflated(rect, -kContentInset, -kContentInset);
    return out;
}

QString CQVComment::GetAuthor() const
{
    QString author;
    if (XChDrawing* drawing = GetDrawing()) {
        drawing->GetExtraText3(author);
    }
    return author;
}

QString CQVComment::GetBodyText() const
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return {};
    }
    XVariant value;
    QString text;
    // A failed read and a value that is not convertible to a string both count as an empty body.
    if (!drawing->GetRichText(value, 0) || !value.GetString(text)) {
        return {};
    }
    return text;
}

bool CQVComment::IsOpen() const
{
    XChDrawing* drawing = GetDrawing();
    CDataUnknown* data = drawing != nullptr ? drawing->AsDataObject() : nullptr;
    return data != nullptr && (data->GetStateBits() & kStateOpen) != 0;
}

bool CQVComment::IsClosed() const
{
    XChDrawing* drawing = GetDrawing();
    CDataUnknown* data = drawing != nullptr ? drawing->AsDataObject() : nullptr;
    return data != nullptr && (data->GetStateBits() & kStateClosed) != 0;
}

// Editing in a view, selection and the open state each override the chart's setting and the closed
// state, so an open comment shows even when the chart hides its comments. With neither state bit
// set, the chart decides.
bool CQVComment::IsShown(const ChartDrawContext* context) const
{
    // The editing flag is set only by the view's comment editor while it edits this comment.
    const bool editedInView = IsEditing() && context != nullptr && context->view != nullptr;
    if (editedInView || m_selected || IsOpen()) {
        return true;
    }
    const bool chartShows = m_chart == nullptr || m_chart->ShowsComments();
    return chartShows && !IsClosed();
}

void CQVComment::RecalcAndInvalidate(QObject* window)
{
    // The old rectangle is taken before the layout changes it; both are passed on so that the
    // place the card left is repainted too.
    CDRect before;
    GetRect(before);
    Recalc();
    CDRect after;
    GetRect(after);
    RepaintFreeObject(window, m_chart, after, before, kRepaintMarginPixels);
}

// ---- Helpers ----

void CQVComment::BuildFrame(const CQVBoxStyle& style)
{
    CDRect r = m_bodyRect;
    r.top -= m_headerSize.y;
    r = Inflated(r, kContentInset, kContentInset);
    CQVBox::GetFrameOuterRect(m_outerRect, style, r);
    m_headerRect = r;
    m_headerRect.bottom = r.top + m_headerSize.y;
    // For a rectangle that came in with its top at T this gives T again: the header and inset
    // subtracted above are added back. Repeated calls therefore do not make the body creep.
    m_bodyRect.top = m_headerRect.bottom + kContentInset;
    m_bounds = m_outerRect;
    style.AddShadowToBounds(m_bounds);
}

}  // namespace ywx

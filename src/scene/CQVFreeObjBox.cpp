/*
 * Shows a drawing as a framed box, with text or a picture where it has one, and does its
 * measuring, hit testing and editing geometry. Recalc works from the inside out: the stored
 * rectangle becomes the content, grows when the text needs more, gets a text rectangle, then a
 * frame and a shadow, and PlaceAtAnchor at the end moves them all to the anchor. Those four
 * rectangles share one coordinate system and must move together, through OffsetBy. Measuring and
 * drawing read the text through a cache tied to the model's change stamp. Draw may shift the box
 * for the print scale and undoes this on leaving.
 */
#include "scene/CQVFreeObjBox.h"

#include <QObject>
#include <algorithm>
#include <cmath>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "entities/XChDrawingLegendItem.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/FreeObjSupport.h"
#include "scene/IChartDrawView.h"
#include "scene/SelectionMark.h"
#include "scene/TextDrawing.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/IPUPicture.h"
#include "text/HFTargets.h"
#include "text/RichTextDrawing.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/IQvImage.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Alignment bits of a text style's alignment byte.
constexpr int kHorizontalAlignMask = 0x6;
// Centre sets both bits of its mask and right only one of them, so the masked value must be
// compared as a whole: a test of the 0x2 bit alone would take centred text for right-aligned. The
// vertical codes 0x18 and 0x8 are built the same way.
constexpr int kAlignCentre = 0x6;
constexpr int kAlignRight = 0x2;
constexpr int kVerticalAlignMask = 0x18;
constexpr int kVerticalCentre = 0x18;
[[maybe_unused]] constexpr int kVerticalTop = 0x0;
constexpr int kVerticalBottom = 0x8;
// The right and bottom edges lie outside, so two boxes side by side never both claim a point on
// their shared edge, and an empty rectangle contains none.
bool ContainsHalfOpen(const CDRect& r, const CDPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsNoWrap(XChDrawing* drawing)
{
    CDrawingStyle style(CDrawingStyle::kMaskFlag11);
    return drawing != nullptr && drawing->GetDrawingStyle(style) &&
           (style.mask & CDrawingStyle::kMaskFlag11) != 0 && style.flag11 == 1;
}

bool IsOffsetAlignment(int align)
{
    const int vertical = align & kVerticalAlignMask;
    return vertical == kVerticalCentre || vertical == kVerticalBottom;
}

// Sets the Page# and Pages targets for one text and puts their former texts back when it ends,
// however it ends.
class CPageFieldScope {
public:
    CPageFieldScope() = default;
    CPageFieldScope(const CPageFieldScope&) = delete;
    CPageFieldScope& operator=(const CPageFieldScope&) = delete;
    ~CPageFieldScope()
    {
        if (m_set) {
            m_pages->SetFixedText(m_savedPages);
            m_number->SetFixedText(m_savedNumber);
        }
    }
    // Replaces both texts or neither. Call it once per object: a second call would save the
    // replaced texts as the former ones.
    void Set(int number, int count)
    {
        CHFTargetList* list = GetHFTargetList();
        m_number = list != nullptr ? list->GetTarget(kHFPageNumber) : nullptr;
        m_pages = list != nullptr ? list->GetTarget(kHFPages) : nullptr;
        if (m_number == nullptr || m_pages == nullptr) {
            return;
        }
        m_number->GetFixedText(m_savedNumber);
        m_pages->GetFixedText(m_savedPages);
        // Raised before the first write, so the destructor restores both texts even if a write
        // throws.
        m_set = true;
        m_pages->SetFixedText(QString::asprintf("%d", count));
        m_number->SetFixedText(QString::asprintf("%d", number));
    }

private:
    CHFTarget* m_number = nullptr;
    CHFTarget* m_pages = nullptr;
    QString m_savedNumber;
    QString m_savedPages;
    bool m_set = false;
};

}  // namespace

CQVFreeObjBox::CQVFreeObjBox(XChDrawing* drawing, CQVChart* chart, bool pageObject)
    : CQVFreeObj(drawing, chart, pageObject)
{
}

// ---- Element ----

bool CQVFreeObjBox::GetSelectionMark(SelectionMark& mark) const
{
    mark.rect = m_outerRect;
    return true;
}

bool CQVFreeObjBox::ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/)
{
    CDRect r = m_outerRect;
    double scale = 1.0;
    // Moved first and scaled after, the order PageScaleOffset reckons with. A right-anchored box
    // from 6 to 8 on a page 8 wide, at scale 0.5, moves to 14 to 16 and is tested at 7 to 8.
    if (GetPageScale(scale)) {
        CDPoint offset;
        PageScaleOffset(offset, scale);
        r.Offset(offset.x, offset.y);
        r = {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
    }
    return ContainsHalfOpen(r, point);
}

bool CQVFreeObjBox::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    return ContainsHalfOpen(rect, m_outerRect.TopLeft()) &&
           ContainsHalfOpen(rect, m_outerRect.BottomRight());
}

int CQVFreeObjBox::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!m_selected || context == nullptr || context->view == nullptr) {
        return 0;
    }
    // A size, not a point: the view's scroll must not reach it.
    const CDPoint half = CQVFreeObj::PixelsToChart(context, kHandlePixels);
    // On a small box the handles can overlap; the lowest number then wins.
    for (int handle = 1; handle <= 8; ++handle) {
        if (ContainsHalfOpen(GetHandleRect(m_outerRect, half, handle), point)) {
            return handle;
        }
    }
    return 0;
}

std::unique_ptr<CElHitTestInfo> CQVFreeObjBox::HitTest(const CDPoint& point, int mode,
                                                       ChartDrawContext* context)
{
    auto info = std::make_unique<CRectHitTestInfo>();
    if (mode != 0) {
        info->part = mode;
        return info;
    }
    // Half a handle's width along the inside of the outline counts as frame: with handles 0.1 wide
    // the band is 0.05. Without a view the size is (0, 0) and the band vanishes.
    const CDPoint handle = CQVFreeObj::PixelsToChart(context, kHandlePixels);
    const CDRect inner = Inflated(m_outerRect, -handle.x / 2, -handle.y / 2);
    if (!ContainsHalfOpen(inner, point)) {
        // A point outside the box gets this answer too, so the caller must know already that the
        // box was hit, for instance from ContainsPoint.
        info->part = kHitPartFrame;
    } else if (IsTextDrawing()) {
        info->part = ContainsHalfOpen(m_textRect, point) ? kHitPartBody : kHitPartFrame;
    }
    return info;
}

void CQVFreeObjBox::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    CQVFreeObj& mover = GetPageScaleTarget();
    CDPoint moved;
    double scale = 1.0;
    if (context != nullptr && context->freeObjectsScaled && FollowsPageScale() &&
        m_chart != nullptr && m_chart->GetFreeObjectPrintScale(scale)) {
        mover.PageScaleOffset(moved, scale);
        mover.OffsetBy(moved);
    }
    // The move is undone even when drawing fails half-way.
    struct SMoveBack {
        // Built only after the move, and it refers to mover and moved, which are declared earlier
        // and so outlive it. The early return for an invisible box passes through the destructor
        // as well.
        CQVFreeObj& mover;
        const CDPoint& moved;
        ~SMoveBack()
        {
            if (moved.x != 0.0 || moved.y != 0.0) {
                mover.OffsetBy({-moved.x, -moved.y});
            }
        }
    } moveBack{mover, moved};

    // Through the getters: legend items keep their rectangles relative to their legend.
    CDRect bounds;
    GetRect(bounds);
    // The bounds take in the shadow, so a box whose outline lies outside the visible area is still
    // drawn while its shadow reaches in.
    if (!IsAnchorBoxShown() || !g.IsVisible(bounds.ToRectF())) {
        return;
    }
    const int savedPass = context != nullptr ? context->pass : kPassTreeBoxes;
    CQVBoxStyle style = CQVBoxStyle::ConstructForObject(GetDrawing(), m_chart);
    CDRect r;
    GetOuterRect(r);
    if (IsPicture()) {
        if (context != nullptr) {
            context->pass = kPassShadows;
            style.shadowWithoutFill = 1;
            style.Draw(g, context, r, true, true);
            context->pass = kPassTreeBoxes;
        }
        // Fill, picture and frame are drawn in this order as separate parts; in a single call the
        // picture would cover the frame or the fill would cover the picture.
        style.parts = kPartsFillOnly;
        style.Draw(g, context, r, true, false);
        XPtr<XObj> held;
        if (GetDrawing()->GetPicture(held)) {
            auto* picture = dynamic_cast<ywxpu::IPUPicture*>(held.Get());
            if (IQvImage* image = picture != nullptr ? picture->GetImage() : nullptr) {
                CDRect content;
                GetContentRect(content);
                CImgDrawRequest request(content.ToRectF());
                image->DrawOnGraphics(g.Painter(), request);
            }
        }
        style.parts = kPartsFrameOnly;
        style.Draw(g, context, r, true, false);
    } else {
        if (context != nullptr) {
            context->pass = kPassShadows;
            style.Draw(g, context, r, true, false);
            context->pass = kPassTreeBoxes;
        }
        style.Draw(g, context, r, true, false);
        if (IsTextDrawing() && !IsEditing()) {
            DrawText(g, context);
        }
    }
    if (context != nullptr) {
        context->pass = savedPass;
    }
}

void CQVFreeObjBox::DrawText(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    // Declared before the text is read and alive until the function ends, so reading and drawing
    // both see the page numbers, and every return restores the former texts.
    CPageFieldScope pageFields;
    if (m_chart != nullptr && context != nullptr && m_chart->GetChartData() != nullptr &&
        (m_chart->GetPublishingData() != nullptr || m_chart->HasPageNumbering())) {
        int number = m_chart->GetPrintPageNumber();
        int count = m_chart->GetPrintPageCount();
        int64_t key = 0;
        if (context->view != nullptr) {
            int viewNumber = -1;
            int viewCount = -1;
            if (m_chart->GetChartKey(key) &&
                context->view->GetPrintPageNumbers(key, viewNumber, viewCount)) {
                number = viewNumber;
                count = viewCount;
            }
        }
        if (number >= 0 && count >= 0) {
            pageFields.Set(number, count);
        }
    }
    const QString text = GetText();
    if (text.isEmpty()) {
        return;
    }
    XChDrawing* drawing = GetDrawing();
    CDRect area;
    GetTextArea(area);
    CTextStyle textStyle(CTextStyle::kAllFieldsMask);
    drawing->GetTextStyle(textStyle);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    const bool hasShadow = drawing->GetTextShadowStyle(shadow);
    if (IsOffsetAlignment(textStyle.align)) {
        area.top += m_textOffset;
    }
    if (dynamic_cast<XChDrawingLegendItem*>(drawing) != nullptr) {
        DrawStyledText(g, context, text, area.ToRectF(), textStyle, hasShadow ? &shadow : nullptr,
                       textStyle.wordWrap != 0, -1, false);
        return;
    }
    if (IsNoWrap(drawing)) {
        textStyle.wordWrap = 0;
    }
    const bool output = context != nullptr && (context->offScreen || context->hideSelection ||
                                               context->hideGuides || context->freeObjectsScaled);
    DrawRichTextScaled(&g, textStyle, text, area, context != nullptr ? context->scale : 1.0, output,
                       hasShadow ? &shadow : nullptr, false);
}

// Gives the cache entry for this drawing, emptied when the drawing or the stamp differs, or null
// when nothing may be kept. The entry is the member m_kept itself: callers check it through the
// returned pointer and fill it through the member.
const CQVFreeObjBox::SKeptText* CQVFreeObjBox::KeptText(XChDrawing* drawing) const
{
    // Only a drawing of a project moves the model's change stamp when it changes; a date box
    // may show today's date, which moves without any change.
    CDataUnknown* data = drawing->AsDataObject();
    if (data == nullptr || data->GetDataFactory() == nullptr ||
        drawing->GetDrawingType() == kDrawingDateBox) {
        return nullptr;
    }
    const uint64_t stamp = GetModelChangeStamp();
    if (m_kept.drawing != drawing || m_kept.stamp != stamp) {
        m_kept = SKeptText();
        m_kept.stamp = stamp;
        m_kept.drawing = drawing;
    }
    return &m_kept;
}

QString CQVFreeObjBox::GetText() const
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return {};
    }
    if (const SKeptText* kept = KeptText(drawing)) {
        if (!kept->textRead) {
            XVariant value;
            QString text;
            // A failed read is kept as an empty text, so it is not tried again until the stamp
            // moves. The text is returned even when it may not be kept.
            m_kept.text =
                drawing->GetRichText(value, 0) && value.GetString(text) ? text : QString();
            // Reading may itself change the model: kept only while it stays as it was read.
            m_kept.textRead = GetModelChangeStamp() == m_kept.stamp;
            return m_kept.text;
        }
        return kept->text;
    }
    XVariant value;
    QString text;
    if (!drawing->GetRichText(value, 0) || !value.GetString(text)) {
        return {};
    }
    return text;
}

bool CQVFreeObjBox::GetEditRect(CDRect& rect) const
{
    GetTextArea(rect);
    return true;
}

// Changes only the element's geometry; the drawing is not written, so the next Recalc returns to
// the stored rectangle. The given rectangle is already placed, in the same terms as GetEditRect
// returns it, hence no PlaceAtAnchor.
void CQVFreeObjBox::ApplyEditRect(QObject* window, const CDRect& rect, int /*flags*/)
{
    CDRect before;
    GetRect(before);
    m_contentRect = CQVFreeObj::IsFiniteRect(rect) ? rect : CDRect();
    // The text is placed in the new rectangle as Recalc places it, so that a rectangle read
    // and given back unchanged leaves the box as it was.
    const QString text = IsTextDrawing() ? GetText() : QString();
    if (!text.isEmpty()) {
        CTextStyle textStyle(CTextStyle::kAllFieldsMask);
        GetDrawingTextStyle(textStyle);
        PlaceTextOf(text, textStyle);
    } else {
        // Without a text the whole rectangle is where typing goes.
        m_textRect = m_contentRect;
    }
    UpdateOuterRect(CQVBoxStyle::ConstructForObject(GetDrawing(), m_chart));
    Repaint(window, before);
}

CQVEditor* CQVFreeObjBox::CreateEditor(CQVView* view)
{
    IFieldEditorFactory* factory = GetFieldEditorFactory();
    return factory != nullptr ? factory->CreateFreeTextEditor(view, *this) : nullptr;
}

CQVElement* CQVFreeObjBox::GetPrevious() const
{
    // Elements of other classes in the same list are passed over. The lambda captures nothing,
    // which lets it turn into the plain function pointer Neighbour takes.
    return Neighbour(false, [](const CQVElement* element) {
        return dynamic_cast<const CQVFreeObjBox*>(element) != nullptr;
    });
}

CQVElement* CQVFreeObjBox::GetNext() const
{
    return Neighbour(true, [](const CQVElement* element) {
        return dynamic_cast<const CQVFreeObjBox*>(element) != nullptr;
    });
}

// ---- Free object ----

void CQVFreeObjBox::OffsetBy(const CDPoint& delta)
{
    // All four move together; m_textOffset stays, being a distance from the top of the text area
    // and not a position.
    m_outerRect.Offset(delta.x, delta.y);
    m_contentRect.Offset(delta.x, delta.y);
    m_bounds.Offset(delta.x, delta.y);
    m_textRect.Offset(delta.x, delta.y);
}

void CQVFreeObjBox::Recalc()
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return;
    }
    const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(drawing, m_chart);
    m_contentRect = CQVFreeObj::ReadDrawingRect(drawing);
    const QString text = IsTextDrawing() ? GetText() : QString();
    if (!text.isEmpty()) {
        CTextStyle textStyle(CTextStyle::kAllFieldsMask);
        GetDrawingTextStyle(textStyle);
        const SScreenDpi dpi = GetScreenDpi();
        const double width = m_contentRect.Width();
        const double height = m_contentRect.Height();
        QSize measured;
        if (MeasureText(text, textStyle, CFreeTextMeasure::ToPixels(width, dpi.x),
                        CFreeTextMeasure::ToPixels(height, dpi.y), measured)) {
            const double measuredWidth = measured.width() / dpi.x;
            const double measuredHeight = measured.height() / dpi.y;
            const bool wider = width + kEps < measuredWidth;
            const bool taller = height + kEps < measuredHeight;
            // The box grows and never shrinks here, each side by itself, with its top-left corner
            // fixed. Stored at 2 by 0.5 with text measured as 192 by 96 pixels at 96 dpi, which is
            // 2 by 1, only the height changes, to 1.
            if (wider || taller) {
                const CDPoint size(wider ? measuredWidth : width, taller ? measuredHeight : height);
                m_contentRect.right = m_contentRect.left + size.x;
                m_contentRect.bottom = m_contentRect.top + size.y;
                StoreDrawingSize(drawing, size);
            }
        }
        PlaceTextOf(text, textStyle);
    }
    // Must come before PlaceAtAnchor, whose page test reads m_bounds, and after the growth, since
    // the frame is built round the content.
    UpdateOuterRect(style);
    PlaceAtAnchor();
}

void CQVFreeObjBox::PlaceTextOf(const QString& text, const CTextStyle& textStyle)
{
    LayoutTextOf(text);
    // Reset first, so that top-aligned text, text that fills the area and a failed measurement all
    // start at the top.
    m_textOffset = 0.0;
    if (!IsOffsetAlignment(textStyle.align)) {
        return;
    }
    const SScreenDpi dpi = GetScreenDpi();
    CDRect area;
    GetTextArea(area);
    QSize textSize;
    if (MeasureText(text, textStyle, CFreeTextMeasure::ToPixels(area.Width(), dpi.x),
                    CFreeTextMeasure::ToPixels(area.Height(), dpi.y), textSize)) {
        // In an area 2 high, text 0.5 high leaves 1.5: centred text starts 0.75 down, bottom text
        // 1.5 down. DrawText adds this to the top of the area.
        const double room = area.Height() - textSize.height() / dpi.y;
        if (room > kEps) {
            const bool centred = (textStyle.align & kVerticalAlignMask) == kVerticalCentre;
            m_textOffset = centred ? room / 2 : room;
        }
    }
}

// ---- Free box ----

CDRect& CQVFreeObjBox::GetOuterRect(CDRect& rect) const
{
    rect = m_outerRect;
    return rect;
}

CDRect& CQVFreeObjBox::GetContentRect(CDRect& rect) const
{
    rect = m_contentRect;
    return rect;
}

CDRect& CQVFreeObjBox::GetTextArea(CDRect& rect) const
{
    return GetContentRect(rect);
}

CDRect& CQVFreeObjBox::GetTextRect(CDRect& rect) const
{
    rect = m_textRect;
    return rect;
}

void CQVFreeObjBox::LayoutText()
{
    LayoutTextOf(GetText());
}

void CQVFreeObjBox::LayoutTextOf(const QString& text)
{
    if (text.isEmpty()) {
        m_textRect = CDRect();
        return;
    }
    CDRect area;
    GetTextArea(area);
    CTextStyle textStyle(CTextStyle::kAllFieldsMask);
    GetDrawingTextStyle(textStyle);
    const SScreenDpi dpi = GetScreenDpi();
    QSize measured;
    if (!MeasureText(text, textStyle, CFreeTextMeasure::ToPixels(area.Width(), dpi.x),
                     CFreeTextMeasure::ToPixels(area.Height(), dpi.y), measured)) {
        // Unmeasured text is taken to fill the area, so HitTest still finds a body to click on.
        m_textRect = area;
        return;
    }
    const double dw = area.Width() - measured.width() / dpi.x;
    const double dh = area.Height() - measured.height() / dpi.y;
    CDRect r = area;
    // Slack is cut from the side the alignment leaves free. With an area from 0 to 4 and text 1
    // wide, dw is 3: centred gives 1.5 to 2.5, right 3 to 4, and left 0 to 1. Text as wide as the
    // area or wider keeps the full width, so the result never leaves the area.
    if (dw > kEps) {
        switch (textStyle.align & kHorizontalAlignMask) {
            case kAlignCentre:
                r.left += dw / 2;
                r.right -= dw / 2;
                break;
            case kAlignRight:
                r.left += dw;
                break;
            default:
                r.right -= dw;
                break;
        }
    }
    if (dh > kEps) {
        switch (textStyle.align & kVerticalAlignMask) {
            case kVerticalCentre:
                r.top += dh / 2;
                r.bottom -= dh / 2;
                break;
            case kVerticalTop:
                r.bottom -= dh;
                break;
            default:
                r.top += dh;
                break;
        }
    }
    m_textRect = r;
}

CDRect& CQVFreeObjBox::DeflateForText(CDRect& out, const CDRect& rect) const
{
    // Undoes the inset UpdateOuterRect adds, so a frame's inner rectangle turns back into the
    // content rectangle.
    out = IsTextDrawing() ? Inflated(rect, -kTextInset, -kTextInset) : rect;
    return out;
}

void CQVFreeObjBox::RecalcAndInvalidate(QObject* window)
{
    // Through GetRect: a legend entry keeps its rectangles relative to its legend.
    CDRect before;
    GetRect(before);
    // Overwrites the geometry, which is why the old bounds are taken first: the former place has
    // to be repainted too.
    Recalc();
    Repaint(window, before);
}

bool CQVFreeObjBox::ContainsFileField() const
{
    XChDrawing* drawing = GetDrawing();
    CHFTargetList* targets = GetHFTargetList();
    if (drawing == nullptr || targets == nullptr || GetDrawingType() != kDrawingRichTextBox) {
        return false;
    }
    XVariant value;
    QString text;
    if (!drawing->GetPlainText(value, 0) || !value.GetString(text)) {
        return false;
    }
    for (const int32_t type : {kHFModified, kHFPath, kHFFile}) {
        QString code;
        targets->GetCode(type, code);
        // An empty code must be ruled out first, because contains is true of every text for an
        // empty string.
        if (!code.isEmpty() && text.contains(code)) {
            return true;
        }
    }
    return false;
}

// ---- Helpers ----

void CQVFreeObjBox::UpdateOuterRect(const CQVBoxStyle& style)
{
    // Content plus inset plus frame gives the outline for handles and hit tests; the shadow widens
    // only m_bounds, which serves page fitting and repainting. Needs the final content rectangle,
    // and must run again after every change to it that is not a plain move.
    const CDRect inner =
        IsTextDrawing() ? Inflated(m_contentRect, kTextInset, kTextInset) : m_contentRect;
    CQVBox::GetFrameOuterRect(m_outerRect, style, inner);
    m_bounds = m_outerRect;
    style.AddShadowToBounds(m_bounds);
}

bool CQVFreeObjBox::GetDrawingTextStyle(CTextStyle& style) const
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return false;
    }
    // Every caller asks for a fresh style of every field, which is what is kept.
    const SKeptText* kept = style.mask == CTextStyle::kAllFieldsMask ? KeptText(drawing) : nullptr;
    // A failed read is remembered too: styleFound is returned as it was, and the drawing is not
    // asked again until the stamp moves.
    if (kept != nullptr && kept->styleRead) {
        style = kept->style;
        return kept->styleFound;
    }
    const bool found = drawing->GetTextStyle(style);
    // Applied before the style is kept, so measuring uses the same wrapping that DrawText chooses
    // for text other than a legend item's.
    if (found && IsNoWrap(drawing)) {
        style.wordWrap = 0;
    }
    if (kept != nullptr) {
        m_kept.style = style;
        m_kept.styleFound = found;
        // Reading may itself change the model: kept only while it stays as it was read.
        m_kept.styleRead = GetModelChangeStamp() == m_kept.stamp;
    }
    return found;
}

// Sizes go in and come out in pixels; callers convert with the screen's dpi on both sides.
bool CQVFreeObjBox::MeasureText(const QString& text, const CTextStyle& style, int width, int height,
                                QSize& size) const
{
    return m_measure.Measure(text, style, width, height, size);
}

// Call after the geometry has changed: the new bounds are read here and handed on with the old
// ones, so that both places are covered.
void CQVFreeObjBox::Repaint(QObject* window, const CDRect& before) const
{
    CDRect after;
    GetRect(after);
    RepaintFreeObject(window, m_chart, after, before, kRepaintMarginPixels);
}

}  // namespace ywx

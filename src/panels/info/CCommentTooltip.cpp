/*
 * Shows the note of a box's comment as a tooltip: a filled body with a shadow, and a pointer at
 * its upper left. Activate finds the comment of the hovered element and passes its text, size and
 * alignment to SetNote, which turns inches into pixels and stores the results. Measure and Paint
 * work from those stored values alone, so SetNote has to come before them.
 */
#include "panels/info/CCommentTooltip.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "boxes/CQVBox.h"
#include "entities/XChDrawing.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVComment.h"
#include "styles/CTextStyle.h"
#include "text/RichTextDrawing.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Two points are 1/36 inch.
constexpr double kPointsPerMarginInch = 36.0;
// Vertical alignment bits of a text style; bottom (8) and centre (24) move the text down.
constexpr uint8_t kVerticalAlignBits = 0x18;
constexpr uint8_t kAlignBottom = 0x08;
constexpr uint8_t kAlignCentre = 0x18;
// The pointer: a line across the corner and a small solid triangle at its lower end.
constexpr int kPointerLength = 10;
constexpr int kPointerTriangleTop = 7;
constexpr int kPointerTriangleWidth = 3;

// The lowest byte is red, then green, then blue: 0x0000FF is pure red.
QColor ColourOf(uint32_t colourRef)
{
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF));
}

// A rectangle given by its edges, right and bottom outside it as window rectangles are.
QRect EdgeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

CCommentTooltip::CCommentTooltip() : CQVBaseTooltip(kKindComment) {}

int CCommentTooltip::InchesToPixels(double inches, double dpi)
{
    // Adding 0.5 before truncating rounds to the nearest pixel: 1.26 inches at 96 dpi is 120.96,
    // which gives 121. The cap comes before the cast because converting a double beyond the int
    // range is undefined.
    const double pixels = inches * dpi;
    if (!std::isfinite(pixels) || pixels <= 0) {
        return 0;
    }
    return static_cast<int>(std::trunc(std::min(pixels + 0.5, double(kMaxPixels))));
}

int CCommentTooltip::MarginForDpi(double dpi)
{
    // At 96 dpi this is 2.67 pixels, rounded to 3.
    return InchesToPixels(1.0 / kPointsPerMarginInch, dpi);
}

bool CCommentTooltip::Activate(QWidget* window)
{
    if (!CQVBaseTooltip::Activate(window)) {
        return false;
    }
    // Each step may come up null, and a break anywhere in the chain ends with no drawing and so no
    // tooltip.
    auto* box = dynamic_cast<CQVBox*>(GetElement());
    CQVElement* element = box != nullptr ? box->FindFirstCommentElement() : nullptr;
    auto* comment = element != nullptr ? dynamic_cast<CQVComment*>(element) : nullptr;
    XChDrawing* drawing = comment != nullptr ? comment->GetDrawing() : nullptr;
    if (drawing == nullptr) {
        return false;
    }
    CTextStyle style(CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap);
    // These defaults, wrapped and top aligned, stand when the drawing has no text style or the
    // style's mask leaves a value out.
    bool wordWrap = true;
    uint8_t align = 0;
    if (drawing->GetTextStyle(style)) {
        if ((style.mask & CTextStyle::kMaskWordWrap) != 0) {
            wordWrap = style.wordWrap != 0;
        }
        if ((style.mask & CTextStyle::kMaskAlign) != 0) {
            align = style.align;
        }
    }
    const SScreenDpi dpi = GetScreenDpi();
    SetNote(comment->GetBodyText(), comment->GetBodyRect(), comment->GetBodyOffset(), align,
            wordWrap, dpi.x, dpi.y);
    return true;
}

void CCommentTooltip::SetNote(const QString& text, const CDRect& body, double bodyOffset,
                              uint8_t align, bool wordWrap, double dpiX, double dpiY)
{
    m_text = text;
    m_wordWrap = wordWrap;
    m_margin = MarginForDpi(dpiX);
    const int width = InchesToPixels(body.Width(), dpiX) + kPointerWidth + 2 * m_margin;
    const int height = InchesToPixels(body.Height(), dpiY) + 2 * m_margin;
    // Capped again because the pointer and margins are added after InchesToPixels has applied its
    // own limit.
    m_size = QSize(std::min(width, kMaxPixels), std::min(height, kMaxPixels));
    m_textTop = 0;
    // The other bits of align are masked off: 0x0A gives 0x08, bottom. With 0x00 or 0x10 the text
    // stays at the top.
    const uint8_t vertical = align & kVerticalAlignBits;
    if (vertical == kAlignBottom || vertical == kAlignCentre) {
        m_textTop = InchesToPixels(bodyOffset, dpiY);
    }
}

void CCommentTooltip::Measure(QSize& out, const QSize* maximum)
{
    out = m_size;
    if (maximum != nullptr) {
        out = out.boundedTo(*maximum);
    }
}

void CCommentTooltip::Paint(QPainter& painter, const QRect& rect)
{
    m_shown = true;
    const int l = rect.left();
    const int t = rect.top();
    // Computed from the width because QRect::right() is one less than the outer edge that EdgeRect
    // expects.
    const int r = rect.left() + rect.width();
    const int b = rect.top() + rect.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect body = EdgeRect(l + kPointerWidth, t, r, b);
    // The shadow goes first, so the body covers all of it but the offset strip.
    painter.fillRect(body.translated(kShadowOffset, kShadowOffset), Qt::black);
    painter.fillRect(body, ColourOf(kFillColour));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (body.width() > 0 && body.height() > 0) {
        // A one-pixel outline reaches one pixel past the width and height given to drawRect, hence
        // the reduction by 1.
        painter.drawRect(body.adjusted(0, 0, -1, -1));
    }
    painter.drawLine(QPoint(l + kPointerLength, t), QPoint(l, t + kPointerLength));
    const QPolygon triangle({QPoint(l, t + kPointerTriangleTop), QPoint(l, t + kPointerLength),
                             QPoint(l + kPointerTriangleWidth, t + kPointerLength)});
    painter.setBrush(Qt::black);
    painter.drawPolygon(triangle);
    // Restored before the text is drawn, so the pen, brush and hint set here do not carry over.
    painter.restore();
    if (m_text.isEmpty()) {
        return;
    }
    RECT text{body.left() + m_margin, body.top() + m_margin + m_textTop,
              body.left() + body.width() - m_margin, body.top() + body.height() - m_margin};
    // Margins can use up a small body: 5 pixels wide with margin 3 puts the left edge at 3 and the
    // right at 2.
    if (text.right <= text.left || text.bottom <= text.top) {
        return;
    }
    qvplatform::CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitPixel);
    DrawRichTextToDC(g, m_wordWrap, m_text, text);
}

}  // namespace ywx

/*
 * Shows a profile grid as one cell of a larger painted view. The owner hands in the profile and
 * the styles, asks for the preferred size, then calls Draw with the cell's rectangle. Draw paints
 * the frame and caption with the painter, but the grid is a live widget that is only moved into
 * place below them. One table of border widths feeds both the size calculation and the painting,
 * and CaptionHeight likewise serves both.
 */
#include "panels/info/CStandardProfileControl.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "reports/XChProfile.h"
#include "scene/GdiLineOutput.h"
#include "scene/TextDrawing.h"
#include "styles/CBoxStyle.h"
#include "styles/CTextStyle.h"
#include "util/ObjectNames.h"

namespace ywx {

// A compound frame is 3 wider than its thicker part alone: double is 2, so double with single is
// 5. Kinds not listed give 0, which DrawCellFrame takes as no frame.
int BorderWidthOfFrame(int frameKind)
{
    switch (frameKind) {
        case CBoxStyle::kFrameSingle:
            return 1;
        case CBoxStyle::kFrameDouble:
            return 2;
        case CBoxStyle::kFrameTriple:
            return 3;
        case CBoxStyle::kFrameQuad:
        case CBoxStyle::kFrameSingleSingle:
            return 4;
        case CBoxStyle::kFrameDoubleSingle:
        case CBoxStyle::kFrameSingleDouble:
            return 5;
        case CBoxStyle::kFrameTripleSingle:
        case CBoxStyle::kFrameSingleTriple:
            return 6;
        case CBoxStyle::kFrameQuadSingle:
        case CBoxStyle::kFrameSingleQuad:
            return 7;
        default:
            return 0;
    }
}

namespace ProfilePanel {

namespace {

int BorderOf(const CBoxStyle* style)
{
    // The frame style counts only when its mask bit is set; a style without the bit has no border,
    // whatever frameStyle holds.
    if (!style || !(style->mask & CBoxStyle::kMaskFrameStyle)) {
        return 0;
    }
    return BorderWidthOfFrame(style->frameStyle);
}

}  // namespace

QFont CellFontOfTextStyle(const CTextStyle& style)
{
    // The sign of lfHeight is dropped, so -12 and 12 give the same size; 0 falls back to the
    // default font's size.
    QFont font =
        MakeStyleFont(style, std::abs(style.logFont.lfHeight) > 0 ? std::abs(style.logFont.lfHeight)
                                                                  : QFont().pointSizeF());
    return font;
}

void DrawCellFrame(QPainter& painter, const QRect& cell, const CBoxStyle& style)
{
    // The background goes first so that the frame is drawn over it; a cell without a border still
    // gets its fill.
    if ((style.mask & CBoxStyle::kMaskBackground) && style.background.color != kNoColor) {
        painter.fillRect(cell, ColourFromRef(style.background.color));
    }
    const int border = BorderOf(&style);
    if (border <= 0) {
        return;
    }
    painter.save();
    QPen pen(ColourFromRef(style.lineColor));
    pen.setWidth(border);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path: the path runs half a border inside the cell.
    const double half = border / 2.0;
    painter.drawRect(QRectF(cell).adjusted(half, half, -half, -half));
    painter.restore();
}

CStandardProfileControl::CStandardProfileControl(QWidget* parent) : CProfileCtl(parent, false) {}

CStandardProfileControl::~CStandardProfileControl() = default;

void CStandardProfileControl::SetProfile(XChProfile* profile)
{
    CProfileCtl::SetProfile(profile);
    // The name is read only here, so a profile renamed later keeps its old caption until the next
    // SetProfile.
    m_caption = profile ? GetInterfaceObjectName(profile) : QString();
}

bool CStandardProfileControl::CanExecuteAction(int action)
{
    // This is a range test, so it relies on the order of the action values: one added between copy
    // and print preview is refused too.
    if (action >= kActionCopy && action <= kActionPrintPreview) {
        return false;
    }
    return CProfileCtl::CanExecuteAction(action);
}

void CStandardProfileControl::SetBoxStyle(const CBoxStyle* style)
{
    // Only the pointer is kept, for the frame and for the caption band alike, so the style must
    // outlive its use here.
    m_boxStyle = style;
    m_captionBox = style;
}

int CStandardProfileControl::BorderWidth() const
{
    return BorderOf(m_boxStyle);
}

int CStandardProfileControl::CaptionHeight()
{
    if (!m_captionTextStyle || !m_captionBox || m_caption.isEmpty()) {
        return 0;
    }
    const QFontMetrics metrics(CellFontOfTextStyle(*m_captionTextStyle));
    // The base class's width is asked for by name because the override adds the borders. At least
    // 1 keeps the measuring rectangle valid for an empty grid.
    const int width = std::max(CProfileCtl::GetContentWidth(), 1);
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextSingleLine, m_caption)
        .height();
}

int CStandardProfileControl::GetContentHeight()
{
    // With a border of 2, a grid of 100 and a caption of 16 this gives 4 + 100 + 16 + 11 = 131.
    return 2 * BorderWidth() + CProfileCtl::GetContentHeight() + CaptionHeight() + kContentSpacing;
}

int CStandardProfileControl::GetContentWidth()
{
    return 2 * BorderWidth() + CProfileCtl::GetContentWidth();
}

void CStandardProfileControl::Draw(QPainter& painter, const QRect& cell)
{
    QRect rect = cell;
    const int border = BorderWidth();
    if (m_boxStyle) {
        DrawCellFrame(painter, rect, *m_boxStyle);
        rect.adjust(border, border, -border, -border);
    }
    rect.adjust(border, border, -border, -border);
    const int captionHeight = CaptionHeight();
    // A height above 0 also proves that the caption's text style and box style are set, so both
    // are used below without a test.
    if (captionHeight > 0) {
        const QRect band(rect.left(), rect.top(), rect.width(), captionHeight);
        if (m_captionBox->background.color != kNoColor) {
            painter.fillRect(band, ColourFromRef(m_captionBox->background.color));
        }
        painter.save();
        painter.setFont(CellFontOfTextStyle(*m_captionTextStyle));
        painter.setPen(ColourFromRef(m_captionTextStyle->color));
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
        painter.restore();
        rect.setTop(rect.top() + captionHeight);
    }
    // The inset is added here and taken off again below: a grid of 100 gives a rectangle of 110
    // and a widget 100 high. The width comes from the cell, less 5 on each side.
    const QRect gridRect(rect.left(), rect.top(), rect.width(),
                         CProfileCtl::GetContentHeight() + 2 * kGridInset);
    // Widget geometry is relative to the parent, so the cell must be given in the parent's
    // coordinates for grid and frame to line up.
    setGeometry(gridRect.adjusted(kGridInset, kGridInset, -kGridInset, -kGridInset));
    show();
}

}  // namespace ProfilePanel
}  // namespace ywx

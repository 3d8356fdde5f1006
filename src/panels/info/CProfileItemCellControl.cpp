/*
 * Measures and paints the value of one profile row: its text with an optional picture before and
 * after it. SetRow must come first, because it loads the pictures and their pixel sizes, which
 * Measure and Paint then only read. The row record is kept by address, so it has to outlive its
 * use here. Measure supplies the size from which the grid sets row heights and column widths, and
 * Paint lays out the same parts inside the cell it is given.
 */
#include "panels/info/CProfileItemCellControl.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "panels/common/ModelAccess.h"
#include "panels/info/ProfileRow.h"
#include "styles/IPUPicture.h"
#include "util/CSysInfo.h"
#include "util/IQvImage.h"

namespace ywx::ProfilePanel {

namespace {

constexpr int kTextIndent = 2;
constexpr int kExtraWidth = 2;

// A picture source is a picture, or a field whose value for the element is one.
bool LoadSourcePicture(XObj* source, XObj* element, QImage& image, QSize& size, bool& fromField)
{
    // The outputs are cleared first, so a false answer leaves a null image and an unset size.
    image = QImage();
    size = QSize();
    fromField = false;
    if (!source) {
        return false;
    }
    XPtr<ywxpu::IPUPicture> picture = XPtr<ywxpu::IPUPicture>::Cast(source);
    if (!picture) {
        const XPtr<XChFieldDef> field = XPtr<XChFieldDef>::Cast(source);
        if (!field || !element) {
            return false;
        }
        // The source is a field here, so the picture is the one that this element's value for the
        // field links to.
        const XPtr<XChField> value = ElementFieldOf(element, field->GetId());
        if (!value || !GetLinkedPicture(value.Get(), picture) || !picture) {
            return false;
        }
        fromField = true;
    }
    IQvImage* qvImage = picture->GetImage();
    if (!qvImage) {
        return false;
    }
    image = qvImage->GetImage();
    double width = 0;
    double height = 0;
    if (!qvImage->GetSizeInches(width, height) || image.isNull()) {
        // An image without a known size is dropped too, because Paint decides by isNull() alone
        // whether to draw.
        image = QImage();
        return false;
    }
    const CSysInfo& screen = GetSysInfo();
    // Inches become pixels, and adding 0.5 rounds to the nearest: 1.1 inches at 96 per inch is
    // 105.6 and gives 106.
    size = QSize(static_cast<int>(width * screen.pixelsPerInchX + 0.5),
                 static_cast<int>(height * screen.pixelsPerInchY + 0.5));
    return true;
}

bool WrapsText(const ProfileRow& row)
{
    return (row.valueTextStyle.mask & CTextStyle::kMaskWordWrap) &&
           row.valueTextStyle.wordWrap != 0;
}

}  // namespace

void CProfileItemCellControl::SetRow(CProfileCtl* grid, const ProfileRow* row)
{
    m_grid = grid;
    m_row = row;
    // The old pictures go before the null test, so a null row leaves none behind.
    m_leadingPicture = QImage();
    m_trailingPicture = QImage();
    m_leadingSize = QSize();
    m_trailingSize = QSize();
    if (!row) {
        return;
    }
    const CProfileItemStyle& style = row->itemStyle;
    if (style.mask & CProfileItemStyle::kMaskFirstPicture) {
        // The answer can be ignored, since a failed load leaves the image null and nothing is
        // drawn for it.
        LoadSourcePicture(style.firstPicture.Get(), row->element.Get(), m_leadingPicture,
                          m_leadingSize, m_leadingFromField);
    }
    if (style.mask & CProfileItemStyle::kMaskSecondPicture) {
        LoadSourcePicture(style.secondPicture.Get(), row->element.Get(), m_trailingPicture,
                          m_trailingSize, m_trailingFromField);
    }
}

QSize CProfileItemCellControl::Measure(const QFont& font, int wrapWidth) const
{
    const QString text = m_row ? m_row->valueText : QString();
    const QFontMetrics metrics(font);
    QSize size(metrics.horizontalAdvance(text), metrics.height());
    // Text 100 wide between two pictures of 16 comes to 132, and kExtraWidth makes it 134.
    size.rwidth() += m_leadingSize.width() + m_trailingSize.width();
    size.setHeight(std::max({size.height(), m_leadingSize.height(), m_trailingSize.height()}));
    if (m_row && WrapsText(*m_row)) {
        // The pictures take their share before the text wraps: 200 with pictures of 16 and 24
        // leaves 160. A negative wrapWidth falls back to the one-line width.
        const int width = (wrapWidth < 0 ? size.width() : wrapWidth) - m_leadingSize.width() -
                          m_trailingSize.width();
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::TextWordWrap, text);
        // Wrapping changes only the height; the width returned stays that of the text measured on
        // one line.
        size.setHeight(
            std::max({wrapped.height(), m_leadingSize.height(), m_trailingSize.height()}));
    }
    size.rwidth() += kExtraWidth;
    return size;
}

void CProfileItemCellControl::Paint(QPainter& painter, const QRect& cell, const QFont& font,
                                    QColor textColour) const
{
    if (!m_row) {
        return;
    }
    QRect textRect = cell.adjusted(kTextIndent, 0, 0, 0);
    const int textLeftLimit = cell.left() + m_leadingSize.width();
    if (!m_leadingPicture.isNull()) {
        const int top = cell.top() + (cell.height() - m_leadingSize.height()) / 2;
        painter.drawImage(QRect(QPoint(cell.left(), top), m_leadingSize), m_leadingPicture);
        // The text starts after the picture, but never left of its usual indent.
        textRect.setLeft(std::max(textRect.left(), textLeftLimit));
    }
    const bool wraps = WrapsText(*m_row);
    QString text = m_row->valueText;
    if (!wraps) {
        // One line: every line break shows as a single space.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    if (!m_trailingPicture.isNull()) {
        // The text moves left (never past its limit) so that the picture stays inside.
        const int overflow = textRect.left() + textWidth + m_trailingSize.width() - cell.right();
        if (overflow > 0) {
            // In a cell from 0 to 99 with a leading picture of 16, text 80 wide and a trailing
            // picture of 16, the overflow is 16 + 80 + 16 - 99 = 13. Moving to 3 would cover the
            // leading picture, so the text stays at 16.
            textRect.moveLeft(std::max(textRect.left() - overflow, textLeftLimit));
        }
        // The picture follows the text directly unless that would pass the cell's edge; in the
        // case above it goes to 83 and not 96, and the text rectangle ends there.
        const int left =
            std::min(textRect.left() + textWidth, cell.right() - m_trailingSize.width());
        const int top = cell.top() + (cell.height() - m_trailingSize.height()) / 2;
        painter.drawImage(QRect(QPoint(left, top), m_trailingSize), m_trailingPicture);
        textRect.setRight(left);
    }
    // Tested only now, so a row without text still shows its pictures.
    if (text.isEmpty()) {
        return;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | (wraps ? Qt::TextWordWrap : 0),
                     text);
    painter.restore();
}

}  // namespace ywx::ProfilePanel

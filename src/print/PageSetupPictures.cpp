/*
 * Paints the small pictures for the orientation and page order choices. Both functions raise the
 * requested size to a minimum, so an empty size still gives a pixmap that can be painted on and
 * the divided lengths stay above zero.
 */
#include "print/PageSetupPictures.h"

#include <QPainter>

namespace ywx {

QPixmap OrientationPicture(bool landscape, const QSize& size)
{
    QPixmap pixmap(size.expandedTo(QSize(8, 8)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int w = pixmap.width();
    const int h = pixmap.height();
    // For 32 by 32 pixels the sheet lies at (1, 8) with 30 by 16 pixels, or stands at (8, 1) with
    // 16 by 30.
    const QRect sheet = landscape ? QRect(1, h / 4, w - 2, h / 2) : QRect(w / 4, 1, w / 2, h - 2);
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::black);
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height,
    // hence the shrinking.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap PageOrderPicture(bool overThenDown, const QSize& size)
{
    QPixmap pixmap(size.expandedTo(QSize(16, 16)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const int cellW = pixmap.width() / 2;
    const int cellH = pixmap.height() / 2;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QRect cell(column * cellW, row * cellH, cellW - 1, cellH - 1);
            painter.fillRect(cell, Qt::white);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            // Across the rows they read 1 2 over 3 4; down the columns, 1 3 over 2 4.
            const int number = overThenDown ? row * 2 + column + 1 : column * 2 + row + 1;
            painter.drawText(cell, Qt::AlignCenter, QString::number(number));
        }
    }
    return pixmap;
}

}  // namespace ywx

/*
 * Paints the small panel-bar pictures in code rather than loading them. Draw fills an opaque image
 * with the grey kPictureTransparent, paints the requested picture over it and turns whatever is
 * still grey into the mask. An ink equal to that grey would therefore come out as a hole.
 */
#include "ui/panels/PanelPictures.h"

#include <QBitmap>
#include <QPainter>
#include <QPolygon>

namespace nmQVUI {

namespace {

// Three list rows with a bullet each: the look of a display mode.
void DrawRows(QPainter& painter, int left)
{
    const QColor ink(0x33, 0x55, 0x99);
    for (int row = 0; row < 3; ++row) {
        // Rows start at y = 3, 7 and 11; with left = 1 the bars cover x = 6 to 14, inside a
        // 16-pixel picture.
        const int y = 3 + row * 4;
        painter.fillRect(left + 1, y, 2, 2, ink);
        painter.fillRect(left + 5, y, 9, 2, ink.lighter(140));
    }
}

QPixmap Draw(int id)
{
    const QSize size = id == kPictureDisplayModeButton ? QSize(32, 16) : QSize(16, 16);
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPictureTransparent);
    QPainter painter(&image);
    switch (id) {
        case kPictureDisplayModeButton: {
            DrawRows(painter, 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(QPolygon({QPoint(21, 6), QPoint(28, 6), QPoint(24, 10)}));
            break;
        }
        case kPictureDisplayModeIcon:
            DrawRows(painter, 1);
            break;
        case kPictureBitmapButton:
            painter.setPen(QColor(0x33, 0x55, 0x99));
            painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
            painter.drawRect(2, 2, 11, 11);
            painter.drawLine(5, 6, 10, 6);
            painter.drawLine(5, 9, 10, 9);
            break;
        default:
            // The painter is declared after the image, so it is destroyed first on this early
            // return too.
            return {};
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(kPictureTransparent));
    return pixmap;
}

}  // namespace

QPixmap PanelPicture(int id)
{
    return Draw(id);
}

}  // namespace nmQVUI

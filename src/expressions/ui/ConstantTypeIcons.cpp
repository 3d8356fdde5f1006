/*
 * Paints the small type pictures of the constants grid in code and returns them as a list whose
 * index is the picture number. The pictures share one bordered frame on a transparent ground, over
 * which a letter or a calendar is painted.
 */
#include "expressions/ui/ConstantTypeIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ywx {

namespace {

constexpr int kIconCount = 8;
constexpr int kIconSize = 16;

enum EIcon : int {
    kIconNumber = 1,
    kIconText = 5,
    kIconDate = 6,
    kIconPercentage = 7,
};

QPixmap Frame(const QColor& fill)
{
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(fill);
    // The one-pixel outline reaches one pixel past the given width and height: from 1 with a size
    // of 13 it ends at 14, leaving a transparent pixel on all four sides.
    painter.drawRect(1, 1, kIconSize - 3, kIconSize - 3);
    return picture;
}

QPixmap Lettered(const QColor& fill, const QString& letters)
{
    QPixmap picture = Frame(fill);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(1, 1, kIconSize - 2, kIconSize - 2), Qt::AlignCenter, letters);
    return picture;
}

QPixmap Calendar()
{
    QPixmap picture = Frame(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(2, 2, kIconSize - 4, 3), QColor(0xC0, 0x30, 0x30));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // With these limits y takes 7 and 10 and x takes 4, 7 and 10, so six day dots stand below the
    // red band.
    for (int y = 7; y < kIconSize - 3; y += 3) {
        for (int x = 4; x < kIconSize - 3; x += 3) {
            painter.drawPoint(x, y);
        }
    }
    return picture;
}

}  // namespace

QList<QIcon> ConstantTypeIcons()
{
    QList<QIcon> icons;
    for (int i = 0; i < kIconCount; ++i) {
        switch (i) {
            case kIconNumber:
                icons.append(QIcon(Lettered(QColor(0xD8, 0xE8, 0xFF), QStringLiteral("#"))));
                break;
            case kIconText:
                icons.append(QIcon(Lettered(QColor(0xFF, 0xF4, 0xD0), QStringLiteral("T"))));
                break;
            case kIconDate:
                icons.append(QIcon(Calendar()));
                break;
            case kIconPercentage:
                icons.append(QIcon(Lettered(QColor(0xDC, 0xF4, 0xDC), QStringLiteral("%"))));
                break;
            // Numbers without a picture still get a frame; skipping them would shift the later
            // icons away from their index.
            default:
                icons.append(QIcon(Frame(QColor(0xF0, 0xF0, 0xF0))));
                break;
        }
    }
    return icons;
}

}  // namespace ywx

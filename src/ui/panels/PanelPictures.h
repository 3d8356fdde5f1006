#pragma once

#include <QColor>
#include <QPixmap>

namespace nmQVUI {

// The pictures of the panel bars, drawn by the program.
enum EPanelPicture : int {
    kPictureDisplayModeButton = 12885,  // 32 x 16
    kPictureDisplayModeIcon = 12818,    // 16 x 16
    kPictureBitmapButton = 12060,       // 16 x 16
};

// The colour a picture leaves transparent.
inline const QColor kPictureTransparent = QColor(0xC0, 0xC0, 0xC0);

// The picture of the id, transparent where it shows the background; null for an unknown id.
QPixmap PanelPicture(int id);

}  // namespace nmQVUI

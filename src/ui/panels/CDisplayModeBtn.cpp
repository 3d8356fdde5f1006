/*
 * Builds a push button that shows its icon at the picture's own size and carries its control id as
 * object name.
 */
#include "ui/panels/CDisplayModeBtn.h"

#include "ui/panels/PanelPictures.h"

namespace nmQVUI {

CDisplayModeBtn::CDisplayModeBtn(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QString::number(kControlId));
    const QPixmap picture = PanelPicture(kPictureDisplayModeButton);
    setIcon(QIcon(picture));
    setIconSize(picture.size());
    setCursor(Qt::PointingHandCursor);
}

}  // namespace nmQVUI

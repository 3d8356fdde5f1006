/*
 * Gives a dialog control the object name it is found by and its place.
 */
#include "print/PageSetupControls.h"

#include "ui/dialogs/DialogUnits.h"

namespace ywx {

void PlaceControl(QWidget* control, int id, const QRect& dialogUnits)
{
    control->setObjectName(ControlName(id));
    control->setGeometry(MapDialogRect(*control, dialogUnits));
}

}  // namespace ywx

/*
 * Passes its arguments on to the help sheet, with resizing off and an empty placement key.
 */
#include "ui/dialogs/CHelpPropertySheet.h"

namespace ywx {

CHelpPropertySheet::CHelpPropertySheet(const QString& caption, QWidget* parent, int startPage,
                                       int helpContextId)
    : CExtHelpPropertySheet(caption, parent, startPage, false, QString(), helpContextId)
{
}

}  // namespace ywx

#pragma once

#include "ui/dialogs/CExtHelpPropertySheet.h"

namespace ywx {

// The plain property sheet with help: fixed in size, keeping no place, its help context given
// at construction.
class CHelpPropertySheet : public CExtHelpPropertySheet {
public:
    CHelpPropertySheet(const QString& caption, QWidget* parent, int startPage, int helpContextId);
};

}  // namespace ywx

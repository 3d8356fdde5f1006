#pragma once

#include "ui/dialogs/CExtPropertySheet.h"

namespace ywx {

class CHelpKey;

// A property sheet whose F1 opens the help topic of its context.
class CExtHelpPropertySheet : public CExtPropertySheet {
public:
    CExtHelpPropertySheet(const QString& caption, QWidget* parent, int startPage, bool resizable,
                          const QString& placementKey, int helpContextId);

    virtual int GetHelpContextId() const { return m_helpContextId; }
    // Opens the help topic as F1 does.
    void ShowHelp() const;

private:
    int m_helpContextId;
    CHelpKey* m_helpKey;
};

}  // namespace ywx

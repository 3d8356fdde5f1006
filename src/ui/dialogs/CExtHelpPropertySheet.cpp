/*
 * Ties a help topic to a property sheet through a helper that gets a callback instead of the
 * number, so an override of GetHelpContextId decides the topic whenever the helper asks.
 */
#include "ui/dialogs/CExtHelpPropertySheet.h"

#include "ui/dialogs/CHelpKey.h"

namespace ywx {

CExtHelpPropertySheet::CExtHelpPropertySheet(const QString& caption, QWidget* parent, int startPage,
                                             bool resizable, const QString& placementKey,
                                             int helpContextId)
    : CExtPropertySheet(caption, parent, startPage, resizable, placementKey),
      m_helpContextId(helpContextId),
      m_helpKey(new CHelpKey(this, [this] { return GetHelpContextId(); }))
{
}

void CExtHelpPropertySheet::ShowHelp() const
{
    m_helpKey->OpenHelp();
}

}  // namespace ywx

/*
 * Passes on a panel's departure and its visibility changes, leaving out repeats in both cases.
 */
#include "panels/common/CQVPalette.h"

namespace ywx {

QWidget* CQVPalette::Release()
{
    IPaletteManager* owner = m_owner;
    if (!owner) {
        return GetWnd();
    }
    // Cleared before the call, so a repeated or nested Release answers the window and does not
    // notify twice.
    m_owner = nullptr;
    return owner->OnPaletteReleased(this);
}

void CQVPalette::PassShownState(bool shown)
{
    const int32_t state = shown ? kShown : kHidden;
    if (state == m_shownState) {
        return;
    }
    m_shownState = state;
    OnShowChanged(shown);
}

}  // namespace ywx

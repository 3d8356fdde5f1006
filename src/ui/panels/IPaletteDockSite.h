#pragma once

class QMainWindow;
class QWidget;

namespace ywx {
class CQVPalette;
class IPaletteManager;
}  // namespace ywx

namespace nmQVUI {

// The main frame as the panel host sees it.
class IPaletteDockSite {
public:
    // The window that owns the docking areas.
    virtual QMainWindow* GetDockFrame() = 0;
    // Makes the panel of the id as a child of parent (its new holder bar); null for an id the
    // frame does not know or a panel that could not be made.
    virtual ywx::CQVPalette* CreatePalette(int paletteId, ywx::IPaletteManager* owner,
                                           QWidget* parent) = 0;

protected:
    ~IPaletteDockSite() = default;
};

}  // namespace nmQVUI

#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <map>
#include <vector>

#include "panels/common/CQVPalette.h"
#include "ui/panels/CPaletteHolderBar.h"

class QMainWindow;
class QMenu;
class QTabBar;
class QToolBar;
class QWidget;

namespace nmQVUI {

class IPaletteDockSite;

// One panel of a group and whether it is shown when made (not read for a group's first panel).
struct SPaletteEntry {
    int paletteId = 0;
    bool visible = true;
};

// A group of panels made together: tabbed in one place, the first the group's lead bar.
struct SPaletteGroup {
    std::vector<SPaletteEntry> entries;
    bool visible = true;
    bool docked = true;
    int side = 59421;
    int dockedSize = 335;
    // The window a floating group is placed over; null: the dock frame.
    QWidget* reference = nullptr;
};

// Puts the side panels into the main window's docking areas, one holder bar per panel, and
// answers the main frame's Panels commands.
class CPaletteManager : public QObject, public ywx::IPaletteManager {
public:
    // Control ids of the holder bars are handed out from here, one per bar, in creation order.
    static constexpr int kFirstBarId = 53249;
    // The frame's dock sides.
    static constexpr int kSideTop = 59419;
    static constexpr int kSideLeft = 59420;
    static constexpr int kSideRight = 59421;
    static constexpr int kSideBottom = 59422;
    // The Panels menu that replaces the toolkit's menu over tabs and dock areas.
    static constexpr int kPanelsMenuId = 133;
    // Commands that the frame never offers a panel: Print and Print Preview.
    static constexpr int kPrintCommand = 57607;
    static constexpr int kPrintPreviewCommand = 57609;
    // A saved dock layout larger than this is not laid.
    static constexpr qsizetype kMaxLayoutBytes = 64 * 1024;

    CPaletteManager() = default;
    ~CPaletteManager() override;

    void SetDockSite(IPaletteDockSite* site) { m_dockSite = site; }
    // The three groups of the main frame: the right side tabs, Find by Photo floating, and
    // Comments at the bottom.
    static std::vector<SPaletteGroup> FrameLayout();

    // Makes the groups' bars and panels; -1 at the first bar or panel that cannot be made (the
    // bars made so far stay), else 0.
    int CreatePalettes(const std::vector<SPaletteGroup>& groups);

    ywx::CQVPalette* GetPalette(int paletteId) const;
    CPaletteHolderBar* FindBar(int paletteId) const;
    // Shows the bar, selects its tab and gives it the focus.
    void ShowPalette(int paletteId, bool delay = true);
    void HidePalette(int paletteId);
    // Shows a hidden bar or hides a shown one; neither focuses it nor selects its tab.
    void TogglePalette(int paletteId);
    // Whether the bar is shown; with checkTab, also whether its tab is the selected one.
    bool IsPaletteVisible(int paletteId, bool checkTab) const;

    // IPaletteManager
    QWidget* OnPaletteReleased(ywx::CQVPalette* palette) override;

    // Offers a command to the panel whose bar holds the focus; true when it handled it.
    bool RouteCommand(int commandId);
    // The same for the command's enable and check state.
    bool RouteCmdMsg(int commandId, ywx::SCommandState& state);
    void OnFrameActivate(bool active);

    // Fills a menu with the Panels menu: the nine panel toggles with their check marks, then a
    // separator.
    void BuildPanelsMenu(QMenu& menu);
    // Search above Sub-charts on the right (below), or both as tabs of one group.
    void ArrangeSearchAndSubcharts(bool below);
    // The same, run once the current event is handled.
    void PostArrangeSearchAndSubcharts(bool below);

    // The frame's shown tool bars that have a title.
    void CollectToolbars(std::vector<QToolBar*>& out) const;
    void DestroyPalettes();
    void HideAllExportCommands();
    void HideAllPrintCommands();
    void ShowPalettes(const std::vector<int>& paletteIds, bool show);
    // Hides the selected tab of the group whose tabs last showed the Panels menu.
    void HideCurrentTab();
    void HideReportsAndSummary();
    bool IsReportsOrSummaryBar(int controlId) const;

    // The dock layout, and laying a saved one: false (the layout unchanged) for data that is
    // too large or that the frame refuses.
    QByteArray SaveLayout() const;
    bool RestoreLayout(const QByteArray& state);

protected:
    // Shows the Panels menu at a screen position; tests replace it.
    virtual void ExecPanelsMenu(QMenu& menu, const QPoint& globalPos);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* Frame() const;
    CPaletteHolderBar* MakeBar(QMainWindow* frame);
    bool MakePalette(CPaletteHolderBar* bar, int paletteId, bool shown);
    // The tab bar that shows the bar as a tab, and its index there; null when it is no tab.
    QTabBar* TabOf(const CPaletteHolderBar* bar, int& index) const;
    CPaletteHolderBar* FocusedBar() const;

    std::map<int, QPointer<CPaletteHolderBar>> m_bars;
    IPaletteDockSite* m_dockSite = nullptr;
    QPointer<QMainWindow> m_frame;
    QPointer<QTabBar> m_currentTabs;
    int m_nextBarId = kFirstBarId;
    int m_reportsBarId = 0;
    int m_summaryBarId = 0;
};

}  // namespace nmQVUI

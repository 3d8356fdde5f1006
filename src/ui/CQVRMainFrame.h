#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <memory>

#include "app/CQVDocManager.h"
#include "ui/CMainFrameBase.h"
#include "ui/panels/IPaletteDockSite.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/toolbars/IToolbarSink.h"

class QTimer;

namespace nmQVUI {
class CPaletteManager;
namespace ToolBar {
class CDataHoldersMap;
}
namespace Ribbons {
class CRibbonBar;
}
}  // namespace nmQVUI

namespace ywx {

class CQVRChildFrame;
class CQVView;

// The reader's main window: the document windows, the status bar with the message pane and the
// panes 151 and 101, the side panels in their first layout, the panel and dynamic list
// commands, the toolbar-combo forwarding, the recent documents and the one-second timer that
// lets every open project deliver its pending notices.
class CQVRMainFrame : public CMainFrameBase,
                      public IDocFrameHost,
                      public nmQVUI::IPaletteDockSite,
                      public nmQVUI::ToolBar::IToolbarSink,
                      public nmQVUI::IRibbonFrame,
                      public nmQVUI::DataFilling::IRecentDocServer {
public:
    // Status panes after the message pane.
    static constexpr int kPaneSelection = 151;
    static constexpr int kPaneCount = 101;
    // Placeholder and first item ids of the dynamic lists.
    static constexpr int kLevelPlaceholder = 32837;
    static constexpr int kGroupPlaceholder = 32929;
    static constexpr int kChartPlaceholder = 32928;
    static constexpr int kToolbarPlaceholder = 32923;
    static constexpr int kFirstLevelItem = 32837;
    static constexpr int kFirstChartItem = 53504;
    static constexpr int kLastChartItem = 53759;
    static constexpr int kFirstGroupItem = 53760;
    static constexpr int kLastGroupItem = 54015;
    // The toolbar combos.
    static constexpr int kComboZoom = 32782;
    static constexpr int kComboShowLevel = 32785;
    static constexpr int kComboGroups = 32800;
    static constexpr int kTimerPeriodMs = 1000;
    static constexpr int kHolderUpdateMs = 200;

    explicit CQVRMainFrame(XChartApp* app, QWidget* parent = nullptr);
    ~CQVRMainFrame() override;

    void SetDocManager(CQVDocManager* manager) { m_docManager = manager; }
    CQVDocManager* GetDocManager() const { return m_docManager; }
    nmQVUI::CPaletteManager* GetPaletteManager() const { return m_palettes.get(); }

    // The path of the document of the active view; empty without one.
    const QString& GetActiveDocumentPath() const { return m_activeDocumentPath; }
    void SetActiveDocumentPath(const QString& path) { m_activeDocumentPath = path; }
    CQVRChildFrame* GetActiveChildFrame() const;
    CQVView* GetActiveChartView() const override;

    // Makes the panels in their first layout, lays a saved layout over it, shows Welcome and
    // starts the timer.
    void CreatePanels();
    std::vector<int> GetStatusIndicators() const override;

    // IDocFrameHost
    CQVRChildFrame* CreateChildFrame(CQuorvinReaderDoc* document) override;
    void ActivateChildFrame(CQVRChildFrame* frame) override;

    // IPaletteDockSite: the panel of the id from the panels registered; null for others.
    QMainWindow* GetDockFrame() override { return this; }
    CQVPalette* CreatePalette(int paletteId, IPaletteManager* owner, QWidget* parent) override;

    // The panel commands: a toggle shows a hidden panel and hides a shown one; a show command
    // shows it and gives it the focus.
    QAction* GetCommand(int commandId) const;
    void OnPanelToggle(int paletteId);
    void OnPanelShow(int paletteId);

    // A toolbar combo changed: its message goes to the active view.
    void OnComboValue(int value, int commandId);
    // IToolbarSink: the choices of the combo holders.
    void OnToolbarComboCommand(int value, int commandId) override
    {
        OnComboValue(value, commandId);
    }

    // Makes the zoom, levels and groups holders in the map, repainted through the site, and
    // keeps them following the active view.
    void CreateDataHolders(std::shared_ptr<nmQVUI::ToolBar::CDataHoldersMap> holders,
                           nmQVUI::ToolBar::IComboRedrawSite* site);
    nmQVUI::ToolBar::CDataHoldersMap* GetDataHolders() const { return m_holders.get(); }
    // Builds the ribbon from the reader's provider, keeps the menu placeholders out of its
    // customization and makes the combo holders with it as their site.
    void CreateRibbon();
    nmQVUI::Ribbons::CRibbonBar* GetRibbonBar() const { return m_ribbon; }

    // IRibbonFrame
    nmQVUI::ToolBar::CDataHoldersMap* GetDataHoldersMap() override { return m_holders.get(); }
    nmQVUI::ToolBar::IToolbarSink* GetToolbarSink() override { return this; }
    nmQVUI::DataFilling::IRecentDocServer* GetRecentDocServer() override { return this; }
    // A ribbon command runs the frame's command of that id, when it has one.
    void OnRibbonCommand(int commandId) override;
    // Runs a command: the focused panel first, then the active chart view, then the frame's
    // own command of that id. False when nobody has the command.
    bool RunCommand(int commandId);
    // The state a command's button shows, asked in the same order; false when nobody has it.
    bool UpdateCommandState(int commandId, bool& enabled, bool& checked);
    // Brings the ribbon's buttons in line with the state of their commands.
    void RefreshRibbonStates();
    void OnDocumentWindowButton(int button) override;
    int GetLastRibbonCommand() const { return m_lastRibbonCommand; }

    // IRecentDocServer
    int GetRecentFileCount() override { return GetRecentCount(); }
    void GetRecentFilePath(int index, QString& text) override { GetRecentItem(index, text); }
    void OpenRecentFile(int index) override { OpenRecentItem(index); }
    // The zoom and levels of the active view, and its chart, into the holders.
    void UpdateComboHolders();

    // The recent documents of the ribbon's gallery.
    int GetRecentCount() const;
    void GetRecentItem(int index, QString& text) const;
    void OpenRecentItem(int index);

    // The chart-list and group-list items.
    void OnChartListCommand(int commandId);
    void OnGroupListCommand(int commandId);
    void OnToolkitMenuMessage(QMenu* popup) override;
    QMenu* GetMenu(const QString& objectName) const;

    // Every open project with pending notices runs one empty command in one step.
    void OnTimer();
    QTimer* GetTimer() const { return m_timer; }

    int ProcessForeignCommandLine(const QStringList& arguments) override;
    bool SaveAllModified() override;
    void CloseAllDocuments() override;

private:
    void CreateMenus();
    QAction* GetOwnCommand(int commandId) const;
    void OnSubWindowActivated(QMdiSubWindow* window);
    void FillChartList(QMenu* popup, QAction* placeholder, CQVView* view);
    void FillGroupList(QMenu* popup, QAction* placeholder, CQVView* view);
    void FillLevelList(QMenu* popup, QAction* placeholder, CQVView* view);
    void FillToolbarList(QMenu* popup, QAction* placeholder);
    void FillShowMenu(QMenu* popup);

    CQVDocManager* m_docManager = nullptr;
    std::unique_ptr<nmQVUI::CPaletteManager> m_palettes;
    QTimer* m_timer = nullptr;
    std::shared_ptr<nmQVUI::ToolBar::CDataHoldersMap> m_holders;
    QTimer* m_holderTimer = nullptr;
    nmQVUI::Ribbons::CRibbonBar* m_ribbon = nullptr;
    int m_lastRibbonCommand = 0;
    QPointer<CQVRChildFrame> m_activeChild;
    QString m_activeDocumentPath;
};

}  // namespace ywx

#pragma once

#include <QPointer>
#include <cstdint>
#include <vector>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "panels/tree/ITreeViewSide.h"
#include "ui/panels/CPaletteBaseFrame.h"

class QAction;
class QComboBox;
class QMenu;
class QToolBar;

namespace ywx {

class CQVView;
class CTreeView;
class XChPosition;
class XChart;
class XChartApp;
class XUpdator;

// The active chart view as the Tree panel sees it.
class CChartViewSide final : public ITreeViewSide {
public:
    void SetView(CQVView* view);
    CQVView* GetView() const;

    XChart* ShownChart() override;
    XChPosition* SingleSelectedPosition() override;
    ITreeDataHolder::TreeData* ExpansionMap() override;
    void SelectPosition(XChPosition* position) override;

private:
    // A view that goes away is forgotten.
    QPointer<QObject> m_view;
};

// The Tree side panel (110): a toolbar with Print Tree, Print Preview, Send Tree to Excel and the
// level box above the tree grid. It follows the active chart view, rebuilds the grid after the
// changes that touch what it shows and passes the view's single selected box to the grid.
// Rebuilds, spreadsheet sends and resynchronising run as queued calls, after the notifying edit
// has finished.
class CTreeFrame : public CPaletteBaseFrame, public INotifyElement, public CQVPalette {
public:
    enum ECommand : int {
        kCmdPrintTree = 13052,
        kCmdPrintPreview = 13053,
        kCmdSendToExcel = 13054,
        kCmdLevelBox = 13247,
        kCmdHelp = 140,
    };
    static constexpr int kToolBarId = 13074;
    static constexpr int kContextMenuId = 13098;
    static constexpr int kHelpContext = 347;
    static constexpr int kIconId = 12652;
    static constexpr int kCaptionStringId = 12448;
    static constexpr int kLevelStringId = 12076;
    static constexpr int kLevelBoxWidth = 100;
    static constexpr int kLevelBoxDropWidth = 200;
    // The refresh request that brings a chart.
    static constexpr int kRefreshSetChart = 10;

    explicit CTreeFrame(IPaletteManager* owner);
    ~CTreeFrame() override;

    // Makes the toolbar, the level box and the grid and joins the application's sinks; false
    // when the panel could not be made.
    bool Create(XChartApp* app, QWidget* parent);
    CTreeView* GetGrid() const { return m_grid; }
    QComboBox* GetLevelBox() const { return m_levelBox; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    // The toolbar's and the context menu's command ids, in order.
    std::vector<int> ToolBarCommands() const;
    std::vector<int> ContextMenuCommands() const;
    // Shows the grid only while it has a chart.
    void RecalcLayout();

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kTree; }
    QIcon GetIcon() const override;
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    void OnShowChanged(bool shown) override { OnActivate(shown); }
    void HideExportCommand() override { DisableExport(); }
    void HidePrintCommands() override { DisablePrinting(); }
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;
    void OnActivate(bool shown);
    void DisableExport();
    void DisablePrinting();

    // ---- INotifyElement ----
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;
    // A view notification from a view side (the active view's, when OnNotify arrives).
    void OnViewNotify(ITreeViewSide* side);

    // Hooks a staging-area panel built on this frame answers otherwise.
    virtual bool IsStagingArea() const { return false; }
    virtual bool OnAddHook() { return false; }
    virtual bool OnDeleteHook() { return false; }
    virtual int GetHelpContextId() const { return kHelpContext; }
    // Selects entry index of the level box; with fewer entries it holds only "Level 1" and
    // answers false.
    virtual bool SelectLevel(int index);
    // One entry per level from 1 to deepestLevel + 1.
    virtual void FillLevels(int deepestLevel);
    virtual void UpdateViewVisibility() {}
    virtual bool IsOwnChange(XUpdator& /*record*/) { return false; }

    bool IsCommandEnabled(int commandId) const;
    void RunCommand(int commandId);
    // The level box's choice: opens that many levels.
    void ApplySelectedLevel();
    // Queued requests: rebuild (or take a chart), send to the spreadsheet, follow the view
    // again. A rebuild equal to one still waiting is not queued twice.
    void PostRefresh(int kind, XChart* chart);
    void PostSendToExcel();
    void PostResync();
    int PendingRefreshCount() const { return static_cast<int>(m_pendingRefresh.size()); }
    int Refresh(int kind, XChart* chart);
    void SendToExcel();

    bool IsShown() const { return GetShownState() == kShown; }
    bool IsDocumentClosed() const { return m_documentClosed; }
    XChPosition* GetLastSyncedBox() const { return m_lastSyncedBox; }

    // The active chart view; null without one.
    virtual ITreeViewSide* ActiveViewSide();

protected:
    virtual CTreeView* CreateTreeView();
    // Hands the export text to the spreadsheet; false when nothing was sent.
    virtual bool SendExportText(const QString& text);
    // The project object that owns the chart; null for none.
    virtual XObj* ProjectOfChart(XChart* chart);
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CTreeView;
    struct SRefreshRequest {
        int kind = 0;
        XPtr<XChart> chart;
    };

    QMenu* BuildContextMenu();
    void ShowContextMenuAt(QPoint globalPoint);
    void UpdateCommandStates();
    void PassSelection(ITreeViewSide* side);
    bool GridHasRows() const;

    XChartApp* m_app = nullptr;
    QToolBar* m_toolBar = nullptr;
    QComboBox* m_levelBox = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_previewAction = nullptr;
    QAction* m_excelAction = nullptr;
    CTreeView* m_grid = nullptr;
    bool m_documentClosed = false;
    XChPosition* m_lastSyncedBox = nullptr;
    bool m_fillingLevels = false;
    CChartViewSide m_viewSide;
    std::vector<SRefreshRequest> m_pendingRefresh;
};

// The creator of the Tree panel for the main frame's panel factory.
CQVPalette* CreateTreePanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx

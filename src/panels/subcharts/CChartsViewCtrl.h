#pragma once

#include <QPoint>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "panels/common/ShownSubChart.h"
#include "panels/subcharts/SubChartExport.h"
#include "ui/panels/CPaletteBaseFrame.h"

class QAction;
class QLabel;
class QMimeData;
class QToolBar;

namespace ywx {

class CQVView;
class CSubChartTreeModel;
class ISelectionChange;
class SECTreeCtrlEnter;
class XChPosition;
class XChSubChart;
class XChart;
class XChartApp;
class XProject;
class XUpdator;

// The Sub-charts side panel (101): a caption with the chart's name above a checkable tree of
// the chart's sub-charts. Clicking an item shows its sub-chart; the sub-chart the view shows is
// marked (drop-highlighted) without changing the selection. The checked sub-charts are what
// Print Sub-charts, Export Data and Send Sub-charts to Excel work on; checks are kept by
// storage key across rebuilds of the same chart. While hidden, changes only mark a rebuild
// that showing the panel makes.
class CChartsViewCtrl : public CPaletteBaseFrame,
                        public INotifyElement,
                        public CQVPalette,
                        protected ISubChartExportUi {
public:
    enum ECommand : int {
        kCmdCheckAll = 12187,
        kCmdUncheckAll = 12538,
        kCmdPrintSubCharts = 12188,
        kCmdExportData = 12815,
        kCmdSendToExcel = 12190,
        kCmdTreeInfo = 12623,
        kCmdPrintTree = 12624,
        kCmdCopyTree = 12625,
        kCmdExportTree = 12626,
        kCmdNewChart = 12622,
        kCmdCreateSubCharts = 12500,
        kCmdCreateSubChartsMenu = 12881,
        kCmdReconnectSubCharts = 12501,
        kCmdOrgUnitChart = 13023,
        kCmdHelp = 140,
    };
    enum EStrings : int {
        kStrNoneToPrint = 12097,
        kStrNoneToCopy = 12098,
        kStrNoneToSend = 12099,
        kStrTreeFilter = 12199,
        kStrCaption = 12211,
        kStrWindowName = 12230,
        kStrTreeDocumentName = 12818,
        kStrEmptyName = 12831,
        kStrExportTitle = 12313,
        kStrSaveAs = 61441,
    };
    static constexpr int kToolBarId = 12192;
    static constexpr int kTreeId = 1111;
    static constexpr int kCaptionId = 1114;
    static constexpr int kIconId = 12817;
    static constexpr int kHelpContext = 205;
    static constexpr int kCaptionHeight = 18;
    static constexpr int kNoSubChartMode = -1;

    CChartsViewCtrl(IPaletteManager* owner, bool hasToolBar, bool checkBoxes);
    ~CChartsViewCtrl() override;

    // Makes the toolbar, the caption and the tree and joins the application's sinks; false
    // when the panel could not be made.
    bool Create(XChartApp* app, QWidget* parent);

    SECTreeCtrlEnter* GetTree() const { return m_tree; }
    CSubChartTreeModel* GetTreeModel() const { return m_model; }
    QLabel* GetCaptionLabel() const { return m_caption; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    // The toolbar's command ids, in order.
    std::vector<int> ToolBarCommands() const;

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kSubCharts; }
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
    // The active chart view's shown object and sub-chart become the context.
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;

    // ---- What the panel shows ----
    void SetContext(XObj* context, XChSubChart* activeSubChart);
    void Refresh();
    void MarkSubChart(XChSubChart* subChart);
    XObj* GetContext() const { return m_context.Get(); }
    XProject* GetProject() const { return m_project; }
    XChart* GetCurrentChart() const { return m_chart.Get(); }
    XChSubChart* GetMarkedSubChart() const { return m_marked.Get(); }
    int GetSubChartMode() const { return m_subChartMode; }
    bool IsRefreshPending() const { return m_refreshPending; }
    int RebuildCount() const { return m_rebuilds; }
    bool IsShown() const { return GetShownState() == kShown; }

    // ---- Commands ----
    bool IsCommandEnabled(int commandId) const;
    // Runs the command; the commands that need checked sub-charts say so when none is.
    void RunCommand(int commandId);
    // The storage keys of the checked sub-charts, in tree order.
    std::vector<int64_t> CollectCheckedKeys() const;
    QString BuildTreeText() const;
    bool ExportCheckedSubCharts(bool toSpreadsheet);
    // Shows the item's sub-chart in the active view, unless the view already shows it.
    void NavigateToItem(int item);

    // ---- Dropping search results ----
    // The answer to a drag over the point (panel coordinates).
    Qt::DropAction OnDragOver(const QMimeData* data, const QObject* source,
                              Qt::KeyboardModifiers keys, const QPoint& point);
    bool OnDrop(const QMimeData* data, Qt::DropAction action, const QPoint& point);
    void OnDragLeave() {}
    XChSubChart* GetDropSubChart() const { return m_dropSubChart.Get(); }

protected:
    // The active view's shown object and sub-chart; false without an active view.
    virtual bool ReadActiveView(XObj*& shownObject, XChSubChart*& shownSubChart);
    // The state the spreadsheet export reads of the active view.
    virtual SExportViewState ReadExportViewState();
    // Drops onto the box of the active view; the reader's view takes nothing.
    virtual bool DropOnBox(XChPosition* box, Qt::DropAction action);
    // Prints the tree text through the print dialog; false when nothing was printed.
    virtual bool PrintTreeText(const QString& text, const QString& documentName);
    // Whether a printer is there to print on (read once, when the panel is made).
    void SetPrinterAvailable(bool available) { m_printerAvailable = available; }

    // ---- ISubChartExportUi: the panel's dialogs ----
    QWidget* ExportOwner() override { return this; }
    int RunFieldDialog(CCopyTableInfo& settings) override;
    bool AskSavePath(const SSaveRequest& request, SSaveAnswer& answer) override;
    void ShowMessage(const QString& text, QMessageBox::Icon icon) override;
    bool PutOnClipboard(const QString& text) override;
    bool SendToSpreadsheet(const QString& text, const std::vector<TableCellInfo>& cells,
                           const QString& path) override;

    // The panel's own menu holds only editing commands, which the reader never enables: it is
    // pruned to nothing and never shows (nor does the frame's toolbar menu).
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Rebuild();
    void RebuildTree();
    void UpdateSubChartMode();
    QString SubChartText(XChSubChart* subChart) const;
    bool WasChecked(int64_t key) const;
    std::vector<XChSubChart*> CheckedSubChartsByKey() const;
    void UpdateCommandStates();
    void OnItemPressed(const QModelIndex& index);
    void OnCurrentChanged(const QModelIndex& current);
    void PrintSubCharts();
    void ExportTree();
    void CopyTree();
    void PrintTree();
    void ShowError(int stringId);
    void RemoveToolBarCommand(int commandId);

    XChartApp* m_app = nullptr;
    bool m_hasToolBar;
    bool m_checkBoxes;
    bool m_printerAvailable = false;
    bool m_spreadsheetInstalled = false;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_caption = nullptr;
    SECTreeCtrlEnter* m_tree = nullptr;
    CSubChartTreeModel* m_model = nullptr;

    XPtr<XObj> m_context;
    XProject* m_project = nullptr;
    XPtr<XChart> m_chart;
    std::unordered_set<int64_t> m_rememberedKeys;
    XPtr<XChart> m_rememberedChart;
    int m_subChartMode = kNoSubChartMode;
    XPtr<XChSubChart> m_dropSubChart;
    XPtr<XChSubChart> m_marked;
    bool m_navigating = false;
    bool m_activating = false;
    bool m_refreshPending = false;
    int m_rebuilds = 0;
};

// The creator of the Sub-charts panel for the main frame's panel factory.
CQVPalette* CreateSubChartsPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx

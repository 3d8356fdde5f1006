#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "panels/info/CXARObjList.h"
#include "ui/panels/CComboBarDlg.h"
#include "ui/panels/CQVPanelBaseWnd.h"

class QAction;
class QMenu;
struct TableCellInfo;

namespace nmQVUI {
class CRepComboDlg;
}

namespace Report {
class CReportCtrl;
}

namespace ywx {

class CPanelLink;
class CProject;
class CQVPanelToolBar;
class ISelectionChange;
class XChReport;
class XChart;
class XCommand;
class XObj;
class XUpdator;

// The Reports panel: the project's reports in a list, the chosen one filled for the active
// chart, its selection and a display mode in the report grid, with printing, copying and
// sending to a spreadsheet. The reader has no report editor: the panel only reads, and the
// report it shows becomes the chart's current report through a project command.
class CReportPanel : public CQVPanelBaseWnd,
                     public INotifyElement,
                     public CQVPalette,
                     public nmQVUI::IComboBarOwner {
public:
    enum ECommand : int {
        kCmdHelp = 140,
        kCmdPrint = 12179,
        kCmdCopy = 12180,
        kCmdSendToExcel = 12181,
        kCmdPrintPreview = 12597,
        kCmdModeDynamic = 12707,
        kCmdModeOrphans = 12709,
        kCmdModeEntireChart = 12710,
        kCmdModeAllRecords = 12711,
        kCmdLimitToSubChart = 12712,
        kCmdModeSelectionOnly = 12713,
        kCmdManageReports = 12826,
        kCmdSelectAll = 12829,
        kCmdPageSetup = 12830,
        kCmdEditReport = 12888,
        kCmdLink = 13027,
        kCmdIdentifyFields = 13255,
    };
    // What CanExecute is asked about.
    enum EKind : int {
        kKindPrint = 0,
        kKindPrintPreview = 1,
        kKindPageSetup = 2,
        kKindIdentifyFields = 3,
        kKindEditReport = 4,
        kKindManageReports = 5,
        kKindCopy = 6,
        kKindSendToExcel = 7,
    };
    static constexpr int kStrCaption = 12197;
    static constexpr int kStrCreateReport = 12228;
    static constexpr int kStrNoReports = 12394;
    static constexpr int kStrSelectReport = 12252;
    static constexpr int kStrCannotOpenExcel = 12182;
    static constexpr int kHelpTopic = 177;
    static constexpr int kPageSetupHelp = 247;
    static constexpr int kMargin = 4;
    static constexpr COLORREF kBackground = 0xFFFFFF;
    static constexpr COLORREF kFrameColor = 0xD9D9D9;
    static constexpr COLORREF kSideColor = 0xBEB9B5;
    static constexpr int32_t kGridLinesColor = 0xCFCAC0;
    static constexpr int kGridRowHeight = 30;
    static constexpr const char* kPredefinedPrefix = "[Quorvin] ";

    // How the panel reads a view: its selected boxes, and the top object of the sub-chart shown.
    using SelectionReader = std::function<void(ISelectionChange*, std::vector<XPtr<XObj>>&)>;
    using RootReader = std::function<XPtr<XObj>(ISelectionChange*)>;
    // Runs a project command in place of the project, for those who watch what is sent.
    using CommandRunner = std::function<void(const XCommand&, const QString&)>;
    // Hands a table to the spreadsheet: its text and which cells stay text.
    using SpreadsheetSender =
        std::function<bool(QWidget*, const QString&, const std::vector<TableCellInfo>*)>;

    explicit CReportPanel(IPaletteManager* owner);
    ~CReportPanel() override;

    // Builds the bar, the toolbar, the grid and the link and joins the application's notices.
    bool Create(XChartApp* app, QWidget* parent);

    void FillReportList(XChReport* preferred);
    void OnReportSelected();
    void ShowGrid(bool show);
    void UpdateModeCaption();
    bool CanExecute(int kind) const;
    bool AffectsReport(XUpdator& record);
    void RefreshGrid();
    // Runs a display-mode command (or Limit to sub-chart).
    void SetDisplayMode(int command);
    void OnViewNotify(ISelectionChange* source);
    void ExecuteProjectCommand(const XCommand& command, const QString& text);

    void SetSelectionReader(SelectionReader reader) { m_readSelection = std::move(reader); }
    void SetRootReader(RootReader reader) { m_readRoot = std::move(reader); }
    void SetCommandRunner(CommandRunner runner) { m_runCommand = std::move(runner); }
    void SetSpreadsheetSender(SpreadsheetSender sender) { m_sendTable = std::move(sender); }

    Report::CReportCtrl* GetGrid() const { return m_grid; }
    nmQVUI::CRepComboDlg* GetComboBar() const { return m_comboBar; }
    CQVPanelToolBar* GetToolBar() const { return m_toolBar; }
    CPanelLink* GetLink() const { return m_link; }
    CProject* GetProject() const { return m_project; }
    XChart* GetChart() const { return m_chart.Get(); }
    CXARObjList* GetSelection() const { return m_selection.Get(); }
    QAction* FindAction(int command) const;
    QString GetDisplayModeCaption() const;
    // Visibility changes the queued show requests made, for those who watch them merge.
    int GetShowChanges() const { return m_showChanges; }
    // The context menu as it would open: its command ids, 0 for a separator.
    std::vector<int> ContextMenuCommands() const;
    void OnContextMenu(QPoint globalPoint);

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kReports; }
    QIcon GetIcon() const override;
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    void OnShowChanged(bool shown) override;
    void HideExportCommand() override;
    void HidePrintCommands() override;
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;

    // ---- INotifyElement ----
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj*) override {}
    void OnProjectClosing(XObj* project) override;

    // ---- IComboBarOwner ----
    QWidget* GetMenuFocusWindow() override;
    int ShowDisplayModeMenu() override;
    void OnComboSelected(int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void PaintBackground(QPainter& painter) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void ApplyShowRequest();
    void AddToolButton(int command);
    void SetToolButtonVisible(int command, bool visible);
    XChReport* ReportOfItem(int index) const;
    void SelectItemOf(XChReport* report);
    void EnableComboBar();
    void PageSetup();
    void SendToExcel();
    void Detach();

    XChartApp* m_app = nullptr;
    Report::CReportCtrl* m_grid = nullptr;
    nmQVUI::CRepComboDlg* m_comboBar = nullptr;
    CQVPanelToolBar* m_toolBar = nullptr;
    XPtr<XChart> m_chart;
    XPtr<CXARObjList> m_selection;
    XPtr<XObj> m_root;
    CProject* m_project = nullptr;
    CPanelLink* m_link = nullptr;
    // The reports behind the combo's items, in item order.
    std::vector<XPtr<XChReport>> m_reports;
    bool m_showWanted = false;
    bool m_linkWanted = false;
    bool m_showPosted = false;
    int m_showChanges = 0;
    bool m_programmatic = false;
    SelectionReader m_readSelection;
    RootReader m_readRoot;
    CommandRunner m_runCommand;
    SpreadsheetSender m_sendTable;
    QPointer<QMenu> m_openMenu;
};

// Makes the panel under its holder bar; null when the window cannot be made.
CQVPalette* CreateReportPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx

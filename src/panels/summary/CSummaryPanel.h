#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "ui/panels/CPaletteBaseFrame.h"

class QAction;

namespace nmQVUI::ToolBar {
class CQVStaticToolBar;
}

namespace ywx {

class CPanelLink;
class CSummaryGrid;
class XChart;
class XChPosition;
class XChSummary;

// The Summary panel: the summary defined for the active chart as a table of captions and
// values, or the link "No summary defined" when the chart has none. The panel follows the
// application's notices to know the current chart and when it changes.
class CSummaryPanel : public CPaletteBaseFrame, public CQVPalette, public INotifyElement {
public:
    enum ECommand : int {
        kCmdPrint = 13228,
        kCmdPrintPreview = 13229,
        kCmdCopy = 13230,
        kCmdSendToExcel = 13231,
        kCmdEdit = 13232,
        kCmdLink = 13233,
        kCmdHelp = 140,
    };
    enum EString : int {
        kStrCaption = 12456,
        kStrNoSummary = 12393,
        kStrDefineSummary = 12457,
        kStrMultipleSelections = 12225,
    };
    static constexpr int kHelpTopic = 375;
    static constexpr int kGridId = 32766;

    explicit CSummaryPanel(IPaletteManager* owner);
    ~CSummaryPanel() override;

    // Builds the toolbar, the link and the grid and joins the application's notices; false
    // when a part could not be made.
    bool Create(XChartApp* app, QWidget* parent);

    // CQVPalette
    int GetPaletteId() const override { return kSummary; }
    QIcon GetIcon() const override { return {}; }
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    void HideExportCommand() override;
    void HidePrintCommands() override;
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;

    // INotifyElement
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;

    // Runs a command as the toolbar, the menu or the frame would; false for a command the
    // panel does not know or one that is not enabled.
    bool RunCommand(int commandId);
    SCommandState GetCommandState(int commandId) const;
    // The context menu at a screen point; the grid hands its right clicks on here.
    void OnContextMenu(QWidget* window, QPoint globalPoint);
    // The menu the next right click shows, for a look before it runs; null when none is up.
    QMenu* GetOpenContextMenu() const { return m_openMenu.data(); }

    // The text Send to Excel exports: the selected cells, or the whole table when one cell or
    // none is selected; a single selected cell is selected again afterwards.
    QString BuildExportText();

    // The first box of link kind 2 to 4 in the chart, depth first; null for none.
    static XPtr<XChPosition> FindSummaryPosition(XChart* chart);

    CSummaryGrid* GetGrid() const { return m_grid; }
    CPanelLink* GetLink() const { return m_link; }
    nmQVUI::ToolBar::CQVStaticToolBar* GetToolBar() const { return m_toolBar; }
    QAction* FindAction(int commandId) const;
    XChart* GetCurrentChart() const { return m_chart.Get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void AddCommand(int commandId);
    void RemoveCommand(int commandId);
    void UpdateCommandStates();
    bool CurrentSummary(XPtr<XChSummary>& out) const;
    // Gives the summary to the grid and computes it for the chart's summary box.
    void ShowSummary(XChSummary* summary);
    void FillForCurrentChart();
    void OnCopy();
    void OnSendToExcel();
    // Refuses a selection that is not one block of cells with the message; true when refused.
    bool RefuseMultipleSelection();

    XChartApp* m_app = nullptr;
    XPtr<XChart> m_chart;
    // The project of the current chart, as the notices name it.
    XObj* m_project = nullptr;
    CPanelLink* m_link = nullptr;
    CSummaryGrid* m_grid = nullptr;
    nmQVUI::ToolBar::CQVStaticToolBar* m_toolBar = nullptr;
    QPointer<QMenu> m_openMenu;
    bool m_fitColumns = true;
};

// Puts the Summary panel among the panels the main frame can make.
CQVPalette* CreateSummaryPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx

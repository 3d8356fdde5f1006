#pragma once

#include <QString>

#include "core/INotifyElement.h"
#include "panels/common/CQVPalette.h"
#include "ui/panels/CPaletteBaseFrame.h"

class QAction;

namespace nmQVUI::ToolBar {
class CQVStaticToolBar;
}

namespace ywx {

class CCommentControlNew;

// The Comments panel: the comments of the chart that the active view shows, one row per
// comment on a box, with a toolbar that prints, copies, sends the list to a spreadsheet and
// steps from comment to comment. It reads and never edits.
class CCommentPanel : public CPaletteBaseFrame, public INotifyElement, public CQVPalette {
public:
    enum ECommand : int {
        kCmdPrint = 13109,
        kCmdPrintPreview = 13110,
        kCmdCopy = 13111,
        kCmdSendToExcel = 13112,
        kCmdInsertComment = 13113,
        kCmdDeleteComment = 13114,
        kCmdPreviousComment = 13115,
        kCmdNextComment = 13116,
        kCmdPageSetup = 13118,
        kCmdHelp = 140,
    };
    static constexpr int kStrCaption = 12447;
    static constexpr int kHelpContext = 302;
    static constexpr int kPageSetupHelpContext = 352;
    static constexpr int kGridId = 32766;

    explicit CCommentPanel(IPaletteManager* owner);
    ~CCommentPanel() override;

    // Builds the toolbar and the list and joins the application's notices; false when the
    // toolbar could not be made.
    bool Create(XChartApp* app, QWidget* parent);
    // Toolbar across the top, list below.
    void RecalcLayout();
    // Printing is offered: not hidden, a default printer, and a list the printing can print.
    bool CanPrint() const;

    // CQVPalette
    int GetPaletteId() const override { return kComments; }
    QIcon GetIcon() const override { return {}; }
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    void HideExportCommand() override;
    void HidePrintCommands() override;
    void OnShowChanged(bool /*shown*/) override {}
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;

    // INotifyElement
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;

    // Runs a command as the toolbar or the frame would; false for a command that is unknown or
    // not enabled.
    bool RunCommand(int commandId);
    SCommandState GetCommandState(int commandId) const;
    // The text Send To Excel exports: the column headers, then the selected rows or all rows.
    QString BuildExportText() const;

    CCommentControlNew* GetGrid() const { return m_grid; }
    nmQVUI::ToolBar::CQVStaticToolBar* GetToolBar() const { return m_toolBar; }
    QAction* FindAction(int commandId) const;
    bool IsPrintingHidden() const { return m_printingHidden; }
    // Whether a visibility update waits in the queue.
    bool IsSyncPending() const { return m_syncPending; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddCommand(int commandId);
    void RemoveCommand(int commandId, bool recalc);
    void UpdateCommandStates();
    // One visibility update however many notices ask for it before it runs.
    void PostSyncVisibility();
    void OnSyncVisibility();
    // Whether a click may reach the panel: an edit elsewhere is ended first.
    bool AllowMouseActivate();
    void OnPrint(bool preview);
    void OnPageSetup();
    void OnCopy();
    void OnSendToExcel();

    XChartApp* m_app = nullptr;
    nmQVUI::ToolBar::CQVStaticToolBar* m_toolBar = nullptr;
    CCommentControlNew* m_grid = nullptr;
    bool m_printingHidden = false;
    bool m_syncPending = false;
};

// Puts the Comments panel among the panels the main frame can make.
CQVPalette* CreateCommentPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx

#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinViewBase.h"
#include "ui/controls/CQVTooltipManager.h"

class QDialog;
class QMenu;

namespace nsFind {
class IFindCallback;
class IFindHolderLink;
}  // namespace nsFind

namespace ywx {

class CQuorvinReaderDoc;
class CReaderViewCommands;
class CQVField;
class XProperty;

// A page of a document window: a chart view bound to its document, showing one chart through
// the scene the document shares among all views of that chart, with the reader's mouse modes,
// status text, context menus and commands.
class CQuorvinReaderView : public CQuorvinViewBase {
public:
    // What the main frame's toolbar combos post to the active view (wParam the value).
    static constexpr int kMsgZoom = 0x922;
    static constexpr int kMsgShowLevel = 0x95B;
    static constexpr int kMsgGroup = 0x96C;
    // Zoom combo values that are no percentage.
    enum EZoomValue : int { kZoomFitWindow = -1, kZoomFitWidth = -2, kZoomDialog = -3 };
    // The mouse modes.
    enum EMouseMode : int { kMouseSelect = 0, kMouseZoomRect = 7, kMousePan = 8 };
    // The cursors of the modes: the pan cursor while dragging, and the cursors over the chart.
    enum ECursor : int { kCursorPanning = 134, kCursorZoomRect = 135, kCursorPan = 136 };
    // The context menus: for an empty selection, and for a selection.
    enum EContextMenu : int { kMenuSubchart = 141, kMenuSelection = 142 };
    // The link kind the view's link helper resolves: the program's own chart links.
    static constexpr int kLinkKindChart = 10;

    // Runs a modal dialog and answers its result; tests answer in place of a user.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    // Shows a context menu at a global point; answers the chosen action or null.
    using MenuRunner = std::function<QAction*(QMenu& menu, QPoint global)>;

    explicit CQuorvinReaderView(CQuorvinReaderDoc* document, QWidget* parent = nullptr);
    ~CQuorvinReaderView() override;

    CQuorvinReaderDoc* GetDocument() const { return m_document; }

    // ---- The chart and its scene ----
    // The chart the view is to show at its initial update.
    void SetChartToShow(XChart* chart) { m_chartToShow = chart; }
    // The pending chart, else the project's current chart; null without either.
    XChart* GetChartToShow() override;
    // Binds the view to the document's scene of the chart, making it when the chart has none.
    void BuildScene(XChart* chart, XChPosition* root, const CQVChartAttr* options) override;
    // Without a pending chart only a view of an embedded document that is not yet attached to
    // its scene is set up.
    void OnInitialUpdate() override;
    void OnModelChange(XObj* change) override;
    void OnSelectionNotify(int first, int second) override;
    void OnProjectNotify(XObj* project) override;
    void OnActivated(CQVView* previous) override;
    void OnRedrawResumed() override;
    // A Select command leaves any special click mode first.
    void SelectByKind(int kind) override;
    CQVView* FindThumbnailView() override;

    // ---- Mouse modes and cursor ----
    int GetMouseMode() const { return m_mouseMode; }
    void SetMouseMode(int mode);
    void RefreshCursor() override;

    // ---- Status text ----
    // "%d of %d boxes selected" for the view's selection and chart; empty without either or
    // while the selection is in a special mode.
    QString GetStatusText();
    // Only the application's active chart view writes its text into the status bar.
    void RefreshStatusText();

    // ---- Hooks of other parts of the program ----
    // The profile of the box, shown by the tooltip manager beside the box.
    bool ShowBoxTip(const CHitTestInfo& hit) override;
    // The note of the box's comment, shown by the tooltip manager at the box's corner.
    bool ShowCommentTip(CQVBox* box) override;
    // The rich tooltips of the view; made on first use.
    CQVTooltipManager& GetTooltipManager();
    // The tooltip manager forgets the scene before the view leaves it.
    void ReleaseElements() override;
    // A counted helper that opens the program's own chart links for the view's document.
    bool CreateLinkOpenerHelper(XObj** out) override;
    // The find callback of the shown chart and this view; the find holder is found through
    // the lookup registered for it (none: the callback searches without a holder).
    void GenerateFindCallback(std::shared_ptr<nsFind::IFindCallback>& holder);
    using FindHolderLookup = std::function<nsFind::IFindHolderLink*(CQuorvinReaderView& view)>;
    static void SetFindHolderLookup(FindHolderLookup lookup);
    // Applies the property to owner's chart, or to every chart of the project's first
    // scenario, as one undoable step.
    void ApplyToCharts(XObj* owner, XProperty* property, bool all);
    // The Page Setup dialog over the shown chart's page settings. After OK, Print or Print
    // Preview (1, 10, 11) the printer goes to the application, and the settings to the shown
    // chart or, when the user asked, to every chart, as one undoable step; any other end
    // changes nothing and answers 0. From the print preview the dialog has no Preview button.
    int PageSetup(bool fromMenu) override;
    // Applies a page set-up style to the sub-charts of owner, or of every chart, as one step.
    void ApplyPageStyle(XChart* owner, XProperty& style, bool all);
    // Shows the group of that id; false when it cannot.
    virtual bool ApplyGroup(int groupId);
    // A posted combo message; false for one the view does not handle.
    virtual bool OnViewMessage(int message, int value);

    // ---- What the commands do ----
    // Shows the branch of the selected box, or the whole chart again.
    void ShowBranch();
    // Collapses the boxes at level n and deeper and expands the others, as one step; nothing
    // for n below 1 or above the scene's level count.
    void ShowLevels(int level);
    // The Show Levels dialog; nothing for a chart of fewer than 2 levels.
    void ShowLevelsDialog();
    // The Select Levels dialog; the choice is kept by the document.
    void SelectLevels();
    // Selects the boxes of the levels (in scene order; boxes that are never selected are left
    // out); clears the selection when there are none.
    void SelectBoxesOfLevels(const std::vector<int32_t>& levels);
    // The Groups dialog for the chart's current group.
    void ShowGroups();
    // The context menu the selection calls for; null in the zoom-rectangle and pan modes.
    QMenu* BuildContextMenu();
    CReaderViewCommands& GetCommands() { return *m_commands; }

    static void SetDialogRunner(DialogRunner runner);
    static int RunDialog(QDialog& dialog);
    static void SetMenuRunner(MenuRunner runner);

protected:
    // Every event of the chart area goes to the tooltip manager first.
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The number of positions of the shown chart, counted once per change of the model.
    int PositionCount();
    // The link text of the field under a client point goes to the message pane.
    void ShowLinkTextAt(QPoint point);
    void SetCursorForMode(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnRightPress(QMouseEvent* event);
    void OnDoubleClick(QMouseEvent* event);

    QPointer<CQuorvinReaderDoc> m_document;
    XChart* m_chartToShow = nullptr;
    int m_mouseMode = kMouseSelect;
    CQVField* m_lastField = nullptr;
    std::unique_ptr<CReaderViewCommands> m_commands;
    // The position count and what it was counted for.
    int m_positionCount = 0;
    XChart* m_countedChart = nullptr;
    uint64_t m_countedStamp = 0;
    bool m_countValid = false;
    std::unique_ptr<CQVTooltipManager> m_tooltips;
};

}  // namespace ywx

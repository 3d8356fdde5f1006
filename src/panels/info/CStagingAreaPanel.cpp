/*
 * Runs the panel around the staging grid: it relabels the frame's toolbar, adds the two editing
 * buttons, and turns palette commands into frame commands or view hooks. CreatePanel must run
 * first, as it stores the application, builds the grid and creates the actions. The editing
 * service is kept in the view, and the panel reads it back from there to decide which editing
 * commands to offer. Changes made through the hooks or a drop end in UpdateViewVisibility, which
 * switches between the grid and the painted hint. Drags over the panel itself are passed to the
 * view without a real position.
 */
#include "panels/info/CStagingAreaPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "panels/info/CStagingAreaView.h"
#include "panels/info/IStagingAreaService.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int32_t kAnyChange = -1;

QString PanelText(const char* text)
{
    return QCoreApplication::translate("CStagingAreaPanel", text);
}

}  // namespace

CStagingAreaPanel::CStagingAreaPanel(IPaletteManager* owner) : CTreeFrame(owner)
{
    setObjectName(QStringLiteral("stagingAreaPanel"));
    setAcceptDrops(true);
}

CStagingAreaPanel::~CStagingAreaPanel() = default;

CTreeView* CStagingAreaPanel::CreateTreeView()
{
    return CreateStagingView(m_app, this);
}

CStagingAreaView* CStagingAreaPanel::GetStagingView() const
{
    // The cast relies on CreateTreeView making the grid a CStagingAreaView. A null grid stays
    // null, so callers test the result.
    return static_cast<CStagingAreaView*>(GetGrid());
}

bool CStagingAreaPanel::CreatePanel(XChartApp* app, QWidget* parent)
{
    // Stored before Create runs, because CreateTreeView hands m_app to the new view.
    m_app = app;
    if (!Create(app, parent)) {
        return false;
    }
    setWindowTitle(LoadResString(kCaptionStringId));
    QToolBar* toolBar = GetToolBar();
    // The staging area's own names for the Tree panel's commands; it has no levels.
    for (QAction* action : toolBar->actions()) {
        switch (action->data().toInt()) {
            case kCmdPrintTree:
                action->setText(PanelText("Print"));
                // The action now carries the staging id, which OnPaletteCommand maps back to the
                // frame's kCmdPrintTree.
                action->setData(CStagingAreaView::kCmdPrint);
                break;
            case kCmdPrintPreview:
                action->setText(PanelText("Print Preview"));
                break;
            case kCmdSendToExcel:
                action->setText(PanelText("Send to Excel"));
                action->setData(CStagingAreaView::kCmdSendToExcel);
                break;
            case kCmdLevelBox:
                // Removing inside the loop is sound because actions() returns a list by value, so
                // the loop walks its own copy.
                toolBar->removeAction(action);
                break;
            default:
                break;
        }
    }
    // Modify Staging Area Settings needs a settings dialog this reader does not have.
    m_insertAction = toolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                        PanelText("Insert New Person"));
    m_insertAction->setData(CStagingAreaView::kCmdInsertPerson);
    connect(m_insertAction, &QAction::triggered, this, [this] { OnAddHook(); });
    m_deleteAction =
        toolBar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), PanelText("Delete Person"));
    m_deleteAction->setData(CStagingAreaView::kCmdDeletePerson);
    connect(m_deleteAction, &QAction::triggered, this, [this] { OnDeleteHook(); });
    // This reader's application supplies no editing service.
    SetService(nullptr);
    RecalcLayout();
    return true;
}

void CStagingAreaPanel::SetService(IStagingAreaService* service)
{
    if (CStagingAreaView* view = GetStagingView()) {
        view->SetService(service);
    }
    // Must follow the call on the view: the buttons are set from the service the view now holds,
    // not from the argument.
    UpdateEditingActions();
}

void CStagingAreaPanel::UpdateEditingActions()
{
    const bool editing = GetStagingView() && GetStagingView()->GetService();
    for (QAction* action : {m_insertAction, m_deleteAction}) {
        // Both pointers are null until CreatePanel has made the buttons, so SetService may be
        // called earlier.
        if (action) {
            action->setVisible(editing);
            action->setEnabled(editing);
        }
    }
}

void CStagingAreaPanel::GetCaption(QString& out) const
{
    out = LoadResString(kCaptionStringId);
}

// Gives one answer for both running and updating a command. Printing and export follow the frame's
// own state, the two editing commands need a service in the view, and Modify Settings is always
// off.
bool CStagingAreaPanel::IsStagingCommandEnabled(int commandId) const
{
    const bool editing = GetStagingView() && GetStagingView()->GetService();
    switch (commandId) {
        case CStagingAreaView::kCmdPrint:
            return IsCommandEnabled(kCmdPrintTree);
        case CStagingAreaView::kCmdPrintPreview:
            return IsCommandEnabled(kCmdPrintPreview);
        case CStagingAreaView::kCmdSendToExcel:
            return IsCommandEnabled(kCmdSendToExcel);
        case CStagingAreaView::kCmdInsertPerson:
        case CStagingAreaView::kCmdDeletePerson:
            return editing;
        case CStagingAreaView::kCmdModifySettings:
            return false;
        case kCmdHelp:
            return true;
        default:
            return false;
    }
}

bool CStagingAreaPanel::OnPaletteCommand(int commandId)
{
    if (!IsStagingCommandEnabled(commandId)) {
        // A disabled command is reported as not handled, except Modify Settings, which is claimed
        // although nothing runs.
        return commandId == CStagingAreaView::kCmdModifySettings;
    }
    switch (commandId) {
        case CStagingAreaView::kCmdPrint:
            RunCommand(kCmdPrintTree);
            return true;
        case CStagingAreaView::kCmdPrintPreview:
            RunCommand(kCmdPrintPreview);
            return true;
        case CStagingAreaView::kCmdSendToExcel:
            RunCommand(kCmdSendToExcel);
            return true;
        case CStagingAreaView::kCmdInsertPerson:
            return OnAddHook();
        case CStagingAreaView::kCmdDeletePerson:
            return OnDeleteHook();
        case kCmdHelp:
            RunCommand(kCmdHelp);
            return true;
        default:
            return false;
    }
}

bool CStagingAreaPanel::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    switch (commandId) {
        case CStagingAreaView::kCmdPrint:
        case CStagingAreaView::kCmdPrintPreview:
        case CStagingAreaView::kCmdSendToExcel:
        case CStagingAreaView::kCmdInsertPerson:
        case CStagingAreaView::kCmdDeletePerson:
        case CStagingAreaView::kCmdModifySettings:
        case kCmdHelp:
            // The return value says only that the id is known here; whether the command can run is
            // told by state.enabled.
            state.enabled = IsStagingCommandEnabled(commandId);
            return true;
        default:
            return false;
    }
}

bool CStagingAreaPanel::OnAddHook()
{
    if (CStagingAreaView* view = GetStagingView()) {
        view->OnAddHook();
    }
    // Adding the first person or deleting the last one changes whether the grid or the hint is
    // shown, so both hooks check again.
    UpdateViewVisibility();
    return true;
}

bool CStagingAreaPanel::OnDeleteHook()
{
    if (CStagingAreaView* view = GetStagingView()) {
        view->OnDeleteHook();
    }
    UpdateViewVisibility();
    return true;
}

void CStagingAreaPanel::UpdateViewVisibility()
{
    CStagingAreaView* view = GetStagingView();
    if (!view) {
        return;
    }
    // Without a chart the grid is hidden too, but IsHintShown is then false and no hint is
    // painted. The update repaints the panel, so that the hint appears or goes away with the
    // switch.
    view->setVisible(view->GetChart() && !view->IsEmpty());
    update();
}

bool CStagingAreaPanel::IsOwnChange(XUpdator& record)
{
    XPtr<XIterator> items;
    if (!record.Enumerate(kAnyChange, kTypeStagingAreaItem, &items) || !items) {
        return false;
    }
    XPtr<XObj> item;
    while (items->Next(item) && item) {
        // One staging item with non-zero flags is enough; a record whose staging items all have
        // zero flags does not count as the panel's own change.
        if (record.GetFlags(item.Get()) != 0) {
            return true;
        }
        item.ResetObjectPtr();
    }
    return false;
}

bool CStagingAreaPanel::IsHintShown() const
{
    const CStagingAreaView* view = GetStagingView();
    return view && view->GetChart() && view->IsEmpty();
}

QString CStagingAreaPanel::HintText() const
{
    return LoadResString(kHintStringId);
}

QRect CStagingAreaPanel::GridArea() const
{
    QRect area = rect();
    if (const QToolBar* toolBar = GetToolBar(); toolBar && toolBar->isVisible()) {
        // The grid starts one pixel under the toolbar: a toolbar bottom of 27 gives a top of 28.
        // In a panel whose bottom is 19 the top is held at 19, which leaves an area one pixel high
        // instead of a negative one.
        area.setTop(std::min(toolBar->geometry().bottom() + 1, area.bottom()));
    }
    return area;
}

void CStagingAreaPanel::PaintHint(QPainter& painter, const QRect& area) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    // The same flags serve measuring and drawing, so the text wraps alike in both and the measured
    // height holds.
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QString text = HintText();
    const QRect measured = painter.boundingRect(area, flags, text);
    QRect target = area;
    // Qt's top alignment is kept and the rectangle is moved instead. An area 200 high with text 60
    // high shifts it down by 70; text taller than the area gives 0, so its first lines stay
    // visible.
    target.moveTop(area.top() + std::max(0, (area.height() - measured.height()) / 2));
    painter.drawText(target, flags, text);
    painter.restore();
}

void CStagingAreaPanel::paintEvent(QPaintEvent* event)
{
    CTreeFrame::paintEvent(event);
    if (!IsHintShown()) {
        return;
    }
    // Opened after the base class has finished painting, so that the hint lies over the frame's
    // background.
    QPainter painter(this);
    PaintHint(painter, GridArea());
}

void CStagingAreaPanel::dragEnterEvent(QDragEnterEvent* event)
{
    CStagingAreaView* view = GetStagingView();
    // The point -1, -1 stands for no cell. While the grid is empty HitRow finds no row there, and
    // a drop goes to the service with a null target. Qt gives a source object only for drags begun
    // in this application, which is the test the view needs.
    const Qt::DropAction action =
        view ? view->DragEnterAt(event->mimeData(), event->source() != nullptr, event->modifiers(),
                                 QPoint(-1, -1))
             : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CStagingAreaPanel::dragMoveEvent(QDragMoveEvent* event)
{
    CStagingAreaView* view = GetStagingView();
    const Qt::DropAction action =
        view ? view->DragOverAt(event->modifiers(), QPoint(-1, -1)) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CStagingAreaPanel::dropEvent(QDropEvent* event)
{
    if (CStagingAreaView* view = GetStagingView()) {
        view->DropAt(QPoint(-1, -1));
        // DropAt has just refreshed the view's empty state, so the grid can now take the hint's
        // place.
        UpdateViewVisibility();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

CQVPalette* CreateStagingAreaPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CStagingAreaPanel(owner);
    if (!panel->CreatePanel(app, parent)) {
        // A panel that failed to build is destroyed here, so the caller gets either a finished
        // panel or null and has nothing to clean up.
        delete panel;
        return nullptr;
    }
    return panel;
}

}  // namespace ywx

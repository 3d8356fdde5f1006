// The reader's chart view in a document window, driven as a user drives it: the scenes its
// tabs share, the mouse modes with real mouse events, the status text, the commands through
// their actions, the level and group dialogs and the find callback.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>

#include "../app/FirstLightSupport.h"
#include "SpreadsheetOpenCatcher.h"
#include "app/CCheckListDialog.h"
#include "app/CQVDocManager.h"
#include "app/CQVREditChart.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "app/CReaderViewCommands.h"
#include "app/CSelectGroupDlg.h"
#include "app/CSelectLevelsDlg.h"
#include "app/CShowLevelDlg.h"
#include "app/FindCallback.h"
#include "boxes/CQVBox.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "definitions/XChExpGroup.h"
#include "entities/XChScenario.h"
#include "model/CChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/settings/RegistryStore.h"
#include "print/export/XlsxReadBack.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "styles/CChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "ui/CQVRChildFrame.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/ribbon/CHandlerKeeper.h"
#include "ui/tabs/CReaderTabPageContainer.h"
#include "view/ILinkOpenerHelper.h"
#include "view/SelectKinds.h"

namespace {

using namespace ywx;
using Cmd = CReaderViewCommands;

// The project mode of a drawing.
constexpr int32_t kReaderDrawingMode = 2;

// Tests take this count before an action and compare afterwards, so an action grouped into one
// step shows as exactly one more. A project that hands out no iterator counts as zero steps.
int ReaderUndoSteps(CProject& project)
{
    XPtr<XIterator> steps;
    project.GetUndoSteps(&steps);
    return steps ? steps->GetCount() : 0;
}

// Copies the scene's boxes into a vector that can be indexed and looped over; a view without a
// chart gives an empty one. The pointers are bare and do not keep the boxes alive.
std::vector<CQVBox*> SceneBoxes(CQVView& view)
{
    CQVBoxList list;
    if (view.GetChart() != nullptr) {
        view.GetChart()->CollectBoxes(list, false);
    }
    return std::vector<CQVBox*>(list.begin(), list.end());
}

// Counts boxes only. The selection's own Count covers elements in general, of which a box is one
// kind.
int SelectedBoxCount(CQVView& view)
{
    CQVBoxList boxes;
    view.GetSelection()->GetSelectedBoxes(boxes, false);
    return int(boxes.GetCount());
}

// Answers every dialog the view opens with a step of the test's own; counts the dialogs.
struct SDialogAnswer {
    // The runner is static and so serves all views at once. The lambda captures this object's
    // address to count, so the object must stay where it was made while views can open dialogs.
    explicit SDialogAnswer(std::function<int(QDialog&)> answer)
    {
        CQuorvinReaderView::SetDialogRunner([this, answer](QDialog& dialog) {
            ++shown;
            return answer(dialog);
        });
    }
    // Removes the runner, because it would otherwise refer to a counter that is gone. Two of these
    // objects alive together would replace each other's runner.
    ~SDialogAnswer() { CQuorvinReaderView::SetDialogRunner(nullptr); }
    int shown = 0;
};

// A find holder that writes down what the callback asks of it and answers a fixed button.
class CFakeFindHolder final : public nsFind::IFindHolderLink {
public:
    // The returned token only has to be non-null here; unregistering goes through
    // UnregisterCallback and does not depend on it.
    std::shared_ptr<void> RegisterCallback(nsFind::IFindCallback* callback) override
    {
        registered = callback;
        return std::make_shared<int>(1);
    }
    // Only the callback now registered is cleared, so one that leaves late cannot remove its
    // successor.
    void UnregisterCallback(nsFind::IFindCallback* callback) override
    {
        if (registered == callback) {
            registered = nullptr;
        }
    }
    // Text, caption and flags are joined into one string so that a single comparison checks all
    // three, as in Replace completed|Replace|0.
    int ShowMessage(const QString& text, const QString& caption, int flags) override
    {
        messages.push_back(text + QStringLiteral("|") + caption + QStringLiteral("|") +
                           QString::number(flags));
        return answer;
    }
    nsFind::IFindCallback* registered = nullptr;
    QStringList messages;
    int answer = kIdOk;
};

// Runs a complete application object with one main frame on a private directory. Tests open a copy
// of the sample chart through OpenView and then work through the view's commands or real events.
class ReaderViewTest : public ::testing::Test {
protected:
    ReaderViewTest()
    {
        // The order matters: reader startup first, then the settings path, and only then the
        // application and the frame that may read settings.
        qvtest::EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        // The application is told not to create windows because the fixture creates the main frame
        // itself and connects it to the document manager in both directions.
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        // A fixed size keeps the viewport, and with it the scroll ranges and click positions,
        // comparable between runs.
        m_frame->resize(900, 700);
        m_frame->show();
    }
    ~ReaderViewTest() override
    {
        // Documents are closed while the frame still hosts their windows. The host pointer is
        // cleared next, before the frame it refers to is destroyed.
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_frame.reset();
        // The palette creators are global, so they are cleared here and do not carry over into the
        // next test.
        ClearPaletteCreators();
    }
    // Works on a copy in the temporary directory, so edits do not touch the shared sample.
    // QFile::copy does not overwrite, so asking twice for one name opens the copy made first.
    CQuorvinReaderDoc* Open(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile::copy(qvtest::SampleChartPath(), path);
        return m_app->GetDocManager()->OpenDocumentFile(path);
    }
    // Opens the sample and answers its active view, laid out at 100 %.
    CQuorvinReaderView* OpenView(const QString& name = QStringLiteral("sample.qvml"))
    {
        m_document = Open(name);
        if (m_document == nullptr) {
            return nullptr;
        }
        // The result is null when the active view is of another kind, which is why the tests
        // assert on it before using it.
        auto* view = dynamic_cast<CQuorvinReaderView*>(m_frame->GetActiveChartView());
        if (view != nullptr) {
            view->ZoomToFactorAtCentre(1.0f);
        }
        return view;
    }
    // Triggers a command as its menu entry would. The states are refreshed first because a
    // disabled QAction ignores trigger, so running a disabled command simply does nothing. A
    // failed ASSERT leaves only this helper.
    static void Run(CQuorvinReaderView& view, int id)
    {
        QAction* action = view.GetCommands().Get(id);
        ASSERT_NE(action, nullptr) << id;
        view.GetCommands().UpdateCommands(true);
        action->trigger();
    }
    // Refreshes the states before reading, since an action otherwise shows the state of the last
    // update. The id must be one the view has an action for.
    static bool Enabled(CQuorvinReaderView& view, int id)
    {
        view.GetCommands().UpdateCommands(true);
        return view.GetCommands().Get(id)->isEnabled();
    }
    static bool Checked(CQuorvinReaderView& view, int id)
    {
        view.GetCommands().UpdateCommands(false);
        return view.GetCommands().Get(id)->isChecked();
    }
    QString CountPane() const { return m_frame->GetStatusPaneText(CQVRMainFrame::kPaneCount); }
    // The centre of a box in the view's viewport.
    static QPoint CentreOf(CQVView& view, CQVBox* box)
    {
        // The rectangle comes in chart coordinates and is converted in place to device pixels. The
        // result holds only for the current zoom and scroll position, so it must be asked for
        // again after either changes.
        CDRect rect;
        box->GetRect(rect);
        view.ChartRectToDevice(rect);
        return rect.ToRectF().center().toPoint();
    }
    static int PositionCountOf(XChart* chart)
    {
        int count = 0;
        // The walk takes a plain function and a context pointer, so the lambda captures nothing
        // and reaches the counter through its second argument.
        chart->WalkPositions([](XChPosition*, void* c) { ++*static_cast<int*>(c); }, &count, false,
                             false);
        return count;
    }

    // Members are destroyed in reverse order: the frame goes before the application it points to,
    // and the directory is removed last, after both.
    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
    // Borrowed from the document manager and replaced by each OpenView, so after a second document
    // is opened it refers to that one.
    CQuorvinReaderDoc* m_document = nullptr;
};

TEST_F(ReaderViewTest, TabsOfOneChartShareOneSceneUntilTheLastCloses)
{
    CQuorvinReaderView* first = OpenView();
    ASSERT_NE(first, nullptr);
    XChart* chart = first->GetChartObject();
    ASSERT_NE(chart, nullptr);
    CQVRChildFrame* frame = m_app->GetDocManager()->FindFrame(m_document);
    ASSERT_EQ(m_document->GetScenes().size(), 1u);
    CQVChart* scene = first->GetChart();
    EXPECT_FLOAT_EQ(first->GetZoomMinimum(), 0.01f);

    // The new tab shows the same chart, so the document must reuse the scene it has and add the
    // view to it: one scene with two views.
    ASSERT_TRUE(frame->AddChartPage(m_document, chart, true));
    auto* second = dynamic_cast<CQuorvinReaderView*>(frame->GetPageContainer()->GetPage(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetChart(), scene);
    EXPECT_EQ(m_document->GetScenes().size(), 1u);
    EXPECT_EQ(m_document->FindScene(chart)->GetViews().size(), 2u);

    // An initial update without a pending chart changes nothing.
    second->OnInitialUpdate();
    EXPECT_EQ(second->GetChart(), scene);
    EXPECT_EQ(m_document->FindScene(chart)->GetViews().size(), 2u);

    // Closing one of the two tabs only removes a view. The scene lives as long as one view is
    // left, and it goes when page 0 is closed at the end.
    ASSERT_TRUE(frame->ClosePage(1));
    ASSERT_EQ(m_document->GetScenes().size(), 1u);
    EXPECT_EQ(first->GetChart(), scene);
    // Binding the last view again to the chart it shows keeps the scene alive.
    first->BuildScene(chart, nullptr, nullptr);
    ASSERT_EQ(m_document->GetScenes().size(), 1u);
    EXPECT_EQ(first->GetChart(), scene);
    EXPECT_EQ(m_document->FindScene(chart)->GetViews().size(), 1u);

    ASSERT_TRUE(frame->ClosePage(0));
    EXPECT_TRUE(m_document->GetScenes().empty());
}

TEST_F(ReaderViewTest, AChartMarkedForArrangementIsArrangedOnceWhenShownAsOneStep)
{
    CQuorvinReaderView* first = OpenView();
    ASSERT_NE(first, nullptr);
    CProject& project = *m_document->GetProject();
    CQVChart* scene = first->GetChart();
    ASSERT_NE(scene, nullptr);
    int64_t key = 0;
    ASSERT_TRUE(scene->GetChartKey(key));
    {
        CCommitScope step(&project);
        char bytes[8];
        // Writes the chart key as eight bytes, lowest first, which is the form the option holds: a
        // key of 0x0102 becomes 02 01 followed by six zero bytes. The unsigned cast keeps the
        // shift free of sign bits.
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<char>((static_cast<uint64_t>(key) >> (8 * i)) & 0xFF);
        }
        ASSERT_TRUE(project.SetOption(CQVChart::kFitListOption, 0, XVariant::InitBytes(8, bytes)));
    }
    ASSERT_TRUE(scene->IsInFitList());
    // Counted after the chart was marked, so the marking itself is not part of the difference.
    const int steps = ReaderUndoSteps(project);

    // The next view to show the chart arranges it and takes it off the list, in one step.
    CQVRChildFrame* frame = m_app->GetDocManager()->FindFrame(m_document);
    ASSERT_TRUE(frame->AddChartPage(m_document, first->GetChartObject(), true));
    EXPECT_FALSE(scene->IsInFitList());
    EXPECT_EQ(ReaderUndoSteps(project), steps + 1);
    // Shown again, it is not arranged again.
    ASSERT_TRUE(frame->AddChartPage(m_document, first->GetChartObject(), true));
    EXPECT_EQ(ReaderUndoSteps(project), steps + 1);
    // One undo takes the whole arrangement back.
    project.UndoRedoCommand(-1);
    EXPECT_EQ(ReaderUndoSteps(project), steps);
}

TEST_F(ReaderViewTest, EachViewOwnsAHandlerKeeperThatRunsOnlyRegisteredHandlers)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    nmHandler::CHandlerKeeper* keeper = view->GetHandlerKeeper();
    ASSERT_NE(keeper, nullptr);
    // Records which widget it was called for. Disabling the command in Update gives the test an
    // effect it can see on the action itself.
    struct CHandler final : nmHandler::ICommandHandler {
        void Update(QWidget* target, QAction* command) override
        {
            updated = target;
            command->setEnabled(false);
        }
        void Execute(QWidget* target) override { executed = target; }
        QWidget* updated = nullptr;
        QWidget* executed = nullptr;
    };
    QAction command;
    command.setData(40001);
    // Before registration both calls return false, so the caller can tell that the keeper has no
    // handler for the id.
    EXPECT_FALSE(keeper->ExecuteCommand(40001));
    EXPECT_FALSE(keeper->UpdateCommand(40001, &command));
    auto handler = std::make_shared<CHandler>();
    keeper->AddHandler(40001, handler);
    EXPECT_TRUE(keeper->UpdateCommand(40001, &command));
    EXPECT_FALSE(command.isEnabled());
    EXPECT_TRUE(keeper->ExecuteCommand(40001));
    // The keeper passes the view it belongs to as the target, in Update and in Execute alike.
    EXPECT_EQ(handler->updated, view);
    EXPECT_EQ(handler->executed, view);
}

TEST_F(ReaderViewTest, APendingChartIsShownWhateverTheCurrentChart)
{
    CQuorvinReaderView* first = OpenView();
    ASSERT_NE(first, nullptr);
    CProject& project = *m_document->GetProject();
    XPtr<XChart> made;
    {
        // The chart is created in its own scope, which ends before the view is asked to show it.
        CCommitScope step(&project);
        XPtr<XIterator> scenarios;
        project.GetScenarios(&scenarios);
        XPtr<XObj> scenario;
        ASSERT_TRUE(scenarios->Next(scenario));
        ASSERT_TRUE(dynamic_cast<XChScenario*>(scenario.Get())
                        ->CreateChart(made, nullptr, nullptr, QStringLiteral("Other"), false));
    }
    ASSERT_TRUE(made);
    XChart* current = first->GetChartObject();
    // The test means something only if the new chart is not the one already shown; otherwise a
    // view that ignored the pending chart would pass too.
    ASSERT_NE(current, made.Get());
    CQVRChildFrame* frame = m_app->GetDocManager()->FindFrame(m_document);
    ASSERT_TRUE(frame->AddChartPage(m_document, made.Get(), true));
    // The new tab is taken to be the last page, whatever number of pages the window had before.
    auto* other = dynamic_cast<CQuorvinReaderView*>(
        frame->GetPageContainer()->GetPage(frame->GetPageContainer()->GetPageCount() - 1));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetChartObject(), made.Get());
    EXPECT_EQ(m_document->GetScenes().size(), 2u);
    // Only the selected page drives the window's shared bars.
    frame->GetPageContainer()->SelectPage(0);
    EXPECT_TRUE(first->IsActivePage());
    EXPECT_FALSE(other->IsActivePage());
    // The scroll bars belong to the page container and are shared. The selected view gets them and
    // the other one gets null, so a page in the background cannot move them.
    EXPECT_EQ(first->GetScrollBarCtrl(Qt::Vertical),
              frame->GetPageContainer()->GetScrollBarCtrl(Qt::Vertical));
    EXPECT_EQ(other->GetScrollBarCtrl(Qt::Vertical), nullptr);
}

TEST_F(ReaderViewTest, ModeCommandsToggleAndCheck)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Checked(*view, Cmd::kCmdSelectMode));
    // Pan is a toggle: the second run goes back to select mode. Zoom Rectangle below is not, and
    // stays on when it is run twice.
    Run(*view, Cmd::kCmdPan);
    EXPECT_EQ(view->GetMouseMode(), CQuorvinReaderView::kMousePan);
    EXPECT_TRUE(Checked(*view, Cmd::kCmdPan));
    Run(*view, Cmd::kCmdPan);
    EXPECT_EQ(view->GetMouseMode(), CQuorvinReaderView::kMouseSelect);
    Run(*view, Cmd::kCmdZoomRectangle);
    Run(*view, Cmd::kCmdZoomRectangle);
    EXPECT_EQ(view->GetMouseMode(), CQuorvinReaderView::kMouseZoomRect);
    EXPECT_TRUE(Checked(*view, Cmd::kCmdZoomRectangle));
    EXPECT_FALSE(Checked(*view, Cmd::kCmdSelectMode));
    Run(*view, Cmd::kCmdSelectMode);
    EXPECT_EQ(view->GetMouseMode(), CQuorvinReaderView::kMouseSelect);

    // Actual Size: off at exactly 100 % in free zoom, on at 100 % while fitting the window.
    view->ZoomToFactorAtCentre(1.0f);
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdActualSize));
    view->ZoomToFactorAtCentre(2.0f);
    EXPECT_TRUE(Enabled(*view, Cmd::kCmdActualSize));
    Run(*view, Cmd::kCmdActualSize);
    EXPECT_FLOAT_EQ(view->GetZoomFactor(), 1.0f);
    // Fit mode is set with the factor forced to 1.0, so the view is at 100 % but not in free zoom.
    // Actual Size then still has something to change, namely the mode.
    view->SetZoomMode(kZoomFit);
    view->SetZoomFactor(1.0f);
    EXPECT_TRUE(Enabled(*view, Cmd::kCmdFitToWindow));
    EXPECT_TRUE(Checked(*view, Cmd::kCmdFitToWindow));
    EXPECT_TRUE(Enabled(*view, Cmd::kCmdActualSize));

    // The wheel option flips and is kept in the settings.
    const bool wheel = GetWheelZoomFlag();
    Run(*view, Cmd::kCmdZoomWheel);
    EXPECT_EQ(GetWheelZoomFlag(), !wheel);
    EXPECT_EQ(Checked(*view, Cmd::kCmdZoomWheel), !wheel);
    Run(*view, Cmd::kCmdZoomWheel);
    EXPECT_EQ(GetWheelZoomFlag(), wheel);

    // What needs a part of the program that is not there stays off and does nothing.
    for (int id : {Cmd::kCmdCopy}) {
        EXPECT_FALSE(Enabled(*view, id)) << id;
    }
    // Find, Find By Photo and Zoom To are always offered.
    for (int id : {Cmd::kCmdFind, Cmd::kCmdFindByPhoto, Cmd::kCmdZoomTo, Cmd::kCmdSaveAs}) {
        EXPECT_TRUE(Enabled(*view, id)) << id;
    }
    // Printing and the data export need only the chart (and a spreadsheet program, which the
    // writer stands for).
    for (int id : {Cmd::kCmdPrint, Cmd::kCmdPrintDirect, Cmd::kCmdPrintPreview, Cmd::kCmdExportData,
                   Cmd::kCmdSendToExcel}) {
        EXPECT_TRUE(Enabled(*view, id)) << id;
    }
    // Cut and Delete belong to edit fields; the chart having the focus offers neither.
    view->setFocus();
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCut));
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdDelete));
    view->GetSelection()->Clear();
    // Everything is selected so that a Delete acting on the chart would show. Triggering it with
    // the focus in the chart has to leave the selection count unchanged.
    Run(*view, Cmd::kCmdSelectAll);
    const int selected = view->GetSelection()->Count();
    view->GetCommands().Get(Cmd::kCmdDelete)->trigger();
    EXPECT_EQ(view->GetSelection()->Count(), selected);
}

TEST_F(ReaderViewTest, PanModeDragsWithoutSelectingAndZoomModeZoomsOnAPress)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // At 300 % the chart is larger than the viewport, and scrolling away from the origin leaves
    // room for the drag to move it.
    view->ZoomToFactorAtCentre(3.0f);
    const std::vector<CQVBox*> boxes = SceneBoxes(*view);
    ASSERT_FALSE(boxes.empty());
    QWidget* viewport = view->viewport();
    view->ScrollToPosition(200, 200);
    const QPoint start = viewport->rect().center();

    view->SetMouseMode(CQuorvinReaderView::kMousePan);
    const QPoint before = view->GetDeviceScrollPosition();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(view->IsPanning());
    // Built by hand so that the event carries the left button as held down while no button
    // changes, which is what a drag sends between press and release.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-40, -30)),
                     viewport->mapToGlobal(QPointF(start + QPoint(-40, -30))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(-40, -30));
    EXPECT_FALSE(view->IsPanning());
    EXPECT_NE(view->GetDeviceScrollPosition(), before);
    EXPECT_TRUE(view->GetSelection()->IsEmpty());
    // No context menu in the pan and zoom modes.
    EXPECT_EQ(view->BuildContextMenu(), nullptr);

    view->SetMouseMode(CQuorvinReaderView::kMouseZoomRect);
    EXPECT_EQ(view->BuildContextMenu(), nullptr);
    view->ZoomToFactorAtCentre(1.0f);
    // The release is queued before the press is sent, because the press may wait for it in a loop
    // of its own before returning; a release written after the press would then come too late.
    QTimer::singleShot(
        0, qApp, [&] { QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start); });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // A press and release at the same point spans no rectangle, so the view zooms in by one step,
    // from 1.0 to 1.25, and stays in zoom mode.
    EXPECT_FLOAT_EQ(view->GetZoomFactor(), 1.25f);
    EXPECT_EQ(view->GetMouseMode(), CQuorvinReaderView::kMouseZoomRect);
    EXPECT_TRUE(view->GetSelection()->IsEmpty());

    // Back in select mode a click selects, and a right click on another box replaces it.
    view->SetMouseMode(CQuorvinReaderView::kMouseSelect);
    view->ZoomToFactorAtCentre(1.0f);
    // Scrolling the box into sight moves it in the viewport, so the click asks for the centre
    // again and does not reuse the one computed here.
    view->EnsureRectVisible(QRect(CentreOf(*view, boxes[0]), QSize(1, 1)), std::nullopt);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CentreOf(*view, boxes[0]));
    EXPECT_TRUE(view->GetSelection()->Contains(boxes[0]));
}

TEST_F(ReaderViewTest, TheContextMenuFollowsTheSelection)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    QStringList shown;
    // Notes the menu's name where a real menu would open and wait for the user. Returning null
    // stands for closing it without a choice.
    CQuorvinReaderView::SetMenuRunner([&](QMenu& menu, QPoint) -> QAction* {
        shown.append(menu.objectName());
        return nullptr;
    });
    view->GetSelection()->Clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              view->viewport()->mapToGlobal(QPoint(5, 5)));
    // The same request is sent three times: with nothing selected, with everything selected, and
    // in pan mode. The last opens no menu, so two names are expected.
    QApplication::sendEvent(view->viewport(), &request);
    Run(*view, Cmd::kCmdSelectAll);
    QApplication::sendEvent(view->viewport(), &request);
    view->SetMouseMode(CQuorvinReaderView::kMousePan);
    QApplication::sendEvent(view->viewport(), &request);
    // The runner is static and captures a local list, so it is removed as soon as the requests are
    // done.
    CQuorvinReaderView::SetMenuRunner(nullptr);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("contextMenu141"), QStringLiteral("contextMenu142")}));

    view->SetMouseMode(CQuorvinReaderView::kMouseSelect);
    // The caller owns the menu that BuildContextMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(texts,
              (QStringList{"&Copy\tCtrl+C", "Copy C&ontents", "-", "&Select", "Select Le&vel(s)...",
                           "&Find...\tCtrl+F", "Find By P&hoto...\t Ctrl+E"}));
    // An entry runs the view's command.
    view->ClearSelection(true, true, true);
    // Entry 3 is Select, after Copy, Copy Contents and the separator. The selection was cleared
    // just before, so the first item of its submenu must be what fills it.
    menu->actions().at(3)->menu()->actions().at(0)->trigger();
    EXPECT_FALSE(view->GetSelection()->IsEmpty());
}

TEST_F(ReaderViewTest, TheStatusPaneCountsSelectedBoxesOfTheChartsPositions)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // The total in the pane is the number of positions in the chart, while the first number counts
    // selected boxes. The two are therefore found in different ways.
    const int positions = PositionCountOf(view->GetChartObject());
    ASSERT_GT(positions, 0);
    Run(*view, Cmd::kCmdSelectAll);
    const int selected = SelectedBoxCount(*view);
    ASSERT_GT(selected, 0);
    EXPECT_EQ(CountPane(), QStringLiteral("%1 of %2 boxes selected").arg(selected).arg(positions));
    view->ClearSelection(true, true, true);
    EXPECT_EQ(CountPane(), QStringLiteral("0 of %1 boxes selected").arg(positions));
    // Outside the element mode there is no text to show. The mode is put back at once because the
    // rest of the test needs it.
    view->GetSelection()->SetMode(1);
    EXPECT_TRUE(view->GetStatusText().isEmpty());
    view->GetSelection()->SetMode(CQVSelection::kModeElements);

    // A view that is not the active one leaves the pane alone.
    CQVRChildFrame* frame = m_app->GetDocManager()->FindFrame(m_document);
    ASSERT_TRUE(frame->AddChartPage(m_document, view->GetChartObject(), true));
    // Adding a page may make it the active one, so the first view is made active again before the
    // other one selects.
    frame->SetActiveView(view);
    auto* other = dynamic_cast<CQuorvinReaderView*>(frame->GetPageContainer()->GetPage(1));
    ASSERT_NE(other, nullptr);
    other->SelectByKind(kSelectAll);
    EXPECT_EQ(CountPane(), QStringLiteral("0 of %1 boxes selected").arg(positions));
}

TEST_F(ReaderViewTest, ShowBranchOfACoManagerShowsItsGroupAndAgainTheWholeChart)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CQVBox* coManager = nullptr;
    for (CQVBox* box : SceneBoxes(*view)) {
        // Looks for a co-manager whose box sits inside another box; that parent is the group box
        // whose position becomes the root of the branch.
        if (box->GetPositionKind() == kLinkCoManaged && box->GetParent() != nullptr) {
            coManager = box;
            break;
        }
    }
    ASSERT_NE(coManager, nullptr);
    XChPosition* group = coManager->GetParent()->GetPosition();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdShowBranch));
    // A second tab of the chart loses its selection with the first tab's Show Branch.
    CQVRChildFrame* frame = m_app->GetDocManager()->FindFrame(m_document);
    ASSERT_TRUE(frame->AddChartPage(m_document, view->GetChartObject(), true));
    auto* other = dynamic_cast<CQuorvinReaderView*>(frame->GetPageContainer()->GetPage(1));
    ASSERT_NE(other, nullptr);
    other->SelectByKind(kSelectAll);
    ASSERT_FALSE(other->GetSelection()->IsEmpty());
    // With nothing selected the command was off; with the co-manager alone selected it is on.
    view->SelectElement(coManager, true, true, false, true);
    ASSERT_TRUE(Enabled(*view, Cmd::kCmdShowBranch));
    Run(*view, Cmd::kCmdShowBranch);
    CQVChart* scene = view->GetChart();
    EXPECT_TRUE(scene->IsBuiltForBranch());
    // The branch starts at the group and not at the co-manager that was selected. Both tabs share
    // the scene, so the rebuild empties the selection of the other tab as well.
    EXPECT_EQ(scene->GetRootModelObject(), group);
    EXPECT_TRUE(Checked(*view, Cmd::kCmdShowBranch));
    EXPECT_TRUE(view->GetSelection()->IsEmpty());
    EXPECT_TRUE(other->GetSelection()->IsEmpty());
    EXPECT_EQ(other->GetChart(), scene);
    // The selection is empty now, yet the command still works, because while a branch is shown it
    // serves to go back to the whole chart.
    Run(*view, Cmd::kCmdShowBranch);
    EXPECT_FALSE(view->GetChart()->IsBuiltForBranch());
    EXPECT_FALSE(Checked(*view, Cmd::kCmdShowBranch));
}

TEST_F(ReaderViewTest, ShowLevelsCollapsesFromTheLevelDownAsOneUndoStep)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CProject& project = *m_document->GetProject();
    int levels = 0;
    view->GetChart()->GetLevelInfo(levels);
    // Three levels are the least this test needs: level 2 must have something to collapse, and the
    // dialog's third entry is chosen later.
    ASSERT_GE(levels, 3);
    const int steps = ReaderUndoSteps(project);

    // A level past the chart's depth, or below 1, does nothing.
    view->OnViewMessage(CQuorvinReaderView::kMsgShowLevel, 0);
    Run(*view, Cmd::kCmdShowLevel16);
    EXPECT_EQ(ReaderUndoSteps(project), steps);

    // The levels are noted before anything is collapsed, since the scene may hold other boxes
    // afterwards. Positions are the keys because they belong to the model.
    std::map<XChPosition*, int> levelOf;
    for (CQVBox* box : SceneBoxes(*view)) {
        if (box->GetPosition() != nullptr) {
            levelOf[box->GetPosition()] = box->GetLevel();
        }
    }
    const auto collapsed = [](XChPosition* position) {
        return (position->GetState(false) & kStateCollapsed) != 0;
    };
    // The level commands have consecutive ids, so the first plus 1 is level 2. Positions at level
    // 2 and deeper must then carry the collapsed state, and those at level 1 must not.
    Run(*view, Cmd::kCmdShowLevel1 + 1);
    EXPECT_EQ(ReaderUndoSteps(project), steps + 1);
    int deep = 0;
    for (const auto& [position, level] : levelOf) {
        if (position->GetLinkKind() == kLinkCoManaged) {
            continue;  // a co-manager follows its group box
        }
        EXPECT_EQ(collapsed(position), level >= 2) << level;
        // Counts the positions expected to be collapsed, so that the loop cannot pass on a chart
        // that has none.
        deep += level >= 2 ? 1 : 0;
    }
    EXPECT_GT(deep, 0);
    EXPECT_TRUE(view->GetSelection()->IsEmpty());
    {
        CCommitScope undo(&project);
        project.UndoRedoCommand(-1);
    }
    for (const auto& [position, level] : levelOf) {
        EXPECT_FALSE(collapsed(position)) << level;
    }

    // The dialog offers the chart's levels; its choice is shown.
    SDialogAnswer answer([](QDialog& dialog) {
        // The cast to a reference throws when another dialog is opened, so a wrong dialog fails
        // the test and is not answered blindly.
        auto& levelDialog = dynamic_cast<CShowLevelDlg&>(dialog);
        // Entries are numbered from 0 and levels from 1, so index 2 is level 3.
        levelDialog.LevelCombo()->setCurrentIndex(2);
        levelDialog.accept();
        return int(QDialog::Accepted);
    });
    Run(*view, Cmd::kCmdShowLevelsDialog);
    EXPECT_EQ(answer.shown, 1);
    // The earlier step was undone, so the count had gone back to its start and the dialog's choice
    // adds one.
    EXPECT_EQ(ReaderUndoSteps(project), steps + 1);
}

TEST_F(ReaderViewTest, AnItemOfTheLevelsMenuShowsThatLevel)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CProject& project = *m_document->GetProject();
    const int steps = ReaderUndoSteps(project);
    QMenu* levels = m_frame->GetMenu(QStringLiteral("levelsMenu"));
    ASSERT_NE(levels, nullptr);
    // Passes the menu to the frame as if it were about to open; the level items are looked for
    // only after that.
    m_frame->OnToolkitMenuMessage(levels);
    ASSERT_GE(levels->actions().size(), 2);
    levels->actions().at(1)->trigger();
    EXPECT_EQ(ReaderUndoSteps(project), steps + 1);
}

TEST_F(ReaderViewTest, ADoubleClickSelectsThePeersAndARightClickSelectsTheBoxUnder)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // A large viewport at half size brings many boxes into sight, which makes it likely that one
    // of them has peers.
    view->resize(2000, 1500);
    view->ZoomToFactorAtCentre(0.5f);
    view->ScrollToPosition(0, 0);
    // A box with peers, in sight.
    CQVBox* box = nullptr;
    CQVElementList peers;
    for (CQVBox* candidate : SceneBoxes(*view)) {
        // The list is reused for each candidate and must be emptied first. A candidate also has to
        // have its centre inside the viewport, or the click could not reach it.
        peers.RemoveAll();
        if (view->viewport()->rect().contains(CentreOf(*view, candidate)) &&
            view->CollectByKind(peers, kSelectPeers, candidate, CQVBoxList()) &&
            peers.GetCount() >= 2) {
            box = candidate;
            break;
        }
    }
    ASSERT_NE(box, nullptr);
    QWidget* viewport = view->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, CentreOf(*view, box));
    EXPECT_EQ(view->GetSelection()->GetPrimary(), box);
    for (CQVElement* peer : peers) {
        EXPECT_TRUE(view->GetSelection()->Contains(peer));
    }

    // At least two peers were required above, so one of them differs from the clicked box. The
    // loop keeps the last such peer.
    CQVBox* other = nullptr;
    for (CQVElement* peer : peers) {
        if (peer != box) {
            other = dynamic_cast<CQVBox*>(peer);
        }
    }
    ASSERT_NE(other, nullptr);
    view->ClearSelection(true, true, true);
    // Follows the selection through four right presses: an unselected box becomes the only one,
    // Ctrl adds the second, a press on a box already selected keeps both, and so does one near the
    // viewport's corner.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, CentreOf(*view, box));
    EXPECT_EQ(view->GetSelection()->Count(), 1);
    QTest::mousePress(viewport, Qt::RightButton, Qt::ControlModifier, CentreOf(*view, other));
    EXPECT_EQ(view->GetSelection()->Count(), 2);
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, CentreOf(*view, box));
    EXPECT_EQ(view->GetSelection()->Count(), 2);
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(view->GetSelection()->Count(), 2);
}

TEST_F(ReaderViewTest, TheShowLevelDialogPreselectsAClampedLevel)
{
    qvtest::EnsureReaderStarted();
    // A current level of 0 is raised to 1 and 9 is lowered to 5, the number of levels. With a
    // single level there is nothing to choose, so the list is empty and the answer is -1.
    const struct {
        int count;
        int current;
        int items;
        int chosen;
    } cases[] = {{5, 0, 5, 1}, {5, 3, 5, 3}, {5, 9, 5, 5}, {1, 1, 0, -1}};
    for (const auto& c : cases) {
        CShowLevelDlg dialog(QStringLiteral("Levels"), c.count, c.current);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Levels"));
        ASSERT_EQ(dialog.LevelCombo()->count(), c.items);
        if (c.items > 0) {
            EXPECT_EQ(dialog.LevelCombo()->itemText(0), QStringLiteral("Level: 1"));
        }
        dialog.accept();
        EXPECT_EQ(dialog.GetLevel(), c.chosen) << c.count << " " << c.current;
    }
}

TEST_F(ReaderViewTest, AChartOfOneLevelOpensNoShowLevelsDialog)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // The scene is told it has one level, which avoids the need for a second sample file.
    view->GetChart()->SetLevelCount(1);
    SDialogAnswer answer([](QDialog&) { return int(QDialog::Rejected); });
    Run(*view, Cmd::kCmdShowLevelsDialog);
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(ReaderViewTest, SelectLevelsSelectsCheckedLevelsAndRemembersThemPerDocument)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    std::vector<bool> offered;
    int check = 1;  // the row to check; -1 checks none
    // The answer captures by reference: the test changes the row to check between runs, and each
    // run stores what the dialog offered on opening.
    SDialogAnswer answer([&](QDialog& dialog) {
        auto& levels = dynamic_cast<CSelectLevelsDlg&>(dialog);
        offered.clear();
        for (int i = 0; i < levels.CheckList()->count(); ++i) {
            offered.push_back(levels.CheckList()->item(i)->checkState() == Qt::Checked);
        }
        // The offered state is read before this clears it, so each run sends back exactly the row
        // chosen by the test.
        levels.ClearAll();
        if (check >= 0) {
            levels.CheckList()->item(check)->setCheckState(Qt::Checked);
        }
        levels.accept();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(m_document->GetChosenLevels().empty());
    Run(*view, Cmd::kCmdSelectLevels);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_TRUE(std::none_of(offered.begin(), offered.end(), [](bool b) { return b; }));
    // Row 1 is the second row, and levels count from 1, so the document remembers level 2.
    EXPECT_EQ(m_document->GetChosenLevels(), (std::vector<int32_t>{2}));
    int atLevel2 = 0;
    for (CQVBox* box : SceneBoxes(*view)) {
        atLevel2 += box->GetLevel() == 2 ? 1 : 0;
        // Checked in both directions: boxes at level 2 are selected and all others are not.
        EXPECT_EQ(view->GetSelection()->Contains(box), box->GetLevel() == 2);
    }
    EXPECT_EQ(SelectedBoxCount(*view), atLevel2);

    // The next time offers the last choice; nothing checked clears the selection.
    check = -1;
    Run(*view, Cmd::kCmdSelectLevels);
    EXPECT_TRUE(offered[1]);
    EXPECT_TRUE(view->GetSelection()->IsEmpty());
    EXPECT_TRUE(m_document->GetChosenLevels().empty());

    // Another document starts with no levels chosen.
    check = 0;
    Run(*view, Cmd::kCmdSelectLevels);
    CQuorvinReaderView* second = OpenView(QStringLiteral("second.qvml"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(m_document->GetChosenLevels().empty());
}

TEST_F(ReaderViewTest, TheCheckListChecksAndClearsEveryItem)
{
    qvtest::EnsureReaderStarted();
    std::vector<int32_t> chosen{3};
    // The dialog refers to the caller's vector. It reads the checked levels from it and writes it
    // back only on accept.
    CSelectLevelsDlg dialog(4, chosen);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Levels"));
    ASSERT_EQ(dialog.CheckList()->count(), 4);
    EXPECT_EQ(dialog.CheckList()->item(2)->text(), QStringLiteral("Level 3"));
    EXPECT_EQ(dialog.CheckList()->item(2)->checkState(), Qt::Checked);
    // All rows are checked here, but reject drops that, so the vector still holds only 3.
    QTest::mouseClick(dialog.CheckAllButton(), Qt::LeftButton);
    dialog.reject();
    EXPECT_EQ(chosen, (std::vector<int32_t>{3}));
    // The dialog stays usable after the reject. Rows 0 and 3 are checked and accepted, which gives
    // levels 1 and 4 in row order.
    QTest::mouseClick(dialog.ClearAllButton(), Qt::LeftButton);
    dialog.CheckList()->item(0)->setCheckState(Qt::Checked);
    dialog.CheckList()->item(3)->setCheckState(Qt::Checked);
    dialog.accept();
    EXPECT_EQ(chosen, (std::vector<int32_t>{1, 4}));
}

TEST_F(ReaderViewTest, GroupsShowsTheChosenGroupOnlyForAChartWithACurrentGroup)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CProject& project = *m_document->GetProject();
    auto* chart = dynamic_cast<CChart*>(view->GetChartObject());
    ASSERT_NE(chart, nullptr);
    SDialogAnswer answer([](QDialog& dialog) {
        auto& groups = dynamic_cast<CSelectGroupDlg&>(dialog);
        groups.GroupCombo()->setCurrentIndex(groups.GroupCombo()->count() - 1);
        groups.accept();
        return int(QDialog::Accepted);
    });
    XPtr<XChExpGroup> current;
    // The comma runs GetRefGroup first, which fills the pointer, and then takes the pointer itself
    // as the result.
    const bool hadGroup = (chart->GetRefGroup(current), bool(current));
    // The sample decides whether this part runs. For a chart without a group the command must open
    // no dialog.
    if (!hadGroup) {
        Run(*view, Cmd::kCmdGroups);
        EXPECT_EQ(answer.shown, 0);
    }
    {
        CCommitScope step(&project);
        // Two groups with the ids 3 and 5 are created and the chart is put on 3, so that the last
        // entry of the dialog is a different group.
        ASSERT_NE(project.CreateObject(&project, kTypeRefGroup, 3, nullptr), nullptr);
        ASSERT_NE(project.CreateObject(&project, kTypeRefGroup, 5, nullptr), nullptr);
        const int32_t three = 3;
        chart->SetPropertyById(kChartPropRefGroup, &three, 0);
    }
    ASSERT_EQ(chart->GetRefGroup(current), 3);

    // The dialog lists the groups in the project's order and preselects the first for an
    // unknown id.
    CSelectGroupDlg unknown(&project, 77);
    ASSERT_GE(unknown.GroupCombo()->count(), 2);
    EXPECT_EQ(unknown.GroupCombo()->currentIndex(), 0);
    CSelectGroupDlg known(&project, 3);
    EXPECT_EQ(known.GroupCombo()->currentData().toInt(), 3);

    // The answer picks the last entry. Group 5 was created last and the list follows the project's
    // order, so the chart moves from 3 to 5.
    Run(*view, Cmd::kCmdGroups);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(chart->GetRefGroup(current), 5);
    // An id that no group has is refused, and the chart keeps group 5.
    EXPECT_FALSE(view->ApplyGroup(77));
    EXPECT_EQ(chart->GetRefGroup(current), 5);
    EXPECT_TRUE(view->OnViewMessage(CQuorvinReaderView::kMsgGroup, 3));
    EXPECT_EQ(chart->GetRefGroup(current), 3);
}

TEST_F(ReaderViewTest, ApplyToChartsAppliesAPropertyToOneOrEveryChartAsOneStep)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CProject& project = *m_document->GetProject();
    XPtr<XChart> made;
    {
        CCommitScope step(&project);
        XPtr<XIterator> scenarios;
        project.GetScenarios(&scenarios);
        XPtr<XObj> scenario;
        ASSERT_TRUE(scenarios->Next(scenario));
        ASSERT_TRUE(dynamic_cast<XChScenario*>(scenario.Get())
                        ->CreateChart(made, nullptr, nullptr, QStringLiteral("Other"), false));
    }
    // Asks for all style fields and reads one flag; a style that cannot be read counts as not
    // guarded.
    const auto guarded = [](XChart* chart) {
        CChartStyle style(CChartStyle::kAllFieldsMask);
        return chart->GetChartStyle(style) && style.chartFlag2 != 0;
    };
    XChart* shown = view->GetChartObject();
    // Charts start guarded.
    ASSERT_TRUE(guarded(shown));
    ASSERT_TRUE(guarded(made.Get()));
    // The mask names the one field this property carries, so applying it is meant to change that
    // flag and leave the rest of the style alone.
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> on(CChartStyle::kMaskChartFlag2);
    on.chartFlag2 = 1;
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> off(CChartStyle::kMaskChartFlag2);
    off.chartFlag2 = 0;
    const int steps = ReaderUndoSteps(project);
    // The last argument chooses the reach: false changes only the given chart, so the second one
    // keeps its guard.
    view->ApplyToCharts(shown, &off, false);
    EXPECT_FALSE(guarded(shown));
    EXPECT_TRUE(guarded(made.Get()));
    view->ApplyToCharts(shown, &on, true);
    EXPECT_TRUE(guarded(shown));
    view->ApplyToCharts(shown, &off, true);
    EXPECT_FALSE(guarded(shown));
    EXPECT_FALSE(guarded(made.Get()));
    // Three calls give three steps. Those that cover both charts count once each and not once per
    // chart.
    EXPECT_EQ(ReaderUndoSteps(project), steps + 3);
    // Without a chart nothing is applied and no empty step is recorded, even when all charts are
    // asked for.
    view->ApplyToCharts(nullptr, &on, true);
    EXPECT_EQ(ReaderUndoSteps(project), steps + 3);
}

TEST_F(ReaderViewTest, SelectElementsInADrawingProjectSkipsBoxesAndLines)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const std::vector<CQVBox*> boxes = SceneBoxes(*view);
    ASSERT_GE(boxes.size(), 2u);
    CQVElementList list;
    list.AddTail(boxes[0]);
    list.AddTail(boxes[1]);
    view->SelectElements(list, true);
    EXPECT_EQ(view->GetSelection()->Count(), 2);
    // These commands need selected boxes, so they are on after the first selection and off once
    // the drawing mode keeps the boxes out of it.
    const int boxCommands[] = {Cmd::kCmdSelectMultiRecord, Cmd::kCmdShowLevel1,
                               Cmd::kCmdShowLevelsDialog};
    for (int id : boxCommands) {
        EXPECT_TRUE(Enabled(*view, id)) << id;
    }
    m_document->GetProject()->SetProjectMode(kReaderDrawingMode);
    // The same list as before: only the project mode has changed, so the empty result comes from
    // that.
    view->SelectElements(list, true);
    EXPECT_TRUE(view->GetSelection()->IsEmpty());
    for (int id : boxCommands) {
        EXPECT_FALSE(Enabled(*view, id)) << id;
    }
}

TEST_F(ReaderViewTest, TheFindCallbackSelectsFoundPositionsAndAsksThroughItsHolder)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Declared before the callback so that it outlives it; the callback calls the holder once more
    // when it is destroyed.
    CFakeFindHolder holder;
    // The lookup is static and needed only while the callback is made. It is removed right after,
    // and the callback keeps using the holder it was given.
    CQuorvinReaderView::SetFindHolderLookup([&](CQuorvinReaderView&) { return &holder; });
    std::shared_ptr<nsFind::IFindCallback> callback;
    view->GenerateFindCallback(callback);
    CQuorvinReaderView::SetFindHolderLookup(nullptr);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(holder.registered, callback.get());
    ASSERT_NE(callback->GetSearchChart(), nullptr);

    // The selection area of an empty selection visits nothing; the sub-chart all positions.
    view->ClearSelection(true, true, true);
    int visited = 0;
    callback->ForEachPosition(nsFind::IFindCallback::kAreaSelection,
                              [&](XChPosition*) { ++visited; });
    EXPECT_EQ(visited, 0);
    std::vector<XChPosition*> positions;
    callback->ForEachPosition(nsFind::IFindCallback::kAreaSubChart,
                              [&](XChPosition* position) { positions.push_back(position); });
    EXPECT_GT(positions.size(), 2u);
    int whole = 0;
    callback->ForEachPosition(nsFind::IFindCallback::kAreaWholeChart,
                              [&](XChPosition*) { ++whole; });
    EXPECT_GE(whole, int(positions.size()));
    // An area the callback does not know visits nothing, so the counter stays at the 0 left by the
    // empty selection.
    callback->ForEachPosition(99, [&](XChPosition*) { ++visited; });
    EXPECT_EQ(visited, 0);

    // Three finds of two positions select exactly those two and empty the set.
    std::vector<XChPosition*> shown;
    for (CQVBox* box : SceneBoxes(*view)) {
        if (box->GetPosition() != nullptr && shown.size() < 2) {
            shown.push_back(box->GetPosition());
        }
    }
    ASSERT_EQ(shown.size(), 2u);
    // The count of finds is not reached through the interface, so the test goes to the concrete
    // class for it.
    auto* found = dynamic_cast<nsFind::FindCallback*>(callback.get());
    callback->ResetFound();
    callback->AddFound(shown[0]);
    callback->AddFound(shown[1]);
    // A position found twice is kept once, so three calls leave two finds.
    callback->AddFound(shown[0]);
    EXPECT_EQ(found->GetFoundCount(), 2u);
    callback->SelectFound();
    EXPECT_EQ(found->GetFoundCount(), 0u);
    EXPECT_EQ(SelectedBoxCount(*view), 2);
    visited = 0;
    callback->ForEachPosition(nsFind::IFindCallback::kAreaSelection,
                              [&](XChPosition*) { ++visited; });
    EXPECT_EQ(visited, 2);

    // The questions.
    holder.answer = nsFind::IFindHolderLink::kIdNo;
    EXPECT_FALSE(callback->AskUser(nsFind::IFindCallback::kAskContinueFromTop));
    holder.answer = nsFind::IFindHolderLink::kIdYes;
    EXPECT_TRUE(callback->AskUser(nsFind::IFindCallback::kAskContinueFromTop));
    ASSERT_EQ(holder.messages.size(), 2);
    EXPECT_EQ(holder.messages[0],
              QStringLiteral("You have reached the bottom of the chart. Do you want to continue "
                             "from the top?|Find|4"));
    holder.answer = nsFind::IFindHolderLink::kIdOk;
    EXPECT_TRUE(callback->AskUser(nsFind::IFindCallback::kAskReplaceCompleted));
    EXPECT_EQ(holder.messages.back(), QStringLiteral("Replace completed|Replace|0"));
    // An unknown question is answered with false and shows no message, so the number of messages
    // stays at 3.
    EXPECT_FALSE(callback->AskUser(7));
    EXPECT_EQ(holder.messages.size(), 3);

    // Going to a position selects its box; the callback leaves its holder when it goes.
    callback->GoToPosition(shown[1]);
    // Both sides are compared as pointers to the common base, since a position pointer could
    // differ in value from its base pointer.
    EXPECT_EQ(view->GetSelection()->GetPrimary()->GetData(), static_cast<XObj*>(shown[1]));
    // This is the last reference, so the callback is destroyed here and takes itself off its
    // holder.
    callback.reset();
    EXPECT_EQ(holder.registered, nullptr);
}

TEST_F(ReaderViewTest, TheLinkHelperIsCountedAndOpensOnlyChartLinks)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    XObj* made = nullptr;
    ASSERT_TRUE(view->CreateLinkOpenerHelper(&made));
    XPtr<XObj> helper;
    // The new object arrives as a bare pointer and is handed to a holder at once, so it is
    // released however the test ends.
    helper.Attach(made);
    auto* opener = dynamic_cast<ILinkOpenerHelper*>(made);
    ASSERT_NE(opener, nullptr);
    // The first link has a kind other than the chart kind and is refused for that; the second has
    // the right kind but names a file that does not exist.
    EXPECT_FALSE(opener->OpenLink(QStringLiteral("quorvin:sample.qvml"), nullptr, 3));
    EXPECT_FALSE(opener->OpenLink(QStringLiteral("quorvin:/no/such/file.qvml"), nullptr,
                                  CQuorvinReaderView::kLinkKindChart));
    EXPECT_EQ(opener->OnOpenFailed(), 0);
    // A hit of nothing gives no box tip.
    CHitTestInfo hit;
    EXPECT_FALSE(view->ShowBoxTip(hit));
}

TEST_F(ReaderViewTest, SendToExcelWritesTheSelectedBoxesElseTheChartsTree)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Counts the rows by their opening tags; the trailing space keeps longer tag names from
    // matching. An unreadable workbook gives -1, which cannot equal an expected row count.
    auto rowsOfWorkbook = [](const QString& path) {
        const qvxlsxtest::SWorkbookParts parts = qvxlsxtest::ReadWorkbookParts(path);
        return parts.ok ? int(parts.sheet.count(QStringLiteral("<row "))) : -1;
    };
    view->ClearSelection(true, true, true);
    int treeRows = 0;
    {
        qvtest::CSpreadsheetOpenCatcher catcher;
        Run(*view, Cmd::kCmdSendToExcel);
        ASSERT_TRUE(catcher.OpenedOneWorkbook());
        treeRows = rowsOfWorkbook(catcher.Opened()[0]);
    }
    // A header and a row per person of the chart.
    EXPECT_GT(treeRows, 2);

    Run(*view, Cmd::kCmdSelectAll);
    std::vector<XObj*> selected;
    view->GetSelection()->GetSelectedPositions(selected, true);
    int selectedPositions = 0;
    // The selection hands out objects of the model in general, and only positions are counted, as
    // each of them becomes one row.
    for (XObj* object : selected) {
        selectedPositions += dynamic_cast<XChPosition*>(object) != nullptr ? 1 : 0;
    }
    ASSERT_GT(selectedPositions, 0);
    qvtest::CSpreadsheetOpenCatcher catcher;
    Run(*view, Cmd::kCmdSendToExcel);
    ASSERT_TRUE(catcher.OpenedOneWorkbook());
    // One row for each selected position and one for the header.
    EXPECT_EQ(rowsOfWorkbook(catcher.Opened()[0]), selectedPositions + 1);
}

}  // namespace

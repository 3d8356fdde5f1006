// The reader's main window as a user sees it: the status bar, a window per document with a tab
// per chart, the dynamic menu lists, the side panels' first layout, the toolbar combos and the
// timer.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../app/FirstLightSupport.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "entities/XChScenario.h"
#include "model/CChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/CQVPalette.h"
#include "platform/settings/RegistryStore.h"
#include "scene/CQVChart.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "styles/CExpGroupStyle.h"
#include "styles/XPropT.h"
#include "ui/CQVRChildFrame.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/tabs/CReaderTabPageContainer.h"
#include "util/IQvImgMgr.h"
#include "util/ObjectNames.h"
#include "util/pictures/CQvImg.h"

namespace {

using namespace ywx;

// A panel that is only a window with its id.
class CFramePanel final : public QWidget, public CQVPalette {
public:
    CFramePanel(int id, IPaletteManager* owner, QWidget* parent)
        : QWidget(parent), CQVPalette(owner), m_id(id)
    {
    }
    int GetPaletteId() const override { return m_id; }
    QIcon GetIcon() const override { return {}; }
    void GetCaption(QString& out) const override { out = QStringLiteral("Panel %1").arg(m_id); }
    // The panel is widget and palette in one object, so its window is the object itself.
    QWidget* GetWnd() override { return this; }
    // The panel does not delete itself, so its life is left to its Qt parent.
    bool IsSelfDeleting() const override { return false; }

private:
    int m_id;
};

// Builds an application, a frame and a document manager that know each other, and offers helpers
// to open sample charts and to list charts and page captions in a form that can be compared.
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        qvtest::EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        // The application leaves window making to this fixture, which connects its own frame to
        // the document manager below.
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_frame->resize(900, 700);
        m_frame->show();
    }
    ~MainFrameTest() override
    {
        // The order matters: documents need the frame while they close, and the manager must
        // forget the frame before it is deleted.
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_frame.reset();
        ClearPaletteCreators();
    }
    // Puts a copy of the sample chart under the given name. QFile::copy does not overwrite, so
    // asking for the same name twice gives back the file as it already stands.
    QString Sample(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile::copy(qvtest::SampleChartPath(), path);
        return path;
    }
    // A failed open comes back as null, which the callers assert on before they use the document.
    CQuorvinReaderDoc* Open(const QString& name)
    {
        return m_app->GetDocManager()->OpenDocumentFile(Sample(name));
    }
    // Lists the charts of the first scenario in its order; without a scenario the list is empty.
    // The pointers do not keep the charts alive, so the list has to be read again after a chart is
    // deleted.
    static std::vector<XChart*> Charts(CProject& project)
    {
        std::vector<XChart*> charts;
        XPtr<XIterator> scenarios;
        project.GetScenarios(&scenarios);
        XPtr<XObj> first;
        if (!scenarios || !scenarios->Next(first)) {
            return charts;
        }
        XPtr<XIterator> list;
        dynamic_cast<XChScenario*>(first.Get())->GetCharts(list);
        XPtr<XObj> item;
        while (list && list->Next(item)) {
            charts.push_back(dynamic_cast<XChart*>(item.Get()));
        }
        return charts;
    }
    static QStringList Captions(CQVRChildFrame& frame)
    {
        QStringList captions;
        for (int i = 0; i < frame.GetPageContainer()->GetPageCount(); ++i) {
            captions.append(frame.GetPageContainer()->GetPageCaption(i));
        }
        return captions;
    }
    // Uses the same naming function that the menu test compares with, so that captions can be
    // checked against the names of the charts in order.
    static QStringList Names(const std::vector<XChart*>& charts)
    {
        QStringList names;
        for (XChart* chart : charts) {
            names.append(GetInterfaceObjectName(chart));
        }
        return names;
    }

    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
};

TEST_F(MainFrameTest, TheStatusBarHasTheMessagePaneAndTwoEmptyPanes)
{
    // Three indicators are expected: 0 for the message pane, followed by the ids of the two panes
    // looked up next.
    EXPECT_EQ(m_frame->GetStatusIndicators(), (std::vector<int>{0, 151, 101}));
    QLabel* selection = m_frame->GetStatusPane(CQVRMainFrame::kPaneSelection);
    QLabel* count = m_frame->GetStatusPane(CQVRMainFrame::kPaneCount);
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(selection->width(), 190);
    EXPECT_EQ(count->width(), 150);
    EXPECT_TRUE(selection->text().isEmpty());
    EXPECT_TRUE(count->text().isEmpty());
    const QString text = QStringLiteral("3 selected");
    EXPECT_TRUE(m_frame->SetStatusPaneText(CQVRMainFrame::kPaneCount, &text, true));
    EXPECT_EQ(count->text(), text);
    // A null text and an id without a pane are both refused with false.
    EXPECT_FALSE(m_frame->SetStatusPaneText(CQVRMainFrame::kPaneCount, nullptr, true));
    EXPECT_FALSE(m_frame->SetStatusPaneText(59137, &text, true));
    // The text is a web address and must reach the message pane unchanged.
    m_frame->SetStatusMessage(QStringLiteral("http://example.org"), false);
    EXPECT_EQ(m_frame->GetStatusPaneText(0), QStringLiteral("http://example.org"));
}

TEST_F(MainFrameTest, EachDocumentIsAMaximisedWindowWithATabPerChartInScenarioOrder)
{
    CQuorvinReaderDoc* first = Open(QStringLiteral("first.qvml"));
    ASSERT_NE(first, nullptr);
    CQVRChildFrame* frame = m_app->GetDocManager()->FindFrame(first);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    ASSERT_NE(Open(QStringLiteral("second.qvml")), nullptr);
    // The second document adds a window and does not take over the first one's.
    EXPECT_EQ(m_frame->GetMdiArea()->subWindowList().size(), 2);
    CProject& project = *first->GetProject();
    {
        // The scope ends with this block, so the new charts are complete before SyncPages looks at
        // the project.
        CCommitScope step(&project);
        XPtr<XIterator> scenarios;
        project.GetScenarios(&scenarios);
        XPtr<XObj> scenario;
        ASSERT_TRUE(scenarios->Next(scenario));
        for (const char* title : {"Sales", "Works"}) {
            XPtr<XChart> made;
            ASSERT_TRUE(
                dynamic_cast<XChScenario*>(scenario.Get())
                    ->CreateChart(made, nullptr, nullptr, QString::fromLatin1(title), false));
            project.SetNameOf(made.Get(), XVariant::InitString(QString::fromLatin1(title)));
        }
    }
    frame->SyncPages(first);
    std::vector<XChart*> charts = Charts(project);
    // The sample brings one chart and the block above adds two.
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ(Captions(*frame), Names(charts));
    // The page number of a chart equals its place in the scenario, counted from 0.
    for (size_t i = 0; i < charts.size(); ++i) {
        EXPECT_EQ(frame->FindChartPage(charts[i]), int(i));
    }

    // Pages swap to where their charts stand; a renamed chart's caption follows at the sync.
    ASSERT_TRUE(frame->MoveChartPage(charts[2], 0));
    EXPECT_EQ(frame->FindChartPage(charts[2]), 0);
    // A chart already on the wanted page moves nothing and gives false, and so does page 3, since
    // the last of three pages is 2.
    EXPECT_FALSE(frame->MoveChartPage(charts[2], 0));
    EXPECT_FALSE(frame->MoveChartPage(charts[2], 3));
    {
        CCommitScope step(&project);
        project.SetNameOf(charts[1], XVariant::InitString(QStringLiteral("Renamed")));
    }
    frame->SyncPages(first);
    EXPECT_EQ(Captions(*frame), Names(charts));
    EXPECT_EQ(frame->GetPageContainer()->GetPageCaption(1), QStringLiteral("Renamed"));

    // A chart shown last that leaves the scenario loses its page; the document stays open.
    CQuorvinReaderView* shown = frame->ActivateChartPage(charts[2]);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(frame->GetActiveView(), shown);
    {
        CCommitScope step(&project);
        project.ExecuteCommand(XCommand::XCommandWithObject(kCmdDeleteObjects, nullptr, charts[2]));
    }
    frame->SyncPages(first);
    // The old list still holds the deleted chart's address, so it is replaced before anything is
    // compared.
    charts = Charts(project);
    EXPECT_EQ(Captions(*frame), Names(charts));
    EXPECT_EQ(frame->GetPageContainer()->GetPageCount(), int(charts.size()));
    // The document must still have the same frame, not a new one made in its place.
    EXPECT_TRUE(m_app->GetDocManager()->FindFrame(first) == frame);
}

TEST_F(MainFrameTest, ActivatingAnotherDocumentTellsItsViewTheViewBefore)
{
    CQuorvinReaderDoc* first = Open(QStringLiteral("first.qvml"));
    CQuorvinReaderDoc* second = Open(QStringLiteral("second.qvml"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CQVRChildFrame* firstFrame = m_app->GetDocManager()->FindFrame(first);
    CQVRChildFrame* secondFrame = m_app->GetDocManager()->FindFrame(second);
    // The second window is activated explicitly, so the later switch to the first is a real change
    // whatever order the opening left.
    m_frame->ActivateChildFrame(secondFrame);
    EXPECT_EQ(m_frame->GetActiveChildFrame(), secondFrame);
    EXPECT_EQ(m_frame->GetActiveChartView(), secondFrame->GetActiveView());
    m_frame->ActivateChildFrame(firstFrame);
    EXPECT_EQ(m_frame->GetActiveChildFrame(), firstFrame);
    // The application's idea of the active document has to follow the window, not only the frame's
    // own.
    EXPECT_EQ(m_app->GetActiveDocument(), first);
    // Opening an open file brings its window forward.
    EXPECT_EQ(m_app->GetDocManager()->OpenDocumentFile(second->GetPathName()), second);
    EXPECT_EQ(m_frame->GetActiveChildFrame(), secondFrame);
}

TEST_F(MainFrameTest, TheChartListAndLevelsFollowTheActiveView)
{
    QMenu* charts = m_frame->GetMenu(QStringLiteral("chartListMenu"));
    QMenu* chart = m_frame->GetMenu(QStringLiteral("chartMenu"));
    ASSERT_NE(charts, nullptr);
    // Without a chart view the list stays a disabled placeholder.
    m_frame->OnToolkitMenuMessage(chart);
    EXPECT_FALSE(chart->actions().front()->isEnabled());
    m_frame->OnToolkitMenuMessage(charts);
    // The empty list keeps one entry, known by the placeholder id in its data.
    ASSERT_EQ(charts->actions().size(), 1);
    EXPECT_EQ(charts->actions().front()->data().toInt(), CQVRMainFrame::kChartPlaceholder);

    CQuorvinReaderDoc* document = Open(QStringLiteral("first.qvml"));
    ASSERT_NE(document, nullptr);
    m_frame->OnToolkitMenuMessage(chart);
    EXPECT_TRUE(chart->actions().front()->isEnabled());
    // The menu is filled twice because a second opening must replace the entries. If they were
    // added again, the count would no longer match the number of charts.
    for (int opening = 0; opening < 2; ++opening) {
        m_frame->OnToolkitMenuMessage(charts);
        const std::vector<XChart*> all = Charts(*document->GetProject());
        ASSERT_EQ(charts->actions().size(), int(all.size()));
        QAction* item = charts->actions().front();
        EXPECT_EQ(item->data().toInt(), CQVRMainFrame::kFirstChartItem);
        EXPECT_EQ(item->text(), GetInterfaceObjectName(all.front()));
        EXPECT_TRUE(item->isChecked());
        // The map leads from the command id to the chart, so the entry and the chart it opens must
        // be filled in together.
        EXPECT_EQ(m_frame->GetChartCommands().at(CQVRMainFrame::kFirstChartItem), all.front());
    }

    QMenu* levels = m_frame->GetMenu(QStringLiteral("levelsMenu"));
    ASSERT_NE(levels, nullptr);
    m_frame->OnToolkitMenuMessage(levels);
    int count = 0;
    // The level count comes back through the argument. The returned value, the level now shown, is
    // not needed here.
    m_frame->GetActiveChartView()->GetChart()->GetLevelInfo(count);
    // Deeper charts are listed only in part and have a test of their own, so the exact comparison
    // applies up to the limit.
    if (count <= CMainFrameBase::kMaxListedLevels) {
        ASSERT_EQ(levels->actions().size(), count);
        for (int j = 1; j <= count; ++j) {
            EXPECT_EQ(levels->actions().at(j - 1)->text(), QString::number(j));
            // Levels count from 1 and their ids from 32837, so level 1 has 32837 and level 3 has
            // 32839.
            EXPECT_EQ(levels->actions().at(j - 1)->data().toInt(), 32837 + j - 1);
        }
    }
}

TEST_F(MainFrameTest, AChartOfMoreThanSixteenLevelsListsSixteenBeforeTheRestOfTheMenu)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("deep.qvml"));
    ASSERT_NE(document, nullptr);
    CQVView* view = m_frame->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    CProject& project = *document->GetProject();
    XChart* chart = view->GetChartObject();
    ASSERT_NE(chart, nullptr);
    XPtr<XChPosition> last(chart->GetRootPosition());
    ASSERT_TRUE(last);
    // Each round starts from the position made in the round before, so the twenty positions form
    // one deep chain and do not all hang on the root.
    for (int i = 0; i < 20; ++i) {
        // Each position is committed before the next round builds on it.
        CCommitScope step(&project);
        XPtr<XChPosition> made;
        ASSERT_TRUE(last->CreateRelative(2, &made));
        last = made;
    }
    // Saved and opened again: a chart of more than sixteen levels as a file brings it.
    const QString path = m_dir.filePath(QStringLiteral("deep.qvx"));
    ASSERT_EQ(SaveProjectToFile(&project, &path, kFormatByExtension, false), kFileOk);
    ASSERT_NE(m_app->GetDocManager()->OpenDocumentFile(path), nullptr);
    // The view is asked for again, because the saved file opens as another document and the
    // earlier pointer belongs to the first one.
    view = m_frame->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    // Unlike update, repaint paints at once, so the level count is read after the new view has
    // been drawn.
    view->viewport()->repaint();
    int count = 0;
    const int shown = view->GetChart()->GetLevelInfo(count);
    // Without more than sixteen levels the checks below would say nothing about the limit.
    ASSERT_GT(count, CMainFrameBase::kMaxListedLevels);

    QMenu* levels = m_frame->GetMenu(QStringLiteral("levelsMenu"));
    ASSERT_NE(levels, nullptr);
    const QList<QAction*> before = levels->actions();
    ASSERT_GE(before.size(), 2);
    // Only the text is kept, because filling the menu may replace its actions and leave the old
    // pointers unusable.
    const QString lastText = before.back()->text();
    for (int opening = 0; opening < 2; ++opening) {
        m_frame->OnToolkitMenuMessage(levels);
        const QList<QAction*> items = levels->actions();
        // One entry of the original menu gives way to the sixteen levels. A menu of 3 entries
        // would thus have 16 + 3 - 1 = 18, and the second opening must give the same number.
        ASSERT_EQ(items.size(), CMainFrameBase::kMaxListedLevels + before.size() - 1);
        for (int j = 1; j <= CMainFrameBase::kMaxListedLevels; ++j) {
            EXPECT_EQ(items.at(j - 1)->text(), QString::number(j));
            EXPECT_EQ(items.at(j - 1)->data().toInt(), 32837 + j - 1);
            // Only the level the view shows is checked; with a shown level above sixteen, none of
            // the listed entries is.
            EXPECT_EQ(items.at(j - 1)->isChecked(), j == shown);
        }
        // The rest of the submenu stays after the sixteen levels.
        EXPECT_TRUE(items.at(CMainFrameBase::kMaxListedLevels)->isSeparator());
        EXPECT_EQ(items.back()->text(), lastText);
    }
}

TEST_F(MainFrameTest, TheGroupListShowsFlaggedGroupsAndAppliesTheChosenOne)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("groups.qvml"));
    ASSERT_NE(document, nullptr);
    CProject& project = *document->GetProject();
    // The concrete chart type is needed for setting and reading the group property below.
    auto* chart = dynamic_cast<CChart*>(m_frame->GetActiveChartView()->GetChartObject());
    ASSERT_NE(chart, nullptr);
    {
        CCommitScope step(&project);
        for (const int32_t id : {3, 4, 5}) {
            CDataUnknown* group = project.CreateObject(&project, kTypeRefGroup, id, nullptr);
            ASSERT_NE(group, nullptr);
            // Group 4 is no group of the list: its style does not set the group flag.
            XPropAuto<CPropT<CExpGroupStyle, kPropExpGroupStyle>> style(
                CExpGroupStyle::kMaskGroupFlag);
            style.groupFlag = id == 4 ? 0 : 1;
            group->SetStyle(&style);
        }
        const int32_t three = 3;
        // The property is passed by address, so the value needs a variable that lives through the
        // call.
        chart->SetPropertyById(kChartPropRefGroup, &three, 0);
    }
    QMenu* groups = m_frame->GetMenu(QStringLiteral("groupsMenu"));
    ASSERT_NE(groups, nullptr);
    m_frame->OnToolkitMenuMessage(groups);
    std::vector<int> listed;
    QAction* five = nullptr;
    // The menu also holds entries that are no groups. Those whose id is not in the command map are
    // skipped.
    for (QAction* action : groups->actions()) {
        const auto it = m_frame->GetGroupCommands().find(action->data().toInt());
        if (it == m_frame->GetGroupCommands().end()) {
            continue;
        }
        EXPECT_GE(action->data().toInt(), CQVRMainFrame::kFirstGroupItem);
        // Group 3 was applied to the chart above, so its entry alone carries the check mark.
        EXPECT_EQ(action->isChecked(), it->second == 3);
        listed.push_back(it->second);
        if (it->second == 5) {
            five = action;
        }
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), 3), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), 4), listed.end());
    ASSERT_NE(five, nullptr);
    // Triggering the entry goes the same way as a user's choice: the frame finds group 5 by the
    // command id and applies it to the active chart.
    five->trigger();
    XPtr<XChExpGroup> current;
    // The group's id is the return value, while the group object itself comes back through the
    // argument.
    EXPECT_EQ(chart->GetRefGroup(current), 5);
}

TEST_F(MainFrameTest, ZoomComboValuesGoToTheActiveViewAsQueuedCalls)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("first.qvml"));
    ASSERT_NE(document, nullptr);
    CQVView* view = m_frame->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    // The combo sends percent and the view keeps a factor, so 200 becomes 2.0.
    m_frame->OnComboValue(200, CQVRMainFrame::kComboZoom);
    // Posted: nothing happens until the event is handled.
    EXPECT_NE(view->GetZoomFactor(), 2.0f);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(view->GetZoomFactor(), 2.0f);
    // This id is not the zoom combo's. Taken as zoom, 50 would give 0.5, so an unchanged 2.0 shows
    // that the value was ignored.
    m_frame->OnComboValue(50, 32999);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(view->GetZoomFactor(), 2.0f);
}

TEST_F(MainFrameTest, RecentDocumentsFollowTheCount)
{
    m_app->AddToRecentFileList(QStringLiteral("/charts/one.qvml"));
    m_app->AddToRecentFileList(QStringLiteral("/charts/two.qvml"));
    // The count limits what the frame offers, not only what is added later: two files are stored
    // but one is reported.
    m_app->m_recentListCount = 1;
    EXPECT_EQ(m_frame->GetRecentCount(), 1);
    QString text = QStringLiteral("unchanged");
    // The file added last comes first, so index 0 is the second path.
    m_frame->GetRecentItem(0, text);
    EXPECT_EQ(text, QStringLiteral("/charts/two.qvml"));
    text = QStringLiteral("unchanged");
    // Index 2 is past the end, and the frame signals this by leaving the caller's text as it was.
    m_frame->GetRecentItem(2, text);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST_F(MainFrameTest, TheFirstLayoutShowsOnlyWelcomeAndTogglesShowAndHidePanels)
{
    // Creators are registered for all ids from 100 to 112, so a panel that does not appear was
    // left out by the frame and not for want of a creator.
    for (const int id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}) {
        // The id is captured by value because the creator runs later, after the loop variable is
        // gone.
        RegisterPaletteCreator(id, [id](IPaletteManager* owner, QWidget* parent, XChartApp*) {
            return static_cast<CQVPalette*>(new CFramePanel(id, owner, parent));
        });
    }
    // Panels are made from the registered creators, so the registration has to come first.
    m_frame->CreatePanels();
    nmQVUI::CPaletteManager& palettes = *m_frame->GetPaletteManager();
    EXPECT_TRUE(palettes.IsPaletteVisible(CQVPalette::kWelcome, false));
    for (const int hidden : {104, 100, 102, 101, 108, 110, 112, 106, 111}) {
        EXPECT_FALSE(palettes.IsPaletteVisible(hidden, false)) << hidden;
    }
    for (const int none : {103, 105, 109}) {
        // These three ids have creators as well, yet the frame itself must decline to make them.
        EXPECT_EQ(m_frame->CreatePalette(none, &palettes, m_frame.get()), nullptr);
    }
    EXPECT_EQ(m_frame->dockWidgetArea(palettes.FindBar(CQVPalette::kWelcome)),
              Qt::RightDockWidgetArea);
    // The Comments panel is hidden at first but already has its bar, so its place can be checked
    // before it is shown.
    EXPECT_EQ(m_frame->dockWidgetArea(palettes.FindBar(CQVPalette::kComments)),
              Qt::BottomDockWidgetArea);
    EXPECT_TRUE(palettes.FindBar(CQVPalette::kFindByPhoto)->isFloating());
    // CreatePanels must leave the timer running, since the timer later passes finished downloads
    // on.
    EXPECT_TRUE(m_frame->GetTimer()->isActive());

    QAction* toggle = m_frame->GetCommand(32812);
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    // Showing and hiding may finish through queued events, so they are handled before the
    // visibility is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(palettes.IsPaletteVisible(CQVPalette::kProfile, false));
    QMenu* panels = m_frame->GetMenu(QStringLiteral("panelsMenu"));
    // The signal is sent by hand in place of opening the menu. The check marks are brought up to
    // date at that moment.
    emit panels->aboutToShow();
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(palettes.IsPaletteVisible(CQVPalette::kProfile, false));

    // A right click on a panel's title offers the panel list with the shown panels checked.
    std::unique_ptr<QMenu> list(m_frame->createPopupMenu());
    // Qt hands the popup menu to its caller, so the smart pointer above deletes it at the end of
    // the test.
    QStringList texts;
    QAction* welcome = nullptr;
    for (QAction* action : list->actions()) {
        // The panel list ends at the first separator; entries after it are not compared.
        if (action->isSeparator()) {
            break;
        }
        texts.append(action->text());
        // Profile was hidden again above, so Welcome, with the id 32816, is the only panel still
        // shown.
        EXPECT_EQ(action->isChecked(), action->data().toInt() == 32816)
            << action->text().toStdString();
        if (action->data().toInt() == 32816) {
            welcome = action;
        }
    }
    // The comparison covers the order as well as the texts. An ampersand marks the letter used as
    // the keyboard shortcut.
    EXPECT_EQ(texts, (QStringList{"&Welcome", "&Directory", "&Profile", "&Reports", "&Sub-charts",
                                  "Sear&ch", "&Comments", "&Tree", "Summary"}));
    ASSERT_NE(welcome, nullptr);
    welcome->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(palettes.IsPaletteVisible(CQVPalette::kWelcome, false));
}

TEST_F(MainFrameTest, WithoutRegisteredPanelsNoPanelIsMade)
{
    // No creator is registered here, and the fixture clears those of earlier tests, so the result
    // does not depend on the test order.
    m_frame->CreatePanels();
    EXPECT_EQ(m_frame->GetPaletteManager()->FindBar(CQVPalette::kWelcome), nullptr);
    EXPECT_TRUE(m_frame->findChildren<QDockWidget*>().isEmpty() ||
                m_frame->GetPaletteManager()->GetPalette(CQVPalette::kWelcome) == nullptr);
}

TEST_F(MainFrameTest, TheTimerSendsOnlyProjectsWithPendingNoticesACommand)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("first.qvml"));
    ASSERT_NE(document, nullptr);
    CProject& project = *document->GetProject();
    XPtr<XIterator> before;
    project.GetUndoSteps(&before);
    // The project may give no iterator at all, which counts as zero steps.
    const int steps = before ? before->GetCount() : 0;
    ASSERT_FALSE(project.HasPendingDownloads());
    // The tick is called directly, so the test does not have to wait for the interval of the real
    // timer.
    m_frame->OnTimer();
    XPtr<XIterator> after;
    project.GetUndoSteps(&after);
    // A command to the project could leave an undo step, so an equal count shows that an idle
    // project was left alone.
    EXPECT_EQ(after ? after->GetCount() : 0, steps);
}

TEST_F(MainFrameTest, AFinishedDownloadIsShownAtTheNextTick)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("first.qvml"));
    ASSERT_NE(document, nullptr);
    CProject& project = *document->GetProject();
    IQvImgMgr* pictures = project.GetPictureManager();
    ASSERT_NE(pictures, nullptr);
    // A web picture whose download the manager reports ended: nothing else happens in the
    // chart, and the picture must still reach it.
    auto* picture = static_cast<CQvImg*>(
        pictures->GetUrlPicture(QStringLiteral("http://127.0.0.1:9/photo.png"), true));
    ASSERT_NE(picture, nullptr);
    // The end of the download is reported in the manager's place, so no real transfer has to
    // succeed. The notice then waits in the project until the next tick.
    project.OnDownloaded(picture, 1);
    ASSERT_TRUE(project.HasPendingDownloads());
    m_frame->OnTimer();
    // The tick has to take the notice off the project, or each later tick would handle it again.
    EXPECT_FALSE(project.HasPendingDownloads());
}

TEST_F(MainFrameTest, AForcedCloseClosesEveryDocumentWithoutAsking)
{
    ASSERT_NE(Open(QStringLiteral("first.qvml")), nullptr);
    ASSERT_NE(Open(QStringLiteral("second.qvml")), nullptr);
    // A question to the user would block the test, as nobody is there to answer it. Returning from
    // this call is therefore part of what is checked.
    m_frame->OnForcedClose();
    EXPECT_FALSE(m_app->GetDocManager()->HasDocuments());
    // The windows must be gone together with their documents, and the frame itself no longer
    // shown.
    EXPECT_TRUE(m_frame->GetMdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(m_frame->isVisible());
}

}  // namespace

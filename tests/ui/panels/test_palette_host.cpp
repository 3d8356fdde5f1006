/*
 * Checks how a CPaletteManager creates, shows, hides, tabs, saves and restores dock bars in a test
 * frame, and how commands, activation and release pass between it and the panels in those bars.
 * Tests that need the usual layout take a frame from MakeFrame and drive that frame's host. The
 * fake panels record the calls they receive, and the tests compare those records. Qt settles dock
 * layout and tabs through its event loop, so processEvents stands between an action and a check
 * that depends on the settled result.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "PaletteHostFakes.h"
#include "ui/panels/CPaletteHolderBar.h"

using namespace qvtest;
using nmQVUI::CPaletteHolderBar;
using nmQVUI::CPaletteManager;
using ywx::CQVPalette;

namespace {

class PaletteHostTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget, and the fixture's constructor runs ahead of
    // the test body.
    PaletteHostTest() { EnsureHostTestApp(); }

    // A frame with the main frame's three groups, shown and active.
    std::unique_ptr<CHostTestFrame> MakeFrame(bool show = true)
    {
        auto frame = std::make_unique<CHostTestFrame>();
        frame->move(0, 0);
        // EXPECT rather than ASSERT: gtest's fatal checks need a function that returns void, and
        // this one returns the frame.
        EXPECT_EQ(frame->Host().CreatePalettes(CPaletteManager::FrameLayout()), 0);
        if (show) {
            frame->show();
            // Keyboard focus lands on a widget only in the active window, so the tests that read
            // QApplication::focusWidget() depend on this wait. Pass false where focus plays no
            // part.
            frame->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        }
        return frame;
    }
};

}  // namespace

TEST_F(PaletteHostTest, FirstStartLayout)
{
    auto frame = MakeFrame();
    CPaletteManager& host = frame->Host();
    // Bar ids follow creation order, not panel numbers: 107 comes first and gets kFirstBarId, 106
    // is ninth and gets kFirstBarId + 8. Reordering the frame layout therefore shifts the ids and
    // object names.
    const int order[] = {107, 104, 100, 102, 101, 108, 110, 112, 106, 111};
    for (int i = 0; i < 10; ++i) {
        CPaletteHolderBar* bar = host.FindBar(order[i]);
        ASSERT_TRUE(bar) << order[i];
        EXPECT_EQ(bar->GetControlId(), CPaletteManager::kFirstBarId + i);
        EXPECT_EQ(bar->objectName(), QString::number(CPaletteManager::kFirstBarId + i));
        // True for 107 alone, so a first start shows one panel and leaves the other nine hidden.
        EXPECT_EQ(host.IsPaletteVisible(order[i], false), order[i] == 107) << order[i];
    }
    CPaletteHolderBar* welcome = host.FindBar(107);
    EXPECT_EQ(welcome->GetDockSide(), CPaletteHolderBar::kRight);
    EXPECT_EQ(welcome->width(), 335);
    EXPECT_EQ(welcome->GetDockState(), CPaletteHolderBar::kDocked);
    CPaletteHolderBar* photo = host.FindBar(106);
    EXPECT_EQ(photo->GetDockSide(), CPaletteHolderBar::kFloating);
    EXPECT_EQ(photo->GetDockState(), CPaletteHolderBar::kFloatingState);
    EXPECT_EQ(host.FindBar(111)->GetDockSide(), CPaletteHolderBar::kBottom);
    EXPECT_TRUE(host.IsReportsOrSummaryBar(host.FindBar(102)->GetControlId()));
    EXPECT_TRUE(host.IsReportsOrSummaryBar(host.FindBar(112)->GetControlId()));
    EXPECT_FALSE(host.IsReportsOrSummaryBar(0));
    // 111 starts hidden, so its height is read after it is shown and the layout has run.
    host.ShowPalette(111);
    QApplication::processEvents();
    EXPECT_EQ(host.FindBar(111)->height(), 200);

    // The frame's menu of bars never lists the Find by Photo bar.
    std::unique_ptr<QMenu> bars(frame->createPopupMenu());
    ASSERT_TRUE(bars);
    for (QAction* action : bars->actions()) {
        // An action for the bar may exist as long as it is hidden, so hidden actions are passed
        // over.
        if (action->isVisible()) {
            EXPECT_NE(action->text(), QStringLiteral("Panel 106"));
        }
    }
}

TEST_F(PaletteHostTest, RefusedPanelEndsCreationAndKeepsTheBarsMade)
{
    CHostTestFrame frame;
    // 102 is fourth in the layout, after 107, 104 and 100. Its refusal ends creation with -1: the
    // earlier panels stay available from the host, while 111, last in the order, is not made.
    frame.refuse = {102};
    EXPECT_EQ(frame.Host().CreatePalettes(CPaletteManager::FrameLayout()), -1);
    EXPECT_TRUE(frame.Host().GetPalette(107));
    EXPECT_TRUE(frame.Host().GetPalette(100));
    EXPECT_EQ(frame.Host().GetPalette(102), nullptr);
    EXPECT_EQ(frame.Host().GetPalette(111), nullptr);
    EXPECT_EQ(frame.Host().GetPalette(103), nullptr);
    frame.Host().ShowPalette(103);  // nothing to show
}

TEST_F(PaletteHostTest, FloatingGroupsArePlacedOverTheirFrame)
{
    CHostTestFrame frame;
    frame.setGeometry(0, 0, 1000, 800);
    nmQVUI::SPaletteGroup group;
    group.entries = {{CQVPalette::kProfile, true}};
    group.docked = false;
    // Copied after docked was cleared, so this group floats as well.
    nmQVUI::SPaletteGroup search = group;
    search.entries = {{CQVPalette::kSearch, true}};
    ASSERT_EQ(frame.Host().CreatePalettes({group, search}), 0);
    const QRect outer = frame.frameGeometry();
    CPaletteHolderBar* profile = frame.Host().FindBar(CQVPalette::kProfile);
    // The amounts subtracted, 200 and 140, are half the bar's 400 by 280. With an outer size of
    // 1000 by 800 the bar starts at (400, 330) from the frame's corner, which is right of and
    // below the centred position (300, 260).
    EXPECT_EQ(profile->pos() - outer.topLeft(),
              QPoint((outer.width() - 200) / 2, (outer.height() - 140) / 2));
    EXPECT_EQ(profile->size(), QSize(400, 280));
    EXPECT_EQ(frame.Host().FindBar(CQVPalette::kSearch)->GetFloatingSize(), QSize(400, 400));
}

TEST_F(PaletteHostTest, ShowFocusesAndSelectsToggleDoesNeither)
{
    auto frame = MakeFrame();
    CPaletteManager& host = frame->Host();
    // Toggling shows 104 as a tab behind 107. The second argument of IsPaletteVisible tells the
    // two cases apart: false accepts a panel whose tab is not selected, true asks for the selected
    // one.
    host.TogglePalette(104);
    QApplication::processEvents();
    EXPECT_TRUE(host.IsPaletteVisible(104, false));
    EXPECT_FALSE(host.IsPaletteVisible(104, true));
    EXPECT_TRUE(host.IsPaletteVisible(107, true));
    EXPECT_FALSE(host.FindBar(104)->isAncestorOf(QApplication::focusWidget()));

    // Unlike the toggle, ShowPalette selects the tab, which puts 107 behind it, and moves the
    // focus inside the bar.
    host.ShowPalette(100);
    QApplication::processEvents();
    EXPECT_TRUE(host.IsPaletteVisible(100, true));
    EXPECT_FALSE(host.IsPaletteVisible(107, true));
    EXPECT_TRUE(host.FindBar(100)->isAncestorOf(QApplication::focusWidget()));

    // 104 is still shown behind 100, so a second toggle hides it instead of bringing it forward.
    host.TogglePalette(104);
    EXPECT_FALSE(host.IsPaletteVisible(104, false));
}

TEST_F(PaletteHostTest, ShownStateReachesThePanelOnChangesOnly)
{
    auto frame = MakeFrame();
    CFakePalette* welcome = frame->Panel(107);
    ASSERT_TRUE(welcome);
    frame->Host().ShowPalette(107);  // already shown
    frame->Host().HidePalette(107);
    frame->Host().ShowPalette(107);
    // Three calls give two records: showing a visible panel reports nothing, then the hide gives
    // false and the show gives true.
    EXPECT_EQ(welcome->shownCalls, (std::vector<bool>{false, true}));

    frame->Host().OnFrameActivate(true);
    EXPECT_EQ(welcome->activations, std::vector<bool>{true});
    // 111 is still hidden here, so frame activation reaches panels whether they are shown or not.
    EXPECT_EQ(frame->Panel(111)->activations, std::vector<bool>{true});
}

TEST_F(PaletteHostTest, ReleaseTellsTheHostOnce)
{
    auto frame = MakeFrame(false);
    CFakePalette* profile = frame->Panel(100);
    // The first Release answers with the host's bar, and the host forgets the panel in the same
    // call.
    EXPECT_EQ(profile->Release(), frame->Host().FindBar(100));
    EXPECT_EQ(frame->Host().GetPalette(100), nullptr);
    // Told once: the second answer is the panel's own window.
    EXPECT_EQ(profile->Release(), profile);

    // With no host to tell, Release answers with the panel itself from the start.
    CFakePalette lonely(100, nullptr, nullptr);
    EXPECT_EQ(lonely.Release(), &lonely);
    EXPECT_EQ(lonely.GetDefaultSize(), QSize(400, 280));
    EXPECT_EQ(lonely.GetMinSize(), QSize(375, 200));
}

TEST_F(PaletteHostTest, CommandsGoToThePanelWithTheFocus)
{
    auto frame = MakeFrame();
    CPaletteManager& host = frame->Host();
    CFakePalette* welcome = frame->Panel(107);
    // The print command is listed as handled on purpose: if the host passed it on, the panel would
    // accept it and the check below would fail.
    welcome->handled = {100, CPaletteManager::kPrintCommand};

    // The document area has the focus: no panel is asked.
    frame->centralWidget()->setFocus();
    EXPECT_FALSE(host.RouteCommand(100));
    EXPECT_TRUE(welcome->commands.empty());

    welcome->Edit()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), welcome->Edit());
    EXPECT_TRUE(host.RouteCommand(100));
    EXPECT_FALSE(host.RouteCommand(200));
    EXPECT_FALSE(host.RouteCommand(CPaletteManager::kPrintCommand));
    EXPECT_FALSE(host.RouteCommand(CPaletteManager::kPrintPreviewCommand));
    // 200 was offered to the panel and declined. The two print commands are missing, so the host
    // turned them down without asking.
    EXPECT_EQ(welcome->commands, (std::vector<int>{100, 200}));

    ywx::SCommandState state;
    EXPECT_TRUE(host.RouteCmdMsg(100, state));
    EXPECT_TRUE(state.checked);
}

TEST_F(PaletteHostTest, PanelsMenuOverTheTabs)
{
    // Records the menu's entries instead of opening it, since a real popup would wait for the
    // user. A checked entry gets a trailing "*" and a separator becomes "-".
    class CMenuRecordingHost final : public CPaletteManager {
    public:
        std::vector<QString> shown;

    protected:
        void ExecPanelsMenu(QMenu& menu, const QPoint&) override
        {
            for (QAction* action : menu.actions()) {
                shown.push_back(action->isSeparator()
                                    ? QStringLiteral("-")
                                    : action->text() + (action->isChecked() ? "*" : ""));
            }
        }
    };
    auto frame = MakeFrame();
    // Declared after the frame, so it is destroyed first, while its dock site still exists.
    CMenuRecordingHost host;
    host.SetDockSite(frame.get());
    nmQVUI::SPaletteGroup group;
    group.entries = {{CQVPalette::kWelcome, true}, {CQVPalette::kDirectory, true}};
    ASSERT_EQ(host.CreatePalettes({group}), 0);
    QApplication::processEvents();

    QTabBar* tabs = nullptr;
    // Looks at the frame's direct children, which leaves out tab bars inside a panel. Two tabs
    // with "Panel 107" first identify the group just made.
    for (QTabBar* candidate : frame->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (candidate->isVisible() && candidate->count() == 2 &&
            candidate->tabText(0) == QStringLiteral("Panel 107")) {
            tabs = candidate;
        }
    }
    ASSERT_TRUE(tabs);
    const QPoint at = tabs->tabRect(0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
    // sendEvent delivers at once, so the entries are recorded by the time it returns.
    QApplication::sendEvent(tabs, &event);
    const std::vector<QString> expected = {
        "&Welcome*", "&Directory*", "&Profile", "&Reports", "&Sub-charts",
        "Sear&ch",   "&Comments",   "&Tree",    "Summary",  "-"};
    EXPECT_EQ(host.shown, expected);

    // The group's selected tab can then be hidden from the menu's host.
    const int selected = tabs->currentIndex();
    // The selected index is read before this call because hiding a bar changes the tabs. Index 0
    // stands for 107, the group's first entry, and any other for 104.
    host.HideCurrentTab();
    EXPECT_EQ(host.IsPaletteVisible(selected == 0 ? 107 : 104, false), false);
}

TEST_F(PaletteHostTest, UserLayoutComesBackOnANewFrame)
{
    QByteArray saved;
    {
        auto frame = MakeFrame();
        CPaletteManager& host = frame->Host();
        host.ShowPalette(104);
        host.FindBar(104)->setFloating(true);
        host.ShowPalette(111);
        host.HidePalette(107);
        QApplication::processEvents();
        saved = host.SaveLayout();
    }
    auto frame = MakeFrame(false);
    CPaletteManager& host = frame->Host();
    // One byte over the limit is refused, and so is a short text that is no layout. Neither
    // attempt may keep the valid layout from being restored next.
    EXPECT_FALSE(host.RestoreLayout(QByteArray(CPaletteManager::kMaxLayoutBytes + 1, 'x')));
    EXPECT_FALSE(host.RestoreLayout(QByteArray("not a layout")));
    ASSERT_TRUE(host.RestoreLayout(saved));
    // 107 was hidden when the layout was saved. Showing it after the restore, before the frame
    // itself is shown, has to win over the saved state.
    host.ShowPalette(107);
    frame->show();
    QApplication::processEvents();
    EXPECT_TRUE(host.FindBar(104)->isFloating());
    EXPECT_TRUE(host.IsPaletteVisible(104, false));
    EXPECT_TRUE(host.IsPaletteVisible(111, false));
    EXPECT_TRUE(host.IsPaletteVisible(107, true));
}

TEST_F(PaletteHostTest, SearchAndSubChartsArrangedBelowOrTabbed)
{
    auto frame = MakeFrame();
    CPaletteManager& host = frame->Host();
    host.PostArrangeSearchAndSubcharts(true);
    EXPECT_FALSE(host.IsPaletteVisible(108, false));  // queued, not run yet
    QApplication::processEvents();
    CPaletteHolderBar* search = host.FindBar(108);
    CPaletteHolderBar* subCharts = host.FindBar(101);
    EXPECT_TRUE(host.IsPaletteVisible(108, true));
    EXPECT_TRUE(host.IsPaletteVisible(101, true));
    // The tabs of Search's own group stay.
    EXPECT_TRUE(host.IsPaletteVisible(107, false));
    EXPECT_FALSE(frame->tabifiedDockWidgets(search).contains(subCharts));
    // The whole of Search lies above Sub-charts, so they are stacked and not side by side.
    EXPECT_LT(search->geometry().bottom(), subCharts->geometry().top());
    EXPECT_EQ(subCharts->GetDockSide(), CPaletteHolderBar::kRight);

    // This variant runs directly, without the queue. The event loop then settles the tabs, with
    // Search as the selected one.
    host.ArrangeSearchAndSubcharts(false);
    QApplication::processEvents();
    EXPECT_TRUE(frame->tabifiedDockWidgets(search).contains(subCharts));
    EXPECT_TRUE(host.IsPaletteVisible(108, true));
}

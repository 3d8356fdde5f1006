/*
 * Checks the classic toolbars from the tables that describe them up to the live Qt widgets. A
 * filler yields items, an item holds the initialiser that fills its bar, and the manager turns the
 * items into bars docked in a frame whose sink answers tooltips and receives the commands. What a
 * command looks like, for example whether it is a combo, is kept in a profile found by name. A
 * profile outlives the call that fetched it, so the tests that write to one clear it first. Tests
 * that make a bar or a frame call qvtest::EnsureWidgetTestApp before anything else.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <memory>

#include "WidgetTestApp.h"
#include "ui/CMainFrameBase.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/toolbars/CQVExtMenuBar.h"
#include "ui/toolbars/CQVExtToolBar.h"
#include "ui/toolbars/CQuorvinReaderFiller.h"
#include "ui/toolbars/CStandardTool.h"
#include "ui/toolbars/CToolBarInit.h"
#include "ui/toolbars/CToolCommandManager.h"
#include "ui/toolbars/CToolItem.h"
#include "ui/toolbars/IToolbarSink.h"

namespace {

using nmQVUI::DataFilling::CInitGroupsToolbar;
using nmQVUI::DataFilling::CInitZoomToolbar;
using nmQVUI::DataFilling::CQuorvinReaderFiller;
using nmQVUI::DataFilling::CToolBarInit;
using nmQVUI::DataFilling::CToolItem;
using nmQVUI::ToolBar::CQVExtMenuBar;
using nmQVUI::ToolBar::CQVExtToolBar;
using nmQVUI::ToolBar::CStandardTool;
using nmQVUI::ToolBar::CToolCommandManager;

// A frame that answers tooltips for one command and records the commands its bars run.
class CClassicBarsFrame : public ywx::CMainFrameBase,
                          public nmQVUI::ToolBar::IToolbarSink,
                          public nmQVUI::IRibbonFrame {
public:
    CClassicBarsFrame() : ywx::CMainFrameBase(nullptr) {}
    // For any command but 32773 this returns false and leaves the text alone, which makes the bar
    // fall back to the tip in the profile. The manager test asks for 32773 and 33900 to take both
    // paths.
    bool GetToolbarTipText(int command, QString& text) override
    {
        if (command != 32773) {
            return false;
        }
        text = QStringLiteral("Directory from the frame");
        return true;
    }
    nmQVUI::ToolBar::CDataHoldersMap* GetDataHoldersMap() override { return nullptr; }
    nmQVUI::ToolBar::IToolbarSink* GetToolbarSink() override { return this; }
    nmQVUI::DataFilling::IRecentDocServer* GetRecentDocServer() override { return nullptr; }
    // Commands are kept in the order they arrive, so a test can compare the whole vector and also
    // notice a command sent twice.
    void OnRibbonCommand(int commandId) override { commands.push_back(commandId); }
    std::vector<int> commands;
};

// Gives the profile under the name the main frame uses, the same one that RegisterCommands()
// fills. It is returned by reference, so a Clear() or Set() through it is seen by later code that
// asks for that name.
CToolCommandManager& ReaderProfile()
{
    return CToolCommandManager::Profile(ywx::CMainFrameBase::CommandProfile());
}

TEST(ClassicToolbarFillerTest, FillsTheExtrasBarOnly)
{
    CQuorvinReaderFiller filler;
    nmQVUI::DataFilling::ItemList items;
    filler.FillItems(items);
    // An assertion rather than an expectation, because items[0] is dereferenced right after it.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetCaption(), QStringLiteral("Extras"));
    EXPECT_EQ(items[0]->GetBarId(), 59398);
    EXPECT_EQ(items[0]->GetKind(), 0);
    auto* item = dynamic_cast<CToolItem*>(items[0].get());
    ASSERT_NE(item, nullptr);
    auto* init = dynamic_cast<CToolBarInit*>(item->GetInitializer());
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetKind(), 7);
    const auto* info = init->GetButtonInfo();
    // Must stop the test on a mismatch: the next statement reads nine ids through a bare pointer
    // that carries no length.
    ASSERT_EQ(info->GetButtonCount(7), 9);
    const std::vector<int> ids(info->GetButtonIds(7), info->GetButtonIds(7) + 9);
    EXPECT_EQ(ids,
              (std::vector<int>{32777, 32773, 32775, 32774, 32772, 33900, 33906, 33907, 32917}));
    // A second fill appends to what the list holds.
    filler.FillItems(items);
    EXPECT_EQ(items.size(), 2u);
}

TEST(ClassicToolbarFillerTest, DockOrderAndKindsWithoutButtons)
{
    CQuorvinReaderFiller filler;
    // Read as a chain, 59398 docks after 59399, that one after 59397, and that one after 59392,
    // where the chain ends with -1. An id that is no bar, such as 0, gives -1 as well.
    const std::pair<int, int> cases[] = {{59397, 59392}, {59398, 59399}, {59399, 59397},
                                         {59392, -1},    {0, -1},        {-1, -1}};
    for (const auto& [bar, after] : cases) {
        EXPECT_EQ(filler.GetDockAfterBarId(bar), after) << bar;
    }
    const auto& info = CQuorvinReaderFiller::CToolBarButtonInfo::Instance();
    EXPECT_EQ(info.GetButtonCount(3), 0);
    // A kind without buttons has a null id array to go with its count of 0, so a caller has to
    // look at the count before it indexes.
    EXPECT_EQ(info.GetButtonIds(3), nullptr);
    EXPECT_EQ(info.GetButtonCount(0), 8);
    EXPECT_EQ(info.GetButtonIds(0)[3], 0);  // a separator
    EXPECT_EQ(info.GetButtonCount(1), 11);
    EXPECT_EQ(info.GetDockBarId(9), 59419);
    EXPECT_TRUE(info.IsVisibleByDefault(1));
    EXPECT_EQ(filler.GetProfileName(), QStringLiteral("Drovannic Quorvin 2020ProfileReader"));
}

TEST(ClassicToolbarFillerTest, ItemHoldsItsInitialiserUntilReplaced)
{
    // The count starts at 0: the item's reference is the only one, and its release deletes.
    CToolItem item;
    int captionId = 0;
    int barId = 0;
    nmQVUI::DataFilling::CItemInit* init = nullptr;
    // The initialiser comes back with a count of 0 and no owner. It has to be handed to an item,
    // whose reference then keeps it alive.
    ASSERT_TRUE(CQuorvinReaderFiller::DescribeKind(9, captionId, barId, init));
    EXPECT_EQ(captionId, 104);
    EXPECT_EQ(barId, 59399);
    EXPECT_NE(dynamic_cast<CInitGroupsToolbar*>(init), nullptr);
    item.SetInitializer(init);
    // Setting the same initialiser again must leave the count at 1. If the old reference were
    // released before the new one was taken, the count would reach 0 and the object would be
    // deleted while still in use.
    item.SetInitializer(init);
    // AddRef() and Release() return the new count: the item's 1 becomes 2 and then 1 again, so the
    // item is once more the only owner.
    EXPECT_EQ(init->AddRef(), 2);
    EXPECT_EQ(init->Release(), 1);
    item.SetInitializer(nullptr);  // deletes it; the sanitizer sees a leak or a double free
    // An unknown kind also resets the outputs, the initialiser to null and the bar id to -1, so
    // values from the earlier call for kind 9 cannot be taken for an answer.
    EXPECT_FALSE(CQuorvinReaderFiller::DescribeKind(3, captionId, barId, init));
    EXPECT_EQ(init, nullptr);
    EXPECT_EQ(barId, -1);
    // Without an initialiser the item fills nothing.
    item.InitBar(nullptr);
}

TEST(ClassicToolbarInitTest, DummyMenuHoldsOnePopupWithCommandTen)
{
    // The caller owns the returned menu. The popup inside it goes with it.
    std::unique_ptr<QMenu> menu(CToolBarInit::BuildDummyMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* popup = menu->actions().first();
    EXPECT_EQ(popup->text(), QStringLiteral("ToolBarInit_Dummy"));
    ASSERT_NE(popup->menu(), nullptr);
    ASSERT_EQ(popup->menu()->actions().size(), 1);
    EXPECT_EQ(popup->menu()->actions().first()->data().toInt(), 10);
    EXPECT_EQ(popup->menu()->actions().first()->text(), QStringLiteral("ToolBarInit_Dummy"));
}

TEST(ClassicToolbarInitTest, ZoomAndGroupsBarsTurnTheirCommandsIntoCombos)
{
    qvtest::EnsureWidgetTestApp();
    // A name of its own keeps this test's combos out of the reader's profile, which other tests
    // use.
    const QString profileName = QStringLiteral("classic-bars-combo-test");
    CToolCommandManager& profile = CToolCommandManager::Profile(profileName);
    profile.Clear();
    // A command the profile does not know is left alone.
    struct CTestInfo : CQuorvinReaderFiller::CToolBarButtonInfo {
        QString name;
        // The initialisers find the profile to change through this name, so the override turns
        // them to the test's profile while the button tables stay the reader's.
        QString GetProfileName() const override { return name; }
    } info;
    info.name = profileName;
    {
        CQVExtToolBar bar(QStringLiteral("Zoom"), 59397);
        CInitZoomToolbar init(1, &info);
        // With an empty profile InitBar() must neither add an entry for 32782 nor put a combo on
        // the bar.
        init.InitBar(&bar);
        EXPECT_EQ(profile.Find(32782), nullptr);
        EXPECT_EQ(bar.FindCombo(32782), nullptr);
    }
    // The three commands have to be known before InitBar() runs, since it changes entries that
    // exist and does not create them.
    for (const int id : {32782, 32785, 32800}) {
        profile.Set(id, {QStringLiteral("c%1").arg(id), {}, -1});
    }
    CQVExtToolBar zoomBar(QStringLiteral("Zoom"), 59397);
    CInitZoomToolbar zoom(1, &info);
    zoom.InitBar(&zoomBar);
    const auto* zoomCombo = profile.Find(32782);
    ASSERT_NE(zoomCombo, nullptr);
    // Of the two zoom bar combos only 32782 can be typed into. The flag is set in the profile
    // first and then shows in the widget, which is why both are checked.
    EXPECT_TRUE(zoomCombo->combo && zoomCombo->editable && zoomCombo->resizable);
    EXPECT_EQ(zoomCombo->textFieldWidth, 70);
    EXPECT_EQ(zoomCombo->dropDownWidth, 70);
    const auto* levels = profile.Find(32785);
    EXPECT_TRUE(levels->combo && !levels->editable && levels->resizable);
    EXPECT_EQ(levels->textFieldWidth, 80);
    EXPECT_EQ(levels->dropDownWidth, 80);
    ASSERT_NE(zoomBar.FindCombo(32782), nullptr);
    EXPECT_TRUE(zoomBar.FindCombo(32782)->isEditable());
    ASSERT_NE(zoomBar.FindCombo(32785), nullptr);
    EXPECT_FALSE(zoomBar.FindCombo(32785)->isEditable());
    // The same number as GetButtonCount(1), so turning two commands into combos neither drops nor
    // adds an entry.
    EXPECT_EQ(zoomBar.GetButtonIds().size(), 11u);

    CQVExtToolBar groupsBar(QStringLiteral("Groups"), 59399);
    CInitGroupsToolbar groups(9, &info);
    groups.InitBar(&groupsBar);
    const auto* group = profile.Find(32800);
    EXPECT_TRUE(group->combo && !group->editable && group->resizable);
    EXPECT_EQ(group->textFieldWidth, 100);
    EXPECT_EQ(group->dropDownWidth, 100);
    ASSERT_NE(groupsBar.FindCombo(32800), nullptr);
    // The width of the widget is the text field width from the profile.
    EXPECT_EQ(groupsBar.FindCombo(32800)->width(), 100);
}

TEST(ClassicToolbarInitTest, RegisterCommandsKnowsThePanelCommands)
{
    qvtest::EnsureWidgetTestApp();
    ReaderProfile().Clear();
    // The tip is a marker: RegisterCommands() must not overwrite an entry that is already there.
    ReaderProfile().Set(32777, {QStringLiteral("Mine"), QStringLiteral("Kept"), -1});
    CQuorvinReaderFiller filler;
    filler.RegisterCommands();
    // What the profile knew is kept; the ribbon's other commands are taken.
    ASSERT_NE(ReaderProfile().Find(32777), nullptr);
    EXPECT_EQ(ReaderProfile().Find(32777)->tip, QStringLiteral("Kept"));
    for (const int id : {32773, 33900, 32917, 32782}) {
        EXPECT_NE(ReaderProfile().Find(id), nullptr) << id;
    }
    // RegisterCommands() alone already marks 32782 as a combo; no bar has been initialised here.
    EXPECT_TRUE(ReaderProfile().Find(32782)->combo);
}

TEST(ClassicToolbarManagerTest, BuildMakesOneVisibleExtrasBarAtTheTop)
{
    qvtest::EnsureWidgetTestApp();
    CClassicBarsFrame frame;
    CQuorvinReaderFiller filler;
    CStandardTool manager(&frame);
    manager.Build(&filler);
    // Updating after Build() with the same filler must not make a second bar, which the count of
    // the frame's children confirms below.
    manager.UpdateBars(&filler);
    ASSERT_EQ(manager.GetBars().size(), 1u);
    CQVExtToolBar* bar = manager.GetBars()[0];
    EXPECT_EQ(bar->GetControlId(), 59398);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Extras"));
    EXPECT_EQ(bar->objectName(), QStringLiteral("toolBar59398"));
    EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(frame.findChildren<CQVExtToolBar*>().size(), 1);

    // The tooltip comes from the frame's sink when it gives one, else from the profile.
    EXPECT_EQ(bar->ToolTipFor(32773), QStringLiteral("Directory from the frame"));
    EXPECT_FALSE(bar->ToolTipFor(33900).isEmpty());
    // A button runs its command in the frame.
    auto* button = qobject_cast<QToolButton*>(bar->FindButton(32917));
    ASSERT_NE(button, nullptr);
    // The click travels from the button through the bar to the frame's OnRibbonCommand().
    button->click();
    EXPECT_EQ(frame.commands, std::vector<int>{32917});

    // Without a menu bar window the bars stay.
    EXPECT_FALSE(manager.DestroyBars());
    EXPECT_EQ(manager.GetBars().size(), 1u);
    EXPECT_EQ(manager.GetFrame(), &frame);
    EXPECT_FALSE(manager.SaveBarState({}, {}, {}));
    manager.GetMenuBar()->Create(&frame);
    // Once Create() has run, the same call removes the bars from the frame at once, with no event
    // loop needed, and the manager lets go of its frame.
    EXPECT_TRUE(manager.DestroyBars());
    EXPECT_TRUE(manager.GetBars().empty());
    EXPECT_EQ(manager.GetFrame(), nullptr);
    EXPECT_TRUE(frame.findChildren<CQVExtToolBar*>().isEmpty());
    // Without a frame nothing is built or loaded.
    manager.Build(&filler);
    EXPECT_TRUE(manager.GetBars().empty());
    EXPECT_FALSE(manager.LoadBarState({}, {}, {}));
}

TEST(ClassicToolbarManagerTest, MissingFillerOrFrameBuildsNothing)
{
    qvtest::EnsureWidgetTestApp();
    CClassicBarsFrame frame;
    CStandardTool manager(&frame);
    // Either half missing is enough to build nothing: here the filler is null, further down the
    // frame is.
    manager.Build(nullptr);
    manager.UpdateBars(nullptr);
    EXPECT_TRUE(manager.GetBars().empty());
    CStandardTool orphan(nullptr);
    CQuorvinReaderFiller filler;
    orphan.Build(&filler);
    EXPECT_TRUE(orphan.GetBars().empty());
    EXPECT_FALSE(orphan.DestroyBars());
}

TEST(ClassicToolbarMenuBarTest, DocumentButtonSizes)
{
    struct SCase {
        QSize caption;
        bool vertical;
        QSize expected;
    };
    // These cases fit one rule: 22 across the bar, and along it the caption plus 2 but at least
    // 19. A vertical caption 30 high gives 32, a horizontal one 40 wide gives 42, and 14 or 16
    // along the bar gives 19.
    const SCase cases[] = {
        {{16, 14}, true, {22, 19}},
        {{16, 30}, true, {22, 32}},
        {{16, 14}, false, {19, 22}},
        {{40, 14}, false, {42, 22}},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CQVExtMenuBar::DocumentButtonSize(c.caption, c.vertical), c.expected);
    }
}

TEST(ClassicToolbarMenuBarTest, AltKeyOpensAMenuOnlyOnceTheWindowExists)
{
    qvtest::EnsureWidgetTestApp();
    CClassicBarsFrame frame;
    CStandardTool manager(&frame);
    // The menu is added before the window exists and must still answer to its mnemonic V after
    // Create().
    manager.GetMenuBar()->addMenu(QStringLiteral("&View"));
    QKeyEvent altV(QEvent::KeyPress, Qt::Key_V, Qt::AltModifier, QStringLiteral("v"));
    EXPECT_FALSE(manager.TranslateBarMessage(&altV));
    manager.GetMenuBar()->Create(&frame);
    EXPECT_TRUE(manager.TranslateBarMessage(&altV));
    QKeyEvent altX(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
    // No menu has the mnemonic X, so the key is reported as not handled and is left to others. A
    // null event gets the same answer.
    EXPECT_FALSE(manager.TranslateBarMessage(&altX));
    EXPECT_FALSE(manager.TranslateBarMessage(nullptr));
}

}  // namespace

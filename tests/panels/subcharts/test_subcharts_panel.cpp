/*
 * Exercises the sub-charts panel through its fixture: the item tree it builds, the check boxes,
 * navigation by clicks, toolbar commands, drag and drop, and creation through the palette factory.
 * Most panel tests first make the panel visible and then point the view at a sub-chart, since a
 * hidden panel only notes that a rebuild is due. Results are read back from the tree model and
 * from what the panel and application fakes record, such as messages, shown objects and printed
 * trees. One test fills the tree model directly from a hand-written parent list, without a panel.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

#include "SubChartsFixture.h"
#include "core/CUpdateInfo.h"
#include "core/XUpdator.h"
#include "core/TypeCodes.h"
#include "panels/SidePanelFakes.h"
#include "panels/search/SearchRun.h"
#include "ui/PaletteCreators.h"
#include "util/StringTable.h"

namespace qvsubtest {
namespace {

using ywx::CChartsViewCtrl;

// A chart of another document: its one sub-chart has no stored-object part.
class COtherSubChart;
// Owns its sub-chart through main, while the sub-chart points back with a plain pointer.
// GetMainSubChart is defined below COtherSubChart because converting to the XChSubChart base needs
// the complete type.
class COtherChart final : public ywx::CObj, public ywx::XChart {
public:
    bool GetMainSubChart(ywx::XPtr<ywx::XChSubChart>& out) override;
    ywx::XPtr<COtherSubChart> main;
};
class COtherSubChart final : public ywx::CObj, public ywx::XChSubChart {
public:
    explicit COtherSubChart(ywx::XChart* chart) : m_chart(chart) {}
    bool GetChart(ywx::XPtr<ywx::XChart>* out) override
    {
        *out = ywx::XPtr<ywx::XChart>(m_chart);
        return true;
    }

private:
    // Not owning: the chart already holds this object through main, so an owning pointer back
    // would tie the two into a cycle. The chart has to outlive any GetChart call.
    ywx::XChart* m_chart;
};
bool COtherChart::GetMainSubChart(ywx::XPtr<ywx::XChSubChart>& out)
{
    out = ywx::XPtr<ywx::XChSubChart>(main.Get());
    return static_cast<bool>(out);
}

// What an edit batch recorded: the sub-charts it lists and the flags of charts.
class CSubChartsUpdate final : public ywx::CObj, public ywx::XUpdator {
public:
    explicit CSubChartsUpdate(ywx::XObj* project) : m_project(project) {}
    uint32_t GetFlags(ywx::XObj*) override { return 0; }
    // Fills and hands out a list whatever is asked, but returns true only for kUpdateKind8.
    // Another type code under that kind therefore yields true with an empty list, and another kind
    // yields false with an empty list.
    bool Enumerate(int32_t kind, int32_t typeCode, ywx::XPtr<ywx::XIterator>* out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        if (kind == static_cast<int32_t>(ywx::kUpdateKind8) && typeCode == ywx::kTypeSubChart) {
            for (ywx::XObj* object : listed) {
                list->Add(object);
            }
        }
        list->Reset();
        // The out pointer is optional; a caller that passes null still gets the return value.
        if (out) {
            *out = ywx::XPtr<ywx::XIterator>(list.Get());
        }
        return kind == static_cast<int32_t>(ywx::kUpdateKind8);
    }
    ywx::XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect&) override {}
    void Reset() override {}

    // Plain pointers that the test adds before passing the update on; the objects must stay alive
    // until OnChange has returned.
    std::vector<ywx::XObj*> listed;

private:
    ywx::XObj* m_project;
};

// The tree from a parent map: nesting in list order, an item without text writing no line
// (its children one level deeper still), and sub-charts met twice or without a placed parent
// left out.
TEST(SubChartTreeModelTest, NestingChecksAndTreeText)
{
    // Declared before the model, so the sub-charts are destroyed after it. Only their addresses
    // matter to the callbacks below, which is why they are made without a chart.
    std::vector<ywx::XPtr<COtherSubChart>> s;
    for (int i = 0; i < 7; ++i) {
        s.emplace_back(new COtherSubChart(nullptr));
    }
    using SEntry = ywx::CSubChartTreeModel::SEntry;
    // Each pair is a sub-chart and its parent. The second {1, 0} pair repeats a placed sub-chart,
    // {5, 6} names a parent that is never placed, and {0, 4} would put the root below its own
    // descendant; these three add nothing, leaving items 0 to 4.
    const std::vector<SEntry> entries = {
        {s[1].Get(), s[0].Get()}, {s[2].Get(), s[1].Get()}, {s[3].Get(), s[0].Get()},
        {s[4].Get(), s[2].Get()}, {s[1].Get(), s[0].Get()}, {s[5].Get(), s[6].Get()},
        {s[0].Get(), s[4].Get()},
    };
    const QStringList names{"Root", "A", "", "C", "D", "E", "F"};
    // Finds the name by position in s: s[2] gives the empty text whose line is left out, and s[4]
    // gives "D".
    auto textOf = [&](ywx::XChSubChart* subChart) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i].Get() == subChart) {
                return names.at(static_cast<qsizetype>(i));
            }
        }
        return QString();
    };
    ywx::CSubChartTreeModel model;
    // The last callback sets the initial checks: only s[3], named "C", starts checked, hence the
    // count of 1 below.
    model.Fill(s[0].Get(), entries, textOf,
               [&](ywx::XChSubChart* subChart) { return subChart == s[3].Get(); });
    EXPECT_EQ(model.ItemCount(), 5);
    // D hangs under the unnamed item 2, which hangs under A, so D is at depth 3 and gets three
    // tabs although no line with two tabs comes before it.
    EXPECT_EQ(model.BuildTreeText(), QStringLiteral("Root\r\n\tA\r\n\t\t\tD\r\n\tC\r\n"));
    EXPECT_EQ(model.DepthOf(model.FindItem(s[4].Get())), 3);
    EXPECT_EQ(model.FindItem(s[5].Get()), -1);
    EXPECT_EQ(model.CheckedCount(), 1);
    EXPECT_TRUE(model.IsChecked(model.FindItem(s[3].Get())));
    // The root's children are items 1 and 3; item 2 is nested under 1 and does not count here.
    EXPECT_EQ(model.rowCount(model.IndexOfItem(0)), 2);
    model.ToggleCheck(model.FindItem(s[3].Get()));
    EXPECT_FALSE(model.HasChecked());
    model.SetAllChecked(true);
    EXPECT_FALSE(model.HasUnchecked());
    // The unnamed item counts too: it writes no line in the text but can be checked like the
    // others.
    EXPECT_EQ(model.CheckedSubCharts().size(), 5u);
}

class SubChartsPanelTest : public SubChartsTest {
protected:
    // Tests that expect a filled tree call this before ShowInView. In the other order the view's
    // notice only leaves a refresh pending until the panel is shown.
    void ShowPanel()
    {
        m_panel->show();
        m_panel->PassShownState(true);
    }
    // An update of the project that lists the sub-chart among its changed sub-charts.
    void BroadcastSubChartChange(ywx::XChSubChart* subChart)
    {
        // Held here for the whole call, because OnChange receives only a reference.
        ywx::XPtr<CSubChartsUpdate> update(
            new CSubChartsUpdate(qvtest::SidePanelProjectObject(m_project.Get())));
        update->listed.push_back(subChart);
        m_panel->OnChange(*update);
    }
};

TEST_F(SubChartsPanelTest, TreeOfTheChartsSubCharts)
{
    ShowPanel();
    ShowInView(nullptr);
    ywx::CSubChartTreeModel* model = m_panel->GetTreeModel();
    ASSERT_EQ(model->ItemCount(), 4);
    EXPECT_EQ(ItemTexts().value(0), QStringLiteral("Company"));
    // Every sub-chart stands under the item of its parent sub-chart.
    for (int item = 1; item < model->ItemCount(); ++item) {
        ywx::XPtr<ywx::XChSubChart> parent;
        model->SubChartOf(item)->GetParentSubChart(parent);
        const QModelIndex parentIndex = model->IndexOfItem(item).parent();
        EXPECT_EQ(model->SubChartOf(parentIndex), parent.Get()) << item;
        EXPECT_EQ(model->DepthOf(item), model->DepthOf(model->ItemOf(parentIndex)) + 1) << item;
    }
    for (const char* name : {"Sales", "East", "Support"}) {
        EXPECT_GE(ItemOfName(QString::fromLatin1(name)), 1) << name;
    }
    EXPECT_EQ(m_panel->GetCaptionLabel()->text(), QStringLiteral(" Org Chart"));
    EXPECT_EQ(m_panel->GetCaptionLabel()->height(), CChartsViewCtrl::kCaptionHeight);
    // The view's sub-chart is marked, not selected.
    EXPECT_EQ(model->GetDropHighlight(), 0);
    EXPECT_FALSE(m_panel->GetTree()->selectionModel()->hasSelection());
    EXPECT_TRUE(m_panel->IsCommandEnabled(CChartsViewCtrl::kCmdTreeInfo));
    EXPECT_TRUE(m_panel->BuildTreeText().startsWith(QStringLiteral("Company\r\n\tSales\r\n")));
    // The toolbar keeps the five commands that need no editing service.
    EXPECT_EQ(m_panel->ToolBarCommands(),
              (std::vector<int>{12187, 12538, 12188, 12815, 12190}));
    // Together the two calls take away 12188, 12815 and 12190; the remaining commands keep their
    // order.
    m_panel->DisableExport();
    m_panel->DisablePrinting();
    EXPECT_EQ(m_panel->ToolBarCommands(), (std::vector<int>{12187, 12538}));
}

TEST_F(SubChartsPanelTest, NamesAsTheTreeShowsThem)
{
    // Both renames come before the panel is shown, so the first build of the tree already reads
    // the new names.
    Rename(SubChartOf(3), QString());
    Rename(SubChartOf(7), QStringLiteral("Help\r\nDesk\nTeam"));
    ShowPanel();
    ShowInView(nullptr);
    // An empty name is replaced by "Sub-chart". Each line-break character becomes one space, so
    // "\r\n" gives two spaces after "Help" while the single "\n" gives one after "Desk".
    EXPECT_EQ(ItemTexts(), (QStringList{"Company", "Sub-chart", "East", "Help  Desk Team"}));

    // A chart with only its root shows one item, and Tree Info needs more. Its sub-chart has
    // no stored-object part.
    ywx::XPtr<COtherChart> other(new COtherChart);
    // The chart must exist first, as its sub-chart takes the chart's address in the constructor.
    other->main = ywx::XPtr<COtherSubChart>(new COtherSubChart(other.Get()));
    m_panel->SetContext(m_chart.Get(), other->main.Get());
    EXPECT_EQ(ItemTexts(), (QStringList{"--invalid name--"}));
    EXPECT_FALSE(m_panel->IsCommandEnabled(CChartsViewCtrl::kCmdTreeInfo));
    EXPECT_TRUE(m_panel->IsCommandEnabled(CChartsViewCtrl::kCmdCopyTree));
}

TEST_F(SubChartsPanelTest, ChecksSurviveRebuildsOfTheSameChartOnly)
{
    ShowPanel();
    ShowInView(nullptr);
    ywx::CSubChartTreeModel* model = m_panel->GetTreeModel();
    ClickCheckBox(0);
    ClickCheckBox(ItemOfName("East"));
    EXPECT_EQ(model->CheckedCount(), 2);
    // Checking never shows a sub-chart.
    EXPECT_TRUE(m_app->shown.empty());
    EXPECT_TRUE(m_panel->IsCommandEnabled(CChartsViewCtrl::kCmdUncheckAll));

    // Compared as a difference, so the test does not depend on how many rebuilds the set-up
    // caused.
    const int rebuilds = m_panel->RebuildCount();
    BroadcastSubChartChange(SubChartOf(5));
    EXPECT_EQ(m_panel->RebuildCount(), rebuilds + 1);
    EXPECT_TRUE(model->IsChecked(0));
    // Items are looked up by name again after the rebuild rather than by a remembered row. "Sales"
    // was never clicked, so it shows that the checks came back on the right items only.
    EXPECT_TRUE(model->IsChecked(ItemOfName("East")));
    EXPECT_FALSE(model->IsChecked(ItemOfName("Sales")));
    // A second click unchecks.
    ClickCheckBox(ItemOfName("East"));
    EXPECT_EQ(model->CheckedCount(), 1);

    // Another chart, then this one again: every check is gone.
    ywx::XPtr<COtherChart> other(new COtherChart);
    other->main = ywx::XPtr<COtherSubChart>(new COtherSubChart(other.Get()));
    // Switching to a sub-chart of another chart drops the stored checks, so coming back gives four
    // items and none of them checked.
    m_panel->SetContext(m_chart.Get(), other->main.Get());
    EXPECT_EQ(model->ItemCount(), 1);
    ShowInView(nullptr);
    EXPECT_EQ(model->ItemCount(), 4);
    EXPECT_EQ(model->CheckedCount(), 0);

    m_panel->RunCommand(CChartsViewCtrl::kCmdCheckAll);
    EXPECT_EQ(model->CheckedCount(), 4);
    // With all four items checked there is nothing left to check, so the command turns itself off.
    EXPECT_FALSE(m_panel->IsCommandEnabled(CChartsViewCtrl::kCmdCheckAll));
    m_panel->RunCommand(CChartsViewCtrl::kCmdUncheckAll);
    EXPECT_EQ(model->CheckedCount(), 0);
}

TEST_F(SubChartsPanelTest, ClickingAnItemShowsItsSubChart)
{
    ShowPanel();
    ShowInView(nullptr);
    ywx::XChSubChart* sales = SubChartOf(3);
    ClickLabel(ItemOfName("Sales"));
    // Stops the test here if nothing was shown, since back() on an empty vector is undefined.
    ASSERT_FALSE(m_app->shown.empty());
    EXPECT_EQ(m_app->shown.back(), static_cast<ywx::XObj*>(sales));
    const size_t shownOnce = m_app->shown.size();
    // Shown already: nothing more.
    ClickLabel(ItemOfName("Sales"));
    EXPECT_EQ(m_app->shown.size(), shownOnce);
    // The view went elsewhere: the selected item's label shows its sub-chart again.
    m_app->active = nullptr;
    ClickLabel(ItemOfName("Sales"));
    EXPECT_EQ(m_app->shown.size(), shownOnce + 1);
    EXPECT_EQ(m_app->shown.back(), static_cast<ywx::XObj*>(sales));
    // Without navigation nothing is shown.
    m_app->withNavigation = false;
    // Cleared again and followed by a click on a different item, so an unchanged count can come
    // only from the missing navigation and not from the sub-chart being shown already.
    m_app->active = nullptr;
    ClickLabel(ItemOfName("Support"));
    EXPECT_EQ(m_app->shown.size(), shownOnce + 1);
}

TEST_F(SubChartsPanelTest, HiddenPanelRebuildsOnceWhenShown)
{
    // Never shown yet: the view's notice only marks a rebuild.
    ShowInView(SubChartOf(5));
    EXPECT_EQ(m_panel->RebuildCount(), 0);
    EXPECT_TRUE(m_panel->IsRefreshPending());
    // A second notice while hidden. Both it and the view's change are served by the single rebuild
    // that follows when the panel is shown.
    BroadcastSubChartChange(SubChartOf(5));
    EXPECT_EQ(m_panel->RebuildCount(), 0);

    ShowPanel();
    EXPECT_EQ(m_panel->RebuildCount(), 1);
    EXPECT_FALSE(m_panel->IsRefreshPending());
    ywx::CSubChartTreeModel* model = m_panel->GetTreeModel();
    // The sub-chart the view went to while the panel was hidden was remembered: the late rebuild
    // marks "East", again without selecting it.
    EXPECT_EQ(model->GetDropHighlight(), ItemOfName("East"));
    EXPECT_FALSE(m_panel->GetTree()->selectionModel()->hasSelection());

    // Shown again without a change: no rebuild.
    m_panel->PassShownState(false);
    m_panel->PassShownState(true);
    EXPECT_EQ(m_panel->RebuildCount(), 1);

    // The document closes: the panel empties.
    m_panel->OnProjectClosing(qvtest::SidePanelProjectObject(m_project.Get()));
    EXPECT_EQ(model->ItemCount(), 0);
    EXPECT_EQ(m_panel->GetCurrentChart(), nullptr);
}

TEST_F(SubChartsPanelTest, CommandsWithNothingCheckedSayWhy)
{
    ShowPanel();
    ShowInView(nullptr);
    struct SCase {
        int command;
        int stringId;
    };
    for (const SCase c : {SCase{CChartsViewCtrl::kCmdPrintSubCharts, 12097},
                          SCase{CChartsViewCtrl::kCmdExportData, 12098},
                          SCase{CChartsViewCtrl::kCmdSendToExcel, 12099}}) {
        // Emptied for each command, so the size check below counts only what this command
        // reported.
        m_panel->messages.clear();
        EXPECT_FALSE(m_panel->IsCommandEnabled(c.command)) << c.command;
        // Runs although the command is reported as disabled: the command checks for itself that
        // something is checked and answers with its own message.
        m_panel->RunCommand(c.command);
        ASSERT_EQ(m_panel->messages.size(), 1u) << c.command;
        EXPECT_EQ(m_panel->messages[0].text, ywx::LoadResString(c.stringId));
        EXPECT_EQ(m_panel->messages[0].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(ywx::LoadResString(12097),
              QStringLiteral("No sub-charts were selected, please check the desired sub-charts "
                             "to print."));
    // Neither export command got as far as its field dialog; both stopped at the message.
    EXPECT_EQ(m_panel->fieldDialogs, 0);

    // Checked: Print Sub-charts hands the checked sub-charts to the application.
    ClickCheckBox(ItemOfName("Sales"));
    ClickCheckBox(ItemOfName("Support"));
    m_panel->messages.clear();
    EXPECT_TRUE(m_panel->IsCommandEnabled(CChartsViewCtrl::kCmdPrintSubCharts));
    m_panel->RunCommand(CChartsViewCtrl::kCmdPrintSubCharts);
    EXPECT_TRUE(m_panel->messages.empty());
    // The printed list follows the tree, "Sales" before "Support", and leaves out the unchecked
    // root and "East".
    EXPECT_EQ(m_app->printed, (std::vector<ywx::XObj*>{SubChartOf(3), SubChartOf(7)}));
    // Without navigation there is nothing to print with.
    m_app->withNavigation = false;
    m_panel->RunCommand(CChartsViewCtrl::kCmdPrintSubCharts);
    ASSERT_EQ(m_panel->messages.size(), 1u);
    EXPECT_EQ(m_panel->messages[0].text, ywx::LoadResString(12097));
}

TEST_F(SubChartsPanelTest, TreeTextCopiedAndSaved)
{
    ShowPanel();
    ShowInView(nullptr);
    const QString text = m_panel->BuildTreeText();
    m_panel->RunCommand(CChartsViewCtrl::kCmdCopyTree);
    EXPECT_EQ(m_panel->clipboard, (std::vector<QString>{text}));

    const QString path = m_dir.filePath(QStringLiteral("tree.txt"));
    // The answer that the panel's save dialog will give; the request it was asked with is recorded
    // in saveRequests.
    m_panel->saveAnswer.path = path;
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportTree);
    ASSERT_EQ(m_panel->saveRequests.size(), 1u);
    EXPECT_EQ(m_panel->saveRequests[0].defaultExtension, QStringLiteral("txt"));
    ASSERT_EQ(m_panel->saveRequests[0].filters.size(), 1u);
    EXPECT_EQ(m_panel->saveRequests[0].filters[0].pattern, QStringLiteral("*.txt"));
    EXPECT_EQ(m_panel->saveRequests[0].saveTypes, nullptr);
    QFile file(path);
    // Opened without QIODevice::Text, so the "\r\n" line ends are compared byte for byte with the
    // UTF-8 form of the tree text.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text.toUtf8());

    // A path that cannot be created: the warning names it.
    const QString bad = m_dir.filePath(QStringLiteral("missing/tree.txt"));
    m_panel->saveAnswer.path = bad;
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportTree);
    // A count of one also shows that the successful save before it reported nothing.
    ASSERT_EQ(m_panel->messages.size(), 1u);
    EXPECT_EQ(m_panel->messages[0].text, QStringLiteral("File creating error:\r\n") + bad);
    EXPECT_EQ(m_panel->messages[0].icon, QMessageBox::Warning);

    // Without a printer the tree is not printed; with one its text goes to the text printer.
    m_panel->SetPrinterAvailable(false);
    m_panel->RunCommand(CChartsViewCtrl::kCmdPrintTree);
    EXPECT_TRUE(m_panel->printedTrees.empty());
    m_panel->SetPrinterAvailable(true);
    m_panel->RunCommand(CChartsViewCtrl::kCmdPrintTree);
    ASSERT_EQ(m_panel->printedTrees.size(), 1u);
    EXPECT_EQ(m_panel->printedTrees[0].first, text);
    EXPECT_EQ(m_panel->printedTrees[0].second, QStringLiteral("Quorvin Sub-chart Tree"));
    // Still only the warning from the failed save: neither the refused print nor the successful
    // one added a message.
    EXPECT_EQ(m_panel->messages.size(), 1u);
}

TEST_F(SubChartsPanelTest, DragsOfSearchResultsAndOtherData)
{
    ShowPanel();
    ShowInView(nullptr);
    ywx::SECTreeCtrlEnter* tree = m_panel->GetTree();
    const int east = ItemOfName("East");
    // visualRect answers in viewport coordinates, while the drag calls are given points of the
    // panel, so both points are mapped to m_panel.
    const QRect row = tree->visualRect(m_panel->GetTreeModel()->IndexOfItem(east));
    const QPoint onItem = tree->viewport()->mapTo(m_panel, row.center());
    // Two pixels above the bottom edge of the viewport and in the same column, so only the height
    // differs from the point on the item. This relies on the tree being taller than its four rows.
    const QPoint outside = tree->viewport()->mapTo(
        m_panel, QPoint(row.center().x(), tree->viewport()->height() - 2));

    QMimeData search;
    search.setData(ywx::nmSearch::SearchDragMimeType(), QByteArray(16, '\0'));
    QMimeData other;
    other.setText(QStringLiteral("text"));
    // Stands for a drag source inside the application; Qt gives a null source when a drag comes
    // from another application.
    QObject ownWidget;
    struct SCase {
        const char* name;
        const QMimeData* data;
        const QObject* source;
        Qt::KeyboardModifiers keys;
        QPoint point;
        Qt::DropAction answer;
    };
    // Search data depends on its source and the keys: it moves by default, copies with Ctrl, and
    // is ignored without a source, over an item or not. Other data depends on the point: it is
    // copied over an item and ignored outside.
    const SCase cases[] = {
        {"search, outside items", &search, &ownWidget, Qt::NoModifier, outside, Qt::MoveAction},
        {"search with Ctrl", &search, &ownWidget, Qt::ControlModifier, outside, Qt::CopyAction},
        {"search over an item", &search, &ownWidget, Qt::NoModifier, onItem, Qt::MoveAction},
        {"search from elsewhere", &search, nullptr, Qt::NoModifier, outside, Qt::IgnoreAction},
        {"other data over an item", &other, &ownWidget, Qt::NoModifier, onItem, Qt::CopyAction},
        {"other data outside", &other, &ownWidget, Qt::NoModifier, outside, Qt::IgnoreAction},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(m_panel->OnDragOver(c.data, c.source, c.keys, c.point), c.answer) << c.name;
    }
    // Over an item: the item is highlighted, nothing is shown, and the drop goes to the top box
    // of its sub-chart, which the reader's view refuses; the sub-chart is marked.
    EXPECT_EQ(m_panel->OnDragOver(&other, &ownWidget, Qt::NoModifier, onItem), Qt::CopyAction);
    EXPECT_EQ(m_panel->GetDropSubChart(), SubChartOf(5));
    EXPECT_EQ(m_panel->GetTreeModel()->GetDropHighlight(), east);
    // Hovering sets the highlight and the drop target but does not navigate.
    EXPECT_TRUE(m_app->shown.empty());
    EXPECT_FALSE(m_panel->OnDrop(&other, Qt::CopyAction, onItem));
    ASSERT_NE(m_panel->droppedOn, nullptr);
    EXPECT_EQ(NameOfBox(m_panel->droppedOn), QStringLiteral("Ed Lead"));
    EXPECT_EQ(m_panel->GetMarkedSubChart(), SubChartOf(5));
    // Outside items nothing is dropped.
    m_panel->droppedOn = nullptr;
    m_panel->OnDragOver(&other, &ownWidget, Qt::NoModifier, outside);
    EXPECT_FALSE(m_panel->OnDrop(&other, Qt::CopyAction, outside));
    EXPECT_EQ(m_panel->droppedOn, nullptr);
}

TEST(SubChartsPanelFactoryTest, MainFrameFactoryMakesThePanel)
{
    qvtest::EnsureWidgetTestApp();
    // Must run before the lookup, which finds only creators that have been registered.
    ywx::RegisterSidePanelCreators();
    const ywx::PaletteCreator* creator = ywx::FindPaletteCreator(ywx::CQVPalette::kSubCharts);
    ASSERT_NE(creator, nullptr);
    ywx::XPtr<CSubChartsApp> app(new CSubChartsApp);
    QWidget dock;
    ywx::CQVPalette* palette = (*creator)(nullptr, &dock, app.Get());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetPaletteId(), 101);
    QString caption;
    palette->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Sub-charts"));
    EXPECT_EQ(palette->GetWnd()->parentWidget(), &dock);
    // Creating the panel registers one sink with the application, and deleting its window takes
    // that sink away again.
    EXPECT_EQ(app->sinks.size(), 1u);
    // The window is a child of dock. Deleting it here detaches it first, so dock does not delete
    // it a second time at the end of the test.
    delete palette->GetWnd();
    EXPECT_TRUE(app->sinks.empty());
}

}  // namespace
}  // namespace qvsubtest

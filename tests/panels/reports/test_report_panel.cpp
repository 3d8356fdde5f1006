/*
 * Runs the report side panel against fake application, chart, row and update objects, and checks
 * its report list, grid, commands and clipboard output. A test normally adds reports and sets up
 * chart and selection first, then calls Open, which creates the panel, plugs in the fakes and
 * activates the view; that activation makes the panel load its list. Columns and rows can be
 * supplied only after Open, because they go into the grid it creates. Commands the panel issues
 * are recorded instead of executed, and later edits reach it as broadcasts carrying a fake update.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QTest>

#include "../../reports/ReportFixture.h"
#include "../SidePanelFakes.h"
#include "../info/ReportGridFakes.h"
#include "core/XCommand.h"
#include "model/XChart.h"
#include "panels/info/CRepComboDlg.h"
#include "panels/info/CReportCtrl.h"
#include "panels/reports/CReportPanel.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "reports/CReport.h"
#include "styles/CReportStyle.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CDisplayModeBtn.h"
#include "ui/panels/CPanelLink.h"

namespace {

using ywx::CReportPanel;

// A chart that names its current report.
class CRepPanelChart final : public ywx::CObj, public ywx::XChart {
public:
    // Both bases declare reference counting, so these two overrides send calls through either
    // interface to the single count kept by CObj.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetReport(ywx::XPtr<ywx::XChReport>& out) override
    {
        // Without a report the output is set to null and the result is -1, so a caller cannot go
        // on with an old pointer.
        out = m_report;
        return m_report ? 1 : -1;
    }
    // Empty unless a test fills it. Set before Open, it makes the panel start out with the chart
    // already on that report.
    ywx::XPtr<ywx::XChReport> m_report;
};

// An edit's update with flags per object and deletions per type.
class CRepPanelUpdate final : public ywx::CObj, public ywx::XUpdator {
public:
    explicit CRepPanelUpdate(ywx::XObj* project) : m_project(project) {}
    // An object that was never flagged reports 0, meaning no change.
    uint32_t GetFlags(ywx::XObj* object) override
    {
        const auto found = m_flags.find(object);
        return found == m_flags.end() ? 0 : found->second;
    }
    // Deletions come from their own list and are returned whatever their flags say. Any other kind
    // goes through the objects flagged under the type and keeps those sharing at least one bit
    // with it: flags 0x24 are found for kind 0x20 as well as for 0x4.
    bool Enumerate(int32_t kind, int32_t typeCode, ywx::XPtr<ywx::XIterator>* out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        if (kind == static_cast<int32_t>(ywx::kUpdateDeleted)) {
            for (ywx::XObj* object : m_deleted[typeCode]) {
                list->Add(object);
            }
        } else {
            for (ywx::XObj* object : m_typed[typeCode]) {
                if (GetFlags(object) & static_cast<uint32_t>(kind)) {
                    list->Add(object);
                }
            }
        }
        // Rewound after the last Add, so the receiver starts at the first object.
        list->Reset();
        // The output is optional: with null the caller only learns whether there is anything of
        // this kind.
        if (out) {
            *out = ywx::XPtr<ywx::XIterator>(list.Get());
        }
        return list->GetCount() > 0;
    }
    ywx::XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect&) override {}
    void Reset() override {}

    // Flags for one object accumulate by OR, but each call also adds an entry to the type's list,
    // so flagging the same object twice under one type makes Enumerate return it twice.
    void Flag(ywx::XObj* object, int32_t typeCode, uint32_t flags)
    {
        m_flags[object] |= flags;
        m_typed[typeCode].push_back(object);
    }

    ywx::XObj* m_project;
    std::map<ywx::XObj*, uint32_t> m_flags;
    std::map<int32_t, std::vector<ywx::XObj*>> m_typed;
    // Filled directly by tests, since Flag records changes only. The pointers are plain ones, so a
    // test must keep deleted objects alive itself.
    std::map<int32_t, std::vector<ywx::XObj*>> m_deleted;
};

// Members are destroyed in reverse order of declaration, so m_view goes before m_app and
// m_appFirst goes last of all. The destructor relies on this order being known when it cuts the
// links between them.
class ReportPanelTest : public qvtest::ReportTest {
protected:
    ReportPanelTest()
    {
        m_app = ywx::XPtr<qvtest::CSidePanelApp>(new qvtest::CSidePanelApp);
        m_chart = ywx::XPtr<CRepPanelChart>(new CRepPanelChart);
        // The view gets plain pointers; m_chart and the base fixture's project keep the objects
        // behind them alive.
        m_view.m_chart = m_chart.Get();
        m_view.m_project = m_project.Get();
    }
    ~ReportPanelTest() override
    {
        // The panel goes first, while application, chart and view still exist. The pointer is null
        // when a test never called Open, and deleting null does nothing.
        delete m_panel;
        // The view is a member that dies before the application, so the application must not keep
        // pointing at it.
        m_app->m_view = nullptr;
    }

    // The hidden flag and the predefined text are both style settings, so a style is built only if
    // at least one is requested; otherwise the report keeps the style it was created with.
    ywx::CReport* Report(int32_t id, const QString& name, bool hidden = false,
                         const QString& predefined = QString())
    {
        ywx::CReport* report = AddReport(id);
        qvtest::CSetUpScope setUp(*m_project);
        report->SetName(ywx::XVariant::InitString(name));
        if (hidden || !predefined.isEmpty()) {
            ywx::XPropAuto<ywx::CPropT<ywx::CReportStyle, ywx::kPropReportStyle>> style(0);
            if (hidden) {
                // The mask names the style fields that carry a value. Each branch adds its own bit
                // by OR, so a report can be hidden and predefined at once.
                style.mask |= ywx::CReportStyle::kMaskReportSwitch;
                style.reportSwitch = 1;
            }
            if (!predefined.isEmpty()) {
                style.mask |= ywx::CReportStyle::kMaskReportText;
                style.reportText.SetString(predefined);
            }
            report->SetStyle(style);
        }
        return report;
    }
    // Makes the panel, gives its grid the test rows and shows it the view.
    void Open()
    {
        m_panel = new CReportPanel(nullptr);
        // A failing ASSERT leaves only this function, not the test that called it, so the test
        // would go on with a half-prepared panel.
        ASSERT_TRUE(m_panel->Create(m_app.Get(), nullptr));
        auto access = std::make_unique<qvtest::CRepGridAccess>();
        // The raw pointer is taken before the object moves to the grid, which owns it from then
        // on. Tests use it to supply rows and to look at what the last fill asked for.
        m_access = access.get();
        m_panel->GetGrid()->SetRowAccess(std::move(access));
        m_panel->SetSelectionReader(
            [this](ywx::ISelectionChange*, std::vector<ywx::XPtr<ywx::XObj>>& out) {
                // Read from the fixture at each call, so the selection is whatever m_selected
                // holds when the panel asks; tests that need one set it before Open.
                out = m_selected;
            });
        m_panel->SetRootReader([](ywx::ISelectionChange*) { return ywx::XPtr<ywx::XObj>(); });
        m_panel->SetCommandRunner([this](const ywx::XCommand& command, const QString& text) {
            // Kind and text go into two vectors at matching positions. The command itself is not
            // run, so the chart's report does not change as a result.
            m_commands.push_back(command.Kind());
            m_commandTexts.push_back(text);
        });
        m_panel->resize(400, 300);
        // Activating the view makes the panel read the project, so reports have to be added before
        // this line to be in the first list.
        m_app->NotifyActive(&m_view);
        // Showing and hiding grid and link is queued, so the event loop must run before a test can
        // check visibility.
        QApplication::processEvents();
    }
    QStringList ComboTexts() const
    {
        QStringList texts;
        QComboBox* combo = m_panel->GetComboBar()->GetCombo();
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
        return texts;
    }
    ywx::XObj* ProjectObject() { return qvtest::SidePanelProjectObject(m_project.Get()); }
    // Gives the report shown a Name column over field 7, so that fills collect rows.
    void GiveColumns()
    {
        // Builds a wrap with a single column, titled Name, that reads field 7. Rows in the tests
        // store their values under the same key.
        auto wrap = std::make_shared<qvtest::CRepGridWrap>();
        auto field = std::make_shared<Report::CFieldDef>(AddField(7, 1));
        wrap->items = {std::make_shared<Report::CSelectedItem>(field, QStringLiteral("Name"),
                                                               ywx::CTextStyle(0))};
        Report::CReportCtrl* grid = m_panel->GetGrid();
        // The grid's current report is passed back in, so only the columns change. This needs the
        // grid and so works only after Open.
        grid->SetReportWrap(wrap, grid->GetReportObject());
    }

    qvtest::CSidePanelAppFirst m_appFirst;
    ywx::XPtr<qvtest::CSidePanelApp> m_app;
    ywx::XPtr<CRepPanelChart> m_chart;
    qvtest::CSidePanelView m_view;
    CReportPanel* m_panel = nullptr;
    qvtest::CRepGridAccess* m_access = nullptr;
    std::vector<ywx::XPtr<ywx::XObj>> m_selected;
    std::vector<int32_t> m_commands;
    std::vector<QString> m_commandTexts;
};

TEST_F(ReportPanelTest, IsMadeByTheMainFramesFactory)
{
    // The creators must be registered before the lookup, or no creator would be found for the
    // reports palette.
    ywx::RegisterSidePanelCreators();
    const ywx::PaletteCreator* creator = ywx::FindPaletteCreator(ywx::CQVPalette::kReports);
    ASSERT_NE(creator, nullptr);
    ywx::CQVPalette* panel = (*creator)(nullptr, nullptr, m_app.Get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPaletteId(), 102);
    QString caption;
    panel->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Reports"));
    // The panel was made without a parent, so nothing else would delete its widget.
    delete panel->GetWnd();
}

TEST_F(ReportPanelTest, ListsTheShownReportsAndSelectsTheFirst)
{
    // The hidden report must be missing from the list, although it has the lowest id and was added
    // first. The predefined one appears with a prefix in brackets before its name.
    Report(1, QStringLiteral("Hidden"), true);
    Report(2, QStringLiteral("Staff list"), false, QStringLiteral("Staff"));
    Report(3, QStringLiteral("Budget"));
    Open();
    EXPECT_EQ(ComboTexts(),
              (QStringList{QStringLiteral("[Quorvin] Staff list"), QStringLiteral("Budget")}));
    EXPECT_EQ(m_panel->GetComboBar()->GetCombo()->currentIndex(), 0);
    EXPECT_TRUE(m_panel->GetComboBar()->GetCombo()->isEnabled());
    // The chart takes the report shown as its current report.
    EXPECT_EQ(m_commands, std::vector<int32_t>{ywx::kCmdSetLinkedObject});
    EXPECT_EQ(m_commandTexts.front(), QStringLiteral("Select report"));
}

TEST_F(ReportPanelTest, WithoutReportsTheLinkShowsInPlaceOfTheGrid)
{
    // Opened on a project without reports, so the list is empty and the panel has to explain
    // itself through the link.
    Open();
    EXPECT_TRUE(ComboTexts().isEmpty());
    EXPECT_FALSE(m_panel->GetComboBar()->GetCombo()->isEnabled());
    EXPECT_FALSE(m_panel->GetGrid()->isVisible());
    EXPECT_TRUE(m_panel->GetLink()->isVisible());
    // The reader has no report editor: the link only says why the panel is empty.
    EXPECT_EQ(m_panel->GetLink()->text(), QStringLiteral("No reports defined"));
    EXPECT_FALSE(m_panel->GetLink()->isEnabled());
    EXPECT_FALSE(m_panel->FindAction(CReportPanel::kCmdManageReports)->isVisible());
    EXPECT_FALSE(m_panel->FindAction(CReportPanel::kCmdIdentifyFields)->isVisible());
}

TEST_F(ReportPanelTest, ChoosingTheChartsCurrentReportSendsNoCommand)
{
    ywx::CReport* first = Report(1, QStringLiteral("First"));
    Report(2, QStringLiteral("Second"));
    // Set before Open, so the panel finds the chart's own report in the list and has nothing to
    // tell the chart.
    m_chart->m_report = ywx::XPtr<ywx::XChReport>(first);
    Open();
    EXPECT_TRUE(m_commands.empty());
    EXPECT_EQ(m_panel->GetGrid()->GetReportObject(), first);

    QComboBox* combo = m_panel->GetComboBar()->GetCombo();
    // A real key press takes the path of a user's choice, which is what should send the command.
    // Moving from First to Second adds exactly one.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(m_commands.size(), 1u);
    EXPECT_NE(m_panel->GetGrid()->GetReportObject(), first);
}

TEST_F(ReportPanelTest, OnlyAFormattingChangeOfAReportKeepsTheList)
{
    ywx::CReport* report = Report(1, QStringLiteral("Before"));
    Open();
    {
        // The name changes in the model without any notice to the panel, so the combo box shows
        // "Before" until the panel reads the list again.
        qvtest::CSetUpScope setUp(*m_project);
        report->SetName(ywx::XVariant::InitString(QStringLiteral("After")));
    }
    ywx::XPtr<CRepPanelUpdate> formatting(new CRepPanelUpdate(ProjectObject()));
    // With 0x20 alone the list is kept. The old name still showing proves that it was not read
    // again, since the model already says "After".
    formatting->Flag(report, ywx::kTypeReport, 0x20);
    m_app->BroadcastChange(*formatting);
    EXPECT_EQ(ComboTexts(), QStringList{QStringLiteral("Before")});

    ywx::XPtr<CRepPanelUpdate> renamed(new CRepPanelUpdate(ProjectObject()));
    // 0x24 is 0x20 plus 0x4, and that one extra bit is enough for the list to be rebuilt with the
    // new name.
    renamed->Flag(report, ywx::kTypeReport, 0x24);
    m_app->BroadcastChange(*renamed);
    EXPECT_EQ(ComboTexts(), QStringList{QStringLiteral("After")});
}

TEST_F(ReportPanelTest, DeletingASelectedBoxRefreshesOnce)
{
    Report(1, QStringLiteral("Report"));
    ywx::XPtr<qvtest::CRepGridRow> kept(new qvtest::CRepGridRow);
    ywx::XPtr<qvtest::CRepGridRow> gone(new qvtest::CRepGridRow);
    // Set before Open, because the panel asks the selection reader when the view becomes active.
    m_selected = {ywx::XPtr<ywx::XObj>(kept.Get()), ywx::XPtr<ywx::XObj>(gone.Get())};
    Open();
    GiveColumns();
    ASSERT_EQ(m_panel->GetSelection()->GetCount(), 2);
    // Taken after GiveColumns, so fills caused by opening and by setting the columns are not
    // counted.
    const int fills = m_panel->GetGrid()->GetFillCount();

    ywx::XPtr<CRepPanelUpdate> deleted(new CRepPanelUpdate(ProjectObject()));
    // Only one of the two selected boxes is deleted, so the panel must drop that one and keep the
    // other, going from 2 to 1.
    deleted->m_deleted[ywx::kTypePosition] = {gone.Get()};
    // The edit also changed the chart's layout: still one refresh.
    deleted->Flag(m_chart.Get(), ywx::kTypeChart, 0x800);
    m_app->BroadcastChange(*deleted);
    EXPECT_EQ(m_panel->GetSelection()->GetCount(), 1);
    // Two reasons to refresh arrive in one update and must be merged, so the count rises by one
    // and not by two.
    EXPECT_EQ(m_panel->GetGrid()->GetFillCount(), fills + 1);
    EXPECT_EQ(m_access->lastReferences, 1u);
}

TEST_F(ReportPanelTest, QueuedShowRequestsMakeOneChangeWithTheLastValues)
{
    Report(1, QStringLiteral("Report"));
    Open();
    // The counter is compared rather than visibility alone, since a panel that applied all three
    // requests in turn would end up in the same final state.
    const int changes = m_panel->GetShowChanges();
    m_panel->ShowGrid(false);
    m_panel->ShowGrid(true);
    m_panel->ShowGrid(false);
    // The queued requests are carried out here; the last one asked for false, so the grid gives
    // way to the link.
    QApplication::processEvents();
    EXPECT_EQ(m_panel->GetShowChanges(), changes + 1);
    EXPECT_FALSE(m_panel->GetGrid()->isVisible());
    EXPECT_TRUE(m_panel->GetLink()->isVisible());
}

TEST_F(ReportPanelTest, DisplayModesChangeTheCaptionAndRefresh)
{
    Report(1, QStringLiteral("Report"));
    Open();
    GiveColumns();
    auto* button = m_panel->GetComboBar()->GetButton();
    EXPECT_EQ(button->text(), QStringLiteral("Dynamic"));
    // Taken after the columns are in place, so the next fill counted is the one caused by the mode
    // change.
    const int fills = m_panel->GetGrid()->GetFillCount();
    EXPECT_TRUE(m_panel->OnPaletteCommand(CReportPanel::kCmdModeEntireChart));
    EXPECT_EQ(button->text(), QStringLiteral("Entire chart"));
    EXPECT_EQ(m_access->lastMode, Report::CReportCtrl::kModeEntireChart);
    EXPECT_EQ(m_panel->GetGrid()->GetFillCount(), fills + 1);
    // The same mode again only focuses the grid.
    m_panel->OnPaletteCommand(CReportPanel::kCmdModeEntireChart);
    EXPECT_EQ(m_panel->GetGrid()->GetFillCount(), fills + 1);

    // In entire chart mode there is no sub-chart to limit to, so the command is disabled.
    ywx::SCommandState limit;
    m_panel->OnUpdatePaletteCommand(CReportPanel::kCmdLimitToSubChart, limit);
    EXPECT_FALSE(limit.enabled);
    // Back to dynamic mode first, since the limit is available only there.
    m_panel->OnPaletteCommand(CReportPanel::kCmdModeDynamic);
    m_panel->OnPaletteCommand(CReportPanel::kCmdLimitToSubChart);
    EXPECT_EQ(button->text(), QStringLiteral("Dynamic (Limit to sub-chart)"));
    // The same state object still holds enabled = false from the query above, so the update must
    // write the field and not leave it as it was.
    m_panel->OnUpdatePaletteCommand(CReportPanel::kCmdLimitToSubChart, limit);
    EXPECT_TRUE(limit.enabled);
    EXPECT_TRUE(limit.checked);
}

TEST_F(ReportPanelTest, CopyPutsAnHtmlTableAndTextOnTheClipboard)
{
    Report(1, QStringLiteral("Report"));
    ywx::XPtr<qvtest::CRepGridRow> row(new qvtest::CRepGridRow);
    // Key 7 is the field id that GiveColumns binds to the Name column, which is how "Ann" reaches
    // the grid.
    row->values[7] = ywx::XVariant::InitString(QStringLiteral("Ann"));
    Open();
    // The row access exists only after Open, so rows are handed over here and read in the fills
    // that follow.
    m_access->rows = {ywx::XPtr<ywx::XObj>(row.Get())};
    GiveColumns();
    m_panel->RefreshGrid();
    // Confirms that the value is in the grid, so a wrong clipboard text later points to the
    // copying and not to the fill.
    ASSERT_EQ(m_panel->GetGrid()->CellText(2, 2), QStringLiteral("Ann"));

    EXPECT_TRUE(m_panel->OnPaletteCommand(CReportPanel::kCmdCopy));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The heading comes first and lines are separated by CR LF; with one column there is no
    // separator within a line.
    EXPECT_EQ(data->text(), QStringLiteral("Name\r\nAnn"));
    EXPECT_TRUE(data->html().contains(QStringLiteral("<TABLE")));

    // Send to Excel hands the same text over, the text column kept as text.
    QString sent;
    std::vector<TableCellInfo> sentCells;
    // Replaces the sender, so the first half of the check needs no spreadsheet program. The cells
    // are copied because the pointer is lent for the call only, and it may be null.
    m_panel->SetSpreadsheetSender(
        [&](QWidget*, const QString& text, const std::vector<TableCellInfo>* cells) {
            sent = text;
            sentCells = cells ? *cells : std::vector<TableCellInfo>();
            return true;
        });
    EXPECT_TRUE(m_panel->OnPaletteCommand(CReportPanel::kCmdSendToExcel));
    EXPECT_EQ(sent, QStringLiteral("Name\r\nAnn"));
    // One cell for the heading and one for "Ann"; the second must be marked as text.
    ASSERT_EQ(sentCells.size(), 2u);
    EXPECT_EQ(sentCells[0].column, 0);
    EXPECT_EQ(sentCells[1].valueType, static_cast<int>(TableCellInfo::kText));

    // Without a spreadsheet program the user is told so.
    m_panel->SetSpreadsheetSender(&nmExport::SendTableTextToSpreadsheet);
    // Whether a spreadsheet program can be started depends on the machine, so this probe decides.
    // The message is checked only where starting fails; otherwise the probe is shut down again and
    // the check is skipped.
    CExcelApp probe;
    if (!probe.Start()) {
        // Created before the command so that it is in place to collect the message the command
        // shows.
        qvtest::CSidePanelMessageCatcher catcher;
        EXPECT_TRUE(m_panel->OnPaletteCommand(CReportPanel::kCmdSendToExcel));
        ASSERT_EQ(catcher.Texts().size(), 1u);
        EXPECT_EQ(catcher.Texts().front(), QStringLiteral("Can't open Excel application"));
    } else {
        probe.Finish(false);
    }

    // Hiding must take effect in three places that are asked separately: the action's visibility,
    // the enabled state and the context menu.
    m_panel->HideExportCommand();
    EXPECT_FALSE(m_panel->FindAction(CReportPanel::kCmdSendToExcel)->isVisible());
    ywx::SCommandState excel;
    m_panel->OnUpdatePaletteCommand(CReportPanel::kCmdSendToExcel, excel);
    EXPECT_FALSE(excel.enabled);
    const auto menu = m_panel->ContextMenuCommands();
    EXPECT_EQ(std::count(menu.begin(), menu.end(), CReportPanel::kCmdSendToExcel), 0);
}

TEST_F(ReportPanelTest, ClosingTheProjectEmptiesThePanel)
{
    Report(1, QStringLiteral("Report"));
    Open();
    ASSERT_EQ(ComboTexts().size(), 1);
    m_app->BroadcastProjectClosing(ProjectObject());
    // Hiding the grid is queued, so events have to run before the visibility checks.
    QApplication::processEvents();
    EXPECT_TRUE(ComboTexts().isEmpty());
    EXPECT_EQ(m_panel->GetProject(), nullptr);
    EXPECT_FALSE(m_panel->GetGrid()->isVisible());
    // Unlike a project without reports, a closed project shows neither grid nor link, since there
    // is nothing to explain.
    EXPECT_FALSE(m_panel->GetLink()->isVisible());
    EXPECT_FALSE(m_panel->GetComboBar()->GetButton()->isEnabled());
}

}  // namespace

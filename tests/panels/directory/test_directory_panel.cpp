/*
 * Runs the Directory panel against a fixed view source and checks what its grid, combo box and
 * commands do. The source supplies the project, the chart, the selected boxes and the list of
 * persons; a view notice or a palette command makes the panel read them. Tests set the chart's
 * remembered index before sending the activation notice, since that is when the panel picks its
 * directory. While the panel is recorded as hidden, changes are kept as a pending word and applied
 * once it is shown. The end covers dragged rows and the registration of panel creators.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QTest>

#include "definitions/CIndex.h"
#include "SpreadsheetOpenCatcher.h"
#include "panels/directory/CIdxCtlNew.h"
#include "panels/directory/CPersonDragData.h"
#include "panels/directory/CPersonsPalette.h"
#include "panels/directory/DirectoryFakes.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CDirComboDlg.h"
#include "ui/panels/CPanelLink.h"

namespace qvtest {
namespace {

using namespace ywx;

// A Directory panel following a chart of four boxes through a fixed view source.
class DirectoryPanelTest : public ReportModelTest {
protected:
    // The view source is complete and set before Create, so the panel finds its project and chart
    // from the start. The panel is never really shown, so RecordShownState(true) makes it act as
    // if it were; otherwise changes would just be kept as pending.
    DirectoryPanelTest()
    {
        qvtest::EnsureWidgetTestApp();
        m_text = MakeField(kTypeWordGeneral);
        XPtr<XChIndex> made;
        m_project->CreateIndex(&made);
        m_index = dynamic_cast<CIndex*>(made.Get());
        m_index->CreateItem(nullptr, m_text->GetId(), nullptr);
        m_app = XPtr<CDirTestApp>(new CDirTestApp(m_host.Get()));
        m_chart = XPtr<CDirChart>(new CDirChart);
        // Ann, Bob, Cid and Dee get the indexes 0 to 3 in both m_persons and m_positions, which
        // later tests rely on.
        for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) {
            CDirPerson* person = Person(QString::fromLatin1(name));
            m_chart->m_positions.emplace_back(new CDirPosition(person));
        }
        m_source.m_project = m_project.Get();
        m_source.m_chart = m_chart.Get();
        m_panel = std::make_unique<CPersonsPalette>(nullptr);
        m_panel->SetViewSource(&m_source);
        m_panel->Create(m_app.Get(), nullptr);
        m_panel->resize(400, 300);
        m_panel->RecordShownState(true);
    }
    // m_persons is declared after m_panel and would be destroyed first, so the panel is taken down
    // here while its persons, chart and source still exist.
    ~DirectoryPanelTest() override { m_panel.reset(); }

    CDirPerson* Person(const QString& text)
    {
        auto* person = new CDirPerson(m_project.Get(), m_nextId++);
        m_persons.emplace_back(person);
        person->SetValue(m_text, XVariant::InitString(text));
        return person;
    }

    // Sets the chart's index without telling the panel, which takes notice at the next activation.
    void Remember(CIndex* index) { m_chart->m_index = XPtr<XChIndex>(index); }

    // Reads column 0 alone, the text field of the fixture's index.
    QStringList Rows()
    {
        QStringList texts;
        CIdxCtlNew* grid = m_panel->GetGrid();
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            QString text;
            grid->GetCellText(0, row, text);
            texts << text;
        }
        return texts;
    }

    CFieldDef* m_text = nullptr;
    CIndex* m_index = nullptr;
    XPtr<CDirTestApp> m_app;
    XPtr<CDirChart> m_chart;
    // The panel holds a pointer to this object, so what a test changes in it is seen at the
    // panel's next read.
    CDirViewSource m_source;
    std::unique_ptr<CPersonsPalette> m_panel;
    std::vector<XPtr<CDirPerson>> m_persons;
    int32_t m_nextId = 100;
};

TEST_F(DirectoryPanelTest, TheChartsRememberedDirectoryIsSelectedAndShowsTheChart)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    QComboBox* combo = m_panel->GetComboBar()->GetCombo();
    ASSERT_GE(combo->currentIndex(), 0);
    // Each combo entry carries the id of its index as data, and the selection is checked by that
    // id.
    EXPECT_EQ(combo->currentData().toInt(), m_index->GetId());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(m_panel->GetGrid()->GetIndex(), static_cast<XChIndex*>(m_index));
    EXPECT_FALSE(m_panel->GetGrid()->isHidden());
    // Dynamic without a selected box: the whole chart.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"),
                                   QStringLiteral("Cid"), QStringLiteral("Dee")}));
    EXPECT_EQ(m_panel->GetDisplayModeCaption(), QStringLiteral("Dynamic"));
}

// Covers the panel without a chosen directory, then a choice by hand, then the closing of the
// project. An index exists all along, but since the chart remembers none, nothing is selected and
// the disabled link takes the grid's place.
TEST_F(DirectoryPanelTest, WithoutARememberedDirectoryNoGridShowsButTheDisabledLink)
{
    m_panel->OnNotify(kViewNoticeActivated, 0);
    QApplication::processEvents();
    EXPECT_EQ(m_panel->GetComboBar()->GetCombo()->currentIndex(), -1);
    EXPECT_EQ(m_panel->GetGrid()->GetIndex(), nullptr);
    EXPECT_TRUE(m_panel->GetGrid()->isHidden());
    EXPECT_FALSE(m_panel->GetLink()->isHidden());
    EXPECT_FALSE(m_panel->GetLink()->isEnabled());
    EXPECT_EQ(m_panel->GetLink()->text(), QStringLiteral("No directories defined"));

    // The user picks the directory, which the chart then remembers.
    Remember(m_index);
    QComboBox* combo = m_panel->GetComboBar()->GetCombo();
    // The combo box is changed as a user would change it, and this selection, not the call to
    // Remember, is what binds the index and fills the four rows.
    combo->setCurrentIndex(combo->findData(m_index->GetId()));
    EXPECT_EQ(m_panel->GetGrid()->GetIndex(), static_cast<XChIndex*>(m_index));
    EXPECT_EQ(m_panel->GetGrid()->GetRowCount(), 4);

    // Without a project the list goes and the bar is disabled.
    m_panel->OnProjectClosing(m_project.Get());
    // The entries belong to the closed project, so they are removed and both the box and its bar
    // are disabled.
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(m_panel->GetComboBar()->isEnabled());
}

TEST_F(DirectoryPanelTest, DisplayModesListTheirPersons)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    CDirPerson* orphan = Person(QStringLiteral("Orphan"));
    orphan->m_staged = true;
    CDirPerson* absent = Person(QStringLiteral("Absent"));
    absent->m_absent = true;
    // This is the source's list of persons, separate from the chart: Bob, who is in the chart, and
    // two who are not. All-records mode shows the three of them, and orphans mode keeps the staged
    // and the absent one.
    m_source.m_persons = {XPtr<XChPerson>(m_persons[1].Get()), XPtr<XChPerson>(orphan),
                          XPtr<XChPerson>(absent)};
    // Box 2 is Cid's. Selection-only mode lists it, and dynamic mode narrows to it, whereas
    // without a selected box dynamic mode shows the whole chart.
    m_source.m_selected = {XPtr<XChPosition>(m_chart->m_positions[2].Get())};
    struct SCase {
        int command;
        QStringList rows;
    };
    // Dynamic is the mode the panel starts in, so it comes last: as the first command it would be
    // the current mode chosen again, which does not refill the grid.
    const SCase cases[] = {
        {CPersonsPalette::kCmdModeSelectionOnly, {QStringLiteral("Cid")}},
        {CPersonsPalette::kCmdModeOrphans, {QStringLiteral("Orphan"), QStringLiteral("Absent")}},
        {CPersonsPalette::kCmdModeEntireChart,
         {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid"),
          QStringLiteral("Dee")}},
        {CPersonsPalette::kCmdModeAllRecords,
         {QStringLiteral("Bob"), QStringLiteral("Orphan"), QStringLiteral("Absent")}},
        {CPersonsPalette::kCmdModeDynamic, {QStringLiteral("Cid")}},
    };
    for (const SCase& test : cases) {
        EXPECT_TRUE(m_panel->OnPaletteCommand(test.command));
        EXPECT_EQ(Rows(), test.rows) << test.command;
        SCommandState state;
        // The state is asked for after the command has run, so the mode just chosen has to be the
        // checked one.
        m_panel->OnUpdatePaletteCommand(test.command, state);
        EXPECT_TRUE(state.checked) << test.command;
    }
}

TEST_F(DirectoryPanelTest, TheCurrentModeAgainOnlyFocusesTheGrid)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    m_panel->OnPaletteCommand(CPersonsPalette::kCmdModeEntireChart);
    // The chart counts how often it is walked. Eve is added without any notice, so both the
    // unchanged count and the four rows show that choosing the same mode again reads nothing.
    const int walks = m_chart->m_walks;
    m_chart->m_positions.emplace_back(new CDirPosition(Person(QStringLiteral("Eve"))));
    m_panel->OnPaletteCommand(CPersonsPalette::kCmdModeEntireChart);
    EXPECT_EQ(m_chart->m_walks, walks);
    EXPECT_EQ(m_panel->GetGrid()->GetRowCount(), 4);
}

// The limit shows as 0 when off and 1 when on, and as 2 in the modes where it does not apply, even
// though it was switched on before.
TEST_F(DirectoryPanelTest, LimitToSubChartIsOnlyOfferedInDynamicMode)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    EXPECT_EQ(m_panel->GetLimitCheckState(), 0);
    m_panel->OnPaletteCommand(CPersonsPalette::kCmdLimitToSubChart);
    EXPECT_EQ(m_panel->GetLimitCheckState(), 1);
    EXPECT_EQ(m_panel->GetDisplayModeCaption(), QStringLiteral("Dynamic (Limit to sub-chart)"));
    for (int command :
         {CPersonsPalette::kCmdModeSelectionOnly, CPersonsPalette::kCmdModeOrphans,
          CPersonsPalette::kCmdModeEntireChart, CPersonsPalette::kCmdModeAllRecords}) {
        m_panel->OnPaletteCommand(command);
        EXPECT_EQ(m_panel->GetLimitCheckState(), 2) << command;
        SCommandState state;
        m_panel->OnUpdatePaletteCommand(CPersonsPalette::kCmdLimitToSubChart, state);
        EXPECT_FALSE(state.enabled);
    }
}

// One panel runs through all cases without being reset, and the pending word must equal the
// current case's value exactly. So each update replaces the word instead of adding to it: after a
// directory change, an edited value brings it back to 0.
TEST_F(DirectoryPanelTest, AChangeWhileHiddenIsKeptAsItsFirstWord)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    m_panel->RecordShownState(false);
    XPtr<CDirPerson> person(m_persons.front());
    struct SCase {
        int32_t type;
        uint32_t flags;
        uint32_t pending;
    };
    const SCase cases[] = {
        {kTypePerson, 0x2, CPersonsPalette::kUpdateDeleted},
        {kTypePerson, 0x1, CPersonsPalette::kUpdateCreated},
        {kTypePerson, 0x8000, CPersonsPalette::kUpdateChanged},
        {kTypePerson, 0x10, CPersonsPalette::kUpdateDirectories},
        {kTypePerson, 0x4, 0},  // an edited value waits for nobody
        {kTypePosition, 0x1, CPersonsPalette::kUpdateCells},
        {kTypePosition, 0x4, 0},
        {kTypeIndex, 0x8000, CPersonsPalette::kUpdateDirectories},
        {kTypeFieldDef, 0x1, CPersonsPalette::kUpdateDirectories},
        {kTypeOffice, 0x1, CPersonsPalette::kUpdateRows},
    };
    for (const SCase& test : cases) {
        XPtr<CDirUpdate> update(new CDirUpdate);
        update->m_project = m_project.Get();
        // Flag is told the type separately from the object, so the same person can serve for the
        // position, index, field and office cases.
        update->Flag(person.Get(), test.type, test.flags);
        m_panel->OnChange(*update);
        EXPECT_EQ(m_panel->GetPendingUpdates(), test.pending) << test.type << " " << test.flags;
    }
    // An update of another project is not the panel's.
    XPtr<CDirUpdate> foreign(new CDirUpdate);
    // This update has no project set, so it does not match the panel's. The word stays at the
    // value the last case left, kUpdateRows, instead of turning into kUpdateDeleted.
    foreign->Flag(person.Get(), kTypePerson, 0x2);
    m_panel->OnChange(*foreign);
    EXPECT_EQ(m_panel->GetPendingUpdates(), CPersonsPalette::kUpdateRows);
}

TEST_F(DirectoryPanelTest, PendingChangesRefreshTheRowsWhenShown)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    m_panel->OnPaletteCommand(CPersonsPalette::kCmdModeEntireChart);
    m_panel->RecordShownState(false);

    // A person deleted while hidden leaves no row behind once shown.
    XPtr<CDirPosition> gone = m_chart->m_positions.front();
    m_chart->m_positions.erase(m_chart->m_positions.begin());
    XPtr<CDirUpdate> deletion(new CDirUpdate);
    deletion->m_project = m_project.Get();
    deletion->Flag(m_persons.front().Get(), kTypePerson, 0x2);
    m_panel->OnChange(*deletion);
    // The update arrived while the panel was hidden, so the grid still has its four old rows.
    EXPECT_EQ(m_panel->GetGrid()->GetRowCount(), 4);
    m_panel->RecordShownState(true);
    // The two calls together stand for the panel becoming visible. The rows are then read from the
    // chart, which has three boxes left, and the pending word is cleared.
    m_panel->OnShowChanged(true);
    EXPECT_EQ(m_panel->GetPendingUpdates(), 0u);
    EXPECT_EQ(Rows(),
              (QStringList{QStringLiteral("Bob"), QStringLiteral("Cid"), QStringLiteral("Dee")}));

    // Shown, the deletion takes the row at once.
    m_chart->m_positions.insert(m_chart->m_positions.begin(), gone);
    // Leaves the mode and returns to it, because choosing entire chart while it is current would
    // not read the chart again.
    m_panel->OnPaletteCommand(CPersonsPalette::kCmdModeAllRecords);
    m_panel->OnPaletteCommand(CPersonsPalette::kCmdModeEntireChart);
    ASSERT_EQ(m_panel->GetGrid()->GetRowCount(), 4);
    // Ann's box is back in the chart at this point, so a new walk would list her. Her row can go
    // only because the update names her as deleted.
    m_panel->OnChange(*deletion);
    EXPECT_EQ(Rows(),
              (QStringList{QStringLiteral("Bob"), QStringLiteral("Cid"), QStringLiteral("Dee")}));

    // A view notice while hidden refreshes the rows when shown.
    m_panel->RecordShownState(false);
    m_panel->OnNotify(kViewNoticeSelection, 0);
    EXPECT_EQ(m_panel->GetPendingUpdates(), CPersonsPalette::kUpdateRows);
    m_panel->RecordShownState(true);
    m_panel->OnShowChanged(true);
    // The refresh walks the chart again and finds Ann's box, which was never taken out a second
    // time, so there are four rows once more.
    EXPECT_EQ(m_panel->GetGrid()->GetRowCount(), 4);
}

// One focused cell is not treated as a range to export, so the whole table goes out. The focus has
// to be at the same cell afterwards.
TEST_F(DirectoryPanelTest, SendToExcelWithOneCellExportsTheTableAndKeepsTheFocusCell)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    CIdxCtlNew* grid = m_panel->GetGrid();
    grid->SetFocusCell(2, 0, 0);
    {
        // The catcher lives just for this block and confirms that the export opened exactly one
        // workbook.
        qvtest::CSpreadsheetOpenCatcher spreadsheet;
        EXPECT_TRUE(m_panel->OnPaletteCommand(CPersonsPalette::kCmdSendToExcel));
        EXPECT_TRUE(spreadsheet.OpenedOneWorkbook());
    }
    int row = -1;
    int column = -1;
    ASSERT_TRUE(grid->GetFocusCell(row, column));
    EXPECT_EQ(row, 2);
    // The column comes first here, while SetFocusCell takes the row first; both mean row 2 in
    // column 0.
    EXPECT_TRUE(grid->IsCellSelected(0, 2));

    m_panel->HideExportCommand();
    SCommandState state;
    m_panel->OnUpdatePaletteCommand(CPersonsPalette::kCmdSendToExcel, state);
    EXPECT_FALSE(state.enabled);
}

TEST_F(DirectoryPanelTest, CopyRefusesSeveralSelectionAreas)
{
    // A second column is needed so that a single cell can be selected apart from a whole row.
    m_index->CreateItem(nullptr, MakeField(kTypeWordGeneral)->GetId(), nullptr);
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    CIdxCtlNew* grid = m_panel->GetGrid();
    ASSERT_EQ(grid->GetColumnCount(), 2);
    grid->OnRowHeaderClick(0, Qt::NoModifier);
    // Row 0 is selected across both columns, and this adds the cell in row 2, column 1. Row 1 lies
    // between them, so the two areas cannot merge into one.
    grid->selectionModel()->select(grid->model()->index(2, 1), QItemSelectionModel::Select);
    QString shown;
    CloseNextModal(&shown);
    // The command returns true although nothing is copied: it was handled, by way of the message.
    // The closing of that message had to be arranged beforehand, because it is modal.
    EXPECT_TRUE(m_panel->OnPaletteCommand(CPersonsPalette::kCmdCopy));
    EXPECT_TRUE(shown.contains(QStringLiteral("cannot be used on multiple selections")));
}

TEST_F(DirectoryPanelTest, CopyTakesTheTextsOfRowsNeverShownAndMakesOnlyThose)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    CIdxCtlNew* grid = m_panel->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 4);
    // Nothing has been painted, so row 1 has no texts yet and the copy itself has to make them.
    ASSERT_FALSE(grid->IsRowFilled(1));
    grid->OnRowHeaderClick(1, Qt::NoModifier);
    grid->OnRowHeaderClick(3, Qt::ShiftModifier);
    // Emptied first, so that the text found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(m_panel->OnPaletteCommand(CPersonsPalette::kCmdCopy));
    // Rows 1 to 3 are copied with a line end after each, the last one included. Row 0 was not
    // selected and must still be unfilled.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Bob\r\nCid\r\nDee\r\n"));
    EXPECT_FALSE(grid->IsRowFilled(0));
}

TEST_F(DirectoryPanelTest, NavigateGoesToThePersonOfTheOneSelectedRow)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    CIdxCtlNew* grid = m_panel->GetGrid();
    // Row 1 is Bob, the same index as in m_persons, because the grid lists the chart in its own
    // order.
    grid->OnRowHeaderClick(1, Qt::NoModifier);
    EXPECT_TRUE(m_panel->OnPaletteCommand(CPersonsPalette::kCmdNavigate));
    EXPECT_EQ(m_source.m_navigated, static_cast<XChPerson*>(m_persons[1].Get()));

    // A person set aside in the chart has no box to go to.
    m_source.m_navigated = nullptr;
    m_persons[1]->m_staged = true;
    SCommandState state;
    m_panel->OnUpdatePaletteCommand(CPersonsPalette::kCmdNavigate, state);
    EXPECT_FALSE(state.enabled);

    // The editing commands stay disabled: the reader has no directory editor.
    for (int command : {CPersonsPalette::kCmdManageDirectories, CPersonsPalette::kCmdNewPerson,
                        CPersonsPalette::kCmdDeletePerson}) {
        m_panel->OnUpdatePaletteCommand(command, state);
        EXPECT_FALSE(state.enabled) << command;
    }
}

TEST_F(DirectoryPanelTest, OnlyThisPanelsDragsAreResolved)
{
    Remember(m_index);
    m_panel->OnNotify(kViewNoticeActivated, 0);
    CPersonDragData data;
    // The tag ties the data to one panel; a payload is accepted only if its tag equals this
    // panel's.
    data.tag = m_panel->GetCreatedAt();
    CDirPerson* person = m_persons.front().Get();
    // The key is registered with the project so that it can be turned back into the person.
    m_project->RegisterStorageKey(person);
    data.storageKey = person->GetStorageKey();
    XPtr<XObj> found;
    EXPECT_TRUE(m_panel->ResolveDragPayload(data.Serialize(), found));
    // Both sides are compared as the same base type, since pointers to different bases of one
    // object may differ.
    EXPECT_EQ(found->AsDataObject(), static_cast<CDataUnknown*>(person));

    // With the tag one higher the data belongs to another panel. The result is emptied as well, so
    // the person found before does not linger.
    data.tag += 1;
    EXPECT_FALSE(m_panel->ResolveDragPayload(data.Serialize(), found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(m_panel->ResolveDragPayload(QByteArray(11, '\0'), found));
    // The right tag is put back, so that the closed project is the one reason left for the last
    // refusal.
    data.tag -= 1;
    m_panel->OnProjectClosing(m_project.Get());
    EXPECT_FALSE(m_panel->ResolveDragPayload(data.Serialize(), found));
}

// The list of creators is global. It is emptied at the start, so that what is found comes from
// this registration, and again at the end, so that later tests start without it.
TEST(DirectoryRegistrationTest, BothPanelsRegisterTheirCreators)
{
    qvtest::EnsureWidgetTestApp();
    ClearPaletteCreators();
    RegisterSidePanelCreators();
    for (int id : {CQVPalette::kDirectory, CQVPalette::kFindByPhoto}) {
        const PaletteCreator* creator = FindPaletteCreator(id);
        ASSERT_NE(creator, nullptr) << id;
        QWidget parent;
        CQVPalette* panel = (*creator)(nullptr, &parent, nullptr);
        ASSERT_NE(panel, nullptr) << id;
        EXPECT_EQ(panel->GetPaletteId(), id);
        QString caption;
        panel->GetCaption(caption);
        EXPECT_FALSE(caption.isEmpty());
        // The window is deleted before its parent ends. Qt takes a deleted child out of its
        // parent, so it is not deleted twice.
        delete panel->GetWnd();
    }
    ClearPaletteCreators();
}

}  // namespace
}  // namespace qvtest

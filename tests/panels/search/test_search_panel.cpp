// The Search panel's form and grid over a real chart: the define link without a search index,
// the results area, a search with its icons and texts, the no-results row, the two modes, the
// settings each document keeps, clicks, drags and the context menu.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "panels/search/CSearchGrid.h"
#include "SpreadsheetOpenCatcher.h"
#include "panels/search/SearchPanelFixture.h"
#include "print/export/CCopyTableInfo.h"
#include "ui/controls/COleDataSourceEx.h"
#include "ui/panels/CPanelLink.h"

namespace qvtest {
namespace {

using namespace ywx;
using namespace ywx::nmSearch;

// An edit's update that deleted objects of one type.
class CSpDeletingUpdate final : public CObj, public XUpdator {
public:
    // The pointers are not owned, so a test that has deleted the object must keep a reference to
    // it while the update is in use.
    CSpDeletingUpdate(XObj* project, int32_t typeCode, XObj* deleted)
        : m_project(project), m_typeCode(typeCode), m_deleted(deleted)
    {
    }
    uint32_t GetFlags(XObj*) override { return 0; }
    // Knows three kinds and refuses others with false. Only the deleted kind with the matching
    // type code yields the object; kinds 1 and 8 succeed with an empty list, so the panel sees a
    // deletion and nothing else.
    bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) override
    {
        constexpr int32_t kDeleted = 2;
        if (kind != 1 && kind != kDeleted && kind != 8) {
            return false;
        }
        XPtr<CStdListIterator> list(new CStdListIterator);
        if (kind == kDeleted && typeCode == m_typeCode) {
            list->Add(m_deleted);
        }
        // The list is reset after it is filled, so the caller's walk starts at the first entry.
        list->Reset();
        // The output may be null; the caller then learns only whether the kind is known.
        if (out) {
            *out = XPtr<XIterator>(list.Get());
        }
        return true;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect& out) override { out = {}; }
    void Reset() override {}

private:
    XObj* m_project;
    int32_t m_typeCode;
    XObj* m_deleted;
};

// An edit's update that changed the type of one object, in any project.
class CSpTypeChangeUpdate final : public CObj, public XUpdator {
public:
    // The project may be null, which the tests use for an edit that does not belong to the panel's
    // own project.
    CSpTypeChangeUpdate(XObj* project, XObj* changed) : m_project(project), m_changed(changed) {}
    uint32_t GetFlags(XObj*) override { return 0; }
    bool Enumerate(int32_t, int32_t, XPtr<XIterator>*) override { return false; }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap& out) override
    {
        // Inserts the object with a default-constructed value: the key alone names what changed,
        // and an entry already in the map is left as it is.
        out.try_emplace(m_changed);
        return true;
    }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect& out) override { out = {}; }
    void Reset() override {}

private:
    XObj* m_project;
    XObj* m_changed;
};

class SearchPanelTest : public SearchPanelFixture {
protected:
    SearchPanelTest() : m_view(m_project.Get(), m_chart) {}
    // Makes a new panel on each call; the old one is destroyed once its successor has been
    // constructed. The view and holder are set before the chart change, because the panel looks
    // them up while handling it.
    void Open()
    {
        m_panel = std::make_unique<CSpPanel>(m_app.Get());
        m_panel->resize(420, 500);
        m_panel->OnInitialUpdate();
        m_panel->active = &m_view;
        m_panel->holders[&m_view] = &m_holder;
        m_panel->OnActiveChartChanged(&m_view);
    }
    // Null when the panel has built no criteria controls, which is the case without a search
    // index.
    CSpCriteriaCtrl* Standard() const
    {
        return dynamic_cast<CSpCriteriaCtrl*>(m_panel->GetStandardCtrl());
    }
    CSpCriteriaCtrl* Advanced() const
    {
        return dynamic_cast<CSpCriteriaCtrl*>(m_panel->GetAdvancedCtrl());
    }
    // Searches the area with the standard control's criteria, as the Search button does.
    void Search(int32_t area, CExpression* criteria = nullptr)
    {
        // The area is found by its data value, not its position, so the order of the box's entries
        // does not matter. Null criteria search the whole area. They go to the standard control,
        // so this helper suits a panel in standard mode.
        m_panel->GetAreaBox()->setCurrentIndex(m_panel->GetAreaBox()->findData(area));
        Standard()->criteria = criteria;
        m_panel->StartSearch();
    }
    QString CellText(int column, int row) const
    {
        QString text;
        m_panel->GetGrid()->GetCellText(column, row, text);
        return text;
    }
    int Icon(int column, int row) const
    {
        // Cells are written only on demand, so the row is filled first; without this an unpainted
        // row would look as if it had no icon. A cell that does not exist gives -1.
        m_panel->GetGrid()->EnsureRowsFilled(row, row);
        const CQVGridCell* cell = m_panel->GetGrid()->FindCell(column, row);
        return cell ? cell->iconIndex : -1;
    }

    XPtr<CSpApp> m_app{new CSpApp};
    CSpView m_view;
    CSpHolder m_holder;
    // Declared last and therefore destroyed first, while the application, view and holder it
    // points to are still there.
    std::unique_ptr<CSpPanel> m_panel;
};

// Opens a new panel for each backing kind: the reader gets a disabled text, the editing kind an
// enabled link. No results area may be built in either case.
TEST_F(SearchPanelTest, WithoutSearchIndexOnlyTheDefineLinkShows)
{
    const struct {
        int32_t kind;
        const char* text;
        bool enabled;
    } cases[] = {
        {XBackingKind::kReader, "No search defined", false},
        {XBackingKind::kEditing, "Click here to define Search results", true},
    };
    for (const auto& c : cases) {
        m_app->backing->kind = c.kind;
        Open();
        EXPECT_EQ(m_panel->GetDefineLink()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(m_panel->GetDefineLink()->isEnabled(), c.enabled);
        EXPECT_FALSE(m_panel->GetDefineLink()->isHidden());
        // The panel is not shown in this test, so isVisible would be false for each widget.
        // isHidden tells which ones were hidden explicitly.
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 m_panel->GetSearchButton(), m_panel->GetAreaBox(), m_panel->GetModeLink(),
                 m_panel->GetDragDropLink(), m_panel->GetSubChartsLink()}) {
            EXPECT_TRUE(hidden->isHidden()) << c.kind;
        }
        EXPECT_EQ(m_panel->GetGrid(), nullptr);
        EXPECT_EQ(m_panel->GetStandardCtrl(), nullptr);
        // Centred in the form.
        const QRect link = m_panel->GetDefineLink()->geometry();
        // One pixel of tolerance allows for the rounding of a centre between pixels when widths
        // are even.
        EXPECT_NEAR(link.center().x(), m_panel->rect().center().x(), 1);
    }
}

TEST_F(SearchPanelTest, WithSearchIndexTheResultsAreaIsBuilt)
{
    MakeSearchIndex();
    Open();
    ASSERT_NE(m_panel->GetGrid(), nullptr);
    EXPECT_TRUE(m_panel->IsResultsAreaBuilt());
    EXPECT_TRUE(m_panel->GetDefineLink()->isHidden());
    EXPECT_FALSE(m_panel->GetSearchButton()->isHidden());
    ASSERT_NE(Standard(), nullptr);
    ASSERT_NE(Advanced(), nullptr);
    // Both controls come from the one factory and differ by the flag it was given, so this shows
    // that they were not swapped.
    EXPECT_FALSE(Standard()->advanced);
    EXPECT_TRUE(Advanced()->advanced);
    EXPECT_TRUE(m_panel->IsStandardMode());
    // "All Records" is selected at the start.
    EXPECT_EQ(m_panel->GetAreaBox()->count(), 6);
    EXPECT_EQ(m_panel->GetAreaBox()->currentIndex(), kAllRecordsIndex);
    EXPECT_EQ(m_panel->GetSelectedArea(), kAreaAllRecords);
    CSearchGrid* grid = m_panel->GetGrid();
    EXPECT_EQ(grid->GetDataColumnCount(), 1);
    // The index holds one field, so one data column follows the leading icon columns; data column
    // k is grid column kLeadingColumns + k.
    EXPECT_EQ(grid->GetColumnCount(), CSearchGrid::kLeadingColumns + 1);
    QString header;
    EXPECT_TRUE(grid->GetColumnHeaderText(CSearchGrid::kLeadingColumns, header));
    EXPECT_EQ(header, QStringLiteral("Name"));
    EXPECT_EQ(grid->GetColumnWidth(CSearchGrid::kCardColumn), CSearchGrid::kLeadingColumnWidth);
    EXPECT_EQ(grid->GetColumnWidth(CSearchGrid::kLeadingColumns), CSearchGrid::kDataColumnWidth);
    // The read-only backing has no drag-and-drop link.
    EXPECT_TRUE(m_panel->GetDragDropLink()->isHidden());
    EXPECT_EQ(m_panel->GetResults().size(), 0u);
}

// Checks rows, texts and icons for placed persons, then for orphans. The chart has three boxes,
// but V is vacant, so the entire chart gives two results.
TEST_F(SearchPanelTest, SearchListsPersonsWithTheirIconsAndTexts)
{
    MakeSearchIndex();
    PersonOf(m_t);
    PersonOf(m_a);
    Open();
    Search(kAreaEntireChart);
    ASSERT_EQ(m_panel->GetResults().size(), 2u);
    EXPECT_TRUE(m_panel->IsSearchDone());
    EXPECT_FALSE(m_panel->DrawsNoResultsText());
    CSearchGrid* grid = m_panel->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_TRUE(grid->HasGridLines());
    EXPECT_EQ(CellText(CSearchGrid::kLeadingColumns, 0), QStringLiteral("Ann"));
    EXPECT_EQ(CellText(CSearchGrid::kLeadingColumns, 1), QStringLiteral("Bob"));
    EXPECT_EQ(Icon(CSearchGrid::kArrowColumn, 0), kIconGoToBox);
    EXPECT_EQ(Icon(CSearchGrid::kCardColumn, 0), kIconPlacedPerson);

    Search(kAreaAllOrphans);
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(CellText(CSearchGrid::kLeadingColumns, 0), QStringLiteral("Olga"));
    EXPECT_EQ(Icon(CSearchGrid::kArrowColumn, 0), -1);
    // Olga's entry has a parent and Otto's has none, which gives the two orphans different card
    // icons. Neither sits in a box, so the arrow cell has no icon.
    EXPECT_EQ(Icon(CSearchGrid::kCardColumn, 0), kIconOrphanWithManager);
    EXPECT_EQ(Icon(CSearchGrid::kCardColumn, 1), kIconOrphan);

    XPtr<XObj> result;
    // Result numbers start at 1, so with two results 0 and 3 are the nearest numbers out of range.
    // The first call fills the pointer, and the last check shows that a failing call empties it.
    EXPECT_TRUE(m_panel->GetResult(1, result));
    EXPECT_FALSE(m_panel->GetResult(0, result));
    EXPECT_FALSE(m_panel->GetResult(3, result));
    EXPECT_FALSE(result);
}

// Follows one row's cells through their life: absent after a search, written by painting or
// copying, and dropped by the next search. Grabbing the grid renders it without a visible window.
TEST_F(SearchPanelTest, RowsAreFilledWhenPaintedOrCopied)
{
    MakeSearchIndex();
    Open();
    Search(kAreaEntireChart);
    CSearchGrid* grid = m_panel->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 2);
    // The search itself writes no cell.
    EXPECT_EQ(grid->FindCell(CSearchGrid::kLeadingColumns, 0), nullptr);
    // Painting the view fills the rows it shows.
    grid->grab();
    ASSERT_NE(grid->FindCell(CSearchGrid::kCardColumn, 0), nullptr);
    EXPECT_EQ(grid->FindCell(CSearchGrid::kCardColumn, 0)->iconIndex, kIconPlacedPerson);
    // A copy takes every row, painted or not.
    Search(kAreaEntireChart);
    // The new search has discarded the cells painted before, so the copy below cannot rely on
    // them.
    EXPECT_EQ(grid->FindCell(CSearchGrid::kLeadingColumns, 1), nullptr);
    // Row 1 has not been painted since the search, so a cell there afterwards must come from the
    // copy itself.
    grid->CopySelectionText(true, CSearchGrid::kLeadingColumns, 0, true);
    ASSERT_NE(grid->FindCell(CSearchGrid::kLeadingColumns, 1), nullptr);
    const QString copied = grid->BuildSelectionText(true, CSearchGrid::kLeadingColumns, 0, true);
    EXPECT_TRUE(copied.contains(QStringLiteral("Name")));
    EXPECT_TRUE(copied.contains(QStringLiteral("Bob")));
}

// With no match the grid still has one row, which carries a message rather than a person. Row
// count and result count therefore differ, and code that acts on a row has to allow for one
// without a result.
TEST_F(SearchPanelTest, NoResultsShowOneJoinedRowAndTheNoResultsText)
{
    // A second column shows the row joined across all columns.
    CFieldDef* title = DataField(kTextWord);
    MakeSearchIndex();
    {
        XPtr<XChIndex> index;
        ASSERT_TRUE(m_project->GetBuiltInIndex1(&index, true));
        CChartSetUp setUp(*m_project);
        ASSERT_TRUE(index->CreateItem(nullptr, title->GetId(), nullptr));
    }
    Open();
    // Nobody in the chart is called Zed, so the search succeeds and finds no one, unlike criteria
    // that cannot be read.
    XPtr<CExpression> none = Parse("[Name] = \"Zed\"");
    Search(kAreaEntireChart, none.Get());
    CSearchGrid* grid = m_panel->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(CellText(CSearchGrid::kLeadingColumns, 0),
              QStringLiteral("There are no results to display"));
    const CQVGridCell* cell = grid->FindCell(CSearchGrid::kLeadingColumns, 0);
    ASSERT_NE(cell, nullptr);
    // The message starts in the first data column and spans both of them, the Name field and the
    // second one added above.
    EXPECT_EQ(cell->joinColumns, 2);
    EXPECT_EQ(cell->style & CQVGridCell::kStyleAlignHorzMask, CQVGridCell::kStyleAlignCenter);
    EXPECT_FALSE(grid->HasGridLines());
    EXPECT_TRUE(m_panel->DrawsNoResultsText());
    const QFont font = m_panel->NoResultsFont();
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(font.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(font.pixelSize(), 16);
    // The row has no person: clicks and drags on it do nothing.
    EXPECT_TRUE(grid->OnCellClick(CSearchGrid::kArrowColumn, 0));
    EXPECT_TRUE(m_panel->selected.empty());
    EXPECT_FALSE(grid->CanStartDataDrag(CSearchGrid::kCardColumn, 0));
    // The message row has no person to describe, so no drag data object is created and there is
    // nothing to free.
    EXPECT_EQ(grid->MakeDragData(0), nullptr);

    // Criteria the control cannot read stop the search before anything changes.
    Standard()->valid = false;
    // The control now refuses to give criteria, so the search ends early and the row and the text
    // of the earlier search stay.
    m_panel->StartSearch();
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_TRUE(m_panel->DrawsNoResultsText());
}

// Match case and whole word belong to the advanced mode. Going to standard drops them from the
// criteria handed over, yet the panel has to remember them, because going back must bring both on
// again.
TEST_F(SearchPanelTest, StandardModeClearsMatchOptionsAndAdvancedRestoresThem)
{
    MakeSearchIndex();
    Open();
    m_panel->ToggleMode();
    EXPECT_FALSE(m_panel->IsStandardMode());
    EXPECT_EQ(m_panel->GetModeLink()->text(), QStringLiteral("Basic"));
    EXPECT_FALSE(Advanced()->GetWidget()->isHidden());
    EXPECT_TRUE(Standard()->GetWidget()->isHidden());
    XPtr<CExpression> criteria = Parse("[Name] = \"Ann\"");
    criteria->SetMatchCase(true);
    criteria->SetWholeWord(true);
    // Given to the control after the switch to advanced mode; the next toggle reads them from
    // there and passes them on to the standard control.
    Advanced()->criteria = criteria;

    m_panel->ToggleMode();
    EXPECT_TRUE(m_panel->IsStandardMode());
    EXPECT_EQ(m_panel->GetModeLink()->text(), QStringLiteral("Advanced"));
    ASSERT_TRUE(Standard()->criteria);
    EXPECT_FALSE(Standard()->criteria->GetMatchCase());
    EXPECT_FALSE(Standard()->criteria->GetWholeWord());

    // Nothing was changed in standard mode, so the options that come back can only be the ones
    // remembered from the first switch.
    m_panel->ToggleMode();
    ASSERT_TRUE(Advanced()->criteria);
    EXPECT_TRUE(Advanced()->criteria->GetMatchCase());
    EXPECT_TRUE(Advanced()->criteria->GetWholeWord());
}

// Goes from one project to another and back. Leaving must save the form into the holder of the
// view that is left, and returning must rebuild the form from it.
TEST_F(SearchPanelTest, EachProjectKeepsItsCriteriaModeAreaAndResults)
{
    MakeSearchIndex();
    PersonOf(m_t);
    PersonOf(m_a);
    XPtr<CProject> other(new CProject(m_host.Get()));
    ASSERT_TRUE(other->Attach());
    // Belongs to a second project without a search index and has no chart, so the panel should
    // fall back to the define link.
    CSpView otherView(other.Get(), nullptr);
    CSpHolder otherHolder;
    Open();
    // Each view has its own holder; with a shared one the second project would read the first
    // one's settings.
    m_panel->holders[&otherView] = &otherHolder;
    m_panel->ToggleMode();
    XPtr<CExpression> criteria = Parse("[Name] = \"Bob\"");
    m_panel->GetAreaBox()->setCurrentIndex(0);
    Advanced()->criteria = criteria;
    m_panel->StartSearch();
    ASSERT_EQ(m_panel->GetResults().size(), 1u);

    // Changed before the signal, so that the panel's own question about the active view agrees
    // with the view it is told about.
    m_panel->active = &otherView;
    m_panel->OnActiveChartChanged(&otherView);
    // One switch means one save, and it must land in the old view's holder although the new view
    // is already active.
    EXPECT_EQ(m_holder.stores, 1);
    EXPECT_EQ(m_holder.stored.advancedMode, 1);
    EXPECT_EQ(m_holder.stored.area, kAreaEntireChart);
    EXPECT_EQ(m_holder.stored.resultsShown, 1);
    // Compared by pointer: the holder keeps the same expression object, not an equal one.
    EXPECT_EQ(m_holder.stored.criteria.Get(), criteria.Get());
    // The other project has no search index: only the define link.
    EXPECT_EQ(m_panel->GetGrid(), nullptr);
    EXPECT_FALSE(m_panel->GetDefineLink()->isHidden());
    EXPECT_TRUE(m_panel->GetResults().empty());

    // Back again: the same criteria, mode and area, and searched again.
    m_panel->active = &m_view;
    m_panel->OnActiveChartChanged(&m_view);
    // Mode, area and criteria come back from the holder. The results were emptied on leaving, so
    // the single row for Bob comes from a new search.
    EXPECT_FALSE(m_panel->IsStandardMode());
    EXPECT_EQ(m_panel->GetSelectedArea(), kAreaEntireChart);
    EXPECT_EQ(m_panel->GetCriteria(), criteria.Get());
    ASSERT_NE(m_panel->GetGrid(), nullptr);
    EXPECT_EQ(m_panel->GetResults().size(), 1u);
    EXPECT_EQ(m_panel->GetGrid()->GetRowCount(), 1);
    EXPECT_EQ(CellText(CSearchGrid::kLeadingColumns, 0), QStringLiteral("Bob"));
}

// The grid's columns behave differently: the arrow selects, the card starts a drag, and a text
// cell of a plain field does neither.
TEST_F(SearchPanelTest, TheArrowSelectsPlacedPersonsAndTheCardDrags)
{
    MakeSearchIndex();
    PersonOf(m_t);
    PersonOf(m_a);
    Open();
    // Shown so that the grid is laid out and visualRect gives the place where a real mouse click
    // has to land.
    m_panel->show();
    Search(kAreaEntireChart);
    CSearchGrid* grid = m_panel->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 2);
    // A real click on the second row's arrow.
    const QRect arrow = grid->visualRect(grid->model()->index(1, CSearchGrid::kArrowColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, arrow.center());
    // The second row has index 1, but the panel is given result number 2, as results count from 1.
    EXPECT_EQ(m_panel->selected, std::vector<int>{2});
    // Text cells neither select nor open anything.
    EXPECT_FALSE(grid->OnCellClick(CSearchGrid::kLeadingColumns, 0));

    const struct {
        int column;
        bool starts;
    } drags[] = {{CSearchGrid::kArrowColumn, false},
                 {CSearchGrid::kCardColumn, true},
                 {CSearchGrid::kLeadingColumns, false}};
    for (const auto& d : drags) {
        EXPECT_EQ(grid->CanStartDataDrag(d.column, 0), d.starts) << d.column;
    }
    // The caller owns the drag data that MakeDragData returns, hence the unique_ptr.
    std::unique_ptr<COleDataSourceEx> data(grid->MakeDragData(0));
    ASSERT_NE(data, nullptr);
    SearchDragRecord record;
    ASSERT_TRUE(DecodeDragRecord(data->GetData(SearchDragFormatName()), record));
    // The stamp ties the record to the panel instance it was dragged from; the storage key further
    // down names the person in row 0, Ann.
    EXPECT_EQ(record.stamp, m_panel->GetInstanceStamp());
    EXPECT_EQ(record.flag, 1u);  // the reader's backing leaves no editable backing
    EXPECT_EQ(record.storageKey, PersonOf(m_t)->GetStorageKey());

    // An orphan's arrow does nothing.
    m_panel->selected.clear();
    Search(kAreaAllOrphans);
    // The click counts as handled even though an orphan has no box to select, so a true result
    // does not mean that something was selected.
    EXPECT_TRUE(grid->OnCellClick(CSearchGrid::kArrowColumn, 0));
    EXPECT_TRUE(m_panel->selected.empty());
}

// Deletes a field that backs a column while results are showing. The panel must rebuild its
// columns from the index at once, drop the results, and repeat the search later from the event
// loop.
TEST_F(SearchPanelTest, ADeletedFieldBehindAColumnReloadsTheColumns)
{
    CFieldDef* title = DataField(kTextWord);
    const QString label = QStringLiteral("Title");
    {
        CChartSetUp setUp(*m_project);
        title->SetProperty(kPropIdName, label.utf16(), static_cast<int32_t>(label.size()));
    }
    MakeSearchIndex();
    XPtr<XChIndex> index;
    ASSERT_TRUE(m_project->GetBuiltInIndex1(&index, true));
    {
        CChartSetUp setUp(*m_project);
        ASSERT_TRUE(index->CreateItem(nullptr, title->GetId(), nullptr));
    }
    PersonOf(m_t);
    Open();
    Search(kAreaEntireChart);
    ASSERT_EQ(m_panel->GetColumnIds().size(), 2u);
    // Holds a reference across DeleteObject, so the pointer given to the update still refers to a
    // living object.
    XPtr<XObj> keepTitle(static_cast<XChFieldDef*>(title));
    {
        CChartSetUp setUp(*m_project);
        m_project->DeleteObject(title);
    }
    // Created after the field has been deleted, as the panel hears of an edit once the model has
    // changed.
    CSpDeletingUpdate update(m_project.Get(), kTypeFieldDef, keepTitle.Get());
    m_panel->OnChange(update);
    // The columns are those of the index again; none is left narrowed.
    const std::vector<int32_t>& ids = m_panel->GetColumnIds();
    // Compared with the index's own count, so the check holds whatever number of items the index
    // has after the deletion.
    EXPECT_EQ(ids.size(), static_cast<size_t>(index->GetItemCount()));
    CSearchGrid* grid = m_panel->GetGrid();
    EXPECT_EQ(grid->GetDataColumnCount(), static_cast<int>(ids.size()));
    for (int k = 0; k < grid->GetDataColumnCount(); ++k) {
        EXPECT_EQ(grid->GetColumnWidth(CSearchGrid::kLeadingColumns + k),
                  CSearchGrid::kDataColumnWidth);
    }
    // The search that was done runs again once the edit is over.
    EXPECT_TRUE(m_panel->GetResults().empty());
    // Lets the postponed search run. Just before this the results are empty; afterwards Ann and
    // Bob are back in two rows.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_panel->GetResults().size(), 2u);
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(CellText(CSearchGrid::kLeadingColumns, 0), QStringLiteral("Ann"));
}

// Commands depend on two things, the rows in the grid and the kind of backing. Copy is disabled
// while there are no rows, and changing settings is disabled under the reader's backing.
TEST_F(SearchPanelTest, CommandsFollowTheGridAndTheBacking)
{
    MakeSearchIndex();
    Open();
    CSearchGrid* grid = m_panel->GetGrid();
    EXPECT_EQ(grid->ContextMenuCommands(),
              (QList<int>{CSearchGrid::kCmdPrint, CSearchGrid::kCmdPrintPreview,
                          CSearchGrid::kCmdCopy, CSearchGrid::kCmdExport}));
    SCommandState state;
    ASSERT_TRUE(m_panel->OnUpdateCommand(CSearchPanel::kCmdCopy, state));
    EXPECT_FALSE(state.enabled);
    ASSERT_TRUE(m_panel->OnUpdateCommand(CSearchPanel::kCmdModifySettings, state));
    EXPECT_FALSE(state.enabled);
    // Puts the two orphans in the grid, which is what makes Export available.
    Search(kAreaAllOrphans);
    ASSERT_TRUE(m_panel->OnUpdateCommand(CSearchPanel::kCmdExport, state));
    EXPECT_TRUE(state.enabled);
    // The export reaches the spreadsheet wrapper, which writes the workbook and opens it.
    {
        // Must exist before the command runs, so that it sees the opening; the block limits it to
        // this one export.
        qvtest::CSpreadsheetOpenCatcher spreadsheet;
        EXPECT_TRUE(m_panel->OnCommand(CSearchPanel::kCmdExport));
        EXPECT_TRUE(spreadsheet.OpenedOneWorkbook());
    }

    // Changed under the open panel: the menu has to ask for the backing kind each time it is built
    // and not remember the earlier answer.
    m_app->backing->kind = XBackingKind::kEditing;
    EXPECT_TRUE(grid->ContextMenuCommands().contains(CSearchGrid::kCmdModifySettings));
}

// A header cell is text even above a number column, as it holds the field's name, while data cells
// take the type of their field.
TEST_F(SearchPanelTest, SendToExcelFormatsHeadersAsTextAndColumnsByTheirFields)
{
    MakeSearchIndex();
    ywx::CFieldDef* salary = DataField(kNumberWord);
    {
        ywx::XPtr<ywx::XChIndex> index;
        ASSERT_TRUE(m_project->GetBuiltInIndex1(&index, false));
        CChartSetUp setUp(*m_project);
        ASSERT_TRUE(index->CreateItem(nullptr, salary->GetId(), nullptr));
    }
    Open();
    EXPECT_TRUE(m_panel->CollectExportColumns().empty());  // no rows yet
    Search(kAreaEntireChart);
    const std::vector<TableCellInfo> cells = m_panel->CollectExportColumns();
    // Two columns times two kinds of row give four entries, headers first. Columns count from 0 at
    // the first data column, so the arrow and card columns have no place here.
    const struct {
        int rowKind;
        int column;
        int valueType;
    } expected[] = {
        {TableCellInfo::kHeaderRow, 0, TableCellInfo::kText},
        {TableCellInfo::kHeaderRow, 1, TableCellInfo::kText},
        {TableCellInfo::kDataRow, 0, TableCellInfo::kText},
        {TableCellInfo::kDataRow, 1, TableCellInfo::kNumber},
    };
    // Has to stop the test on a mismatch, because the loop uses the size of cells to index the
    // expected array.
    ASSERT_EQ(cells.size(), std::size(expected));
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].rowKind, expected[i].rowKind) << i;
        EXPECT_EQ(cells[i].column, expected[i].column) << i;
        EXPECT_EQ(cells[i].valueType, expected[i].valueType) << i;
    }
}

// Runs a search to give the panel criteria on Name, then reports type changes of two fields. Only
// a change to a field that the criteria use may write them to the controls again.
TEST_F(SearchPanelTest, AFieldWhoseTypeChangesUnderTheCriteriaIsShownAnew)
{
    MakeSearchIndex();
    CFieldDef* other = DataField(kNumberWord);
    Open();
    XPtr<CExpression> criteria = Parse("[Name] = \"Bob\"");
    Search(kAreaEntireChart, criteria.Get());
    ASSERT_EQ(m_panel->GetResults().size(), 1u);
    // Both controls are emptied behind the panel's back, so criteria found in them later can only
    // have been set again by the panel.
    for (CSpCriteriaCtrl* ctrl : {Standard(), Advanced()}) {
        ctrl->criteria = nullptr;
    }
    // Another field's type: the rows are left alone.
    CSpTypeChangeUpdate unrelated(nullptr, static_cast<XChFieldDef*>(other));
    m_panel->OnChange(unrelated);
    // Still null: the changed field does not occur in the criteria, so the panel left what the
    // user might be typing alone.
    EXPECT_FALSE(Standard()->criteria);
    // The criteria's own field, even from an edit of another project.
    CSpTypeChangeUpdate related(nullptr, static_cast<XChFieldDef*>(m_name));
    m_panel->OnChange(related);
    // Both controls get the panel's own expression object back, the hidden advanced one as well as
    // the visible standard one.
    EXPECT_EQ(Standard()->criteria.Get(), criteria.Get());
    EXPECT_EQ(Advanced()->criteria.Get(), criteria.Get());
}

namespace {

class CSpRecordingOpener final : public ILinkOpener {
public:
    // Notes just the link text and ignores the other arguments, so nothing is opened; the answer
    // is whatever the test has set.
    bool OpenLink(const QString& link, bool, bool, const QString&, bool, XObj*) override
    {
        links << link;
        return succeeds;
    }
    QStringList links;
    bool succeeds = true;
};

}  // namespace

// With the link option on the Name field, a click on a name counts as handled and passes the
// cell's text to the opener. The same click on a plain field is not handled.
TEST_F(SearchPanelTest, LinkCellsOpenFromDataColumnsThroughTheOpener)
{
    {
        CChartSetUp setUp(*m_project);
        const uint16_t options = static_cast<uint16_t>(kFieldOptionLink);
        m_name->SetProperty(kFieldPropOptionsLow, &options, 0);
    }
    MakeSearchIndex();
    Open();
    Search(kAreaEntireChart);
    ASSERT_EQ(m_panel->GetGrid()->GetRowCount(), 2);
    CSpRecordingOpener opener;
    // The opener is one global pointer, so the earlier one is remembered and put back at the end.
    ILinkOpener* before = GetLinkOpener();
    SetLinkOpener(&opener);
    CSearchGrid* grid = m_panel->GetGrid();
    EXPECT_TRUE(grid->OnCellClick(CSearchGrid::kLeadingColumns, 1));
    // Grid row 1 is Bob, so his name is the link and the only one recorded.
    EXPECT_EQ(opener.links, QStringList{QStringLiteral("Bob")});
    // The arrow and the card never open the value.
    grid->OnCellClick(CSearchGrid::kCardColumn, 1);
    // The count is still 1, so the click on the card column did not reach the opener.
    EXPECT_EQ(opener.links.size(), 1);
    // The recorder is a local object, and the global pointer would dangle after the test. Only
    // EXPECT checks stand between setting and restoring, so a failed check does not skip this
    // line.
    SetLinkOpener(before);
}

}  // namespace
}  // namespace qvtest

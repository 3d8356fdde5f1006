/*
 * Checks the directory grid by filling it with made-up persons and reading its rows, icons,
 * selection and texts back. The fixture builds a project, an index and a grid; a test binds the
 * index with SetIndex first, because the columns come from it, and then fills the grid from
 * persons, boxes or a chart. Cell texts are made late, by painting, sorting or copying, so several
 * tests check whether a row has been filled yet. The sort dialog and the link opener are set
 * globally and are put back by the tests that replace them. The last part checks the bytes a
 * dragged row carries.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMimeData>
#include <QTest>

#include "definitions/CIndex.h"
#include "panels/directory/CIdxCtlNew.h"
#include "panels/directory/CPersonDragData.h"
#include "panels/directory/DirectoryFakes.h"
#include "panels/directory/IIdxSortDialog.h"
#include "reports/CIndexItem.h"
#include "ui/controls/COleDataSourceEx.h"

namespace qvtest {
namespace {

using namespace ywx;

// A grid over a project with a text and a number field, an index of both and persons made on
// demand.
class IndexGridTest : public ReportModelTest {
protected:
    // The widget application has to exist before the grid, since Qt cannot create a widget without
    // one. The fields come before the index that lists them, and their order there fixes the
    // columns: text is column 0, number is column 1.
    IndexGridTest()
    {
        qvtest::EnsureWidgetTestApp();
        m_text = MakeField(kTypeWordGeneral);
        m_number = MakeField(kTypeWordNumber);
        m_index = MakeIndex({m_text, m_number});
        m_app = XPtr<CDirTestApp>(new CDirTestApp(m_host.Get()));
        m_grid = std::make_unique<CIdxCtlNew>(m_app.Get(), nullptr);
        m_grid->resize(400, 300);
    }

    // Passing no fields gives an index without items. The returned raw pointer outlives the local
    // XPtr, so it can be used only while the project keeps the index.
    CIndex* MakeIndex(std::initializer_list<CFieldDef*> fields)
    {
        XPtr<XChIndex> made;
        m_project->CreateIndex(&made);
        auto* index = dynamic_cast<CIndex*>(made.Get());
        for (CFieldDef* field : fields) {
            EXPECT_TRUE(index->CreateItem(nullptr, field->GetId(), nullptr));
        }
        return index;
    }

    // Each person gets the next id from 100 upward, so no two persons of a test share one. The
    // person is held by m_persons but is not in the grid until a test fills it in.
    CDirPerson* Person(const QString& text, double number = 0)
    {
        auto* person = new CDirPerson(m_project.Get(), m_nextId++);
        m_persons.emplace_back(person);
        person->SetValue(m_text, XVariant::InitString(text));
        person->SetValue(m_number, XVariant::InitTypedDouble(number, kVarNumber));
        return person;
    }

    // The box is held by m_boxes but linked to nothing; a test builds the tree by putting it into
    // another box's m_children or m_members, or into a chart.
    CDirPosition* Box(XChPerson* person)
    {
        auto* box = new CDirPosition(person);
        m_boxes.emplace_back(box);
        return box;
    }

    // Replaces the grid's rows with the given persons through an iterator, the way a whole
    // collection is listed. kFilterAll leaves nobody out, so the row count equals the number of
    // persons passed.
    void FillWith(std::initializer_list<CDirPerson*> persons)
    {
        auto* list = new CStdListIterator;
        for (CDirPerson* person : persons) {
            list->Add(person);
        }
        XPtr<XIterator> iterator(list);
        m_grid->FillFromCollection(iterator.Get(), CIdxCtlNew::kFilterAll);
    }

    // Reads one column from top to bottom through GetCellText, which also answers for rows that
    // were never painted. Tests compare the whole list, so a wrong order fails as well as a wrong
    // text.
    QStringList Column(int column)
    {
        QStringList texts;
        for (int row = 0; row < m_grid->GetRowCount(); ++row) {
            QString text;
            m_grid->GetCellText(column, row, text);
            texts << text;
        }
        return texts;
    }

    CFieldDef* m_text = nullptr;
    CFieldDef* m_number = nullptr;
    CIndex* m_index = nullptr;
    // Members are destroyed in reverse order, so the grid below goes before the application object
    // it was given.
    XPtr<CDirTestApp> m_app;
    std::unique_ptr<CIdxCtlNew> m_grid;
    std::vector<XPtr<CDirPerson>> m_persons;
    std::vector<XPtr<CDirPosition>> m_boxes;
    int32_t m_nextId = 100;
};

// Without columns a person has nothing to be shown in, so AddPersonRow leaves the grid empty. A
// null index goes further and hides the grid itself.
TEST_F(IndexGridTest, AnIndexWithoutItemsHasNoColumnsAndListsNobody)
{
    m_grid->SetIndex(MakeIndex({}));
    EXPECT_EQ(m_grid->GetColumnCount(), 0);
    m_grid->AddPersonRow(Person(QStringLiteral("Ann")));
    EXPECT_EQ(m_grid->GetRowCount(), 0);
    m_grid->SetIndex(nullptr);
    EXPECT_TRUE(m_grid->isHidden());
}

TEST_F(IndexGridTest, ColumnsFollowTheItemsWithTheirWidthsAndAlignment)
{
    {
        // The width is changed inside an open CDoingScope, and the block closes it before SetIndex
        // reads the item. Just the last item, the number, gets 150; the text item keeps no width
        // of its own, so column 0 shows the fallback.
        CDoingScope doing(m_project.Get());
        const int32_t width = 150;
        m_index->Items().Items().back()->SetPropertyById(kIndexItemPropValue, &width, 0);
    }
    m_grid->SetIndex(m_index);
    ASSERT_EQ(m_grid->GetColumnCount(), 2);
    EXPECT_EQ(m_grid->GetColumnWidth(0), CIdxCtlNew::kFallbackColumnWidth);
    EXPECT_EQ(m_grid->GetColumnWidth(1), 150);
    EXPECT_EQ(m_grid->GetColumnRecord(0)->fieldId, m_text->GetId());
    EXPECT_EQ(m_grid->GetColumnRecord(1)->headerFormat.GetTextColor(), 0x353535u);
    EXPECT_EQ(m_grid->GetColumnRecord(1)->headerFormat.GetBackgroundColor(), 0xECE6DBu);
    LOGFONTW header{};
    m_grid->GetColumnRecord(1)->headerFormat.GetLogFont(header);
    // 700 is the LOGFONT weight for bold.
    EXPECT_EQ(header.lfWeight, 700);

    FillWith({Person(QStringLiteral("Ann"), 7)});
    ASSERT_EQ(m_grid->GetRowCount(), 1);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("Ann")});
    // FindCell takes the column first and the row second. The alignment is tested with a mask
    // because the value may also hold vertical flags.
    EXPECT_TRUE(m_grid->FindCell(1, 0)->Alignment() & Qt::AlignRight);
    EXPECT_TRUE(m_grid->FindCell(0, 0)->Alignment() & Qt::AlignLeft);

    // A resized column keeps its width on screen only: rebuilding restores the stored one.
    m_grid->SetColumnWidths(1, 1, 40);
    m_grid->SetIndex(m_index);
    EXPECT_EQ(m_grid->GetColumnWidth(1), 150);
}

// The tree is Ann's box with Bob below it and a second box of Ann below Bob, plus a hidden member
// box with one person under it. The walk therefore meets Ann three times: in her top box, under
// Bob, and as the second starting box.
TEST_F(IndexGridTest, APersonReachedTwiceInOneFillGetsOneRow)
{
    m_grid->SetIndex(m_index);
    CDirPerson* ann = Person(QStringLiteral("Ann"));
    CDirPerson* bob = Person(QStringLiteral("Bob"));
    CDirPosition* top = Box(ann);
    CDirPosition* second = Box(ann);
    top->m_children.emplace_back(Box(bob));
    top->m_children.front()->m_children.emplace_back(second);
    // A hidden box is skipped, but not its branch.
    CDirPosition* hidden = Box(Person(QStringLiteral("Hidden")));
    hidden->m_state = 0x20;
    hidden->m_children.emplace_back(Box(Person(QStringLiteral("Below"))));
    top->m_members.emplace_back(hidden);

    // With true the branches are walked too, and the member branch comes before the children: Ann,
    // Below, Bob. With false just the two given boxes count, and both are Ann's, so one row
    // remains.
    m_grid->FillFromBoxes({XPtr<XChPosition>(top), XPtr<XChPosition>(second)}, true, nullptr);
    EXPECT_EQ(Column(0),
              (QStringList{QStringLiteral("Ann"), QStringLiteral("Below"), QStringLiteral("Bob")}));
    m_grid->FillFromBoxes({XPtr<XChPosition>(top), XPtr<XChPosition>(second)}, false, nullptr);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("Ann")});
}

// Four boxes differ in kind or state, and each case lists which of them get a row. The hidden and
// the group box are left out in all three cases; the linked one appears just in dynamic mode with
// the element switch on. The switch alone does not admit it, as the entire-chart case shows.
TEST_F(IndexGridTest, TheChartWalkSkipsHiddenGroupAndLinkedBoxesByMode)
{
    m_grid->SetIndex(m_index);
    XPtr<CDirChart> chart(new CDirChart);
    auto add = [&](const QString& name, int32_t kind, uint32_t state) {
        CDirPosition* box = Box(Person(name));
        box->m_kind = kind;
        box->m_state = state;
        chart->m_positions.emplace_back(box);
    };
    add(QStringLiteral("plain"), 0, 0);
    add(QStringLiteral("hidden"), 0, 0x20);
    add(QStringLiteral("group"), 1, 0);
    add(QStringLiteral("linked"), 0, 0x4);
    struct SCase {
        int32_t mode;
        bool elementSwitch;
        QStringList rows;
    };
    const SCase cases[] = {
        {CIdxCtlNew::kModeEntireChart, true, {QStringLiteral("plain")}},
        {CIdxCtlNew::kModeDynamic, false, {QStringLiteral("plain")}},
        {CIdxCtlNew::kModeDynamic, true, {QStringLiteral("plain"), QStringLiteral("linked")}},
    };
    for (const SCase& test : cases) {
        // Mode and switch are set before the fill that depends on them. Each fill replaces the
        // rows of the case before, so the exact lists can be compared.
        m_grid->SetMode(test.mode);
        m_grid->SetElementSwitch(test.elementSwitch);
        m_grid->FillFromChart(chart.Get());
        EXPECT_EQ(Column(0), test.rows) << test.mode << test.elementSwitch;
    }
}

// The icon is chosen in two steps. A staged person is judged by the staging entry: with a parent
// it counts as having a manager, without one it does not. Otherwise an absent person is judged by
// the link target, and a person who is neither is placed.
TEST_F(IndexGridTest, RowIconsTellHowThePersonStandsInTheChart)
{
    m_grid->SetIndex(m_index);
    XPtr<CDirStagingItem> entry(new CDirStagingItem);
    XPtr<CDirStagingItem> managed(new CDirStagingItem);
    // The parent is what makes this entry one with a manager; the plain entry has none.
    managed->m_parent = XPtr<XChStagingAreaItem>(entry.Get());
    struct SCase {
        bool absent;
        bool staged;
        bool stagedWithManager;
        bool linkTarget;
        int icon;
    };
    // In the last row both sources apply and disagree: the entry has no parent, but there is a
    // link target. The expected icon is the one without a manager, so the link target is not
    // consulted for a staged person.
    const SCase cases[] = {
        {false, false, false, false, CIdxCtlNew::kIconPlaced},
        {false, true, false, false, CIdxCtlNew::kIconUnplaced},
        {false, true, true, false, CIdxCtlNew::kIconUnplacedWithManager},
        {true, false, false, false, CIdxCtlNew::kIconUnplaced},
        {true, false, false, true, CIdxCtlNew::kIconUnplacedWithManager},
        // The staging area answers first.
        {true, true, false, true, CIdxCtlNew::kIconUnplaced},
    };
    for (const SCase& test : cases) {
        CDirPerson* person = Person(QStringLiteral("x"));
        person->m_absent = test.absent;
        person->m_staged = test.staged;
        if (test.staged) {
            person->m_entry =
                XPtr<XChStagingAreaItem>(test.stagedWithManager ? managed.Get() : entry.Get());
        }
        if (test.linkTarget) {
            person->m_linkTarget = XPtr<XChPerson>(Person(QStringLiteral("boss")));
        }
        // Rows pile up from case to case because nothing refills the grid, so the row is looked up
        // by person instead of being assumed to be 0.
        m_grid->AddPersonRow(person);
        const int row = m_grid->FindPersonRow(person);
        // A person without a row gives -1, which must not reach the row calls below.
        ASSERT_GE(row, 0);
        EXPECT_EQ(m_grid->GetRowIcon(row), test.icon);
        // Only persons outside the chart can be dragged onto it.
        EXPECT_EQ(m_grid->CanDragRow(row), test.absent || test.staged);
    }
}

TEST_F(IndexGridTest, HeaderClicksSelectRowsAndAll)
{
    m_grid->SetIndex(m_index);
    FillWith({Person(QStringLiteral("A")), Person(QStringLiteral("B")), Person(QStringLiteral("C")),
              Person(QStringLiteral("D"))});
    // The header needs a real layout before the double click further down can be aimed at a row,
    // so the grid is shown and the pending events are run.
    m_grid->show();
    QApplication::processEvents();
    int navigations = 0;
    // The handler refers to a local that ends before the fixture's grid does, so it must not be
    // called after the test body.
    m_grid->SetNavigateHandler([&navigations] { ++navigations; });

    m_grid->OnRowHeaderClick(1, Qt::NoModifier);
    std::vector<uint32_t> rows;
    EXPECT_EQ(m_grid->GetSelectedRows(rows), 1);
    EXPECT_EQ(rows.front(), 1u);
    // Shift extends the selection from the row clicked before, so 1 and 3 give the rows 1, 2 and
    // 3. The exact comparison also shows that GetSelectedRows replaces the vector's old content:
    // appending would leave 1, 1, 2, 3.
    m_grid->OnRowHeaderClick(3, Qt::ShiftModifier);
    EXPECT_EQ(m_grid->GetSelectedRows(rows), 3);
    EXPECT_EQ(rows, (std::vector<uint32_t>{1, 2, 3}));

    m_grid->OnCornerClick();
    EXPECT_TRUE(m_grid->IsCellSelected(0, 0));
    EXPECT_TRUE(m_grid->IsCellSelected(1, 3));

    // A double click on a row header, with the real mouse.
    QHeaderView* header = m_grid->verticalHeader();
    // The point lies 5 pixels below the top edge of row 2, in the coordinates of the header's
    // viewport, which is also the widget that receives the click.
    const QPoint at(header->width() / 2, header->sectionViewportPosition(2) + 5);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(navigations, 1);
}

TEST_F(IndexGridTest, SortingOrdersByUpToThreeKeysAndKeepsTheOrderForNewFills)
{
    m_grid->SetIndex(m_index);
    FillWith({Person(QStringLiteral("b"), 2), Person(QStringLiteral("a"), 3),
              Person(QStringLiteral("b"), 1), Person(QStringLiteral("a"), 1)});
    // Each key is a column and whether it ascends. Column 5 does not exist, so that key is dropped
    // and two remain. The rows (b,2), (a,3), (b,1), (a,1) become (a,3), (a,1), (b,2), (b,1).
    m_grid->SortRows({{0, true}, {1, false}, {5, true}});
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"),
                                      QStringLiteral("b")}));
    EXPECT_EQ(m_grid->GetSortOrder().size(), 2u);
    const QStringList numbers = Column(1);
    // Both rows have the text a, so the second key decides between them: descending, the 3 stands
    // before the 1. The cells are compared as texts.
    EXPECT_EQ(numbers.at(0) > numbers.at(1) || numbers.at(0) == numbers.at(1), true);
    // Rows and persons stay together.
    for (int row = 0; row < m_grid->GetRowCount(); ++row) {
        // Goes from row to person and back. If a sort moved the texts but not the persons, or left
        // the lookup on old rows, the two would disagree.
        EXPECT_EQ(m_grid->FindPersonRow(m_grid->GetRowPerson(row)), row);
    }
    // No sort is asked for here; z and c come out as c, z because the grid applies the remembered
    // keys to the new rows.
    FillWith({Person(QStringLiteral("z")), Person(QStringLiteral("c"))});
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("c"), QStringLiteral("z")}));
}

// Stands in for the sort dialog without showing one. It notes what the grid offered and then
// either cancels or answers with fixed keys. The keys parameter works both ways: it arrives with
// the preset and leaves with the answer.
class CScriptedSortDialog final : public IIdxSortDialog {
public:
    bool Run(QWidget*, const QStringList& fields, std::vector<SIdxSortField>& keys) override
    {
        // Both values are noted before the cancel check, so a cancelled run can be inspected too,
        // and a cancel leaves the keys as they came.
        m_offered = fields;
        m_preset = keys;
        if (m_cancel) {
            return false;
        }
        // The empty name in the middle separates a key that must count from one that must not. Two
        // offered fields are needed, since the third key reads index 1.
        keys = {{fields.at(0), false}, {QString(), true}, {fields.at(1), true}};
        return true;
    }
    QStringList m_offered;
    std::vector<SIdxSortField> m_preset;
    bool m_cancel = false;
};

// Sorting is possible just while a dialog is set. The first run cancels and must leave the rows
// alone; the second accepts and must turn the chosen field name back into a column number.
TEST_F(IndexGridTest, TheSortDialogIsOfferedTheColumnsAndItsKeysSortTheRows)
{
    m_grid->SetIndex(m_index);
    FillWith(
        {Person(QStringLiteral("a")), Person(QStringLiteral("c")), Person(QStringLiteral("b"))});
    EXPECT_FALSE(m_grid->CanSort());
    CScriptedSortDialog dialog;
    SetIdxSortDialog(&dialog);
    ASSERT_TRUE(m_grid->CanSort());

    dialog.m_cancel = true;
    EXPECT_FALSE(m_grid->Sort());
    QString first;
    m_grid->GetColumnHeaderText(0, first);
    // The offered names carry a column number counted from 1, so column 0 is offered as Column 1.
    EXPECT_EQ(dialog.m_offered.at(0), first + QStringLiteral(" (Column 1)"));
    // Before any sort the dialog is preset with one ascending key.
    ASSERT_EQ(dialog.m_preset.size(), 1u);
    EXPECT_TRUE(dialog.m_preset.front().ascending);
    EXPECT_EQ(Column(0),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));

    dialog.m_cancel = false;
    EXPECT_TRUE(m_grid->Sort());
    // The empty second key ends the list.
    EXPECT_EQ(m_grid->GetSortOrder(), (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_EQ(Column(0),
              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // The dialog is a local object, so the global pointer to it is cleared before it ends.
    SetIdxSortDialog(nullptr);
}

TEST_F(IndexGridTest, RowsAreRemovedRefreshedAndAddedByPerson)
{
    m_grid->SetIndex(m_index);
    CDirPerson* ann = Person(QStringLiteral("Ann"));
    CDirPerson* bob = Person(QStringLiteral("Bob"));
    CDirPerson* cid = Person(QStringLiteral("Cid"));
    FillWith({ann, bob, cid});
    m_grid->RemovePersonRows({XPtr<XChPerson>(ann), XPtr<XChPerson>(cid)});
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("Bob")});
    // Bob moves from row 1 to row 0 once Ann is gone, and the lookup by person has to follow.
    EXPECT_EQ(m_grid->FindPersonRow(bob), 0);
    EXPECT_EQ(m_grid->FindPersonRow(ann), -1);

    // The value is replaced directly in the person's map; the refresh that follows is what brings
    // the new text into the row.
    bob->m_values[m_text->GetId()]->m_value = XVariant::InitString(QStringLiteral("Robert"));
    m_grid->RefreshPersonRow(bob);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("Robert")});

    auto* list = new CStdListIterator;
    list->Add(bob);
    list->Add(cid);
    XPtr<XIterator> created(list);
    m_grid->SetMode(CIdxCtlNew::kModeEntireChart);
    // The return value tells whether the grid took the collection. Entire-chart mode turns it
    // down, while all-records mode lists it.
    EXPECT_FALSE(m_grid->Refill(created.Get()));
    m_grid->SetMode(CIdxCtlNew::kModeAllRecords);
    // The iterator is rewound, so the second call starts at Bob again whatever the first one read.
    created->Reset();
    EXPECT_TRUE(m_grid->Refill(created.Get()));
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("Robert"), QStringLiteral("Cid")}));
}

// Follows the late making of texts through its stages: after listing no row has any, after
// painting the visible ones do, and sorting or copying reaches the rest.
TEST_F(IndexGridTest, TextsAreMadeForTheRowsShownAndWhenSortedOrCopied)
{
    m_grid->SetIndex(m_index);
    // The grid is 300 pixels high, so 300 rows cannot all fit and the last one stays unpainted.
    constexpr int kShownTestRows = 300;
    auto* list = new CStdListIterator;
    for (int i = 0; i < kShownTestRows; ++i) {
        // The number is padded to three digits so that text order equals number order: p002 sorts
        // before p010, which p2 and p10 would not.
        list->Add(Person(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), i));
    }
    XPtr<XIterator> persons(list);
    m_grid->FillFromCollection(persons.Get(), CIdxCtlNew::kFilterAll);
    ASSERT_EQ(m_grid->GetRowCount(), kShownTestRows);
    // Listing makes no texts.
    EXPECT_FALSE(m_grid->IsRowFilled(0));
    EXPECT_FALSE(m_grid->IsRowFilled(kShownTestRows - 1));

    m_grid->show();
    QApplication::processEvents();
    // repaint draws at once instead of queueing, so the fill checks below see its result.
    m_grid->viewport()->repaint();
    EXPECT_TRUE(m_grid->IsRowFilled(0));
    EXPECT_FALSE(m_grid->IsRowFilled(kShownTestRows - 1));
    const QModelIndex first = m_grid->model()->index(0, 0);
    EXPECT_EQ(m_grid->model()->data(first).toString(), QStringLiteral("p000"));
    // The column's look comes with the text.
    EXPECT_TRUE(m_grid->FindCell(1, 0)->Alignment() & Qt::AlignRight);

    // Sorting reads every row; rows not made yet sort by their own texts.
    m_grid->SortRows({{0, false}});
    EXPECT_EQ(Column(0).front(), QStringLiteral("p299"));
    EXPECT_EQ(Column(0).back(), QStringLiteral("p000"));
    for (int row = 0; row < kShownTestRows; ++row) {
        EXPECT_EQ(m_grid->FindPersonRow(m_grid->GetRowPerson(row)), row);
    }

    // A copy of everything carries every row's texts.
    m_grid->SelectAll();
    const QString copied = m_grid->BuildSelectionText(false, 0, 0, false);
    // Lines end with a carriage return and line feed, so the split leaves an empty part after the
    // last one, which is skipped to keep the count at 300. A tab stands between the cells.
    const QStringList lines = copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kShownTestRows);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("p299\t"))) << lines.front().toStdString();
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("p000\t"))) << lines.back().toStdString();
    m_grid->hide();
}

// Refreshing a person drops the made texts of that row, and the next painting makes them again;
// the other row must stay filled meanwhile.
TEST_F(IndexGridTest, AChangedPersonsRowShowsItsNewTextAndOnlyItIsMadeAgain)
{
    m_grid->SetIndex(m_index);
    CDirPerson* ann = Person(QStringLiteral("Ann"), 1);
    CDirPerson* bob = Person(QStringLiteral("Bob"), 2);
    FillWith({ann, bob});
    m_grid->show();
    QApplication::processEvents();
    m_grid->viewport()->repaint();
    ASSERT_TRUE(m_grid->IsRowFilled(0));
    ASSERT_TRUE(m_grid->IsRowFilled(1));

    ann->m_values[m_text->GetId()]->m_value = XVariant::InitString(QStringLiteral("Anna"));
    m_grid->RefreshPersonRow(ann);
    EXPECT_FALSE(m_grid->IsRowFilled(0));
    EXPECT_TRUE(m_grid->IsRowFilled(1));
    m_grid->viewport()->repaint();
    EXPECT_TRUE(m_grid->IsRowFilled(0));
    EXPECT_EQ(m_grid->model()->data(m_grid->model()->index(0, 0)).toString(),
              QStringLiteral("Anna"));

    // After a sort the rows keep their made texts, and a refresh finds the person's new row.
    m_grid->SortRows({{0, false}});
    // The order is descending, so Bob stands before Anna. Bob's next name, Robert, also sorts
    // before Anna, so the expected order is the same with or without a new sort.
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("Bob"), QStringLiteral("Anna")}));
    bob->m_values[m_text->GetId()]->m_value = XVariant::InitString(QStringLiteral("Robert"));
    m_grid->RefreshPersonRow(bob);
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("Robert"), QStringLiteral("Anna")}));

    // A refresh of everything makes every text again.
    ann->m_values[m_text->GetId()]->m_value = XVariant::InitString(QStringLiteral("Annie"));
    m_grid->RefreshAllRows();
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("Robert"), QStringLiteral("Annie")}));
    m_grid->hide();
}

// Takes the place of the global link opener, notes each link and reports success or failure as
// m_succeeds says, so nothing is really opened.
class CRecordingOpener final : public ILinkOpener {
public:
    bool OpenLink(const QString& link, bool, bool, const QString&, bool, XObj*) override
    {
        m_links << link;
        return m_succeeds;
    }
    QStringList m_links;
    bool m_succeeds = true;
};

TEST_F(IndexGridTest, LinkCellsOpenThroughTheOpenerAndAFailureSaysSo)
{
    {
        // The field's definition is changed inside a set-up scope that closes before SetIndex,
        // which reads the link option when it builds the columns.
        CSetUpScope setUp(*m_project);
        const uint16_t options = static_cast<uint16_t>(kFieldOptionLink);
        m_text->SetProperty(kFieldPropOptionsLow, &options, 0);
    }
    m_grid->SetIndex(m_index);
    ASSERT_TRUE(m_grid->GetColumnRecord(0)->isLink);
    CDirPerson* ann = Person(QStringLiteral("Ann"));
    // The address is kept beside the value's text, so the cell still shows Ann.
    ann->m_values[m_text->GetId()]->m_link = QStringLiteral("https://example.org/ann");
    FillWith({ann, Person(QStringLiteral("Bob"))});
    QString address;
    EXPECT_TRUE(m_grid->GetLinkAddress(0, 0, address));
    EXPECT_EQ(address, QStringLiteral("https://example.org/ann"));
    // Two different reasons give no address: Bob's value in the link column has none, and column 1
    // is not a link column at all.
    EXPECT_FALSE(m_grid->GetLinkAddress(0, 1, address));
    EXPECT_FALSE(m_grid->GetLinkAddress(1, 0, address));

    CRecordingOpener opener;
    // The opener is shared by the whole program, so the former one is kept and put back at the
    // end, before the local one goes.
    ILinkOpener* before = GetLinkOpener();
    SetLinkOpener(&opener);
    m_grid->OpenLink(QStringLiteral("https://example.org/ann"));
    EXPECT_EQ(opener.m_links, QStringList{QStringLiteral("https://example.org/ann")});
    EXPECT_TRUE(m_grid->GetLastLinkError().isEmpty());

    opener.m_succeeds = false;
    QString shown;
    // This has to be arranged before OpenLink, because the message is modal and would hold the
    // test until something closes it. The text of the message lands in shown.
    CloseNextModal(&shown);
    m_grid->OpenLink(QStringLiteral("https://example.org/ann"));
    EXPECT_EQ(m_grid->GetLastLinkError(), QStringLiteral("Unable to open link"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Unable to open link")));
    SetLinkOpener(before);
}

// Checks the byte layout itself and not just a round trip, which would also pass if writing and
// reading shared the same wrong order.
TEST(PersonDragDataTest, TwelveLittleEndianBytesAndNothingElse)
{
    CPersonDragData data;
    data.tag = 0x01020304;
    // The upper half has its top bit set, so the key is negative and the test covers the full 64
    // bits.
    data.storageKey = (static_cast<int64_t>(0xFFFFFFF8u) << 32) | 0x0A0B0C0D;
    const QByteArray bytes = data.Serialize();
    ASSERT_EQ(bytes.size(), 12);
    // The lowest byte comes first: the tag 0x01020304 is written as 04 03 02 01, and the key
    // follows with its lower half ahead of its upper half.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("04030201"));
    EXPECT_EQ(bytes.mid(4), QByteArray::fromHex("0d0c0b0af8ffffff"));
    const auto back = CPersonDragData::Parse(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->tag, data.tag);
    EXPECT_EQ(back->storageKey, data.storageKey);
    // 11 and 13 lie one byte to either side of the right size, so short data is not padded and
    // long data is not cut.
    for (int size : {0, 11, 13, 4096}) {
        EXPECT_FALSE(CPersonDragData::Parse(QByteArray(size, 'x')).has_value()) << size;
    }
    EXPECT_EQ(CPersonDragData::MimeType(), QStringLiteral("application/x-quorvin-unassgndperson"));
}

TEST_F(IndexGridTest, ADraggedRowCarriesThePanelTagAndTheStorageKey)
{
    m_grid->SetIndex(m_index);
    CDirPerson* placed = Person(QStringLiteral("Placed"));
    CDirPerson* orphan = Person(QStringLiteral("Orphan"));
    orphan->m_staged = true;
    FillWith({placed, orphan});
    // Row 0 is a placed person, who cannot be dragged, so there is no data. Row 1 is staged and
    // gives an object that the caller owns, hence the unique_ptr.
    EXPECT_EQ(m_grid->MakeDragData(0, 7), nullptr);
    std::unique_ptr<QMimeData> made(m_grid->MakeDragData(1, 7));
    auto* source = dynamic_cast<COleDataSourceEx*>(made.get());
    ASSERT_NE(source, nullptr);
    // The payload is read back through the source's own format name and parsed, so the tag 7 and
    // the key are checked as a receiver would get them.
    const auto data = CPersonDragData::Parse(source->GetData(CPersonDragData::FormatName()));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->tag, 7u);
    EXPECT_EQ(data->storageKey, orphan->GetStorageKey());
}

}  // namespace
}  // namespace qvtest

/*
 * Checks what CReportCtrl puts into its cells for a given report definition, and how it sorts,
 * copies, prints and delays refreshes. A test adds rows to the fake row access, sets items, groups
 * and sort keys on the fake wrap, and calls Fill, which hands over the wrap and refreshes; results
 * are then read back as cell texts and headers. Changes to the rows or the wrap show up after the
 * next fill. Report content starts at column 2 and row 2, with the column headers in row 1. The
 * later tests build a small chart of managers and check the Relationship texts and their order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPdfWriter>

#include "../../reports/ReportFixture.h"
#include "ReportGridFakes.h"
#include "WidgetTestApp.h"
#include "panels/info/CReportCtrl.h"
#include "panels/info/ReportRelationship.h"

namespace {

using qvtest::CRepGridAccess;
using qvtest::CRepGridRow;
using qvtest::CRepGridWrap;

constexpr int32_t kRepGridTextField = 11;
constexpr int32_t kRepGridNumberField = 12;
constexpr int32_t kRepGridMoneyField = 13;

// A grid over test rows, a report definition built per test and the field definitions of a
// project: 11 a text, 12 a number, 13 a currency.
class ReportGridTest : public qvtest::ReportTest {
protected:
    ReportGridTest()
    {
        m_text = std::make_shared<Report::CFieldDef>(AddField(kRepGridTextField, 1));
        m_number = std::make_shared<Report::CFieldDef>(AddField(kRepGridNumberField, 4));
        m_money = std::make_shared<Report::CFieldDef>(AddField(kRepGridMoneyField, 3));
        auto access = std::make_unique<CRepGridAccess>();
        // The grid takes ownership of the row access in the next step, so the plain pointer is
        // taken first; it lets the tests change the rows afterwards.
        m_access = access.get();
        m_grid.SetRowAccess(std::move(access));
        m_grid.SetShown(true);
        m_wrap = std::make_shared<CRepGridWrap>();
    }

    // The local reference ends with this call, and the tests go on using the returned pointer, so
    // m_access->rows is what keeps the row alive. Removing a row from there ends the use of its
    // pointer. The currency field gets no value here; a test that needs one sets it on the
    // returned row.
    CRepGridRow* AddRow(const QString& text, double number = 0, CRepGridRow* manager = nullptr)
    {
        ywx::XPtr<CRepGridRow> row(new CRepGridRow);
        row->values[kRepGridTextField] = ywx::XVariant::InitString(text);
        row->values[kRepGridNumberField] = ywx::XVariant::InitTypedDouble(number, ywx::kVarNumber);
        row->manager = manager;
        m_access->rows.emplace_back(row.Get());
        return row.Get();
    }
    // The count mode decides where the number of rows in a group appears: 0 shows none, 1 puts it
    // before the group's text, as in "(3) A", and 2 gives it a Count column. On the report group,
    // 1 asks for the total count row. The caption "Group" serves both as the column header and in
    // labels such as "Group Totals".
    std::shared_ptr<Report::CGroup> Group(const std::shared_ptr<Report::CFieldDef>& field,
                                          int32_t countMode,
                                          std::vector<std::shared_ptr<Report::CSummary>> sums = {})
    {
        // The mask has to name the type, as it marks which members of the style are set.
        ywx::CRepGroupStyle style(ywx::CRepGroupStyle::kMaskType);
        style.type = countMode;
        return std::make_shared<Report::CGroup>(field, QStringLiteral("Group"), ywx::CTextStyle(0),
                                                style, std::move(sums));
    }
    std::shared_ptr<Report::CSelectedItem> Item(const std::shared_ptr<Report::CFieldDef>& field,
                                                const QString& caption)
    {
        return std::make_shared<Report::CSelectedItem>(field, caption, ywx::CTextStyle(0));
    }
    static std::shared_ptr<Report::CSummary> Sum(int kind, std::shared_ptr<Report::CFieldDef> field)
    {
        return std::make_shared<Report::CSummary>(
            kind, ywx::CTextStyle(0),
            std::vector<std::shared_ptr<Report::CFieldDef>>{std::move(field)});
    }
    // Sets the wrap again on each call, so a test can alter it and simply fill once more. The
    // selection matters to the Relationship column; null means that nothing is selected.
    void Fill(ywx::CXARObjList* selection = nullptr)
    {
        m_grid.SetReportWrap(m_wrap, nullptr);
        m_grid.RefreshReport(nullptr, selection);
    }
    QString Header(int column) const
    {
        QString text;
        m_grid.GetColumnHeaderText(column, text);
        return text;
    }
    // The row that holds the text in the column; -1 for none.
    int RowOf(int column, const QString& text) const
    {
        // The search starts at the top and takes the first match, so with repeated labels it finds
        // the upper one.
        for (int row = 0; row < m_grid.GetRowCount(); ++row) {
            if (m_grid.CellText(column, row) == text) {
                return row;
            }
        }
        return -1;
    }

    // Made first: the grid needs the widget application.
    struct SRepGridAppFirst {
        SRepGridAppFirst() { qvtest::EnsureWidgetTestApp(); }
    } m_appFirst;
    std::shared_ptr<Report::CFieldDef> m_text;
    std::shared_ptr<Report::CFieldDef> m_number;
    std::shared_ptr<Report::CFieldDef> m_money;
    Report::CReportCtrl m_grid;
    CRepGridAccess* m_access = nullptr;
    std::shared_ptr<CRepGridWrap> m_wrap;
};

TEST_F(ReportGridTest, GroupCountsGoIntoTheHeaderOrTheCountColumn)
{
    AddRow(QStringLiteral("A"), 1);
    AddRow(QStringLiteral("A"), 2);
    AddRow(QStringLiteral("A"), 3);
    m_wrap->items = {Item(m_number, QStringLiteral("Amount"))};

    m_wrap->groups = {Group(m_text, 1)};
    // With the count in the header, the group takes column 2 and its heading row is row 2. The
    // three details follow in rows 3 to 5, with the amounts in column 3.
    Fill();
    EXPECT_EQ(m_grid.CellText(2, 2), QStringLiteral("(3) A"));
    EXPECT_EQ(Header(2), QStringLiteral("Group"));
    EXPECT_EQ(Header(3), QStringLiteral("Amount"));
    EXPECT_EQ(m_grid.CellText(3, 3), QStringLiteral("1"));
    EXPECT_EQ(m_grid.CellText(3, 5), QStringLiteral("3"));

    m_wrap->groups = {Group(m_text, 2)};
    // The same rows with count mode 2: the Count column is inserted at 3 and moves Amount to 4,
    // and the group text loses its "(3)".
    Fill();
    EXPECT_EQ(m_grid.CellText(2, 2), QStringLiteral("A"));
    EXPECT_EQ(Header(3), QStringLiteral("Count"));
    EXPECT_EQ(m_grid.CellText(3, 2), QStringLiteral("3"));
    EXPECT_EQ(Header(4), QStringLiteral("Amount"));
}

TEST_F(ReportGridTest, GroupsBreakOnEveryValueInSortedOrder)
{
    // The two B rows are not next to each other, so they form one group only if the rows are
    // sorted before the groups are broken.
    AddRow(QStringLiteral("B"), 5);
    AddRow(QStringLiteral("A"), 1);
    AddRow(QStringLiteral("B"), 7);
    m_wrap->items = {Item(m_number, QStringLiteral("Amount"))};
    m_wrap->groups = {Group(m_text, 1, {Sum(Report::CSummary::kTotals, m_number)})};
    Fill();
    EXPECT_EQ(m_grid.CellText(2, 2), QStringLiteral("(1) A"));
    const int second = RowOf(2, QStringLiteral("(2) B"));
    ASSERT_GT(second, 2);
    // The totals of A come directly before the heading of B. From that heading it is two details
    // and then the totals, hence second + 3, with 5 + 7 = 12.
    EXPECT_EQ(m_grid.CellText(2, second - 1), QStringLiteral("Group Totals"));
    EXPECT_EQ(m_grid.CellText(3, second - 1), QStringLiteral("1"));
    EXPECT_EQ(m_grid.CellText(2, second + 3), QStringLiteral("Group Totals"));
    EXPECT_EQ(m_grid.CellText(3, second + 3), QStringLiteral("12"));
}

TEST_F(ReportGridTest, WithoutGroupsASummarisedFirstColumnGetsATotalColumn)
{
    AddRow(QStringLiteral("x"), 1);
    AddRow(QStringLiteral("y"), 2.5);
    m_wrap->items = {Item(m_number, QStringLiteral("Amount"))};
    // The report group covers the whole report and is no level of its own. Its totals need a cell
    // for their label, and since the first column holds a summarised number, a Total column is put
    // in front: Amount moves from 2 to 3, and the sum is 1 + 2.5 = 3.5.
    m_wrap->groups = {Group(std::make_shared<Report::CFieldDef>(Report::CFieldDef::kReportGroupId),
                            0, {Sum(Report::CSummary::kTotals, m_number)})};
    Fill();
    EXPECT_EQ(Header(2), QStringLiteral("Total"));
    EXPECT_EQ(Header(3), QStringLiteral("Amount"));
    const int totals = RowOf(2, QStringLiteral("Totals"));
    ASSERT_GT(totals, 0);
    EXPECT_EQ(m_grid.CellText(3, totals), QStringLiteral("3.5"));

    // Not summarised: no Total column.
    m_wrap->groups.clear();
    Fill();
    EXPECT_EQ(Header(2), QStringLiteral("Amount"));
}

TEST_F(ReportGridTest, SummaryRowsOfEachKindAndCurrencyInUnits)
{
    // Amounts are stored in ten-thousandths, so 10000 is shown as 1. The sum is 60000, shown as 6,
    // and the average 20000, shown as 2. The largest amount stands in the middle, so taking the
    // last row for the maximum would fail.
    for (const int64_t amount : {10000, 30000, 20000}) {
        CRepGridRow* row = AddRow(QStringLiteral("a"));
        row->values[kRepGridMoneyField] = ywx::XVariant::InitAmount(amount);
    }
    m_wrap->items = {Item(m_money, QStringLiteral("Pay"))};
    m_wrap->groups = {Group(
        m_text, 0,
        {Sum(Report::CSummary::kTotals, m_money), Sum(Report::CSummary::kAverage, m_money),
         Sum(Report::CSummary::kMinimum, m_money), Sum(Report::CSummary::kMaximum, m_money)})};
    Fill();
    const struct {
        const char* label;
        const char* value;
    } expected[] = {{"Group Totals", "6"},
                    {"Group Average", "2"},
                    {"Group Minimum", "1"},
                    {"Group Maximum", "3"}};
    for (const auto& row : expected) {
        const int at = RowOf(2, QString::fromLatin1(row.label));
        ASSERT_GT(at, 0) << row.label;
        EXPECT_EQ(m_grid.CellText(3, at), QString::fromLatin1(row.value)) << row.label;
    }
}

TEST_F(ReportGridTest, ReportGroupLabelsAndTotalCount)
{
    AddRow(QStringLiteral("a"), 4);
    AddRow(QStringLiteral("b"), 8);
    m_wrap->items = {Item(m_text, QStringLiteral("Name")), Item(m_number, QStringLiteral("N"))};
    m_wrap->groups = {Group(
        std::make_shared<Report::CFieldDef>(Report::CFieldDef::kReportGroupId), 1,
        {Sum(Report::CSummary::kAverage, m_number), Sum(Report::CSummary::kMaximum, m_number)})};
    // Without a group level the columns are Total at 2, Count at 3, Name at 4 and N at 5. The
    // average of 4 and 8 is 6, and the maximum follows in the next row, in the order the summaries
    // were given.
    Fill();
    // The count takes the Total column's place before the details.
    EXPECT_EQ(Header(2), QStringLiteral("Total"));
    EXPECT_EQ(Header(3), QStringLiteral("Count"));
    const int average = RowOf(2, QStringLiteral("Average"));
    ASSERT_GT(average, 0);
    EXPECT_EQ(m_grid.CellText(5, average), QStringLiteral("6"));
    EXPECT_EQ(m_grid.CellText(5, average + 1), QStringLiteral("8"));
    const int count = RowOf(2, QStringLiteral("Total count: "));
    ASSERT_GT(count, average);
    EXPECT_EQ(m_grid.CellText(3, count), QStringLiteral("2"));

    // With a group level the count goes to column G + 2.
    m_wrap->groups.push_back(Group(m_text, 0));
    Fill();
    const int grouped = RowOf(2, QStringLiteral("Total count: "));
    ASSERT_GT(grouped, 0);
    EXPECT_EQ(m_grid.CellText(3, grouped), QStringLiteral("2"));
}

// No rows are added in this test, so the message depends on the definition alone. It stands at
// column 2, row 2, where the content would begin, and a total count replaces it, because a count
// of 0 is already a result.
TEST_F(ReportGridTest, EmptyReportsSayWhy)
{
    // No groups and no columns.
    Fill();
    EXPECT_EQ(m_grid.CellText(2, 2), QStringLiteral("Report is empty"));

    // No rows and no total count.
    m_wrap->items = {Item(m_text, QStringLiteral("Name"))};
    Fill();
    EXPECT_EQ(RowOf(2, QStringLiteral("Report is empty")), 2);

    // No rows with a total count: the count is 0.
    m_wrap->groups = {
        Group(std::make_shared<Report::CFieldDef>(Report::CFieldDef::kReportGroupId), 1)};
    Fill();
    EXPECT_EQ(RowOf(2, QStringLiteral("Report is empty")), -1);
    const int count = RowOf(2, QStringLiteral("Total count: "));
    ASSERT_GT(count, 0);
    EXPECT_EQ(m_grid.CellText(3, count), QStringLiteral("0"));
}

TEST_F(ReportGridTest, ANarrowerReportLeavesNoStaleRowsOrColumns)
{
    for (int i = 0; i < 5; ++i) {
        AddRow(QStringLiteral("r%1").arg(i), i);
    }
    m_wrap->items = {Item(m_text, QStringLiteral("A")), Item(m_number, QStringLiteral("B")),
                     Item(m_money, QStringLiteral("C"))};
    Fill();
    const int wideRows = m_grid.GetRowCount();
    // Two leading columns and three items. The currency column counts although none of the rows
    // has a value for it.
    EXPECT_EQ(m_grid.GetColumnCount(), 5);

    // Keeps r0 and r1, which then fill rows 2 and 3. Row 4 held r2 before, so text found there
    // would be left over from the wider report. The model must shrink too, since the view takes
    // its column count from it.
    m_access->rows.resize(2);
    m_wrap->items = {Item(m_text, QStringLiteral("A"))};
    Fill();
    EXPECT_EQ(m_grid.GetColumnCount(), 3);
    EXPECT_LT(m_grid.GetRowCount(), wideRows);
    EXPECT_EQ(m_grid.CellText(2, 3), QStringLiteral("r1"));
    EXPECT_TRUE(m_grid.CellText(2, 4).isEmpty());
    EXPECT_EQ(m_grid.model()->columnCount(), 3);
}

TEST_F(ReportGridTest, SortKeysOrderTheRowsAscendingOrDescending)
{
    AddRow(QStringLiteral("b"), 2);
    AddRow(QStringLiteral("a"), 2);
    AddRow(QStringLiteral("c"), 1);
    m_wrap->items = {Item(m_text, QStringLiteral("Name"))};
    // The first argument means descending. The number decides first, which puts b and a with 2
    // before c with 1; the second key then orders the tie as a, b. The number is not among the
    // columns, so a sort key does not have to be shown.
    m_wrap->sortItems = {std::make_shared<Report::CSortItem>(true, m_number),
                         std::make_shared<Report::CSortItem>(false, m_text)};
    Fill();
    EXPECT_EQ(m_grid.CellText(2, 2), QStringLiteral("a"));
    EXPECT_EQ(m_grid.CellText(2, 3), QStringLiteral("b"));
    EXPECT_EQ(m_grid.CellText(2, 4), QStringLiteral("c"));
}

TEST_F(ReportGridTest, CopyWithoutSelectionTakesEveryRowAndColumnFromTwo)
{
    AddRow(QStringLiteral("Ann <1>"), 1);
    AddRow(QStringLiteral("Bob"), 2);
    m_wrap->items = {Item(m_text, QStringLiteral("Name")), Item(m_number, QStringLiteral("N"))};
    Fill();
    QByteArray html;
    QString text;
    m_grid.BuildCopy(html, text, false);
    // The plain text has tabs between cells and CRLF between rows, starts with the header row and
    // keeps the angle brackets; the HTML has to escape them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name\tN\r\nAnn <1>\t1\r\nBob\t2")));
    EXPECT_TRUE(html.startsWith("<HTML>"));
    EXPECT_TRUE(html.contains("Ann &lt;1&gt;"));
    EXPECT_FALSE(html.contains("Ann <1>"));

    // A selected block is copied alone.
    QAbstractItemModel* model = m_grid.model();
    // Model indexes take the row first, unlike CellText, which takes the column first. This
    // selects row 3, columns 2 and 3, which is Bob's line. The header row is still copied along,
    // and no line break follows the last row.
    m_grid.selectionModel()->select(QItemSelection(model->index(3, 2), model->index(3, 3)),
                                    QItemSelectionModel::ClearAndSelect);
    m_grid.BuildCopy(html, text, false);
    EXPECT_EQ(text, QStringLiteral("Name\tN\r\nBob\t2"));
}

TEST_F(ReportGridTest, TextColumnsAreMarkedOnlyForExports)
{
    AddRow(QStringLiteral("Ann"), 1);
    m_wrap->items = {Item(m_text, QStringLiteral("Name")), Item(m_number, QStringLiteral("N"))};
    Fill();
    // The same column gives both answers, depending on the last argument, which stands for an
    // export. The number column is not marked even then.
    EXPECT_FALSE(m_grid.IsTextColumn(2, 2, false));
    EXPECT_TRUE(m_grid.IsTextColumn(2, 2, true));
    EXPECT_FALSE(m_grid.IsTextColumn(2, 3, true));
    // The list counts from the first copied column, so sheet column 2 appears as 0.
    EXPECT_EQ(m_grid.TextColumnsOfCopy(), std::vector<int>{0});
}

TEST_F(ReportGridTest, ADefaultColumnStyleTakesTheReportsColumnStyle)
{
    AddRow(QStringLiteral("Ann"), 1);
    // Verdana with height -8 and weight 400 is treated as the default style, so a column that has
    // it takes the report's own column style, here Arial. Changing the weight to 700 is enough to
    // make the style a deliberate one, which is kept. All three members have to match for a style
    // to count as the default.
    ywx::CTextStyle plain(ywx::CTextStyle::kMaskFaceName | ywx::CTextStyle::kMaskHeight |
                          ywx::CTextStyle::kMaskWeight);
    plain.SetFaceName(u"Verdana");
    plain.logFont.lfHeight = -8;
    plain.logFont.lfWeight = 400;
    ywx::CTextStyle bold = plain;
    bold.logFont.lfWeight = 700;
    m_wrap->columnStyle = ywx::CTextStyle(ywx::CTextStyle::kMaskFaceName);
    m_wrap->columnStyle.SetFaceName(u"Arial");
    m_wrap->items = {std::make_shared<Report::CSelectedItem>(m_text, QStringLiteral("A"), plain),
                     std::make_shared<Report::CSelectedItem>(m_number, QStringLiteral("B"), bold)};
    Fill();
    // GetCellTextStyle takes the row first and the column second, the reverse of CellText.
    const ywx::CTextStyle* first = m_grid.GetCellTextStyle(2, 2);
    const ywx::CTextStyle* second = m_grid.GetCellTextStyle(2, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(second->logFont.lfWeight, 700);
    // The header row has the report's header style in copies; row 0 has none.
    EXPECT_NE(m_grid.GetCellTextStyle(1, 2), nullptr);
    EXPECT_EQ(m_grid.GetCellTextStyle(0, 2), nullptr);
}

TEST_F(ReportGridTest, RefreshesWaitWhileBusyOrHidden)
{
    AddRow(QStringLiteral("Ann"), 1);
    m_wrap->items = {Item(m_text, QStringLiteral("Name"))};
    m_grid.SetReportWrap(m_wrap, nullptr);

    // Refreshes asked for between BeginUpdate and EndUpdate are only noted. Two requests end in a
    // single fill when the update ends, and handing over the wrap does not fill by itself, which
    // is why the count is still 0.
    m_grid.BeginUpdate();
    m_grid.RefreshReport(nullptr, nullptr);
    m_grid.RefreshReport(nullptr, nullptr);
    EXPECT_TRUE(m_grid.IsRefreshPending());
    EXPECT_EQ(m_grid.GetFillCount(), 0);
    m_grid.EndUpdate();
    EXPECT_FALSE(m_grid.IsRefreshPending());
    EXPECT_EQ(m_grid.GetFillCount(), 1);

    // Hidden and not to be shown: only a forced refresh runs.
    m_grid.SetShown(false);
    m_grid.RefreshReport(nullptr, nullptr);
    EXPECT_TRUE(m_grid.IsRefreshPending());
    // False leaves a hidden grid waiting and keeps the request pending; true fills it even while
    // hidden.
    m_grid.RefreshIfPending(false);
    EXPECT_EQ(m_grid.GetFillCount(), 1);
    m_grid.RefreshIfPending(true);
    EXPECT_EQ(m_grid.GetFillCount(), 2);
    EXPECT_EQ(m_grid.CellText(2, 2), QStringLiteral("Ann"));
}

TEST_F(ReportGridTest, PrintingPrintsTheSheetsCells)
{
    AddRow(QStringLiteral("Ann"), 1);
    AddRow(QStringLiteral("Bob"), 2);
    m_wrap->items = {Item(m_text, QStringLiteral("Name"))};
    Fill();
    ASSERT_TRUE(m_grid.CanPrint());
    // A PDF writer serves as the paint device, so pages can be laid out without a printer.
    QPdfWriter pdf(QDir::temp().filePath(QStringLiteral("qv-report-grid-print.pdf")));
    ASSERT_TRUE(m_grid.PreparePrintPages(pdf, false));
    EXPECT_GE(m_grid.PreparedPageCount(), 1);
    // Preparing the pages makes the cells available to FindCell, which takes the column first:
    // column 2, row 3 is Bob.
    const ywx::CQVGridCell* cell = m_grid.FindCell(2, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text, QStringLiteral("Bob"));
    QFile::remove(QDir::temp().filePath(QStringLiteral("qv-report-grid-print.pdf")));

    // The next fill starts from the sheet alone.
    m_access->rows.resize(1);
    Fill();
    EXPECT_EQ(m_grid.FindCell(2, 3), nullptr);
    EXPECT_EQ(m_grid.GetRowCount(), 3);
}

// ---- Relationship ----

class ReportRelationshipTest : public ReportGridTest {
protected:
    ReportRelationshipTest()
    {
        // The chart has mid and peer under top, and low under mid. A manager has to be added
        // before its subordinates, because AddRow takes the pointer. The person stands outside the
        // chart, is not a position and is marked as having no manager.
        m_top = AddRow(QStringLiteral("top"));
        m_mid = AddRow(QStringLiteral("mid"), 0, m_top);
        m_peer = AddRow(QStringLiteral("peer"), 0, m_top);
        m_low = AddRow(QStringLiteral("low"), 0, m_mid);
        m_person = AddRow(QStringLiteral("person"));
        m_person->position = false;
        m_person->noManager = true;
        m_access->tops = {m_top};
        m_wrap->items = {
            Item(m_text, QStringLiteral("Name")),
            Item(std::make_shared<Report::CFieldDef>(Report::CFieldDef::kRelationshipId),
                 QStringLiteral("Rel"))};
    }
    // The Relationship text of each row by name after a fill.
    std::map<QString, QString> Relations(ywx::CXARObjList* selection = nullptr)
    {
        Fill(selection);
        std::map<QString, QString> out;
        for (int row = 2; row < m_grid.GetRowCount(); ++row) {
            // Name is column 2 and the Relationship column 3. The names must differ, as a later
            // row would overwrite an equal key.
            out[m_grid.CellText(2, row)] = m_grid.CellText(3, row);
        }
        return out;
    }

    CRepGridRow* m_top = nullptr;
    CRepGridRow* m_mid = nullptr;
    CRepGridRow* m_peer = nullptr;
    CRepGridRow* m_low = nullptr;
    CRepGridRow* m_person = nullptr;
};

TEST_F(ReportRelationshipTest, DynamicWithoutSelectionDescribesRowsAgainstTheTop)
{
    // Nothing is selected, so the chart's top serves as the point of reference. The level is the
    // number of steps between the two: low reaches top through mid, which makes it level 2.
    auto relations = Relations();
    EXPECT_EQ(relations[QStringLiteral("top")], QStringLiteral("Self"));
    EXPECT_EQ(relations[QStringLiteral("mid")], QStringLiteral("Level 1 Subordinate"));
    EXPECT_EQ(relations[QStringLiteral("low")], QStringLiteral("Level 2 Subordinate"));
    EXPECT_EQ(relations[QStringLiteral("person")], QStringLiteral("No manager"));
    EXPECT_EQ(Header(3), QStringLiteral("Rel"));
}

TEST_F(ReportRelationshipTest, DynamicDescribesRowsAgainstTheSelection)
{
    ywx::XPtr<ywx::CXARObjList> selection(new ywx::CXARObjList);
    selection->Add(m_mid);
    // Now mid is the reference: top is one step above it and low one step below. The row peer has
    // the same manager but is in neither line, so its text stays empty until the wrap includes
    // peers.
    auto relations = Relations(selection.Get());
    EXPECT_EQ(relations[QStringLiteral("top")], QStringLiteral("Level 1 Manager"));
    EXPECT_EQ(relations[QStringLiteral("mid")], QStringLiteral("Self"));
    EXPECT_EQ(relations[QStringLiteral("low")], QStringLiteral("Level 1 Subordinate"));
    EXPECT_EQ(relations[QStringLiteral("peer")], QString());

    m_wrap->includePeers = true;
    relations = Relations(selection.Get());
    EXPECT_EQ(relations[QStringLiteral("peer")], QStringLiteral("Peers"));
}

TEST_F(ReportRelationshipTest, OtherModesNameTheTopOrTheSelection)
{
    ywx::XPtr<ywx::CXARObjList> selection(new ywx::CXARObjList);
    selection->Add(m_low);
    // For the entire chart the selection does not matter: low is selected and is still described
    // by its two steps below the top.
    m_grid.SetDisplayMode(Report::CReportCtrl::kModeEntireChart);
    auto relations = Relations(selection.Get());
    EXPECT_EQ(relations[QStringLiteral("top")], QStringLiteral("Top"));
    EXPECT_EQ(relations[QStringLiteral("low")], QStringLiteral("Level 2 Subordinate"));

    // With the selection only, the selected row is named and its manager mid gets no text.
    m_grid.SetDisplayMode(Report::CReportCtrl::kModeSelectionOnly);
    relations = Relations(selection.Get());
    EXPECT_EQ(relations[QStringLiteral("low")], QStringLiteral("Selection"));
    EXPECT_EQ(relations[QStringLiteral("mid")], QString());
}

TEST_F(ReportRelationshipTest, SortsByKindThenLevel)
{
    using Report::CReportRelationship;
    // Listed in the expected order. Managers run from the farthest to the nearest, subordinates
    // the other way round, so the order follows the chart from top to bottom.
    const QString ordered[] = {QStringLiteral("Top"),
                               QStringLiteral("Level 2 Manager"),
                               QStringLiteral("Level 1 Manager"),
                               QStringLiteral("Self"),
                               QStringLiteral("Peers"),
                               QStringLiteral("Level 1 Subordinate"),
                               QStringLiteral("Level 3 Subordinate"),
                               QStringLiteral("No manager")};
    for (size_t i = 0; i < std::size(ordered); ++i) {
        for (size_t j = 0; j < std::size(ordered); ++j) {
            // Gives -1, 0 or 1 from the two positions: for i = 0 and j = 3 it is 0 - 1 = -1. Each
            // pair is tried both ways round, so Compare must be antisymmetric and return exactly
            // these values.
            const int expected = (i > j) - (i < j);
            EXPECT_EQ(CReportRelationship::Compare(ordered[i], ordered[j]), expected)
                << ordered[i].toStdString() << " / " << ordered[j].toStdString();
        }
    }
    // An empty text or one without a place in the order, such as Selection, compares as equal to
    // the other side.
    EXPECT_EQ(CReportRelationship::Compare(QString(), QStringLiteral("Top")), 0);
    EXPECT_EQ(CReportRelationship::Compare(QStringLiteral("Selection"), QStringLiteral("Self")), 0);

    // As a group level the Relationship sorts the rows.
    m_wrap->groups = {
        Group(std::make_shared<Report::CFieldDef>(Report::CFieldDef::kRelationshipId), 0)};
    m_wrap->items = {Item(m_text, QStringLiteral("Name"))};
    ywx::XPtr<ywx::CXARObjList> selection(new ywx::CXARObjList);
    selection->Add(m_mid);
    Fill(selection.Get());
    // The header is Relationship, although the Group helper passes "Group" as the caption.
    EXPECT_EQ(Header(2), QStringLiteral("Relationship"));
    EXPECT_LT(RowOf(2, QStringLiteral("Level 1 Manager")), RowOf(2, QStringLiteral("Self")));
    EXPECT_LT(RowOf(2, QStringLiteral("Self")), RowOf(2, QStringLiteral("Level 1 Subordinate")));
    EXPECT_LT(RowOf(2, QStringLiteral("Level 1 Subordinate")),
              RowOf(2, QStringLiteral("No manager")));
}

}  // namespace

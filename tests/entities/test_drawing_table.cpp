/*
 * Checks the table that a drawing shape can host: its grid of cells, their ids and texts, and its
 * row and column sizes. The fixture builds a table by setting the hosting property on a shape and
 * then the two counts. Properties go in as an id with a pointer to the value, under a set-up
 * scope, while moves that change something run under a doing scope. Results are read from the cell
 * list, whose row-by-row order the expected lists rely on. Faked constants and number formatting
 * give placeholder texts known results.
 */
#include <gtest/gtest.h>

#include "core/LocaleInfoStub.h"
#include "core/ResultCodes.h"
#include "definitions/XChConstant.h"
#include "entities/CDrawingTable.h"
#include "entities/DrawingFixture.h"
#include "styles/CDrawingTableItemStyle.h"
#include "styles/CDrawingTableStyle.h"
#include "styles/CLineStyle.h"
#include "styles/Win32Values.h"

using namespace ywx;
using namespace qvtest;

namespace {

// A constant with a name and a value of the test's choosing.
class CTableConstant final : public CFakeEntity<XChConstant> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    // Declaring this override hides the other GetName overloads of CDataUnknown, so the using line
    // below brings them back into view.
    void GetName(QString& out) override { out = m_name; }
    using CDataUnknown::GetName;
    uint32_t GetTypeWord() override { return 0; }
    void GetConstantValue(XVariant& out) override { out = m_value; }
    bool GetConstantStyle(CConstantStyle&) override { return false; }
    QString m_name;
    XVariant m_value;
};

// Numbers come out marked, so that a test sees the project's number form was used.
class CTableLocale final : public CObj, public CLocaleInfoStub {
public:
    void FormatAmount(QString& out, double value, const CAmountStyle*) override
    {
        // The style is ignored and the number only gets a leading mark: 1.5 becomes "n1.5", which
        // plain number formatting would not give.
        out = QStringLiteral("n%1").arg(value);
    }
};

// Swaps in CTableConstant as the class created for constants and offers helpers that read a table
// as plain lists, so that a whole grid can be compared at once.
class DrawingTableTest : public DrawingTest {
protected:
    DrawingTableTest()
    {
        // Binding hands back the function bound before. It is kept because the binding outlives
        // the fixture: without the destructor putting it back, later tests would create this fake
        // too.
        m_oldConstant = BindCreateFunction(kTypeConstant, &MakeFake<CTableConstant, kTypeConstant>);
    }
    ~DrawingTableTest() override { BindCreateFunction(kTypeConstant, m_oldConstant); }

    // A shape hosting a table, grown to the size asked for as a file would set it.
    CDrawingTable* MakeTable(int16_t rows, int16_t columns)
    {
        CChart* chart = MakeChart();
        CDrawing* shape = AddDrawing(chart, kDrawingShape);
        CSetUpScope setUp(*m_project);
        const int16_t hosted = kHostedTable;
        // Setting the hosted kind is what gives the shape its content object, so this has to come
        // before ContentObject is asked for. If the content is no table, the cast gives null and
        // the caller receives null.
        shape->SetPropertyById(kDrawingPropHosted, &hosted, 0);
        auto* table = dynamic_cast<CDrawingTable*>(shape->ContentObject());
        if (table) {
            table->SetPropertyById(kTablePropColumnCount, &columns, 0);
            table->SetPropertyById(kTablePropRowCount, &rows, 0);
        }
        return table;
    }
    static std::vector<int32_t> CellIds(CDrawingTable* table)
    {
        std::vector<int32_t> ids;
        for (CDrawingTableItem* cell : table->Cells()) {
            ids.push_back(cell->GetId());
        }
        return ids;
    }
    static std::vector<QString> Texts(CDrawingTable* table)
    {
        std::vector<QString> texts;
        for (CDrawingTableItem* cell : table->Cells()) {
            texts.push_back(cell->Text());
        }
        return texts;
    }
    void SetText(CDrawingTableItem* cell, const QString& text)
    {
        CSetUpScope setUp(*m_project);
        // The text goes in as UTF-16 with its length in characters. Single numbers in this file
        // pass 0 as the last argument instead.
        cell->SetPropertyById(kTableItemPropText, text.utf16(), static_cast<int32_t>(text.size()));
    }
    void SetSizes(CDrawingTable* table, int32_t id, std::vector<double> sizes)
    {
        CSetUpScope setUp(*m_project);
        // The last argument is the number of doubles, not their size in bytes.
        table->SetPropertyById(id, sizes.data(), static_cast<int32_t>(sizes.size()));
    }

private:
    CreateFunction m_oldConstant = nullptr;
};

TEST_F(DrawingTableTest, AShapeOfTheTableKindHostsAOneCellTable)
{
    CDrawingTable* table = MakeTable(1, 1);
    ASSERT_NE(table, nullptr);
    auto* shape = dynamic_cast<CDrawing*>(table->GetOwner());
    // The cast picks the interface part of the table, the same type of pointer that GetTable is
    // compared through.
    EXPECT_EQ(shape->GetTable(), static_cast<XChDrawingTable*>(table));
    // The table has no id of its own; it answers with that of the shape that owns it.
    EXPECT_EQ(table->GetId(), shape->GetId());
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_EQ(table->ColumnCount(), 1);
    EXPECT_EQ(table->ColumnWidths(), std::vector<double>{0.7});
    EXPECT_EQ(table->RowHeights(), std::vector<double>{0.3});
    EXPECT_EQ(CellIds(table), std::vector<int32_t>{0});
    EXPECT_TRUE(table->GetCell(0, 0, nullptr));
    // With a null third argument GetCell still tells whether the place exists. Row 0, column 1
    // lies outside a grid of one cell.
    EXPECT_FALSE(table->GetCell(0, 1, nullptr));

    CLineStyle line(CLineStyle::kAllFieldsMask);
    ASSERT_TRUE(table->GetLineStyle(line));
    EXPECT_EQ(line.style, kPenSolid);
    EXPECT_EQ(line.color, kNoColor);
    EXPECT_DOUBLE_EQ(line.width, 1.0 / 72);
}

TEST_F(DrawingTableTest, ColumnsComeAndGoRowByRowAndTheListStaysRowMajor)
{
    CDrawingTable* table = MakeTable(2, 1);
    {
        CSetUpScope setUp(*m_project);
        const int16_t three = 3;
        table->SetPropertyById(kTablePropColumnCount, &three, 0);
    }
    // An id holds the column in its upper 16 bits and the row in its lower 16, so 0x20001 is row
    // 1, column 2. The new cells join the end of their own row, not the end of the list.
    EXPECT_EQ(CellIds(table), (std::vector<int32_t>{MakeCellId(0, 0), 0x10000, 0x20000,
                                                    MakeCellId(1, 0), 0x10001, 0x20001}));
    EXPECT_EQ(table->ColumnWidths(), (std::vector<double>{0.7, 0.7, 0.7}));

    // Three different widths show which columns a smaller count drops: going from three to one
    // keeps 1.5, the leftmost.
    SetSizes(table, kTablePropColumnWidths, {1.5, 2, 3});
    {
        CSetUpScope setUp(*m_project);
        const int16_t one = 1;
        table->SetPropertyById(kTablePropColumnCount, &one, 0);
    }
    EXPECT_EQ(CellIds(table), (std::vector<int32_t>{MakeCellId(0, 0), MakeCellId(1, 0)}));
    EXPECT_EQ(table->ColumnWidths(), std::vector<double>{1.5});

    // The same count again changes and records nothing.
    Watch();
    {
        CDoingScope doing(m_project.Get());
        const int16_t two = 2;
        table->SetPropertyById(kTablePropRowCount, &two, 0);
    }
    EXPECT_TRUE(m_changes.m_log.empty());
}

TEST_F(DrawingTableTest, MovingColumnsAndRowsExchangesSizesAndKeepsIdsAtTheirPlaces)
{
    CDrawingTable* table = MakeTable(1, 3);
    for (int32_t c = 0; c < 3; ++c) {
        // The texts are "A", "B" and "C" from left to right, so that the order of the columns can
        // be read from the texts alone.
        SetText(table->CellAt(0, c), QString(QChar(u'A' + c)));
    }
    SetSizes(table, kTablePropColumnWidths, {1, 2, 3});
    {
        CDoingScope doing(m_project.Get());
        // Texts and widths change places together: A, B, C with 1, 2, 3 become B, A, C with 2, 1,
        // 3. The ids name places in the grid, so their list stays as it was.
        table->MoveColumn(0, 1);
    }
    EXPECT_EQ(Texts(table), (std::vector<QString>{"B", "A", "C"}));
    EXPECT_EQ(table->ColumnWidths(), (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(CellIds(table), (std::vector<int32_t>{0, 0x10000, 0x20000}));
    {
        CDoingScope doing(m_project.Get());
        // The first call undoes the earlier move and gives A, B, C again. The second exchanges the
        // last two, which gives A, C, B and the widths 1, 3, 2.
        table->MoveColumn(0, 1);
        table->MoveColumn(2, 1);
    }
    EXPECT_EQ(Texts(table), (std::vector<QString>{"A", "C", "B"}));
    EXPECT_EQ(table->ColumnWidths(), (std::vector<double>{1, 3, 2}));

    CDrawingTable* square = MakeTable(2, 2);
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 2; ++c) {
            // The text is the row digit followed by the column digit, so "10" started out in row
            // 1, column 0.
            SetText(square->CellAt(r, c), QStringLiteral("%1%2").arg(r).arg(c));
        }
    }
    {
        CDoingScope doing(m_project.Get());
        square->MoveRow(1, 0);
    }
    EXPECT_EQ(Texts(square), (std::vector<QString>{"10", "11", "00", "01"}));
    EXPECT_EQ(CellIds(square), (std::vector<int32_t>{0, 0x10000, 1, 0x10001}));
    // A move outside the grid changes nothing.
    square->MoveRow(0, 5);
    EXPECT_EQ(Texts(square), (std::vector<QString>{"10", "11", "00", "01"}));
}

TEST_F(DrawingTableTest, ACellsKindChangeClearsItsTextAndFieldButTheSameKindKeepsThem)
{
    CDrawingTable* table = MakeTable(1, 1);
    CDrawingTableItem* cell = table->CellAt(0, 0);
    // The cell is given no more than the id 5, so the definition is added first for that id to
    // lead somewhere.
    AddFieldDef(5, 1);
    SetText(cell, QStringLiteral("kept"));
    CSetUpScope setUp(*m_project);
    const int32_t field = 5;
    cell->SetPropertyById(kTableItemPropFieldDef, &field, 0);
    ASSERT_NE(cell->FieldDef(), nullptr);
    // This is the kind the cell already has, so nothing may be lost. The change to an amount
    // further down is a real one and drops both the text and the field.
    const int32_t text = kTableCellText;
    cell->SetPropertyById(kTableItemPropKind, &text, 0);
    EXPECT_EQ(cell->Text(), QStringLiteral("kept"));
    EXPECT_NE(cell->FieldDef(), nullptr);
    const int32_t amount = kTableCellAmount;
    cell->SetPropertyById(kTableItemPropKind, &amount, 0);
    EXPECT_TRUE(cell->Text().isEmpty());
    EXPECT_EQ(cell->FieldDef(), nullptr);
    const int32_t* kinds = nullptr;
    // The count is returned and the list of ids comes out through the pointer. It is taken while
    // the cell is of the amount kind.
    EXPECT_EQ(cell->GetPropIds(&kinds), 4);
}

TEST_F(DrawingTableTest, PlaceholdersShowConstantsAndStayWhenEscapedOrUnknown)
{
    m_host->m_locale = XPtr<XLocaleInfo>(new CTableLocale);
    // Create goes through the function bound in the fixture's constructor, which is why the cast
    // to CTableConstant succeeds.
    auto* year = dynamic_cast<CTableConstant*>(Create(*m_project, kTypeConstant, 1));
    auto* rate = dynamic_cast<CTableConstant*>(Create(*m_project, kTypeConstant, 2));
    ASSERT_TRUE(year && rate);
    year->m_name = QStringLiteral("Year");
    year->m_value = XVariant::InitString(QStringLiteral("2021"));
    rate->m_name = QStringLiteral("Rate");
    rate->m_value = XVariant::InitTypedDouble(1.5, kVarNumber);
    CDrawingTable* table = MakeTable(1, 1);
    CDrawingTableItem* cell = table->CellAt(0, 0);

    struct SCase {
        QString text;
        QString shown;
    };
    // A placeholder that cannot be replaced stays letter by letter, including the backslash of an
    // escaped one, and the search goes on behind it: after "[$Nobody]" the year is still found.
    // Without a closing bracket the rest is left alone. The rate passes through the locale and so
    // comes out marked.
    const SCase cases[] = {
        {"In [$Year]!", "In 2021!"},
        {"\\[$Year] stays", "\\[$Year] stays"},
        {"[$Nobody] and [$Year]", "[$Nobody] and 2021"},
        // A bracket without a dollar gives way to the next bracket, whatever follows that one.
        {"[x] [y] [$Year]", "[x] [y] 2021"},
        {"at [$Rate]", "at n1.5"},
        {"open [$Year", "open [$Year"},
    };
    for (const SCase& test : cases) {
        SetText(cell, test.text);
        XVariant shown;
        // With true the placeholders are replaced; with false the stored text comes back as it was
        // typed, which shows that replacing does not alter the cell.
        cell->GetText(shown, true);
        EXPECT_EQ(shown.Text(), test.shown) << test.text.toStdString();
        cell->GetText(shown, false);
        EXPECT_EQ(shown.Text(), test.text);
    }
}

TEST_F(DrawingTableTest, CountsAndSizesFromAFileAreBounded)
{
    CDrawingTable* table = MakeTable(4, 4);
    CSetUpScope setUp(*m_project);
    const int16_t negative = -4;
    table->SetPropertyById(kTablePropRowCount, &negative, 0);
    EXPECT_EQ(table->RowCount(), 4);
    // Clears whatever the negative count may have left as an error, so that the check below speaks
    // for the huge counts alone.
    m_project->SetLastError(kResultOk, true);
    // 30000 still fits into an int16_t, whose limit is 32767, so it reaches the table as a
    // positive number and has to be refused there.
    const int16_t huge = 30000;
    table->SetPropertyById(kTablePropColumnCount, &huge, 0);
    table->SetPropertyById(kTablePropRowCount, &huge, 0);
    EXPECT_EQ(table->ColumnCount(), 4);
    EXPECT_EQ(table->RowCount(), 4);
    EXPECT_EQ(table->Cells().size(), 16u);
    EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);

    // Sizes of another count are cut to the columns or filled up.
    const double five[] = {1, 2, 3, 4, 5};
    table->SetPropertyById(kTablePropColumnWidths, five, 5);
    EXPECT_EQ(table->ColumnWidths(), (std::vector<double>{1, 2, 3, 4}));
    // One height for four rows: the other three get the starting height 0.3, not a copy of the 5.
    const double one[] = {5};
    table->SetPropertyById(kTablePropRowHeights, one, 1);
    EXPECT_EQ(table->RowHeights(), (std::vector<double>{5, 0.3, 0.3, 0.3}));
    // An empty list gives no heights at all, so all four rows go back to 0.3.
    table->SetPropertyById(kTablePropRowHeights, nullptr, 0);
    EXPECT_EQ(table->RowHeights(), (std::vector<double>{0.3, 0.3, 0.3, 0.3}));
}

TEST_F(DrawingTableTest, TablesAndCellsWriteTheirPropertiesInOrder)
{
    CDrawingTable* table = MakeTable(1, 1);
    CPropertyWriter tableProps;
    table->WriteProperties(tableProps);
    // Comparing whole lists fixes the order as well as the set of ids, and for a table the order
    // does not follow the numbers.
    EXPECT_EQ(tableProps.m_ids, (std::vector<int32_t>{90, 50, 73, 18, 41, 96}));
    CPropertyWriter cellProps;
    table->CellAt(0, 0)->WriteProperties(cellProps);
    EXPECT_EQ(cellProps.m_ids, (std::vector<int32_t>{26, 42, 58, 74, 84, 99, 122}));
    EXPECT_EQ(cellProps.m_values[0], -1);  // no default font in this project

    // The style of the grid: counts and sizes, and the table's option bit.
    CDrawingTableStyle style(0);
    ASSERT_TRUE(table->GetTableStyle(style));
    EXPECT_EQ(style.mask, CDrawingTableStyle::kAllFieldsMask);
    EXPECT_EQ(style.rowHeights.Doubles().size(), 1);
    // The mask names tableFlag as the one field that is set, so the counts and sizes in this
    // record are not meant to be applied.
    XPropAuto<CPropT<CDrawingTableStyle, kPropDrawingTableStyle>> flag(
        CDrawingTableStyle::kMaskTableFlag);
    flag.tableFlag = 1;
    CSetUpScope setUp(*m_project);
    table->SetStyle(flag);
    EXPECT_EQ(table->Options(), 1);
}

}  // namespace

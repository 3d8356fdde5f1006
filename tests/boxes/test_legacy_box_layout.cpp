/*
 * Exercises a grid layout whose cells are addressed by one packed id for row and column, with rows
 * -1 and -2 standing beside the ordinary ones. Most tests take a fresh layout from the fixture,
 * change it through counts, styles or raw properties, and then read back cells, lines, items and
 * ids. Two themes recur: ids must still equal positions after rows, columns or items move, and
 * freezing closes the style route while the raw property route stays open. The later tests cover
 * the visiting order, the interning of equal layouts into one shared frozen record, and the
 * creation of children by type code.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "boxes/LegacyLayoutFixture.h"
#include "core/CDataCacher.h"
#include "core/ResultCodes.h"
#include "styles/CL5PosStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"

using namespace ywx;
using namespace qvtest;

namespace {

using ywxls::MakeGridId;

// The column sits in the upper 16 bits and the row in the lower 16, both signed. Row -2 is 0xFFFE
// in 16 bits, so row -2 with column 1 gives 0x0001FFFE. The row has to be cut to 16 bits before
// packing, or its sign bits would overwrite the column.
TEST(LegacyGridIdTest, IdsPackTheColumnHighAndReadBackSigned)
{
    EXPECT_EQ(MakeGridId(2, 1), 0x00010002);
    EXPECT_EQ(MakeGridId(-2, 1), 0x0001FFFE);
    EXPECT_EQ(ywxls::SplitGridId(0x0001FFFE).row, -2);
    EXPECT_EQ(ywxls::SplitGridId(0x0001FFFE).column, 1);
    // The upper half 0xFFFF reads back as column -1. The cast is needed because the literal does
    // not fit a signed 32-bit integer.
    EXPECT_EQ(ywxls::SplitGridId(static_cast<int32_t>(0xFFFF0003u)).column, -1);
}

TEST_F(LegacyLayoutTest, TheProjectHoldsAFrozenDefaultAndANewLayoutIsOneEmptyCell)
{
    auto defaults = XPtr<CBoxLayout>::Cast(m_project->GetDefaultLegacyBoxLayout().Root());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->GetId(), 0);
    EXPECT_TRUE(defaults->IsFrozen());

    auto* name = AddField(3, QStringLiteral("Name"));
    CBoxLayout* layout = NewLayout();
    EXPECT_FALSE(layout->IsFrozen());
    EXPECT_EQ(layout->RowCount(), 1);
    EXPECT_EQ(layout->ColumnCount(), 1);
    EXPECT_DOUBLE_EQ(layout->Margins().left, 1.0 / 36);
    EXPECT_DOUBLE_EQ(layout->Margins().bottom, 1.0 / 36);
    EXPECT_EQ(layout->Flag(0) + layout->Flag(1) + layout->Flag(2), 0);
    EXPECT_EQ(layout->HorizontalLineCount() + layout->VerticalLineCount(), 0u);
    // Rows -2 and -1 have columns 0 and 1 even though the layout counts only one column, so their
    // width does not follow ColumnCount.
    for (const auto& [row, column] : {std::pair{0, 0}, {-2, 0}, {-2, 1}, {-1, 0}, {-1, 1}}) {
        XPtr<ywxls::ILSCell> cell;
        ASSERT_TRUE(layout->GetCell(row, column, &cell)) << row << " " << column;
        EXPECT_EQ(cell.Get()->AsDataObject()->GetId(), MakeGridId(row, column));
    }
    // Positions just past the single cell are refused in both directions; the caller learns this
    // from the return value alone.
    EXPECT_FALSE(layout->GetCell(0, 1, nullptr));
    EXPECT_FALSE(layout->GetCell(1, 0, nullptr));

    // Field definitions are listed only once the layout is frozen.
    EXPECT_EQ(layout->AddFieldItem(name), MakeGridId(0, 0));
    XPtr<XIterator> fields;
    layout->GetFieldDefinitions(&fields);
    EXPECT_EQ(fields->GetCount(), 0);
    layout->Freeze();
    layout->GetFieldDefinitions(&fields);
    EXPECT_EQ(Ids(fields), std::vector<int32_t>{3});
}

TEST_F(LegacyLayoutTest, RowsComeAndGoWithTheirCellsAndLinesAbove)
{
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 3, 2);
    for (int32_t r = 1; r < 3; ++r) {
        for (int32_t c = 0; c < 2; ++c) {
            EXPECT_NE(layout->CellAt(r, c), nullptr);
        }
    }
    EXPECT_TRUE(IdsArePositions(layout));
    ASSERT_EQ(layout->HorizontalLineCount(), 2u);
    for (int32_t k = 0; k < 2; ++k) {
        XPtr<ywxls::ILSLine> line;
        ASSERT_TRUE(layout->GetHorizontalLine(k, &line));
        EXPECT_EQ(line.Get()->AsDataObject()->GetId(), MakeGridId(k + 1, 0));
    }
    XPtr<ywxls::ILSLine> vertical;
    ASSERT_TRUE(layout->GetVerticalLine(0, &vertical));
    EXPECT_EQ(vertical.Get()->AsDataObject()->GetId(), MakeGridId(0, 1));

    // Property values are handed over by address, so the variable must have the width the property
    // is read with; the counts are passed as 16-bit integers throughout.
    const int16_t one = 1;
    layout->SetPropertyById(kLSLayoutPropRowCount, &one, 0);
    EXPECT_EQ(layout->RowCount(), 1);
    EXPECT_EQ(layout->CellAt(1, 0), nullptr);
    EXPECT_EQ(layout->HorizontalLineCount(), 0u);
    // Dropping rows leaves the columns alone, so the one line between the two columns remains.
    EXPECT_EQ(layout->VerticalLineCount(), 1u);
}

// Texts of the three columns before and after a change of one row of a 3-column layout.
struct SColumnCase {
    // Becomes the last part of the generated test name, so it must be unique and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    // An empty string means that no label is put into that column at all.
    QString before[3];
    bool deleteFirst;  // DeleteColumn(0) instead of column count 2
    QString after[2];
};

// Joins the project fixture to the parameter interface, so that each column case runs on a layout
// of its own.
class LegacyColumnTest : public LegacyLayoutTest,
                         public ::testing::WithParamInterface<SColumnCase> {};

TEST_P(LegacyColumnTest, OneColumnFewerPrefersAnEmptyOneButDeleteTakesTheNamedOne)
{
    const SColumnCase& test = GetParam();
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 1, 3);
    for (int32_t c = 0; c < 3; ++c) {
        // Skipping the label keeps the cell truly without items. A label with an empty text would
        // still be an item.
        if (!test.before[c].isEmpty()) {
            ASSERT_NE(PutLabel(layout, 0, c, test.before[c]), nullptr);
        }
    }
    if (test.deleteFirst) {
        EXPECT_TRUE(layout->DeleteColumn(0));
    } else {
        const int16_t two = 2;
        // Going from 3 to 2 leaves the choice of column to the layout: "", B, C loses its first
        // column, whereas A, B, C has no empty one and loses its last.
        layout->SetPropertyById(kLSLayoutPropColumnCount, &two, 0);
    }
    ASSERT_EQ(layout->ColumnCount(), 2);
    EXPECT_EQ(CellText(layout, 0, 0), test.after[0]);
    EXPECT_EQ(CellText(layout, 0, 1), test.after[1]);
    // The surviving cells must be renumbered. When column 0 goes, the cell that had the id of (0,
    // 1) has to carry that of (0, 0).
    EXPECT_TRUE(IdsArePositions(layout));
    EXPECT_EQ(layout->VerticalLineCount(), 1u);
}

// The third case tells the two routes apart: A, "", C has an empty column, yet deleting column 0
// by name removes A and leaves the empty one standing first.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyColumnTest,
    ::testing::Values(SColumnCase{"EmptyFirstColumnGoes", {"", "B", "C"}, false, {"B", "C"}},
                      SColumnCase{"NoEmptyColumnLastGoes", {"A", "B", "C"}, false, {"A", "B"}},
                      SColumnCase{"DeleteIgnoresEmptyColumn", {"A", "", "C"}, true, {"", "C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyLayoutTest, InsertRowMovesRowsDownWithTheirContent)
{
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 2, 1);
    PutLabel(layout, 0, 0, QStringLiteral("A"));
    PutLabel(layout, 1, 0, QStringLiteral("B"));
    // Kept to show that the insertion moves the cell object itself to row 1 instead of copying its
    // content into a new cell.
    CRowsCell* first = layout->CellAt(0, 0);
    EXPECT_TRUE(layout->InsertRow(0));
    EXPECT_EQ(CellText(layout, 0, 0), QString());
    EXPECT_EQ(CellText(layout, 1, 0), QStringLiteral("A"));
    EXPECT_EQ(CellText(layout, 2, 0), QStringLiteral("B"));
    EXPECT_EQ(layout->CellAt(1, 0), first);
    EXPECT_TRUE(IdsArePositions(layout));

    EXPECT_TRUE(layout->DeleteRow(0));
    EXPECT_EQ(CellText(layout, 0, 0), QStringLiteral("A"));
    EXPECT_EQ(layout->RowCount(), 2);
    // A single row stays.
    layout->DeleteRow(0);
    EXPECT_FALSE(layout->DeleteRow(0));
    EXPECT_EQ(layout->RowCount(), 1);
}

// The two routes treat bad counts differently. The style route forces the value into 1 to 32767,
// so 0 becomes 1 and 40000 becomes 32767; the property route rejects the value, sets an error and
// leaves the grid as it was.
TEST_F(LegacyLayoutTest, CountsAreClampedByTheStyleAndBoundedForFiles)
{
    CBoxLayout* layout = NewLayout();
    // Only the row count is masked in, so applying this style does not touch the column count.
    XPropAuto<CPropT<CLSBoxLayoutStyle, kPropLSBoxLayoutStyle>> style(
        CLSBoxLayoutStyle::kMaskRowCount);
    style.rowCount = 0;
    layout->SetStyle(style);
    EXPECT_EQ(layout->RowCount(), 1);
    style.rowCount = 40000;
    layout->SetStyle(style);
    EXPECT_EQ(layout->RowCount(), 32767);
    EXPECT_EQ(layout->HorizontalLineCount(), 32766u);

    // A file that asks for no rows, or for more cells than a box can hold, changes nothing.
    for (const auto& [id, value] : {std::pair<int32_t, int16_t>{kLSLayoutPropRowCount, 0},
                                    {kLSLayoutPropColumnCount, -3},
                                    {kLSLayoutPropColumnCount, 3}}) {
        // The error is cleared on each pass; otherwise the code left by the previous rejected
        // value would satisfy the check.
        m_project->SetLastError(kResultOk, true);
        // The last case depends on the 32767 rows set above: three columns would need 98301 cells,
        // although 3 is an acceptable column count for a small grid.
        layout->SetPropertyById(id, &value, 0);
        EXPECT_EQ(m_project->GetLastError(), kErrValueRejected) << id << " " << value;
    }
    EXPECT_EQ(layout->RowCount(), 32767);
    EXPECT_EQ(layout->ColumnCount(), 1);
}

// The mask tells which values were filled in, the marked mask which of them are offered for
// change. Freezing leaves the first complete and empties the second.
TEST_F(LegacyLayoutTest, AFrozenLayoutTellsItsGridButOffersNothingForChange)
{
    CBoxLayout* layout = NewLayout();
    XPropAuto<CPropT<CLSBoxLayoutStyle, kPropLSBoxLayoutStyle>> style(0);
    ASSERT_TRUE(layout->GetStyle(style, 0));
    EXPECT_EQ(style.mask, CLSBoxLayoutStyle::kAllFieldsMask);
    EXPECT_EQ(style.GetMarkedMask(), CLSBoxLayoutStyle::kAllFieldsMask);
    layout->Freeze();
    // Zeroed so that the next check proves GetStyle fills the mask itself, whatever the caller
    // passed in.
    style.mask = 0;
    ASSERT_TRUE(layout->GetStyle(style, 0));
    EXPECT_EQ(style.mask, CLSBoxLayoutStyle::kAllFieldsMask);
    EXPECT_EQ(style.rowCount, 1);
    EXPECT_EQ(style.GetMarkedMask(), 0u);
    // Frozen, the layout keeps its grid against the style but still stores properties.
    style.mask = CLSBoxLayoutStyle::kMaskColumnCount;
    style.columnCount = 4;
    layout->SetStyle(style);
    EXPECT_EQ(layout->ColumnCount(), 1);
    const int16_t two = 2;
    layout->SetPropertyById(kLSLayoutPropColumnCount, &two, 0);
    EXPECT_EQ(layout->ColumnCount(), 2);
}

// Only the empty cells at the end of the last row are candidates, and the leftmost of them is
// taken. The returned value is the grid id of the chosen cell, not the id of the new item.
TEST_F(LegacyLayoutTest, AddFieldItemFillsTheLastRowFromTheLeftOfItsEmptyEnd)
{
    auto* salary = AddField(1, QStringLiteral("Salary"));
    auto* name = AddField(2, QStringLiteral("Name"));
    auto* title = AddField(3, QStringLiteral("Title"));
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 1, 3);
    PutLabel(layout, 0, 0, QStringLiteral("A"));
    // Columns 1 and 2 are empty: the field goes to the left one of the two.
    EXPECT_EQ(layout->AddFieldItem(salary), MakeGridId(0, 1));
    // The last cell is empty: it takes the next.
    EXPECT_EQ(layout->AddFieldItem(name), MakeGridId(0, 2));
    // The row is full: a row is appended and its first cell takes the field.
    EXPECT_EQ(layout->AddFieldItem(title), MakeGridId(1, 0));
    EXPECT_EQ(layout->RowCount(), 2);
    // A field placed again moves: its former item goes first.
    EXPECT_EQ(layout->AddFieldItem(salary), MakeGridId(1, 1));
    EXPECT_TRUE(layout->CellAt(0, 1)->IsEmpty());
}

// Removing a field cascades upwards: its items go first, then rows of items left empty, then
// separators with nothing after them, and finally grid rows whose cells are empty.
TEST_F(LegacyLayoutTest, RemovingAFieldDropsEmptiedRowsTrailingSeparatorsAndEmptyGridRows)
{
    auto* salary = AddField(1, QStringLiteral("Salary"));
    AddField(2, QStringLiteral("Name"));
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 3, 1);
    // Row 0: Name, a separator, Salary, a separator. Row 1: Salary. Row 2: a label.
    CRowsCell* cell = layout->CellAt(0, 0);
    for (const int32_t id : {2, 1}) {
        // The second argument of MakeRow picks the kind, 1 for a row of items and 0 for a
        // separator. Passing Count() as the position appends.
        auto* row = dynamic_cast<CItemsRow*>(cell->MakeRow(cell->Count(), 1));
        row->MakeItem(0, 0)->SetPropertyById(kLSFieldPropFieldDef, &id, 0);
        cell->MakeRow(cell->Count(), 0);
    }
    auto* second = dynamic_cast<CItemsRow*>(layout->CellAt(1, 0)->MakeRow(0, 1));
    const int32_t salaryId = 1;
    second->MakeItem(0, 0)->SetPropertyById(kLSFieldPropFieldDef, &salaryId, 0);
    PutLabel(layout, 2, 0, QStringLiteral("Z"));

    // The first cell holds Name, separator, Salary, separator. Without Salary two separators would
    // trail Name, and both must go, which leaves a count of 1.
    EXPECT_TRUE(layout->RemoveFieldDefinition(salary));
    // Row 0 keeps Name: its separator below had no items row after it any more.
    ASSERT_EQ(cell->Count(), 1);
    EXPECT_NE(cell->ItemsRowAt(0), nullptr);
    // The emptied grid row is gone, the label's row moved up.
    EXPECT_EQ(layout->RowCount(), 2);
    EXPECT_EQ(CellText(layout, 1, 0), QStringLiteral("Z"));
    EXPECT_TRUE(IdsArePositions(layout));
    // No item shows the field any more, so a second removal reports that it changed nothing.
    EXPECT_FALSE(layout->RemoveFieldDefinition(salary));
}

// GetRowCount and GetRow show an editable empty cell as having one row with one undefined field,
// while Count and ItemsRowAt deal with the stored rows. Code that changes content must not mistake
// the placeholder for a stored row.
TEST_F(LegacyLayoutTest, EmptyCellsAndRowsShowPlaceholdersOnlyWhileEditable)
{
    CBoxLayout* layout = NewLayout();
    CRowsCell* cell = layout->CellAt(0, 0);
    EXPECT_EQ(cell->GetRowCount(), 1);
    XPtr<ywxls::ILSRow> row;
    ASSERT_TRUE(cell->GetRow(0, &row));
    EXPECT_EQ(row->GetRowKind(), ywxls::ILSRow::kRowItems);
    auto items = XPtr<ywxls::ILSItemsRow>::Cast(row.Root());
    EXPECT_EQ(items->GetItemCount(), 1);
    XPtr<ywxls::ILSItem> item;
    ASSERT_TRUE(items->GetItem(0, &item));
    EXPECT_EQ(item->GetItemKind(), ywxls::ILSItem::kItemField);
    // A definition id of -1 stands for a field that has none; the placeholder is such a field.
    EXPECT_EQ(XPtr<ywxls::ILSField>::Cast(item.Root())->GetFieldDef(nullptr), -1);
    EXPECT_FALSE(items->GetItem(1, nullptr));

    // An item put into the placeholder row gives the cell a row of its own.
    ASSERT_TRUE(items->InsertItem(0, ywxls::ILSItem::kItemLabel, &item));
    EXPECT_EQ(cell->Count(), 1);
    EXPECT_EQ(cell->ItemsRowAt(0)->Count(), 1);
    // Kind 2 is neither a separator nor a row of items, so nothing is inserted.
    EXPECT_FALSE(cell->InsertRow(0, 2, nullptr));
    EXPECT_EQ(cell->Count(), 1);

    CRowsCell* header = layout->CellAt(-2, 0);
    // Freezing takes the placeholder away: the cell, still empty, now reports zero rows.
    layout->Freeze();
    EXPECT_EQ(header->GetRowCount(), 0);
    EXPECT_FALSE(header->GetRow(0, nullptr));
}

TEST_F(LegacyLayoutTest, ItemsRowsRenumberAndWeighTheirItems)
{
    CBoxLayout* layout = NewLayout();
    auto* row = dynamic_cast<CItemsRow*>(layout->CellAt(0, 0)->MakeRow(0, 1));
    ASSERT_NE(row, nullptr);
    row->MakeItem(0, 0);
    row->MakeItem(1, 0);
    XPtr<ywxls::ILSItem> label;
    // A position past the end is pulled back to the end: with two items present, 5 becomes 2.
    ASSERT_TRUE(row->InsertItem(5, ywxls::ILSItem::kItemLabel, &label));
    EXPECT_EQ(label.Get()->AsDataObject()->GetId(), 2);
    EXPECT_EQ(row->GetItemCount(), 3);

    const uint8_t on = 1;
    const uint8_t off = 0;
    // Weights are stored only while the row is weighted. Switching on gives every item 1,
    // switching off discards the list, and an unweighted row still answers 1 for an item.
    row->SetPropertyById(kLSRowPropWeighted, &on, 0);
    EXPECT_EQ(row->Weights(), (std::vector<int32_t>{1, 1, 1}));
    row->SetPropertyById(kLSRowPropWeighted, &off, 0);
    EXPECT_TRUE(row->Weights().empty());
    EXPECT_EQ(row->GetItemWeight(1), 1);
    row->SetPropertyById(kLSRowPropWeighted, &on, 0);
    EXPECT_EQ(row->Weights(), (std::vector<int32_t>{1, 1, 1}));

    // Removing the middle item takes its weight and renumbers the last.
    ASSERT_TRUE(row->SetWeightAt(1, 7));
    CLSItem* last = row->ItemAt(2);
    EXPECT_EQ(row->RemoveItem(1), 2);
    EXPECT_EQ(last->GetId(), 1);
    EXPECT_EQ(row->Weights(), (std::vector<int32_t>{1, 1}));

    // A new item takes the rounded mean of the weights, never more than 1.
    struct SWeights {
        // Item weights are passed by address as signed bytes, hence the 8-bit fields here.
        int8_t first;
        int8_t second;
        int32_t expected;
    };
    // Traced: 3 and 4 average 3.5, which the upper limit cuts to 1; -3 and -2 average -2.5, which
    // becomes -2 and not -3, as negative weights have no such cap.
    for (const SWeights& test : {SWeights{0, 0, 0}, SWeights{3, 4, 1}, SWeights{-3, -2, -2}}) {
        row->ItemAt(0)->SetPropertyById(kLSItemPropWeight, &test.first, 0);
        row->ItemAt(1)->SetPropertyById(kLSItemPropWeight, &test.second, 0);
        row->MakeItem(2, 0);
        EXPECT_EQ(row->GetItemWeight(2), test.expected)
            << int(test.first) << " " << int(test.second);
        // Takes the new item out again, so that the next case averages just the first two.
        row->RemoveItem(2);
    }
    // A child whose id lies past the end is refused.
    XPtr<CItemField> stray = CItemField::Make(row, 9);
    EXPECT_FALSE(stray->Attach());
}

TEST_F(LegacyLayoutTest, GridLinesTakeTheirVisibleBitAndRowsCompareWeightsOneWay)
{
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 2, 1);
    XPtr<ywxls::ILSLine> line;
    ASSERT_TRUE(layout->GetHorizontalLine(0, &line));
    auto* grid = dynamic_cast<CGridLine*>(line.Get());
    EXPECT_TRUE(grid->IsVisible());
    const uint8_t all = 0xFF;
    grid->SetPropertyById(kLSLinePropFlags, &all, 0);
    // SetName changes only bit 0, the visible bit. The integer 6 clears it although it is not
    // zero, turning 0xFF into 0xFE, and true sets it again.
    grid->SetName(XVariant::InitInt(6));
    EXPECT_EQ(grid->Flags(), 0xFE);
    grid->SetName(XVariant::InitBool(true));
    EXPECT_EQ(grid->Flags(), 0xFF);
    CLineStyle pen(CLineStyle::kAllFieldsMask);
    ASSERT_TRUE(grid->GetLineStyle(pen));
    EXPECT_EQ(pen.style, kPenNone);
    EXPECT_EQ(pen.direction, 3);

    auto* plain = dynamic_cast<CItemsRow*>(layout->CellAt(0, 0)->MakeRow(0, 1));
    auto* weighted = dynamic_cast<CItemsRow*>(layout->CellAt(1, 0)->MakeRow(0, 1));
    // Both rows get the same kind of item, which leaves the weighting as their only difference.
    for (CItemsRow* row : {plain, weighted}) {
        row->MakeItem(0, 1);
    }
    const uint8_t on = 1;
    weighted->SetPropertyById(kLSRowPropWeighted, &on, 0);
    // The weights count only when the row being asked is weighted itself. Equality is therefore
    // not symmetric, and the order of the two operands matters to a caller.
    EXPECT_TRUE(plain->IsEqual(weighted));
    EXPECT_FALSE(weighted->IsEqual(plain));
}

TEST_F(LegacyLayoutTest, ANewLabelCarriesTheRegisteredItemDefaults)
{
    CBoxLayout* layout = NewLayout();
    auto* row = dynamic_cast<CItemsRow*>(layout->CellAt(0, 0)->MakeRow(0, 1));
    auto* label = dynamic_cast<CItemLabel*>(row->MakeItem(0, 1));
    auto* field = dynamic_cast<CItemField*>(row->MakeItem(1, 0));
    ASSERT_TRUE(label && field);

    const int32_t* kinds = nullptr;
    ASSERT_EQ(label->GetPropIds(&kinds), 5);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 5), (std::vector<int32_t>{5, 4, 22, 20, 21}));
    EXPECT_EQ(field->GetPropIds(&kinds), 3);

    // Label and field share the same defaults and differ only in what they offer for change: the
    // label's marked mask lacks bit 0x02.
    for (CLSItem* item : {static_cast<CLSItem*>(label), static_cast<CLSItem*>(field)}) {
        XPtr<XProperty> settings;
        ASSERT_TRUE(CreateProperty(&settings, kPropLSItemStyle));
        ASSERT_TRUE(item->GetStyle(*settings, 0));
        const auto* record = RecordOf<CLSItemStyle>(settings.Get());
        EXPECT_EQ(record->mask, CLSItemStyle::kAllFieldsMask);
        EXPECT_EQ(settings->GetMarkedMask(), item->IsLabel() ? 0xFDu : 0xFFu);
        EXPECT_EQ(record->itemInt, 1);
        EXPECT_EQ(item->Flags(), 0x121Eu);
    }
    // The two lines of a label start with the same pen, none at 1/72 wide, and are told apart by
    // their direction codes 3 and 5.
    for (const auto& [line1, code] : {std::pair{true, 3}, {false, 5}}) {
        CLineStyle pen(CLineStyle::kAllFieldsMask);
        ASSERT_TRUE(line1 ? label->GetLine1Style(pen) : label->GetLine2Style(pen));
        EXPECT_EQ(pen.style, kPenNone);
        EXPECT_EQ(pen.direction, code);
        EXPECT_DOUBLE_EQ(pen.width, 1.0 / 72);
        EXPECT_EQ(pen.mask, CLineStyle::kAllFieldsMask);
    }

    // Exactly the characters counted; without a count, up to the terminating zero.
    const char16_t text[] = u"Salaries";
    label->SetPropertyById(kLSLabelPropText, text, 3);
    EXPECT_EQ(label->Text(), QStringLiteral("Sal"));
    label->SetPropertyById(kLSLabelPropText, text, 0);
    EXPECT_EQ(label->Text(), QStringLiteral("Salaries"));

    // Outside a row an item takes nothing.
    XPtr<ywxls::ILSLabel> free;
    // A label created directly by the layout belongs to no row. It has the free-item id instead of
    // a position, and property writes leave its text alone.
    ASSERT_TRUE(layout->CreateLabel(&free, QStringLiteral("free")));
    auto* freeLabel = dynamic_cast<CItemLabel*>(free.Get());
    EXPECT_EQ(freeLabel->GetId(), ywxls::kFreeItemId);
    freeLabel->SetPropertyById(kLSLabelPropText, text, 0);
    EXPECT_EQ(freeLabel->Text(), QStringLiteral("free"));
    CLineStyle pen(CLineStyle::kAllFieldsMask);
    EXPECT_FALSE(freeLabel->GetLine1Style(pen));
    // On failure the mask is cleared too, so a caller that looks only at the mask sees that no pen
    // value was filled in.
    EXPECT_EQ(pen.mask, 0u);
}

TEST_F(LegacyLayoutTest, AFieldShowsItsCaptionOnlyWithTheCaptionBit)
{
    auto* salary = AddField(4, QStringLiteral("Salary"));
    CBoxLayout* layout = NewLayout();
    layout->AddFieldItem(salary);
    auto* field = dynamic_cast<CItemField*>(layout->CellAt(0, 0)->ItemsRowAt(0)->ItemAt(0));
    ASSERT_NE(field, nullptr);
    XVariant caption;
    EXPECT_FALSE(field->GetCaption(caption));
    EXPECT_TRUE(caption.Text().isEmpty());
    XPropAuto<CPropT<CLSItemStyle, kPropLSItemStyle>> style(CLSItemStyle::kMaskWord4000);
    // This bit switches the caption on; the text is then built from the name of the field
    // definition followed by a colon and a space.
    style.itemWord = CLSItemStyle::kWordBit4000;
    field->SetStyle(style);
    ASSERT_TRUE(field->GetCaption(caption));
    EXPECT_EQ(caption.Text(), QStringLiteral("Salary: "));

    // A frozen layout's items refuse style and name changes but still store properties.
    layout->Freeze();
    style.itemWord = 0;
    field->SetStyle(style);
    EXPECT_TRUE(field->GetCaption(caption));
    // An empty name would detach the field from its definition on an editable item; here the
    // definition must still read 4.
    field->SetName(XVariant());
    EXPECT_EQ(field->GetFieldDef(nullptr), 4);
    const int32_t none = -1;
    field->SetPropertyById(kLSFieldPropFieldDef, &none, 0);
    EXPECT_EQ(field->GetFieldDef(nullptr), -1);
}

// The expected lists are compared entry by entry, so a property that is added, dropped or moved in
// a visit breaks them. References come first, then the property ids closed by -1, then the
// children.
TEST_F(LegacyLayoutTest, VisitorsReportInTheStoredOrder)
{
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 2, 2);
    CItemLabel* label = PutLabel(layout, 0, 0, QStringLiteral("T"));
    ASSERT_NE(label, nullptr);
    const uint8_t on = 1;
    label->ParentItemsRow()->SetPropertyById(kLSRowPropWeighted, &on, 0);
    const int32_t picture = 0;
    label->SetPropertyById(kLSLabelPropPictureInt, &picture, 0);

    CLegacyVisitLog labelLog;
    label->AcceptAction(labelLog);
    EXPECT_EQ(
        labelLog.m_entries,
        (std::vector<std::string>{"ref -25", "ref -25", "ref -28", "ref -27", "ref -22", "42", "58",
                                  "90", "106", "74", "16", "115", "185", "164", "132", "-1"}));

    CLegacyVisitLog layoutLog;
    layout->AcceptAction(layoutLog);
    // The ten children match the 2 by 2 grid: four ordinary cells, two more for each of rows -1
    // and -2, and one line in each direction.
    EXPECT_EQ(layoutLog.m_entries,
              (std::vector<std::string>{"24",        "40",        "56",        "72",
                                        "82",        "98",        "112",       "128",
                                        "144",       "-1",        "child -63", "child -63",
                                        "child -63", "child -63", "child -63", "child -63",
                                        "child -64", "child -64", "child -63", "child -63"}));

    // A field without a definition is reported with none.
    auto* row = label->ParentItemsRow();
    auto* field = dynamic_cast<CItemField*>(row->MakeItem(1, 0));
    CLegacyVisitLog fieldLog;
    field->AcceptAction(fieldLog);
    // Skips the leading references however many there are; rfind with position 0 matches only at
    // the start of the entry.
    const auto firstProperty =
        std::find_if(fieldLog.m_entries.begin(), fieldLog.m_entries.end(),
                     [](const std::string& entry) { return entry.rfind("ref", 0) != 0; });
    ASSERT_NE(firstProperty, fieldLog.m_entries.end());
    EXPECT_EQ(*firstProperty, "74");
    EXPECT_EQ(fieldLog.m_entries.front(), "ref -25");
}

TEST_F(LegacyLayoutTest, EqualLayoutsInternToOneFrozenRecord)
{
    auto* name = AddField(2, QStringLiteral("Name"));
    // Wraps the layout in a position style with only the box layout masked in, lets the project
    // intern that value, and returns the shared record as a layout.
    auto intern = [&](CBoxLayout* layout) {
        XPropAuto<CPropT<CL5PosStyle, kPropL5PositionStyle>> style(CL5PosStyle::kMaskBoxLayout);
        style.boxLayout = XPtr<ywxls::ILSBoxLayout>(static_cast<ywxls::ILSBoxLayout*>(layout));
        XPtr<CDataCached> record(m_project->InternValue(&style, kTypeBoxLayout));
        style.boxLayout.ResetObjectPtr();
        return XPtr<CBoxLayout>::Cast(record.Root());
    };
    CBoxLayout* first = NewLayout();
    first->AddFieldItem(name);
    CBoxLayout* second = NewLayout();
    second->AddFieldItem(name);
    // Margins that differ by less than the tolerance still make the same layout.
    const double margin = 1.0 / 36 + 0.0001;
    second->SetPropertyById(kLSLayoutPropTopMargin, &margin, 0);
    CBoxLayout* third = NewLayout();
    PutLabel(third, 0, 0, QStringLiteral("X"));

    XPtr<CBoxLayout> a = intern(first);
    XPtr<CBoxLayout> b = intern(second);
    XPtr<CBoxLayout> c = intern(third);
    ASSERT_TRUE(a && b && c);
    // The second layout finds the record made for the first, so one object serves both. That
    // record is separate from the layouts handed in, which stay editable.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(a.Get(), c.Get());
    EXPECT_NE(a.Get(), first);
    EXPECT_TRUE(a->IsFrozen());
    EXPECT_TRUE(a->IsEqual(first));
    XPtr<XIterator> fields;
    a->GetFieldDefinitions(&fields);
    EXPECT_EQ(Ids(fields), std::vector<int32_t>{2});

    // A frozen layout is not assigned; its clone is editable with the same content.
    EXPECT_FALSE(a->AssignFrom(third));
    XPtr<ywxls::ILSBoxLayout> copy;
    ASSERT_TRUE(a->Clone(&copy));
    auto* clone = dynamic_cast<CBoxLayout*>(copy.Get());
    EXPECT_FALSE(clone->IsFrozen());
    EXPECT_TRUE(clone->IsEqual(a.Get()));
}

// Creation by type code puts the object at the place its id names, provided that the grid or the
// parent has such a place and accepts the type; otherwise it yields null.
TEST_F(LegacyLayoutTest, CellsAndLinesMadeByTypeCodeTakeTheirPlaceInTheGrid)
{
    CBoxLayout* layout = NewLayout();
    SetCounts(layout, 2, 2);
    CSetUpScope setUp(*m_project);
    // Serves only for comparing addresses later. Nothing here keeps the replaced cell alive, so it
    // must not be dereferenced after the next call.
    CRowsCell* old = layout->CellAt(1, 1);
    CDataUnknown* made = m_project->CreateObject(layout, kTypeRowsCell, MakeGridId(1, 1), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(layout->CellAt(1, 1), made);
    EXPECT_NE(made, old);
    // With 2 rows and 2 columns the highest index is 1, so row 2 and, for the line below, column 3
    // lie outside the grid.
    EXPECT_EQ(m_project->CreateObject(layout, kTypeRowsCell, MakeGridId(2, 0), nullptr), nullptr);
    EXPECT_EQ(m_project->CreateObject(layout, kTypeGridLine, MakeGridId(0, 3), nullptr), nullptr);
    XPtr<CDataUnknown> found;
    EXPECT_TRUE(layout->FindObject(kTypeGridLine, MakeGridId(1, 0), &found));
    // A line has the id of the row or column after it, and nothing precedes the first one, so (0,
    // 0) never names a line.
    EXPECT_FALSE(layout->FindObject(kTypeGridLine, MakeGridId(0, 0), &found));

    // A row made by type code joins its cell at its id, and one past the end is refused.
    CDataUnknown* row = m_project->CreateObject(made, kTypeItemsRow, 0, nullptr);
    ASSERT_NE(row, nullptr);
    // The cell holds one row, so 1 is the next free id and 2 would leave a gap.
    EXPECT_EQ(m_project->CreateObject(made, kTypeSeparator, 2, nullptr), nullptr);
    EXPECT_NE(m_project->CreateObject(row, kTypeItemLabel, 0, nullptr), nullptr);
    EXPECT_EQ(m_project->CreateObject(row, kTypeRowsCell, 1, nullptr), nullptr);
}

}  // namespace

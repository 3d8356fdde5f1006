/*
 * Checks that a box layout's grid of header, footer and body cells stays consistent while rows,
 * columns, merges, widths and items change, and that it survives writing, reading back, cloning
 * and deriving. Most tests build a layout through the fixture, apply a change, and read the
 * outcome back as counts, cell spans and shown item ids. LayoutWith takes header rows, footer
 * rows, body rows and body columns in that order. Place names a cell as row then column, while a
 * merge rectangle is left, top, right, bottom with exclusive ends, so the two orders must not be
 * mixed up. The closing tests cover helpers that read styles and legend entries from layouts and
 * fake objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "boxes/L6RootFixture.h"
#include "boxes/LayoutHelpers.h"
#include "core/ResultCodes.h"
#include "entities/XChDrawingLegendItem.h"
#include "styles/CBoxStyle.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineFmt.h"
#include "styles/CLineStyle.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Copies the stored widths into a std::vector, so that they can be compared with the vector
// literals in the assertions.
std::vector<double> Widths(const CL6Root* layout)
{
    const QList<double>& stored = layout->ColumnWidths().Doubles();
    return std::vector<double>(stored.begin(), stored.end());
}

TEST(L6RootKeysTest, CellKeysKeepTheBandCodes)
{
    // The row sits in the upper 16 bits and the column in the lower 16 as two's complement: -4
    // becomes 0xFFFC, giving 0x0002FFFC for row 2. Reading the column back has to extend the sign,
    // otherwise 0xFFFC would come out as 65532 instead of the header band code -4.
    EXPECT_EQ(ywxl6::MakeCellKey(2, -4), 0x0002FFFC);
    EXPECT_EQ(ywxl6::CellKeyRow(0x0002FFFC), 2);
    EXPECT_EQ(ywxl6::CellKeyColumn(0x0002FFFC), -4);
}

TEST_F(L6RootTest, ANewTopLayoutIsEditableWithAFullPaletteUntilItIsStored)
{
    AddField(7);
    AddField(9);
    CL6Root* layout = NewLayout();
    EXPECT_DOUBLE_EQ(layout->Margins().left, 1.0 / 36);
    EXPECT_DOUBLE_EQ(layout->Margins().bottom, 1.0 / 36);
    // Adding the four counts checks them in one go, since none of them can be negative in a valid
    // grid.
    EXPECT_EQ(
        layout->HeaderRows() + layout->FooterRows() + layout->BodyRows() + layout->BodyColumns(),
        0);
    EXPECT_EQ(layout->WidthMode(), 2);
    EXPECT_EQ(layout->SubBoxValue(), 24);
    EXPECT_EQ(layout->ArrangeValue(), 1);
    EXPECT_TRUE(layout->IsEditable());
    EXPECT_EQ(layout->GetItemKind(), -4);

    // The palette lists the built-in items -1, -3 and -2 ahead of the project's fields. Item -2 is
    // the sub-box, which is itself a box layout. The order is part of what is checked, as the ids
    // are compared as a sequence.
    XPtr<XIterator> palette;
    ASSERT_TRUE(layout->GetPaletteItems(&palette));
    std::vector<int32_t> ids;
    XPtr<XObj> next;
    while (palette->Next(next)) {
        ids.push_back(next->AsDataObject()->GetId());
        // The pointer is emptied before the next call, so that Next does not receive one that
        // still holds the previous item.
        next.ResetObjectPtr();
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{-1, -3, -2, 7, 9}));

    // Attaching ends the editable state: the palette is emptied and changes to the grid are
    // refused. GetPaletteItems gets a null out pointer here, so it has to answer false without
    // writing through it.
    ASSERT_TRUE(layout->Attach());
    EXPECT_FALSE(layout->IsEditable());
    EXPECT_EQ(layout->PaletteSize(), 0u);
    EXPECT_FALSE(layout->InsertRow(0, 0));
    EXPECT_FALSE(layout->GetPaletteItems(nullptr));
}

TEST_F(L6RootTest, TheEngineViewCountsBandsAsOneColumnAndPadsWidths)
{
    CL6Root* layout = LayoutWith(1, 0, 2, 4);
    EXPECT_EQ(layout->GetCount(-3, false), 1);
    EXPECT_EQ(layout->GetCount(-2, false), 0);
    EXPECT_EQ(layout->GetCount(-4, true), 1);
    EXPECT_EQ(layout->GetCount(0, true), 2);
    EXPECT_EQ(layout->GetCount(5, true), 0);
    // A header row has two cells, under the codes -4 and -3, which gives 1 * 2 = 2. The body adds
    // 2 rows * 4 columns = 8.
    EXPECT_EQ(layout->CellCount(), 2u + 8u);

    // Two widths are stored for four columns. GetColumnWidths fills the caller's array up to the
    // column count and reports -1 for the two columns that have no stored width.
    const double two[2] = {1.5, 2.5};
    layout->ReadProperty(CL6Root::kPropColumnWidths, two, 2);
    double widths[4] = {};
    // Starts as true so that the false reported under width mode 0 can be seen to come from the
    // call.
    bool flag = true;
    const int32_t modeZero = 0;
    layout->ReadProperty(CL6Root::kPropWidthMode, &modeZero, 0);
    EXPECT_TRUE(layout->GetColumnWidths(widths, &flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(std::vector<double>(widths, widths + 4), (std::vector<double>{1.5, 2.5, -1, -1}));
}

TEST_F(L6RootTest, InsertingARowInsideAMergeGrowsItAndCoversTheNewCells)
{
    // Spans are read as (columns, rows). The anchor cell carries the size of the merge, here (2,
    // 3), while a covered cell has a zero in at least one direction: the first column below the
    // anchor reads (2, 0) and a cell inside reads (0, 0).
    CL6Root* layout = LayoutWith(0, 0, 3, 2);
    layout->AddMergeRect(0, 0, 2, 3);
    EXPECT_EQ(Spans(layout, 0, 0), std::make_pair(2, 3));
    EXPECT_EQ(Spans(layout, 2, 1), std::make_pair(0, 0));

    // The new row 1 lies between the merge's top 0 and its exclusive bottom 3, so the bottom moves
    // to 4 and the new cells have to be marked as covered. Without that they would show as free
    // cells inside the merge.
    ASSERT_TRUE(layout->InsertRow(1, 0));
    ASSERT_EQ(layout->Merges().size(), 1u);
    EXPECT_EQ(layout->Merges()[0], (ywxl6::MergeRect{0, 0, 2, 4}));
    EXPECT_EQ(Spans(layout, 0, 0), std::make_pair(2, 4));
    EXPECT_EQ(Spans(layout, 1, 0), std::make_pair(2, 0));
    EXPECT_EQ(Spans(layout, 1, 1), std::make_pair(0, 0));
    // Every cell keeps its key as its id.
    for (int32_t r = 0; r < 4; ++r) {
        // The rows below an insertion move down, so their cells must be given new keys. An id left
        // from before the move would no longer name the place where the cell is found.
        for (int32_t c = 0; c < 2; ++c) {
            ASSERT_NE(CellOf(layout, r, c), nullptr);
            EXPECT_EQ(CellOf(layout, r, c)->GetId(), ywxl6::MakeCellKey(r, c));
        }
    }
    // A row above moves the merge, a row below leaves it.
    ASSERT_TRUE(layout->InsertRow(0, 0));
    // The body has five rows by now, so index 5 appends one. It equals the merge's exclusive
    // bottom, which counts as outside, and the merge keeps its bounds of 1 to 5.
    ASSERT_TRUE(layout->InsertRow(5, 0));
    EXPECT_EQ(layout->Merges()[0], (ywxl6::MergeRect{0, 1, 2, 5}));
    EXPECT_EQ(Spans(layout, 1, 0), std::make_pair(2, 4));
}

TEST_F(L6RootTest, RemovingTheAnchorRowOfAMergeKeepsOnlyWhatStillSpans)
{
    struct SCase {
        int32_t columns;
        size_t mergesLeft;
        std::pair<int32_t, int32_t> anchor;
        std::pair<int32_t, int32_t> neighbour;
    };
    // Both merges are two rows high and lose their anchor row. One column wide, what remains is a
    // single cell, which is no merge, so the list ends up empty. Two columns wide, a 2 by 1 merge
    // remains, and the cell that moved up into row 0 has to become its new anchor.
    const SCase cases[] = {
        {1, 0u, {1, 1}, {1, 1}},
        {2, 1u, {2, 1}, {0, 1}},
    };
    for (const SCase& c : cases) {
        CL6Root* layout = LayoutWith(0, 0, 3, 2);
        layout->AddMergeRect(0, 0, c.columns, 2);
        ASSERT_TRUE(layout->RemoveRow(0, 0));
        EXPECT_EQ(layout->Merges().size(), c.mergesLeft) << c.columns;
        EXPECT_EQ(Spans(layout, 0, 0), c.anchor) << c.columns;
        // In the one-column case, column 1 was never part of the merge, so its spans are compared
        // only where the merge reaches it.
        if (c.columns == 2) {
            EXPECT_EQ(Spans(layout, 0, 1), c.neighbour);
        }
    }
}

TEST_F(L6RootTest, MergesFollowColumnsAndOverlappingMergesAreCut)
{
    CL6Root* layout = LayoutWith(2, 0, 4, 4);
    layout->AddMergeRect(0, 0, 3, 3);
    // A merge that starts inside the older one cuts it to end at its row.
    layout->AddMergeRect(1, 1, 3, 3);
    // The older merge {0, 0, 3, 3} loses its rows from 1 down and becomes {0, 0, 3, 1}. Cell (1,
    // 0), which it used to cover and the newer merge does not reach, must return to a plain (1,
    // 1), or it would stay hidden with no anchor above it.
    ASSERT_EQ(layout->Merges().size(), 2u);
    EXPECT_EQ(layout->Merges()[0], (ywxl6::MergeRect{0, 0, 3, 1}));
    EXPECT_EQ(Spans(layout, 0, 0), std::make_pair(3, 1));
    EXPECT_EQ(Spans(layout, 1, 0), std::make_pair(1, 1));
    EXPECT_EQ(Spans(layout, 1, 1), std::make_pair(2, 2));
    // Removing a column inside both narrows them.
    ASSERT_TRUE(layout->RemoveColumn(2));
    // Column 2 is the last column of both merges, so both right ends drop from 3 to 2. The second
    // is then one column wide but still two rows high, and therefore remains a merge.
    ASSERT_EQ(layout->Merges().size(), 2u);
    EXPECT_EQ(layout->Merges()[0], (ywxl6::MergeRect{0, 0, 2, 1}));
    EXPECT_EQ(layout->Merges()[1], (ywxl6::MergeRect{1, 1, 2, 3}));
    EXPECT_EQ(Spans(layout, 1, 1), std::make_pair(1, 2));
    EXPECT_EQ(Spans(layout, 2, 1), std::make_pair(1, 0));
    // Clearing an anchor dissolves its merge.
    EXPECT_TRUE(layout->ClearMergeAt(0, 0));
    EXPECT_FALSE(layout->ClearMergeAt(0, 0));
    ASSERT_EQ(layout->Merges().size(), 1u);
    EXPECT_EQ(Spans(layout, 0, 1), std::make_pair(1, 1));

    // A header merge is untouched by a header row below it.
    layout->AddMergeRect(-4, 0, -3, 2);
    // The header has two rows and the merge covers both, ending at 2, so a row inserted at 2 lies
    // just outside it. Inserting through -4 and removing through -3 shows that either column code
    // of the header addresses the same rows.
    ASSERT_TRUE(layout->InsertRow(2, -4));
    ASSERT_TRUE(layout->RemoveRow(2, -3));
    ASSERT_EQ(layout->Merges().size(), 2u);
    EXPECT_EQ(layout->Merges()[1], (ywxl6::MergeRect{-4, 0, -3, 2}));
    EXPECT_EQ(Spans(layout, 0, -4), std::make_pair(1, 2));
}

TEST_F(L6RootTest, ANewColumnTakesTheWidthOfItsLeftNeighbour)
{
    CL6Root* empty = NewLayout();
    // With no left neighbour to copy from, the first column gets the default width 0.4.
    ASSERT_TRUE(empty->InsertColumn(0));
    EXPECT_EQ(Widths(empty), (std::vector<double>{0.4}));

    CL6Root* layout = LayoutWith(0, 0, 1, 3);
    const double widths[3] = {1, 2, 3};
    layout->ReadProperty(CL6Root::kPropColumnWidths, widths, 3);
    // Column 1, to the left of the insertion point, has width 2, so the new column 2 gets 2 as
    // well and the old width 3 moves right. Taking the width from the right would have given {1,
    // 2, 3, 3}.
    ASSERT_TRUE(layout->InsertColumn(2));
    EXPECT_EQ(Widths(layout), (std::vector<double>{1, 2, 2, 3}));
    ASSERT_TRUE(layout->RemoveColumn(0));
    EXPECT_EQ(Widths(layout), (std::vector<double>{2, 2, 3}));
    // The layout is back to three columns, so 5 lies past the end and -1 before the start. Both
    // are refused.
    EXPECT_FALSE(layout->InsertColumn(5));
    EXPECT_FALSE(layout->RemoveColumn(-1));
}

TEST_F(L6RootTest, AnAddedFieldTakesTheFirstFreeCellAtTheEndOfTheLastRow)
{
    AddField(1);
    AddField(2);
    AddField(3);
    struct SCase {
        std::vector<int32_t> placedColumns;  // field 1, 2, ... placed at these columns
        int32_t wantedKey;
    };
    // The search looks behind the last filled cell and does not fill gaps. With a field at column
    // 1, column 0 is free, yet the new field goes to column 2.
    const SCase cases[] = {
        {{0}, ywxl6::MakeCellKey(0, 1)},
        {{1}, ywxl6::MakeCellKey(0, 2)},
        {{0, 1}, ywxl6::MakeCellKey(0, 2)},
    };
    for (const SCase& c : cases) {
        CL6Root* layout = LayoutWith(0, 0, 1, 3);
        for (size_t i = 0; i < c.placedColumns.size(); ++i) {
            ASSERT_TRUE(Place(layout, static_cast<int32_t>(i) + 1, 0, c.placedColumns[i]));
        }
        int32_t key = 0;
        XPtr<CDataUnknown> field;
        // The cases place at most fields 1 and 2, so field 3 is still unplaced and may be added
        // each time.
        m_project->FindObject(kTypeFieldDef, 3, &field);
        ASSERT_TRUE(layout->AddFieldItem(field.Get(), &key));
        EXPECT_EQ(key, c.wantedKey);
    }
    // A full row: a new row.
    CL6Root* full = LayoutWith(0, 0, 1, 1);
    ASSERT_TRUE(Place(full, 1, 0, 0));
    XPtr<CDataUnknown> field;
    m_project->FindObject(kTypeFieldDef, 2, &field);
    int32_t key = 0;
    // The only cell is taken, so the body grows by a row and the field lands in its first column.
    // The second call fails because the field is now placed, and it sets the key to -1 instead of
    // leaving the earlier key in it.
    ASSERT_TRUE(full->AddFieldItem(field.Get(), &key));
    EXPECT_EQ(key, ywxl6::MakeCellKey(1, 0));
    EXPECT_EQ(full->BodyRows(), 2);
    // Placed already: refused.
    EXPECT_FALSE(full->AddFieldItem(field.Get(), &key));
    EXPECT_EQ(key, -1);
}

TEST_F(L6RootTest, RemovingItemsTrimsTheRowsAndColumnsTheyEmptied)
{
    AddField(1);
    CL6Root* layout = LayoutWith(1, 0, 2, 2);
    ASSERT_TRUE(Place(layout, -1, 0, -4));
    ASSERT_TRUE(Place(layout, 1, 1, 1));
    XPtr<ywxl6::ILSItem> label;
    ASSERT_TRUE(CellOf(layout, 0, -4)->GetItem(0, &label));
    // The label was the one item in the header row. Removing it leaves both header cells empty, so
    // the row goes as well.
    EXPECT_TRUE(layout->RemoveItem(label.Get()));
    EXPECT_EQ(layout->HeaderRows(), 0);

    // A field item goes back to the palette; its row and column go.
    XPtr<ywxl6::ILSItem> field;
    ASSERT_TRUE(layout->FindItem(1, &field));
    // The field stood at row 1, column 1 of a 2 by 2 body. Its own row and column go, while row 0
    // and column 0, which were empty beforehand, stay, leaving 1 by 1. The pointer keeps the item
    // alive, so its missing parent cell can still be checked.
    EXPECT_TRUE(layout->RemoveItem(field.Get()));
    EXPECT_EQ(layout->BodyRows(), 1);
    EXPECT_EQ(layout->BodyColumns(), 1);
    EXPECT_FALSE(field->GetParentCell());

    // With no columns every row counts as empty.
    CL6Root* rowsOnly = LayoutWith(0, 0, 3, 0);
    rowsOnly->RemoveEmptyRowsAndColumns();
    EXPECT_EQ(rowsOnly->BodyRows(), 0);
}

// Removing the empty lines in one pass gives what removing them one at a time, last first,
// gives: counts, widths, merges, and every cell's key, spans and items.
TEST_F(L6RootTest, EmptyLinesGoInOnePassAsOneAtATime)
{
    for (int32_t id = 1; id <= 12; ++id) {
        AddField(id);
    }
    // Builds a random layout from a seed. The generator is created anew on each call, so two calls
    // with one seed make the same choices and yield twin layouts, one for each way of removing
    // lines.
    const auto build = [&](uint32_t seed) {
        std::mt19937 random(seed);
        // Gives a number from 0 to n - 1 and needs n above zero, because it takes a remainder by
        // n. That is why the header and footer branches test their counts before picking a row
        // there.
        const auto pick = [&](int32_t n) {
            return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
        };
        const int32_t header = pick(3);
        const int32_t footer = pick(3);
        const int32_t rows = 1 + pick(7);
        const int32_t columns = 1 + pick(7);
        CL6Root* layout = LayoutWith(header, footer, rows, columns);
        std::vector<double> widths;
        for (int32_t c = 0; c < columns; ++c) {
            // Each column gets a width of its own (0.25, 0.5, 0.75 and so on), so dropping the
            // wrong column shows up in the comparison of widths.
            widths.push_back(0.25 * (c + 1));
        }
        layout->ReadProperty(CL6Root::kPropColumnWidths, widths.data(), columns);
        for (int32_t merge = pick(4); merge > 0; --merge) {
            // Bounds are picked so that a merge never leaves its band: with header = 2 and top =
            // 1, pick(1) is 0 and the bottom becomes 2. Merges may overlap or consist of a single
            // cell, which sends some through the cutting rules as well.
            if (pick(4) == 0 && header > 0) {
                const int32_t top = pick(header);
                layout->AddMergeRect(-4, top, -3, top + 1 + pick(header - top));
            } else {
                const int32_t left = pick(columns);
                const int32_t top = pick(rows);
                layout->AddMergeRect(left, top, left + 1 + pick(columns - left),
                                     top + 1 + pick(rows - top));
            }
        }
        for (int32_t id = 1; id <= 12; ++id) {
            // About one field in three is placed, so some four of the twelve, which leaves many
            // rows and columns empty. Whether a placement succeeds is not checked, since both
            // twins are given the same calls.
            if (pick(3) != 0) {
                continue;
            }
            const int32_t band = pick(6);
            if (band == 0 && header > 0) {
                Place(layout, id, pick(header), -4 + pick(2));
            } else if (band == 1 && footer > 0) {
                Place(layout, id, pick(footer), -2 + pick(2));
            } else {
                Place(layout, id, pick(rows), pick(columns));
            }
        }
        return layout;
    };
    // A cell that does not exist counts as empty, so the reference removal needs no separate null
    // handling.
    const auto empty = [](CL6Root* layout, int32_t row, int32_t column) {
        CL6Cell* cell = CellOf(layout, row, column);
        return !cell || cell->IsEmpty();
    };
    // The plain reference: remove one line per call and let the layout repair itself after each.
    // The loops run from the last line to the first, since a removal shifts later lines down by
    // one and would make a forward loop skip a line. Header and footer rows go only if both of
    // their cells are empty.
    const auto oneAtATime = [&](CL6Root* layout) {
        for (int32_t r = layout->HeaderRows() - 1; r >= 0; --r) {
            if (empty(layout, r, -4) && empty(layout, r, -3)) {
                layout->RemoveRow(r, -4);
            }
        }
        for (int32_t r = layout->FooterRows() - 1; r >= 0; --r) {
            if (empty(layout, r, -2) && empty(layout, r, -1)) {
                layout->RemoveRow(r, -2);
            }
        }
        for (int32_t r = layout->BodyRows() - 1; r >= 0; --r) {
            bool all = true;
            for (int32_t c = 0; c < layout->BodyColumns(); ++c) {
                all = all && empty(layout, r, c);
            }
            if (all) {
                layout->RemoveRow(r, 0);
            }
        }
        // Columns are judged after the rows are gone. If no body row is left, the inner loop does
        // not run and every column counts as empty, so the body ends with neither rows nor
        // columns.
        for (int32_t c = layout->BodyColumns() - 1; c >= 0; --c) {
            bool all = true;
            for (int32_t r = 0; r < layout->BodyRows(); ++r) {
                all = all && empty(layout, r, c);
            }
            if (all) {
                layout->RemoveColumn(c);
            }
        }
    };
    int removedSome = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        CL6Root* batched = build(seed);
        CL6Root* single = build(seed);
        const int32_t before = batched->BodyRows() * batched->BodyColumns();
        batched->RemoveEmptyRowsAndColumns();
        oneAtATime(single);
        // Rows and columns both start at one or more, so the product falls whenever the body loses
        // either. Counting these seeds shows how often the comparison had real work to compare.
        removedSome += batched->BodyRows() * batched->BodyColumns() < before ? 1 : 0;
        ASSERT_EQ(batched->HeaderRows(), single->HeaderRows());
        ASSERT_EQ(batched->FooterRows(), single->FooterRows());
        ASSERT_EQ(batched->BodyRows(), single->BodyRows());
        ASSERT_EQ(batched->BodyColumns(), single->BodyColumns());
        EXPECT_TRUE(batched->ColumnWidths() == single->ColumnWidths());
        EXPECT_EQ(batched->Merges(), single->Merges());
        EXPECT_EQ(batched->CellCount(), single->CellCount());
        // The ranges reach past the largest grid build can make, which has 7 body rows, 7 body
        // columns and 2 rows in each band. Comparing null cells as well catches a cell left behind
        // outside the reduced grid.
        for (int32_t r = 0; r < 10; ++r) {
            for (int32_t c = -4; c < 8; ++c) {
                CL6Cell* a = CellOf(batched, r, c);
                CL6Cell* b = CellOf(single, r, c);
                ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
                if (a == nullptr) {
                    continue;
                }
                EXPECT_EQ(a->GetId(), ywxl6::MakeCellKey(r, c));
                EXPECT_EQ(Spans(batched, r, c), Spans(single, r, c)) << r << "," << c;
                EXPECT_EQ(Shown(batched, r, c), Shown(single, r, c)) << r << "," << c;
            }
        }
    }
    // Guards against a test that passes without removing anything: more than 100 of the 300 seeds
    // must have made the body smaller.
    EXPECT_GT(removedSome, 100);
}

// A layout copies unchanged exactly when its normalised copy (Clone, then the empty rows and
// columns removed) compares equal to it both ways and keeps its grid.
TEST_F(L6RootTest, CopiesUnchangedOnlyWhenTheNormalisedCopyHoldsTheSame)
{
    AddField(1);
    AddField(2);
    // Places the sub-box in a one-cell layout, then sizes it through its stored counts and puts
    // field 2 in its first row. With subRows = 2 the second row stays empty, so the top layout is
    // full but its sub-box is not.
    auto withSubBox = [this](int32_t subRows) {
        CL6Root* layout = LayoutWith(0, 0, 1, 1);
        EXPECT_TRUE(Place(layout, -2, 0, 0));
        CL6Root* sub = layout->FindSubBox();
        const int32_t counts[4] = {0, 0, subRows, 1};
        sub->ReadProperty(CL6Root::kPropCounts, counts, 4);
        EXPECT_TRUE(Place(sub, 2, 0, 0));
        return layout;
    };
    struct SCase {
        const char* name;
        std::function<CL6Root*()> make;
        bool unchanged;
    };
    const SCase cases[] = {
        {"empty", [this] { return LayoutWith(0, 0, 0, 0); }, true},
        {"text and fields",
         [this] {
             CL6Root* layout = LayoutWith(1, 0, 1, 2);
             EXPECT_TRUE(Place(layout, -1, 0, -4));
             EXPECT_TRUE(Place(layout, 1, 0, 0));
             EXPECT_TRUE(Place(layout, 2, 0, 1));
             return layout;
         },
         true},
        {"empty column",
         [this] {
             CL6Root* layout = LayoutWith(0, 0, 1, 2);
             EXPECT_TRUE(Place(layout, 1, 0, 0));
             return layout;
         },
         false},
        {"empty header row",
         [this] {
             CL6Root* layout = LayoutWith(1, 0, 1, 1);
             EXPECT_TRUE(Place(layout, 1, 0, 0));
             return layout;
         },
         false},
        {"filled sub-box", [&] { return withSubBox(1); }, true},
        {"sub-box with an empty row", [&] { return withSubBox(2); }, false},
    };
    // Each case is judged twice: by the short answer of CopiesUnchanged and by carrying out the
    // clone, trim and compare that it stands for. Both must match the table, so a shortcut that
    // drifts from the real result is caught.
    for (const SCase& c : cases) {
        CL6Root* layout = c.make();
        EXPECT_EQ(layout->CopiesUnchanged(), c.unchanged) << c.name;
        XPtr<ywxl6::ILSBoxLayout> made;
        ASSERT_TRUE(layout->Clone(&made)) << c.name;
        made->RemoveEmptyRowsAndColumns();
        auto* copy = dynamic_cast<CL6Root*>(made.Get());
        const bool same = layout->IsEqual(copy) && copy->IsEqual(layout) &&
                          copy->BodyRows() == layout->BodyRows() &&
                          copy->BodyColumns() == layout->BodyColumns() &&
                          copy->HeaderRows() == layout->HeaderRows() &&
                          copy->CellCount() == layout->CellCount() &&
                          copy->Merges() == layout->Merges();
        EXPECT_EQ(same, c.unchanged) << c.name;
    }
    // Only a top layout answers for its copy.
    EXPECT_FALSE(withSubBox(1)->FindSubBox()->CopiesUnchanged());
}

TEST_F(L6RootTest, FindFieldAboveSkipsPictureFields)
{
    AddField(1);
    AddField(2, 1, 0, 5);
    // From row 2 the search goes up, passes over field 2 in row 1 and finds field 1 in row 0. From
    // row 0 there is nothing above, which is reported as -1.
    CL6Root* layout = LayoutWith(0, 0, 3, 1);
    ASSERT_TRUE(Place(layout, 1, 0, 0));
    ASSERT_TRUE(Place(layout, 2, 1, 0));
    EXPECT_EQ(layout->FindFieldAbove(ywxl6::MakeCellKey(2, 0)), 1);
    EXPECT_EQ(layout->FindFieldAbove(ywxl6::MakeCellKey(0, 0)), -1);
}

TEST_F(L6RootTest, WritingFollowsTheTargetVersion)
{
    struct SCase {
        int32_t version;
        int32_t rows;
        bool separators;
        bool subBoxValue;
        bool arrangeValue;
    };
    // Row separators appear only for 0x900F2 and only when there is more than one row. The sub-box
    // value is written for 0x800F1 but not for 0x710F1, and the arrange value is written for
    // 0x900F2 but for neither of those two.
    const SCase cases[] = {
        {0x900F2, 3, true, true, true},    {0x900F2, 1, false, true, true},
        {0x710F1, 1, false, false, false}, {0x800F1, 1, false, true, false},
        {0xB00F2, 3, false, true, true},
    };
    for (const SCase& c : cases) {
        CL6Root* layout = LayoutWith(0, 0, c.rows, 1);
        CPropertyLog log(&c.version);
        layout->WriteProperties(log);
        EXPECT_EQ(log.Has(CL6Root::kPropRowSeparators), c.separators) << std::hex << c.version;
        EXPECT_FALSE(log.Has(CL6Root::kPropColumnSeparators));
        EXPECT_EQ(log.Has(CL6Root::kPropSubBoxValue), c.subBoxValue) << std::hex << c.version;
        EXPECT_EQ(log.Has(CL6Root::kPropArrangeValue), c.arrangeValue) << std::hex << c.version;
        EXPECT_FALSE(log.Has(CL6Root::kPropMerges));
        if (c.separators) {
            // Three rows have two lines between them, so two ids are written. They are equal
            // because both lines use the same cached record, whose pen style is none.
            const std::vector<int32_t> ids = log.Ints(CL6Root::kPropRowSeparators);
            ASSERT_EQ(ids.size(), 2u);
            EXPECT_EQ(ids[0], ids[1]);
            auto* line = dynamic_cast<CLineFmt*>(m_project->FindCachedRecord(kTypeLineFmt, ids[0]));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->style, static_cast<uint32_t>(kPenNone));
        }
    }
    // No version: the current one.
    CL6Root* layout = LayoutWith(0, 0, 2, 2);
    // Two rows and two columns would have lines to describe, yet without a version no separators
    // are written, as with 0xB00F2. The margins must come first in the written order.
    CPropertyLog log;
    layout->WriteProperties(log);
    EXPECT_FALSE(log.Has(CL6Root::kPropRowSeparators));
    EXPECT_TRUE(log.Has(CL6Root::kPropArrangeValue));
    EXPECT_EQ(log.m_ids.front(), CL6Root::kPropMargins);
}

TEST_F(L6RootTest, WrittenPropertiesReadBackIntoAnEqualLayout)
{
    AddField(4);
    CL6Root* layout = LayoutWith(1, 1, 2, 3);
    layout->AddMergeRect(0, 0, 2, 2);
    const double widths[3] = {0.5, 0.75, 1};
    layout->ReadProperty(CL6Root::kPropColumnWidths, widths, 3);
    CPropertyLog log;
    layout->WriteProperties(log);

    CL6Root* copy = NewLayout();
    // The copy starts as an empty grid, and a merge outside the grid is refused as a bad value.
    // The merge can therefore be accepted only once the counts have given the copy its rows and
    // columns, and the clean error code confirms that nothing was refused.
    log.ReadInto(*copy);
    EXPECT_EQ(copy->Merges(), layout->Merges());
    EXPECT_EQ(copy->HeaderRows(), 1);
    EXPECT_EQ(copy->BodyColumns(), 3);
    EXPECT_EQ(Widths(copy), Widths(layout));
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
}

TEST_F(L6RootTest, BadStoredValuesChangeNothingAndMarkTheFileDamaged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase {
        const char* name;
        int32_t id;
        std::vector<int32_t> ints;
    };
    // Merges are stored as groups of four numbers. In a 2 by 2 body, {0, 0, 3, 1} ends past the
    // last column, and {0, 0, 2} is not a whole group. The two overlapping rectangles share cell
    // (1, 1) and the whole list is refused, whereas AddMergeRect would cut the older one. A count
    // of 70000 would not fit in the 16 bits a cell key has for the row.
    const SCase cases[] = {
        {"negative count", CL6Root::kPropCounts, {0, 0, -1, 1}},
        {"huge count", CL6Root::kPropCounts, {0, 0, 70000, 1}},
        {"short counts", CL6Root::kPropCounts, {0, 0}},
        {"merge outside", CL6Root::kPropMerges, {0, 0, 3, 1}},
        {"merge of one cell", CL6Root::kPropMerges, {0, 0, 1, 1}},
        {"ragged merges", CL6Root::kPropMerges, {0, 0, 2}},
        {"overlapping merges", CL6Root::kPropMerges, {0, 0, 2, 2, 1, 1, 2, 2}},
        {"header merge without headers", CL6Root::kPropMerges, {-4, 0, -3, 2}},
    };
    for (const SCase& c : cases) {
        // The error is kept on the project, so each case gets a new one. With a shared project,
        // the first rejected value would make the error check of every later case pass.
        XPtr<CProject> project = MakeProject();
        XPtr<CL6Root> layout;
        ASSERT_TRUE(CreateLayout(project.Get(), layout));
        const int32_t counts[4] = {0, 0, 2, 2};
        layout->ReadProperty(CL6Root::kPropCounts, counts, 4);
        layout->ReadProperty(c.id, c.ints.data(), static_cast<int32_t>(c.ints.size()));
        EXPECT_EQ(project->GetLastError(), kErrValueRejected) << c.name;
        EXPECT_EQ(layout->BodyRows(), 2) << c.name;
        EXPECT_EQ(layout->BodyColumns(), 2) << c.name;
        EXPECT_TRUE(layout->Merges().empty()) << c.name;
    }
    CL6Root* layout = LayoutWith(0, 0, 1, 2);
    // Unlike a bad count or merge, a width that is not a number does not void the whole list: it
    // becomes -1, the value also reported for a column without a width, and its neighbour is kept.
    const double widths[2] = {nan, 1.25};
    layout->ReadProperty(CL6Root::kPropColumnWidths, widths, 2);
    EXPECT_EQ(Widths(layout), (std::vector<double>{-1, 1.25}));
}

TEST_F(L6RootTest, MarginsWithinATenthOfAMillimetreCompareEqual)
{
    CL6Root* first = LayoutWith(0, 0, 1, 1);
    struct SCase {
        double shift;
        bool equal;
    };
    // The clone differs from the first layout in its left margin alone, so that margin decides the
    // comparison. The two shifts enclose the tolerance: 0.0003 still counts as equal, 0.0004 does
    // not.
    for (const SCase& c : {SCase{0.0003, true}, SCase{0.0004, false}}) {
        XPtr<ywxl6::ILSBoxLayout> copy;
        ASSERT_TRUE(first->Clone(&copy));
        auto* second = dynamic_cast<CL6Root*>(copy.Get());
        const double margins[4] = {first->Margins().left + c.shift, first->Margins().top,
                                   first->Margins().right, first->Margins().bottom};
        second->ReadProperty(CL6Root::kPropMargins, margins, 4);
        EXPECT_EQ(first->IsEqual(second), c.equal) << c.shift;
    }
}

TEST_F(L6RootTest, TheDefaultLayoutShowsAHeadingAboveTheSubBox)
{
    AddField(1, 3);
    AddField(2, 6);
    AddField(3, 7);
    CL6Root* source = NewLayout();
    XPtr<ywxl6::ILSBoxLayout> made;
    // With false as the second argument an empty source yields a default layout. Field 2 becomes
    // the heading in row 0, the sub-box stands in row 1, and field 3 goes inside it.
    ASSERT_TRUE(source->CreateDerivedLayout(&made, false));
    auto* layout = dynamic_cast<CL6Root*>(made.Get());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->BodyRows(), 2);
    EXPECT_EQ(Shown(layout, 0, 0), (std::vector<int32_t>{2}));
    EXPECT_EQ(Shown(layout, 1, 0), (std::vector<int32_t>{-2}));
    CL6Root* sub = layout->FindSubBox();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Shown(sub, 0, 0), (std::vector<int32_t>{3}));
    // The state tells the two levels apart: 1 for the layout that contains the sub-box, 2 for the
    // sub-box itself.
    EXPECT_EQ(layout->GetSubBoxState(), 1);
    EXPECT_EQ(sub->GetSubBoxState(), 2);

    XPtr<ywxl6::ILSItem> heading;
    CellOf(layout, 0, 0)->GetItem(0, &heading);
    // The mask names the border fields to read. Side 3 is the lower edge, so the heading is set
    // off from the sub-box beneath it by a solid line of colour 0.
    CBoxStyle border(CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskLineColor);
    heading->GetBorder(3, border);
    EXPECT_EQ(border.lineStyle, static_cast<uint32_t>(kPenSolid));
    EXPECT_EQ(border.lineColor, 0u);
}

TEST_F(L6RootTest, AFlaggedFieldIsTheHeadingAndWithoutOneTheSubBoxStandsAlone)
{
    AddField(1, 6);
    // In the default layout a field made with 6 is preferred as heading over one made with 3. The
    // flag reverses this: field 2 takes the heading although it was made with 3, and field 1 goes
    // into the sub-box.
    AddField(2, 3, 0x200000);
    CL6Root* source = NewLayout();
    XPtr<ywxl6::ILSBoxLayout> made;
    ASSERT_TRUE(source->CreateDerivedLayout(&made, false));
    auto* layout = dynamic_cast<CL6Root*>(made.Get());
    EXPECT_EQ(Shown(layout, 0, 0), (std::vector<int32_t>{2}));
    EXPECT_EQ(Shown(layout->FindSubBox(), 0, 0), (std::vector<int32_t>{1}));
}

TEST_F(L6RootTest, WrappingTheBodyMovesItIntoTheSubBox)
{
    AddField(1);
    AddField(2);
    CL6Root* layout = LayoutWith(1, 0, 3, 2);
    ASSERT_TRUE(Place(layout, -1, 0, -4));
    ASSERT_TRUE(Place(layout, 1, 2, 1));
    layout->AddMergeRect(0, 0, 1, 2);
    const double widths[2] = {0.5, 0.75};
    layout->ReadProperty(CL6Root::kPropColumnWidths, widths, 2);

    XPtr<ywxl6::ILSBoxLayout> made;
    // With true the header stays on the outer layout and the body shrinks to one cell that holds
    // the sub-box. The old body moves inside with its positions, merges and widths, so field 1 is
    // still at row 2, column 1, now counted within the sub-box.
    ASSERT_TRUE(layout->CreateDerivedLayout(&made, true));
    auto* wrapped = dynamic_cast<CL6Root*>(made.Get());
    EXPECT_EQ(wrapped->HeaderRows(), 1);
    EXPECT_EQ(wrapped->BodyRows(), 1);
    EXPECT_EQ(Shown(wrapped, 0, -4), (std::vector<int32_t>{-1}));
    EXPECT_EQ(Shown(wrapped, 0, 0), (std::vector<int32_t>{-2}));
    CL6Root* sub = wrapped->FindSubBox();
    EXPECT_EQ(sub->BodyRows(), 3);
    EXPECT_EQ(sub->BodyColumns(), 2);
    EXPECT_EQ(Shown(sub, 2, 1), (std::vector<int32_t>{1}));
    EXPECT_EQ(sub->Merges(), layout->Merges());
    EXPECT_EQ(Widths(sub), Widths(layout));
    // A layout whose sub-box is placed is copied, not derived again.
    XPtr<ywxl6::ILSBoxLayout> again;
    ASSERT_TRUE(wrapped->CreateDerivedLayout(&again, false));
    EXPECT_TRUE(wrapped->IsEqual(again.Get()));
    // The outer layout already has a sub-box and a sub-box cannot derive a layout of its own, so
    // both calls are refused before the null out pointer matters.
    EXPECT_FALSE(wrapped->CloneForSubBox(nullptr));
    EXPECT_FALSE(sub->CreateDerivedLayout(nullptr, false));
}

TEST_F(L6RootTest, AnAddedFieldReplacesOnlyTheLayoutsItChanged)
{
    CWordFieldDef* field = AddField(5);
    CL6Root* layout = LayoutWith(0, 0, 1, 1);
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> style(CL6PosStyle::kMaskBoxLayout);
    style.boxLayout = XPtr<ywxl6::ILSBoxLayout>(static_cast<ywxl6::ILSBoxLayout*>(layout));
    int32_t first = 0;
    int32_t second = 0;
    // Returns how many layouts were changed and gives the key of the cell in each, with -1 where
    // there was none. The change is made on a copy that replaces the layout in the style, so the
    // original, which others may still hold, stays empty.
    EXPECT_EQ(FindLayoutItemPosition(&style, field, true, &first, &second), 1);
    EXPECT_EQ(first, ywxl6::MakeCellKey(0, 0));
    EXPECT_EQ(second, -1);
    auto* changed = dynamic_cast<CL6Root*>(style.boxLayout.Get());
    ASSERT_NE(changed, layout);
    EXPECT_EQ(Shown(changed, 0, 0), (std::vector<int32_t>{5}));
    EXPECT_TRUE(Shown(layout, 0, 0).empty());
    // Removing the field again changes the copy; removing an unknown profile changes nothing.
    EXPECT_EQ(FindLayoutItemPosition(&style, field, false, &first, &second), 1);
    // Without a field there is nothing to look for, so no layout is replaced and the count is 0.
    EXPECT_EQ(FindLayoutItemPosition(&style, nullptr, false, &first, &second), 0);
    style.boxLayout.ResetObjectPtr();
}

TEST_F(L6RootTest, AParkedLayoutLivesWhileItsSubBoxIsHeld)
{
    XPtr<ywxl6::ILSBoxLayout> sub;
    {
        // This pointer ends with the block, which leaves the sub-box reference taken below as the
        // one the test still holds. The top layout must survive that, because its sub-box needs it
        // to find its owner.
        XPtr<CL6Root> layout;
        ASSERT_TRUE(CreateLayout(m_project.Get(), layout));
        const int32_t counts[4] = {0, 0, 1, 1};
        layout->ReadProperty(CL6Root::kPropCounts, counts, 4);
        ASSERT_TRUE(Place(layout.Get(), -2, 0, 0));
        XPtr<ywxl6::ILSItem> item;
        ASSERT_TRUE(layout->FindItem(-2, &item));
        sub = XPtr<ywxl6::ILSBoxLayout>::Cast(item.Root());
    }
    // The top layout parked: the sub-box still reaches it.
    ASSERT_TRUE(sub);
    ywxl6::ILSBoxLayout* top = ywxl6::GetOwningBoxLayout(sub.Get());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(dynamic_cast<CL6Root*>(top)->IsParked());
    EXPECT_EQ(sub->GetItemKind(), -2);
    // Letting the sub-box go frees both, once each (the sanitizers watch).
    sub.ResetObjectPtr();
}

TEST_F(L6RootTest, SeparatorsBecomeBordersBesideVisibleLines)
{
    AddField(1);
    AddField(2);
    AddField(3);
    AddField(4);
    CL6Root* layout = LayoutWith(0, 0, 3, 2);
    // (0, 0) spans two rows: column 0 gets no border at the line between rows 0 and 1.
    layout->AddMergeRect(0, 0, 1, 2);
    ASSERT_TRUE(Place(layout, 1, 0, 0));
    ASSERT_TRUE(Place(layout, 2, 0, 1));
    ASSERT_TRUE(Place(layout, 3, 1, 1));
    ASSERT_TRUE(Place(layout, 4, 2, 0));
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> solid(0x0F);
    solid.style = kPenSolid;
    solid.color = 0;
    solid.width = 1.0 / 72;
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> none(0x0F);
    none.style = kPenNone;
    none.color = kNoColor;
    none.width = 1.0 / 72;
    // Separators are stored as ids of line records, so both styles are interned first. Three rows
    // have two lines between them: the first gets the solid line, the second the one without a
    // pen.
    const int32_t lines[2] = {layout->InternValue(&solid, kTypeLineFmt),
                              layout->InternValue(&none, kTypeLineFmt)};
    layout->ReadProperty(CL6Root::kPropRowSeparators, lines, 2);
    ASSERT_EQ(layout->RowSeparatorCount(), 2u);

    // Without a frame colour nothing changes.
    CBoxStyle noFrame(CBoxStyle::kMaskLineColor);
    noFrame.lineColor = kNoColor;
    layout->ConvertSeparatorsToBorders(&noFrame);
    EXPECT_EQ(layout->RowSeparatorCount(), 2u);

    CBoxStyle frame(CBoxStyle::kMaskLineColor);
    frame.lineColor = 0x0000FF;
    {
        // Older files are upgraded as they are read.
        CDataFactory::CQuietScope reading(*m_project);
        layout->ConvertSeparatorsToBorders(&frame);
    }
    EXPECT_EQ(layout->RowSeparatorCount(), 0u);
    // Reports the colour only when the side has a single frame, and kNoColor otherwise. One
    // comparison thus covers both whether a border exists and what colour it has.
    auto colourOf = [&](int32_t row, int32_t column, int32_t side) {
        XPtr<ywxl6::ILSItem> item;
        CellOf(layout, row, column)->GetItem(0, &item);
        CBoxStyle border(CBoxStyle::kMaskLineColor | CBoxStyle::kMaskFrameStyle);
        item->GetBorder(side, border);
        return border.frameStyle == CBoxStyle::kFrameSingle ? border.lineColor : kNoColor;
    };
    // The solid line between rows 0 and 1 becomes the lower side (3) of the cell above and the
    // upper side (1) of the cell below, in the frame's colour and not the line's own 0. In column
    // 0 the merge runs across that line, so its cell gets no border. The line above row 2 has no
    // pen and leaves none either.
    EXPECT_EQ(colourOf(0, 1, 3), 0x0000FFu);
    EXPECT_EQ(colourOf(1, 1, 1), 0x0000FFu);
    EXPECT_EQ(colourOf(0, 0, 3), kNoColor);
    EXPECT_EQ(colourOf(2, 0, 1), kNoColor);
}

}  // namespace

namespace {

TEST_F(L6RootTest, TypedStyleHelpersAnswerOnlyTheirRecordClasses)
{
    CL6Root* layout = LayoutWith(1, 0, 2, 3);
    CL6BoxLayoutStyle grid(CL6BoxLayoutStyle::kMaskRowCount | CL6BoxLayoutStyle::kMaskColumnCount);
    EXPECT_TRUE(TryGetStyleOfKind(layout, &grid, kPropL6BoxLayoutStyle));
    EXPECT_EQ(grid.rowCount, 2);
    EXPECT_EQ(grid.columnCount, 3);
    // A record class the helpers do not read is not asked for.
    CBoxStyle box(CBoxStyle::kMaskShape);
    EXPECT_FALSE(TryGetStyleOfKind(layout, &box, kPropBoxStyle));
    // A kind the layout does not answer leaves the record empty.
    CL6ItemStyle item(CL6ItemStyle::kMaskShowLabel);
    // True means only that the question could be asked, not that a value came back. A caller has
    // to check the mask, which is cleared here because the layout does not answer this kind.
    EXPECT_TRUE(TryGetStyleOfKind(layout, &item, kPropL6CellStyle));
    EXPECT_EQ(item.mask, 0u);

    CL6BoxLayoutStyle wider(CL6BoxLayoutStyle::kMaskColumnCount);
    wider.columnCount = 4;
    // Applying the style changes the grid itself, so the body grows from three columns to four.
    // The next call passes the right kind with the wrong record class and is refused, so a
    // matching kind is not enough.
    EXPECT_TRUE(SetL6BoxLayoutStyle(layout, &wider, kPropL6BoxLayoutStyle));
    EXPECT_EQ(layout->BodyColumns(), 4);
    EXPECT_FALSE(SetL6BoxLayoutStyle(layout, &box, kPropL6BoxLayoutStyle));

    XVariant zeros;
    // Without source values the array is filled with zeros.
    InitValueArray(zeros, 2, nullptr);
    EXPECT_EQ(zeros.Doubles(), (QList<double>{0, 0}));
    EXPECT_TRUE(QueryLayoutInfo(layout));
}

// An object whose design-item style carries the fields of a mask.
class CGoverningObject final : public CFakeEntity<XNoInterface> {
public:
    CGoverningObject(uint32_t mask) : CFakeEntity(nullptr, 1, kTypeDesignItem), m_mask(mask) {}
    // Answers only when the property holds a design-item style. An object with mask 0 reports that
    // it has no style, which is a different path from having a style that lacks the wanted field.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* typed = dynamic_cast<XPropT<CDesignItemStyle>*>(&property);
        if (!typed || m_mask == 0) {
            return false;
        }
        typed->GetRecord().mask = m_mask;
        typed->GetRecord().propKind = kPropTextStyle;
        // Filled in whatever the mask says, so a reader that ignores the mask would return 0x85
        // even where the field is not set.
        typed->GetRecord().propFields = 0x85;
        return true;
    }
    uint32_t m_mask;
};

TEST(LayoutHelpersTest, TheSetFieldsMaskIsTheDesignItemStylesFieldsWhenItCarriesThem)
{
    struct SCase {
        uint32_t styleMask;
        uint32_t expected;
    };
    // The third case has a style whose mask covers the kind but not the fields, so the stored 0x85
    // must not be used and the result is 0. The last case has no style at all and gives 0 too, as
    // does a null object.
    for (const SCase& c : {SCase{CDesignItemStyle::kAllFieldsMask, 0x85},
                           SCase{CDesignItemStyle::kMaskPropFields, 0x85},
                           SCase{CDesignItemStyle::kMaskPropKind, 0}, SCase{0, 0}}) {
        XPtr<CGoverningObject> object(new CGoverningObject(c.styleMask));
        EXPECT_EQ(GetSetFieldsMask(object.Get()), c.expected) << c.styleMask;
    }
    EXPECT_EQ(GetSetFieldsMask(nullptr), 0u);
}

// Minimal legend entry with the id 3, by which the test recognises the object it gets back.
class CFakeLegendEntry final : public CFakeEntity<XChDrawingLegendItem> {
public:
    CFakeLegendEntry() : CFakeEntity(nullptr, 3, 4002) {}
    bool GetItemStyle(CDrawingLegendItemStyle&) override { return false; }
    void GetCaption(QString& out) override { out = QStringLiteral("Vacant"); }
};

TEST(LayoutHelpersTest, TheLegendItemIsTheHeldObjectOnlyWhenItIsALegendEntry)
{
    XPtr<CFakeLegendEntry> entry(new CFakeLegendEntry);
    XPtr<XChDrawingLegendItem> out;
    ASSERT_TRUE(GetLegendItem(entry.Get(), out));
    EXPECT_EQ(out->GetId(), 3);

    XPtr<CGoverningObject> other(new CGoverningObject(0));
    // The out pointer still holds the entry from the successful call, so this shows that a refusal
    // clears it instead of leaving the old result. It is filled again below so that the null case
    // also starts from a set pointer.
    EXPECT_FALSE(GetLegendItem(other.Get(), out));
    EXPECT_FALSE(out);
    ASSERT_TRUE(GetLegendItem(entry.Get(), out));
    EXPECT_FALSE(GetLegendItem(nullptr, out));
    EXPECT_FALSE(out);
}

}  // namespace

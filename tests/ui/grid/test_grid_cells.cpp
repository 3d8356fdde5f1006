/*
 * Checks a grid that stores its cells sparsely, counting rows and columns apart from the cells
 * that exist. Writing a text grows the counts and makes one cell, while icons, row data and
 * formats change only cells already there. Column widths and row heights are kept in a header row
 * and header column, which may exist with no extent. The tests compare the grid's own answers with
 * its Qt model and view, which must agree after each change. Argument order differs between calls:
 * texts and lookups take the column first, icons and formats the row first.
 */
#include <gtest/gtest.h>

#include <QHeaderView>

#include "GridTestApp.h"
#include "expressions/ui/CTextFormatRecord.h"
#include "ui/grid/CQVGridWnd.h"

using ywx::CQVGridCell;
using ywx::CQVGridWnd;
using ywx::CTextFormatRecord;

namespace {

// Relies on FindCell returning null for a missing cell without making one. GetCellText would not
// do here, because reading a missing cell creates it and would change the count.
int CountCells(const CQVGridWnd& grid)
{
    int count = 0;
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        for (int column = 0; column < grid.GetColumnCount(); ++column) {
            count += grid.FindCell(column, row) != nullptr ? 1 : 0;
        }
    }
    return count;
}

class GridCellsTest : public ::testing::Test {
protected:
    // Must stay above grid: members are built in declaration order, and a widget constructed
    // before the application exists aborts the program.
    qvtest::SGridAppReady appReady;
    CQVGridWnd grid;
};

}  // namespace

TEST_F(GridCellsTest, SettingACellGrowsTheGridAndMakesOnlyThatCell)
{
    // Column 2, row 4 needs 3 columns and 5 rows, yet of those 15 places only one holds a cell.
    ASSERT_TRUE(grid.SetCellText(2, 4, QStringLiteral("x")));
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(CountCells(grid), 1);
    ASSERT_NE(grid.FindCell(2, 4), nullptr);
    EXPECT_EQ(grid.FindCell(2, 4)->text, QStringLiteral("x"));
    EXPECT_FALSE(grid.SetCellText(-1, 0, QStringLiteral("y")));

    // Reading makes an empty cell inside the grid and fails outside it.
    QString text = QStringLiteral("old");
    EXPECT_TRUE(grid.GetCellText(0, 0, text));
    EXPECT_TRUE(text.isEmpty());
    // The second cell is the one at column 0, row 0 that the read above has just made.
    EXPECT_EQ(CountCells(grid), 2);
    // Column 3 and row 5 equal the counts, so they are the first indexes outside.
    EXPECT_FALSE(grid.GetCellText(3, 0, text));
    EXPECT_FALSE(grid.GetCellText(0, 5, text));
    // The view sees the new rows and columns at once without a lock.
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.model()->columnCount(), 3);
}

TEST_F(GridCellsTest, ColumnCountCutsAndAppendsAtTheEnd)
{
    grid.SetCellText(4, 0, QStringLiteral("gone"));
    grid.SetCellText(1, 0, QStringLiteral("kept"));
    ASSERT_EQ(grid.GetColumnCount(), 5);
    // Cuts columns 2 to 4 together with their cells. Growing to 7 afterwards brings back column 4
    // as an empty place, not its old text.
    EXPECT_TRUE(grid.SetColumnCount(2));
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_TRUE(grid.SetColumnCount(7));
    EXPECT_EQ(grid.GetColumnCount(), 7);
    EXPECT_EQ(grid.FindCell(4, 0), nullptr) << "a removed column's cells do not come back";
    EXPECT_EQ(grid.FindCell(1, 0)->text, QStringLiteral("kept"));
    EXPECT_EQ(grid.model()->columnCount(), 7);
}

TEST_F(GridCellsTest, WidthsLiveInAnInvisibleHeaderRowThatHeaderTextsReuse)
{
    grid.SetColumnCount(4);
    grid.SetRowCount(2);
    EXPECT_EQ(grid.GetColumnWidth(0), 0) << "no header row, no width";
    // -1 stands for no header row at all, while 0 below is a row that exists but is not seen.
    EXPECT_EQ(grid.GetHeaderRowHeight(), -1);

    // Both ends of the range are included, so 0 to 3 covers all four columns. Storing a width
    // makes the header row, with height 0.
    EXPECT_TRUE(grid.SetColumnWidths(0, 3, 55));
    EXPECT_EQ(grid.GetHeaderRowHeight(), 0);
    EXPECT_EQ(grid.GetColumnWidth(3), 55);
    EXPECT_EQ(grid.columnWidth(3), 55) << "the view takes the header cell's extent";
    EXPECT_FALSE(grid.SetColumnWidths(3, 4, 20)) << "column 4 does not exist";

    // The header row already exists with height 0, and a text put into it does not raise that.
    // Without such a row the same call makes a visible one, as the next test shows.
    ASSERT_TRUE(grid.SetColumnHeaderText(0, QStringLiteral("Name")));
    EXPECT_EQ(grid.GetHeaderRowHeight(), 0);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    QString text;
    EXPECT_TRUE(grid.GetColumnHeaderText(0, text));
    EXPECT_EQ(text, QStringLiteral("Name"));

    EXPECT_TRUE(grid.FitColumns(0, 3, true));
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(grid.GetColumnWidth(column), CQVGridWnd::kFixedFitExtent);
    }
    EXPECT_TRUE(grid.SetColumnWidths(1, 1, 0));
    EXPECT_TRUE(grid.IsColumnWidthZero(1));
    EXPECT_FALSE(grid.IsColumnWidthZero(2));

    // Rows mirror the columns: their heights sit in a header column of width 0. With two rows the
    // last valid index is 1, so the range 1 to 2 is refused.
    EXPECT_TRUE(grid.SetRowHeights(0, 1, 7));
    EXPECT_EQ(grid.GetHeaderColumnWidth(), 0);
    EXPECT_EQ(grid.rowHeight(1), 7);
    EXPECT_FALSE(grid.SetRowHeights(1, 2, 7));
}

TEST_F(GridCellsTest, AHeaderTextMakesAVisibleHeaderRowAndGrowsTheColumns)
{
    QString text = QStringLiteral("old");
    // A failed read still clears the caller's text, so an old value cannot pass for a header.
    EXPECT_FALSE(grid.GetColumnHeaderText(0, text));
    EXPECT_TRUE(text.isEmpty());

    ASSERT_TRUE(grid.SetColumnHeaderText(2, QStringLiteral("H")));
    EXPECT_GT(grid.GetHeaderRowHeight(), 0);
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("H"));
    // Column 1 exists because column 2 was asked for, but reading its header makes no cell, unlike
    // reading an ordinary cell.
    EXPECT_FALSE(grid.GetColumnHeaderText(1, text)) << "no header cell was made for column 1";
}

TEST_F(GridCellsTest, RowDataAndIconsGoOnlyToExistingCells)
{
    grid.SetCellText(1, 0, QStringLiteral("no column 0"));
    grid.SetCellText(0, 1, QStringLiteral("row 1"));
    // Row 0 has a cell only in column 1, so the 11 is dropped and reads back as 0. Row 1 has a
    // cell in column 0 and keeps its 22. A 0 therefore also means that nothing is stored.
    grid.SetRowData(0, 11);
    grid.SetRowData(1, 22);
    EXPECT_EQ(grid.GetRowData(0), 0u);
    EXPECT_EQ(grid.GetRowData(1), 22u);
    EXPECT_EQ(grid.GetRowData(9), 0u);

    QPixmap red(4, 4);
    red.fill(Qt::red);
    EXPECT_EQ(grid.SetIcons({QIcon(red), QIcon(red)}), 2);
    // Row first, then column, then icon index: this is the cell that FindCell(0, 1) returns.
    grid.SetCellIcon(1, 0, 1);
    grid.SetCellIcon(0, 0, 1);  // no cell there
    EXPECT_EQ(grid.FindCell(0, 1)->iconIndex, 1);
    EXPECT_EQ(grid.FindCell(0, 0), nullptr);
    EXPECT_FALSE(grid.model()->data(grid.model()->index(1, 0), Qt::DecorationRole).isNull());

    grid.RemoveAll();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(GridCellsTest, TextFormatsSetAlignmentFontColoursAndLineBreaks)
{
    // The values overlap bitwise: 6 contains the 2 of right, and 24 contains the 8 of bottom. Each
    // direction must be compared as a whole field, since in 2 | 24 = 26 a test of bit 8 alone
    // would give bottom instead of the centre.
    constexpr int kTaRight = 2;
    constexpr int kTaCenter = 6;
    constexpr int kTaBottom = 8;
    constexpr int kTaBaseline = 24;
    struct SCase {
        int align;
        uint32_t expected;
    };
    const SCase cases[] = {
        {0, CQVGridCell::kStyleAlignLeft | CQVGridCell::kStyleAlignTop},
        {kTaRight, CQVGridCell::kStyleAlignRight | CQVGridCell::kStyleAlignTop},
        {kTaCenter | kTaBottom, CQVGridCell::kStyleAlignCenter | CQVGridCell::kStyleAlignBottom},
        {kTaRight | kTaBaseline, CQVGridCell::kStyleAlignRight | CQVGridCell::kStyleAlignVCenter},
    };
    for (const SCase& c : cases) {
        CQVGridCell cell;
        // Starting with every alignment bit set shows that the old alignment is cleared and not
        // just added to.
        cell.style = CQVGridCell::kStyleAlignMask;
        CTextFormatRecord record;
        record.SetTextAlign(c.align);
        EXPECT_TRUE(grid.ApplyTextFormat(cell, record));
        EXPECT_EQ(cell.style & CQVGridCell::kStyleAlignMask, c.expected) << c.align;
        EXPECT_TRUE(cell.style & CQVGridCell::kStyleFormatted);
    }

    // The three cells differ in their breaks. In the first, each break becomes one space, the \r\n
    // pair included. The second has only a line feed and keeps it under the same format, and the
    // third keeps its pair because its format is multi-line.
    grid.SetCellText(0, 0, QStringLiteral("one\r\ntwo\rthree\nfour"));
    grid.SetCellText(1, 0, QStringLiteral("lone\nfeed"));
    grid.SetCellText(2, 0, QStringLiteral("kept\r\nbreak"));
    CTextFormatRecord plain;
    ywx::LOGFONTW font{};
    // A negative lfHeight gives the character height, so -17 becomes a font of 17 pixels.
    font.lfHeight = -17;
    font.lfWeight = ywx::kFontWeightBold;
    font.lfItalic = 1;
    plain.SetLogFont(font);
    plain.SetTextColor(0x0000FF);
    plain.SetSelectedBackgroundColor(0x00FF00);
    plain.SetExtraHandle(Qt::PointingHandCursor);
    grid.ApplyTextFormatAt(0, 0, plain);
    // Row 0, column 1, which is the cell holding the lone line feed.
    grid.ApplyTextFormatAt(0, 1, plain);
    CTextFormatRecord multiLine;
    multiLine.SetFlag(true);
    grid.ApplyTextFormatAt(0, 2, multiLine);
    grid.ApplyTextFormatAt(5, 5, multiLine);  // no cell: nothing is made
    EXPECT_EQ(grid.FindCell(0, 0)->text, QStringLiteral("one two three four"));
    EXPECT_EQ(grid.FindCell(1, 0)->text, QStringLiteral("lone\nfeed"));
    EXPECT_EQ(grid.FindCell(2, 0)->text, QStringLiteral("kept\r\nbreak"));
    EXPECT_TRUE(grid.FindCell(2, 0)->IsMultiLine());

    const CQVGridCell& formatted = *grid.FindCell(0, 0);
    ASSERT_TRUE(formatted.Font().has_value());
    EXPECT_EQ(formatted.Font()->pixelSize(), 17);
    EXPECT_TRUE(formatted.Font()->bold());
    EXPECT_TRUE(formatted.Font()->italic());
    EXPECT_EQ(formatted.TextColor(), 0x0000FFu);
    // A colour the record never set stays without a value, so it can be told from black.
    EXPECT_FALSE(formatted.BackgroundColor().has_value());
    EXPECT_EQ(formatted.SelectedBackgroundColor(), 0x00FF00u);
    EXPECT_EQ(formatted.Cursor(), Qt::PointingHandCursor);
    // The colour value keeps red in its low byte, so 0x0000FF reaches the view as pure red, not
    // blue.
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0), Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));
}

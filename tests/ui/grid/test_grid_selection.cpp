#include <gtest/gtest.h>

#include <QClipboard>
#include <QItemSelectionModel>

#include "GridTestApp.h"
#include "ui/grid/CGridSelectionSnapshot.h"
#include "ui/grid/CQVGridWnd.h"

using ywx::CQVGridWnd;

namespace {

struct SGridArea {
    int left;
    int top;
    int right;
    int bottom;
};

// Fills rows of cells; an empty string leaves its position without a cell.
void FillGridRows(CQVGridWnd& grid, const std::vector<QStringList>& rows)
{
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const QStringList& cells = rows[static_cast<size_t>(row)];
        for (int column = 0; column < cells.size(); ++column) {
            if (!cells.at(column).isEmpty()) {
                grid.SetCellText(column, row, cells.at(column));
            }
        }
    }
}

void SelectGridAreas(CQVGridWnd& grid, const std::vector<SGridArea>& areas)
{
    grid.selectionModel()->clearSelection();
    for (const SGridArea& area : areas) {
        const QItemSelection block(grid.model()->index(area.top, area.left),
                                   grid.model()->index(area.bottom, area.right));
        grid.selectionModel()->select(block, QItemSelectionModel::Select);
    }
}

class GridSelectionTest : public ::testing::Test {
protected:
    qvtest::SGridAppReady appReady;
    CQVGridWnd grid;
};

}  // namespace

TEST_F(GridSelectionTest, CopiesSelectedCellsAsTabSeparatedLines)
{
    struct SCase {
        const char* what;
        std::vector<QStringList> cells;
        QStringList headers;  // an empty entry: no header cell for that column
        std::vector<SGridArea> areas;
        bool withHeaders;
        bool allCells;
        QString expected;
    };
    const std::vector<QStringList> twoByTwo = {{"A", "B"}, {"C", "D"}};
    const std::vector<QStringList> threeByTwo = {{"A", "B", "C"}, {"D", "E", "F"}};
    const SCase cases[] = {
        {"block", twoByTwo, {}, {{0, 0, 1, 1}}, false, false, "A\tB\r\nC\tD\r\n"},
        {"headers",
         twoByTwo,
         {"H1", "H2"},
         {{0, 0, 1, 1}},
         true,
         false,
         "H1\tH2\r\nA\tB\r\nC\tD\r\n"},
        {"missing header",
         twoByTwo,
         {"H1", ""},
         {{0, 0, 1, 1}},
         true,
         false,
         "H1\t \r\nA\tB\r\nC\tD\r\n"},
        {"two areas", threeByTwo, {}, {{0, 0, 0, 0}, {2, 1, 2, 1}}, false, false, "A\r\nF\r\n"},
        {"two areas, all cells",
         threeByTwo,
         {},
         {{0, 0, 0, 0}, {2, 1, 2, 1}},
         false,
         true,
         "A\tB\tC\r\nD\tE\tF\r\n"},
        {"line breaks",
         {{"one\r\ntwo", "lone\nfeed"}},
         {},
         {{0, 0, 1, 0}},
         false,
         false,
         "one two\tlone\nfeed\r\n"},
        {"gaps",
         {{"", "B", "", "D"}, {"", "", "", ""}, {"E", "", "", ""}},
         {},
         {{0, 0, 3, 2}},
         false,
         false,
         "B\t\tD\r\nE\t\t\t\r\n"},
        {"nothing selected", twoByTwo, {}, {}, false, false, "A\tB\r\nC\tD\r\n"},
    };
    for (const SCase& c : cases) {
        CQVGridWnd one;
        FillGridRows(one, c.cells);
        for (int column = 0; column < c.headers.size(); ++column) {
            if (!c.headers.at(column).isEmpty()) {
                one.SetColumnHeaderText(column, c.headers.at(column));
            }
        }
        SelectGridAreas(one, c.areas);
        EXPECT_EQ(one.BuildSelectionText(c.withHeaders, 0, 0, c.allCells), c.expected) << c.what;
    }
}

TEST_F(GridSelectionTest, JoinedCellsPutTheirTextInTheLastColumnTheyCover)
{
    FillGridRows(grid, {{"J", "", "", "K"}});
    ASSERT_TRUE(grid.JoinCells(0, 0, 3, 1));
    EXPECT_EQ(grid.columnSpan(0, 0), 3);
    SelectGridAreas(grid, {{0, 0, 3, 0}});
    EXPECT_EQ(grid.BuildSelectionText(false, 0, 0, false), QStringLiteral("\t\tJ\tK\r\n"));
    EXPECT_FALSE(grid.JoinCells(3, 0, 2, 1)) << "a join may not leave the grid";
    EXPECT_FALSE(grid.JoinCells(1, 0, 2, 1)) << "no cell to join";
}

TEST_F(GridSelectionTest, CopyPutsTheTextOnTheClipboard)
{
    FillGridRows(grid, {{"A", "B"}, {"C", "D"}});
    SelectGridAreas(grid, {{1, 0, 1, 1}});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_TRUE(grid.CopySelectionText(false, 0, 0, false));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("B\r\nD\r\n"));

    // With no selection the grid is copied from the first position given.
    grid.selectionModel()->clearSelection();
    EXPECT_TRUE(grid.CopySelectionText(false, 1, 1, false));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("D\r\n"));
}

TEST_F(GridSelectionTest, MultipleSelectionIsAnythingButOneBlockOfRowsByColumns)
{
    FillGridRows(grid, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    struct SCase {
        const char* what;
        std::vector<SGridArea> areas;
        bool hasSelection;
        bool multiple;
    };
    const SCase cases[] = {
        {"none", {}, false, false},
        {"one cell", {{1, 1, 1, 1}}, true, false},
        {"two rows of one block", {{0, 0, 1, 0}, {0, 1, 1, 1}}, true, false},
        {"diagonal cells", {{0, 0, 0, 0}, {1, 1, 1, 1}}, true, true},
        {"rows apart, same columns", {{0, 0, 2, 0}, {0, 2, 2, 2}}, true, false},
        {"overlapping ragged", {{0, 0, 1, 1}, {1, 1, 2, 2}}, true, true},
        {"overlap filling the block", {{0, 0, 2, 1}, {0, 1, 2, 2}}, true, false},
    };
    for (const SCase& c : cases) {
        SelectGridAreas(grid, c.areas);
        bool hasSelection = false;
        EXPECT_EQ(grid.IsMultipleSelection(hasSelection), c.multiple) << c.what;
        EXPECT_EQ(hasSelection, c.hasSelection) << c.what;
    }
}

TEST_F(GridSelectionTest, SelectedRowsAndColumnsComeInTheOrderTheyFirstAppear)
{
    grid.SetCellText(3, 9, QStringLiteral("corner"));
    SelectGridAreas(grid, {{2, 5, 3, 6}, {0, 2, 1, 5}});
    std::vector<uint32_t> rows;
    EXPECT_EQ(grid.GetSelectedRows(rows), 5);
    EXPECT_EQ(rows, (std::vector<uint32_t>{5, 6, 2, 3, 4}));
    std::vector<uint32_t> columns;
    EXPECT_EQ(grid.GetSelectedColumns(columns), 4);
    EXPECT_EQ(columns, (std::vector<uint32_t>{2, 3, 0, 1}));

    ywx::CGridSelectionSnapshot snapshot(grid);
    std::vector<int> distinct;
    EXPECT_EQ(snapshot.GetRows(distinct), 5);
    EXPECT_EQ(distinct, (std::vector<int>{2, 3, 4, 5, 6}));
    SelectGridAreas(grid, {{1, 1, 2, 2}, {0, 4, 0, 4}});
    ywx::CGridSelectionSnapshot small(grid);
    std::vector<std::pair<int, int>> cells;
    small.GetCells(cells);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 0}}));

    ASSERT_TRUE(grid.SetFocusCell(7, 1, 0));
    SelectGridAreas(grid, {{0, 0, 3, 3}});
    small.ResetToFocus();
    EXPECT_EQ(grid.GetSelectionAreas().size(), 1u);
    EXPECT_TRUE(grid.IsCellSelected(1, 7));
    EXPECT_FALSE(grid.IsCellSelected(0, 0));
}

TEST_F(GridSelectionTest, FocusAndRowSelection)
{
    for (int row = 0; row < 200; ++row) {
        grid.SetCellText(1, row, QString::number(row));
    }
    grid.resize(200, 150);
    grid.show();
    int row = -5;
    int column = -5;
    grid.selectionModel()->clearCurrentIndex();
    EXPECT_FALSE(grid.GetFocusCell(row, column));
    EXPECT_EQ(row, -5);

    // Without the scroll flag the view stays where it is; the selection is the focus cell.
    const int top = grid.verticalScrollBar()->value();
    ASSERT_TRUE(grid.SetFocusCell(150, 1, 0));
    EXPECT_EQ(grid.verticalScrollBar()->value(), top);
    EXPECT_TRUE(grid.GetFocusCell(row, column));
    EXPECT_EQ(row, 150);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(grid.GetSelectionAreas().size(), 1u);
    EXPECT_TRUE(grid.IsCellSelected(1, 150));
    ASSERT_TRUE(grid.SetFocusCell(150, 1, CQVGridWnd::kFocusEnsureVisible));
    EXPECT_NE(grid.verticalScrollBar()->value(), top);
    EXPECT_FALSE(grid.SetFocusCell(200, 0, 0));

    ASSERT_TRUE(grid.SelectRow(3, false));
    std::vector<uint32_t> columns;
    EXPECT_EQ(grid.GetSelectedColumns(columns), 2);
    std::vector<uint32_t> rows;
    EXPECT_EQ(grid.GetSelectedRows(rows), 1);
    EXPECT_EQ(rows.front(), 3u);
    EXPECT_FALSE(grid.SelectRow(200, false));
    EXPECT_TRUE(grid.HasSelection());
}

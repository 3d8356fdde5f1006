#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <map>

#include "GridTestApp.h"
#include "ui/grid/CQVGridWnd.h"

using ywx::CQVGridWnd;

namespace {

// A grid of rows filled on demand: a row's texts are "r<row>c<column>" with the row's current
// suffix, and every call of the filler is counted by row.
class GridRowFillerTest : public ::testing::Test {
protected:
    static constexpr int kFillerColumns = 3;

    void MakeRows(int rows)
    {
        grid.SetColumnCount(kFillerColumns);
        grid.SetRowCount(rows);
        grid.ResetFilledRows(rows);
        grid.SetRowFiller([this](int row) {
            ++calls[row];
            for (int column = 0; column < kFillerColumns; ++column) {
                grid.SetCellText(column, row, Expected(column, row));
            }
        });
    }

    QString Expected(int column, int row) const
    {
        return QStringLiteral("r%1c%2").arg(row).arg(column) + suffix.value(row);
    }

    int TotalCalls() const
    {
        int total = 0;
        for (const auto& [row, count] : calls) {
            total += count;
        }
        return total;
    }

    qvtest::SGridAppReady appReady;
    CQVGridWnd grid;
    std::map<int, int> calls;
    QMap<int, QString> suffix;
};

}  // namespace

TEST_F(GridRowFillerTest, ARowIsFilledOnceWhenFirstReadAndAgainAfterItIsMarked)
{
    MakeRows(50);
    EXPECT_EQ(TotalCalls(), 0);
    EXPECT_FALSE(grid.IsRowFilled(7));

    // The view's reading and a text query fill the row first; a plain lookup makes nothing.
    EXPECT_EQ(grid.FindCell(0, 7), nullptr);
    EXPECT_EQ(grid.model()->data(grid.model()->index(7, 1)).toString(), Expected(1, 7));
    ASSERT_NE(grid.FindCell(0, 7), nullptr);
    EXPECT_EQ(grid.FindCell(0, 7)->text, Expected(0, 7));
    QString text;
    ASSERT_TRUE(grid.GetCellText(2, 30, text));
    EXPECT_EQ(text, Expected(2, 30));
    EXPECT_EQ(calls, (std::map<int, int>{{7, 1}, {30, 1}}));

    // A copy of everything makes the other rows, each once.
    const QString copied = grid.BuildSelectionText(false, 0, 0, false);
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 50);
    EXPECT_TRUE(copied.contains(Expected(2, 49)));
    EXPECT_EQ(TotalCalls(), 50);
    grid.EnsureAllRowsFilled();
    EXPECT_EQ(TotalCalls(), 50);
    for (const auto& [row, count] : calls) {
        EXPECT_EQ(count, 1) << row;
    }

    // A marked row drops its cells and shows its new texts at its next reading; only it is made
    // again.
    suffix[7] = QStringLiteral("*");
    grid.MarkRowsUnfilled(7, 7);
    EXPECT_FALSE(grid.IsRowFilled(7));
    EXPECT_TRUE(grid.IsRowFilled(8));
    ASSERT_TRUE(grid.GetCellText(0, 7, text));
    EXPECT_EQ(text, QStringLiteral("r7c0*"));
    EXPECT_EQ(calls[7], 2);
    EXPECT_EQ(TotalCalls(), 51);

    // Shrinking forgets the rows that went; rows added later were never marked.
    grid.SetRowCount(10);
    grid.SetRowCount(12);
    EXPECT_TRUE(grid.IsRowFilled(11));
    ASSERT_TRUE(grid.GetCellText(0, 11, text));
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(GridRowFillerTest, OnlyTheRowsOnScreenAreMadeByPainting)
{
    MakeRows(1000);
    grid.verticalHeader()->setDefaultSectionSize(20);
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
    grid.viewport()->repaint();
    EXPECT_TRUE(grid.IsRowFilled(0));
    EXPECT_TRUE(grid.IsRowFilled(3));
    EXPECT_FALSE(grid.IsRowFilled(999));
    EXPECT_LT(TotalCalls(), 50);
    grid.hide();
}

TEST_F(GridRowFillerTest, ReorderedRowsTakeTheirCellsAndFilledStateAlong)
{
    MakeRows(4);
    QString text;
    grid.GetCellText(0, 0, text);
    grid.GetCellText(0, 3, text);
    ASSERT_EQ(TotalCalls(), 2);

    // Rows 3, 1 and 0 in that order; row 2 goes.
    ASSERT_TRUE(grid.ReorderRows({3, 1, 0}));
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_TRUE(grid.IsRowFilled(0));
    EXPECT_FALSE(grid.IsRowFilled(1));
    EXPECT_TRUE(grid.IsRowFilled(2));
    ASSERT_NE(grid.FindCell(0, 0), nullptr);
    EXPECT_EQ(grid.FindCell(0, 0)->text, Expected(0, 3));
    EXPECT_EQ(grid.FindCell(0, 2)->text, Expected(0, 0));
    EXPECT_EQ(TotalCalls(), 2);
    // The unfilled row is made by its new number.
    ASSERT_TRUE(grid.GetCellText(0, 1, text));
    EXPECT_EQ(calls[1], 1);

    // A row named twice or outside the grid changes nothing.
    for (const std::vector<int>& bad :
         {std::vector<int>{0, 0}, std::vector<int>{3}, std::vector<int>{-1}}) {
        EXPECT_FALSE(grid.ReorderRows(bad));
        EXPECT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.FindCell(0, 0)->text, Expected(0, 3));
    }
    EXPECT_FALSE(grid.ReorderRows({0, 1, 2, 0}));
}

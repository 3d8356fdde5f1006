/*
 * Drives a live CQVGridWnd with redraw locks, key presses and mouse clicks, then checks the model,
 * focus, selection and counters it leaves. Under a lock the model's row count and the scroll bar
 * and redraw jobs wait for the outer release, unless a call such as SelectRow needs the rows
 * sooner. An ended edit goes through OnInplaceTextVerify, and ApplyEditedCellText runs either
 * inside that call or later from the event loop; CEditLogGrid listens at both points to tell the
 * two apart.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "GridTestApp.h"
#include "ui/grid/CQVGridWnd.h"

using ywx::CQVGridWnd;

namespace {

class GridLockTest : public ::testing::Test {
protected:
    // Must stay above the grid: members are built in order of declaration, and a widget needs the
    // application to exist first.
    qvtest::SGridAppReady appReady;
    CQVGridWnd grid;
};

// Where the centre of a cell is on the grid's viewport.
QPoint GridCellCentre(const CQVGridWnd& grid, int column, int row)
{
    // The grid's own calls mostly take column before row, but a Qt model index takes row first, so
    // the two swap here.
    return grid.visualRect(grid.model()->index(row, column)).center();
}

// A grid that records the edits that reach it.
class CEditLogGrid final : public CQVGridWnd {
public:
    void ApplyEditedCellText(const ywx::CEditedCellText& record) override
    {
        log.push_back(record.initialText + QStringLiteral("->") + record.newText);
        CQVGridWnd::ApplyEditedCellText(record);
    }
    QStringList log;
    QString textWhenVerified;

protected:
    bool OnInplaceTextVerify(int column, int row, const QString& initialText,
                             const QString& newText, bool endEdit) override
    {
        // The base call comes first so that the cell is read after it: an unposted edit has been
        // written by then, a posted one has not. The position must hold a cell, since the result
        // of FindCell is used unchecked.
        const bool accepted =
            CQVGridWnd::OnInplaceTextVerify(column, row, initialText, newText, endEdit);
        textWhenVerified = FindCell(column, row)->text;
        return accepted;
    }
};

}  // namespace

TEST_F(GridLockTest, NestedLocksReplayEachJobOnceAtTheOuterRelease)
{
    // Work done before the lock may already have moved the counters, so the checks below compare
    // against these values and not against zero.
    const int scrollBars = grid.GetScrollBarUpdateCount();
    const int redraws = grid.GetRedrawCount();
    {
        CQVGridWnd::CRedrawLock outer(&grid);
        EXPECT_TRUE(grid.IsRedrawLocked());
        EXPECT_FALSE(grid.updatesEnabled());
        {
            CQVGridWnd::CRedrawLock inner(&grid);
            for (int row = 0; row < 10; ++row) {
                // Rows 0 to 9 go to columns 0, 1, 2 in turn, which gives 10 rows by 3 columns; row
                // 9 lands in column 0, as 9 % 3 is 0.
                grid.SetCellText(row % 3, row, QString::number(row));
            }
            EXPECT_EQ(grid.model()->rowCount(), 0) << "the view learns of the rows at the end";
        }
        EXPECT_TRUE(grid.IsRedrawLocked()) << "the inner release replays nothing";
        EXPECT_EQ(grid.GetScrollBarUpdateCount(), scrollBars);
        EXPECT_EQ(grid.GetRedrawCount(), redraws);
        // Ten writes leave just two flags, which is why the outer release adds one to each counter
        // and not ten.
        EXPECT_EQ(grid.GetPendingWork(),
                  uint32_t{CQVGridWnd::kPendingScrollBars | CQVGridWnd::kPendingRedraw});
    }
    EXPECT_FALSE(grid.IsRedrawLocked());
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ(grid.GetScrollBarUpdateCount(), scrollBars + 1);
    EXPECT_EQ(grid.GetRedrawCount(), redraws + 1);
    EXPECT_EQ(grid.GetPendingWork(), 0u);
    EXPECT_EQ(grid.model()->rowCount(), 10);
    EXPECT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->data(grid.model()->index(9, 0)).toString(), QStringLiteral("9"));
}

TEST_F(GridLockTest, ShrinkAndRegrowUnderALockReachTheView)
{
    // Written before the lock, so the view already knows a 5 x 5 grid when the shrinking starts.
    grid.SetCellText(4, 4, QStringLiteral("old"));
    {
        CQVGridWnd::CRedrawLock lock(&grid);
        grid.SetColumnCount(1);
        grid.SetRowCount(2);
        // The cut to 1 column and 2 rows is undone only as far as this cell needs: column 2 and
        // row 3 make 3 columns and 4 rows. The old cell at (4, 4) stays gone.
        grid.SetCellText(2, 3, QStringLiteral("new"));
        // Selecting needs the view to know the rows: it learns of them on the spot.
        EXPECT_TRUE(grid.SelectRow(3, false));
    }
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.FindCell(4, 4), nullptr);
    std::vector<uint32_t> rows;
    EXPECT_EQ(grid.GetSelectedRows(rows), 1);
}

TEST_F(GridLockTest, ALockThatOutlivesItsGridDoesNothing)
{
    // On the heap, so that it can be deleted while both locks are still in scope; their
    // destructors run after it.
    auto* doomed = new CQVGridWnd;
    CQVGridWnd::CRedrawLock lock(doomed);
    CQVGridWnd::CRedrawLock none(nullptr);
    doomed->SetCellText(0, 0, QStringLiteral("x"));
    delete doomed;
    SUCCEED() << "the locks' destructors must not touch the deleted grid";
}

TEST_F(GridLockTest, TabWalksTheCellsAndWrapsToTheFirst)
{
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            grid.SetCellText(column, row, QStringLiteral("c"));
        }
    }
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    struct SCase {
        int row;
        int column;
        int expectedRow;
        int expectedColumn;
    };
    // In turn: a step to the right, the end of row 0 going on to row 1, and the last cell going
    // back to the first.
    const SCase cases[] = {{0, 0, 0, 1}, {0, 2, 1, 0}, {1, 2, 0, 0}};
    for (const SCase& c : cases) {
        ASSERT_TRUE(grid.SetFocusCell(c.row, c.column, 0));
        QTest::keyClick(&grid, Qt::Key_Tab);
        int row = -1;
        int column = -1;
        ASSERT_TRUE(grid.GetFocusCell(row, column));
        EXPECT_EQ(row, c.expectedRow) << c.row << "," << c.column;
        EXPECT_EQ(column, c.expectedColumn) << c.row << "," << c.column;
        EXPECT_TRUE(grid.IsCellSelected(column, row));
        // A single area shows that Tab replaces the selection and does not add to it.
        EXPECT_EQ(grid.GetSelectionAreas().size(), 1u);
    }
}

TEST_F(GridLockTest, AClickBesideTheCellsClearsFocusAndSelection)
{
    // One cell at (1, 1) makes a 2 x 2 grid, so the click below at column 1, row 0 hits a position
    // that was never given a text.
    grid.SetCellText(1, 1, QStringLiteral("b"));
    grid.resize(300, 300);
    grid.show();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, GridCellCentre(grid, 1, 0));
    int row = -1;
    int column = -1;
    ASSERT_TRUE(grid.GetFocusCell(row, column)) << "a click on a cell keeps a focus";
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);
    EXPECT_TRUE(grid.HasSelection());

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, 280));
    EXPECT_FALSE(grid.GetFocusCell(row, column));
    EXPECT_FALSE(grid.HasSelection());
}

TEST_F(GridLockTest, AnEndedEditReachesTheCellThroughTheEventLoopOrAtOnce)
{
    for (const bool post : {true, false}) {
        CEditLogGrid editing;
        editing.SetPostEdits(post);
        editing.setEditTriggers(QAbstractItemView::DoubleClicked);
        editing.SetCellText(0, 0, QStringLiteral("old"));
        editing.resize(300, 200);
        editing.show();
        const QPoint centre = GridCellCentre(editing, 0, 0);
        QTest::mouseClick(editing.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(editing.viewport(), Qt::LeftButton, {}, centre);
        auto* editor = editing.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << post;
        // Typing then replaces the old text and is not added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("new"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Waiting runs the event loop, which a posted write-back needs in order to arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editing.log.isEmpty(); })) << post;
        // Posted, the write-back comes after the verification has returned.
        EXPECT_EQ(editing.textWhenVerified, post ? QStringLiteral("old") : QStringLiteral("new"))
            << post;
        // The log entry and the write happen in one ApplyEditedCellText call, so a filled log
        // means the cell is already written.
        EXPECT_EQ(editing.FindCell(0, 0)->text, QStringLiteral("new")) << post;
        EXPECT_EQ(editing.log, QStringList{QStringLiteral("old->new")}) << post;
    }
}

TEST_F(GridLockTest, AnEditQueuedForADestroyedGridIsDropped)
{
    auto* editing = new CEditLogGrid;
    editing->SetCellText(0, 0, QStringLiteral("old"));
    // Setting the model's data stands in for an editor; no events run between this and the delete,
    // so a queued write-back is still waiting when the grid goes.
    editing->model()->setData(editing->model()->index(0, 0), QStringLiteral("new"));
    delete editing;
    QCoreApplication::processEvents();
    SUCCEED() << "the queued write-back must not reach the deleted grid";
}

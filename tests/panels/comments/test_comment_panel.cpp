/*
 * Drives a comments panel through fake application, view and model objects and checks its grid,
 * toolbar, clipboard, export text and printed page. The fixture builds a project, a chart and
 * three boxes; a test puts drawings into the chart and then calls NotifyActive, at which the panel
 * reads the chart and fills its rows. Later edits to the fakes reach the grid through
 * BroadcastChange with an update record, so a test changes the model first and broadcasts
 * afterwards. Drawings point at boxes without owning them, which fixes the order in which the
 * fixture takes things down.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <vector>

#include "../SidePanelFakes.h"
#include "SpreadsheetOpenCatcher.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/XChPerson.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "panels/comments/CCommentControlNew.h"
#include "panels/comments/CCommentPanel.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CQVStaticToolBar.h"
#include "util/CSysInfo.h"

namespace {

using ywx::CCommentControlNew;
using ywx::CCommentPanel;
using ywx::XPtr;

// Reads its display name from m_name at each call, so a test renames the sub-chart by assigning
// the field. The grid shows the new name once an update makes it read again.
class CComSubChart final : public qvtest::CFakeEntity<ywx::XChSubChart> {
public:
    using CFakeEntity::CFakeEntity;
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }
    QString m_name;
};

// A person reduced to a name. The lookups below answer false and leave their out argument as it
// was, so a caller has to go by the return value.
class CComPerson final : public qvtest::CFakeEntity<ywx::XChPerson> {
public:
    using CFakeEntity::CFakeEntity;
    int64_t GetStorageKey() override { return ywx::kNoStorageKey; }
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }
    bool GetScenario(XPtr<ywx::XChScenario>&) override { return false; }
    bool GetRecords(XPtr<ywx::XIterator>&) override { return false; }
    void GetFieldValues(XPtr<ywx::XIterator>&) override {}
    bool FindFieldValue(int32_t, XPtr<ywx::XChFieldVal>&) override { return false; }
    bool GetLinkSources(XPtr<ywx::XIterator>&) override { return false; }
    bool GetLinkTarget(XPtr<ywx::XChPerson>&) override { return false; }
    bool IsAbsentFrom(ywx::CDataUnknown*) override { return false; }
    bool IsInStagingArea(ywx::CDataUnknown*) override { return false; }
    bool FindStagingAreaItem(ywx::CDataUnknown*, XPtr<ywx::XChStagingAreaItem>&) override
    {
        return false;
    }
    QString m_name;
};

class CComRecord final : public qvtest::CFakeEntity<ywx::XChRecord> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetHierarchy(XPtr<ywx::XChHierarchy>&) override { return false; }
    bool GetScenario(XPtr<ywx::XChScenario>&) override { return false; }
    // Assigns the out pointer even when there is no person, so a result left from an earlier call
    // is cleared and agrees with the false that is returned.
    bool GetPerson(XPtr<ywx::XChPerson>& out) override
    {
        out = XPtr<ywx::XChPerson>(m_person.Get());
        return m_person.Get() != nullptr;
    }
    XPtr<CComPerson> m_person;
};

// A box in a sub-chart (or in none) showing a record (or none).
class CComBox final : public ywx::CObj, public ywx::XChPosition {
public:
    // A null out is allowed: the caller then learns only whether there is a sub-chart. The cast
    // selects the CDataUnknown base before the conversion to XObj, and a null sub-chart stays null
    // through it.
    bool GetSubChart(XPtr<ywx::XObj>* out) override
    {
        if (out) {
            *out = XPtr<ywx::XObj>(static_cast<ywx::CDataUnknown*>(m_subChart.Get()));
        }
        return m_subChart.Get() != nullptr;
    }
    bool GetRecord(XPtr<ywx::XChRecord>* out) override
    {
        if (out) {
            *out = XPtr<ywx::XChRecord>(m_record.Get());
        }
        return m_record.Get() != nullptr;
    }
    // Null stands for a box outside any sub-chart; the grid then writes "--invalid name--" in the
    // first column.
    XPtr<CComSubChart> m_subChart;
    // Null, or a record whose person is null, leaves the Name cell empty.
    XPtr<CComRecord> m_record;
};

// A drawing whose kind and anchor are chosen freely, so that a test can make both comments that
// belong in the list and drawings that must be kept out of it.
class CComDrawing final : public qvtest::CFakeEntity<ywx::XChDrawing> {
public:
    CComDrawing(int32_t kind, ywx::XObj* anchor, int32_t anchorKind)
        : CFakeEntity(nullptr, 1, ywx::kTypeDrawing),
          m_kind(kind),
          m_anchorKind(anchorKind),
          m_anchor(anchor)
    {
    }
    int32_t GetDrawingType() override { return m_kind; }
    bool GetDrawingStyle(ywx::CDrawingStyle& style) override
    {
        // Replaces the caller's mask instead of adding to it: after the call just the anchor and
        // the drawing kind count as filled in.
        style.mask = ywx::CDrawingStyle::kMaskAnchor | ywx::CDrawingStyle::kMaskDrawingKind;
        style.drawingKind = m_kind;
        style.anchorKind = m_anchorKind;
        style.anchor = XPtr<ywx::XObj>(m_anchor);
        return true;
    }
    void GetExtraText3(QString& out) override { out = m_author; }
    // Gives the same m_text as GetPlainText. A test that stores RTF markup there gets the markup
    // from both, so the two cannot be told apart by their plain words.
    bool GetRichText(ywx::XVariant& out, int32_t) override
    {
        out.SetString(m_text);
        return true;
    }
    bool GetPlainText(ywx::XVariant& out, int32_t) override
    {
        out.SetString(m_text);
        return true;
    }
    // One fixed font for every comment keeps row heights predictable. The row height test asks a
    // drawing for this same style to work out the height it expects.
    bool GetTextStyle(ywx::CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        // Negative, as in a Windows LOGFONT: the size is that of the characters, without the
        // internal leading of the line.
        style.logFont.lfHeight = -10;
        style.logFont.lfWeight = 400;
        style.wordWrap = 1;
        style.mask = ywx::CTextStyle::kMaskFaceName | ywx::CTextStyle::kMaskHeight |
                     ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskWordWrap;
        return true;
    }
    int32_t m_kind;
    int32_t m_anchorKind;
    // Not owned. Whoever makes the drawing must keep the box or chart alive until the drawing is
    // gone.
    ywx::XObj* m_anchor;
    QString m_author;
    QString m_text;
};

class CComChart final : public qvtest::CFakeEntity<ywx::XChart> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int64_t GetStorageKey() override { return ywx::kNoStorageKey; }
    // Hands out every drawing in insertion order, lines and unanchored comments included, so
    // choosing the rows is left to the caller. An empty chart returns false but still sets out to
    // an empty iterator.
    bool GetAnchoredDrawings(XPtr<ywx::XIterator>& out) override
    {
        XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const XPtr<CComDrawing>& drawing : m_drawings) {
            list->Add(drawing.Get());
        }
        list->Reset();
        out = XPtr<ywx::XIterator>(list.Get());
        return !m_drawings.empty();
    }
    // Appends a comment anchored to a box. The chart keeps ownership: the returned pointer is for
    // use while the entry stays in m_drawings, and a pop_back or clear there may end it.
    CComDrawing* AddComment(ywx::XObj* anchor, const QString& author, const QString& text)
    {
        m_drawings.emplace_back(
            new CComDrawing(ywx::kDrawingComment, anchor, ywx::CDrawingStyle::kAnchorPosition));
        m_drawings.back()->m_author = author;
        m_drawings.back()->m_text = text;
        return m_drawings.back().Get();
    }
    std::vector<XPtr<CComDrawing>> m_drawings;
};

// An editor elsewhere that may refuse to end its edit.
class CComOtherEditor final : public ywx::IQVEditor {
public:
    bool BeginEdit(ywx::XChartApp*) override { return true; }
    bool EndEdit(ywx::XChartApp*) override { return true; }
    bool IsEditing() override { return true; }
};

// Takes the column before the row, as GetCellText does; RowPoint takes the row first, so the two
// are easily mixed up.
QString GridText(CCommentControlNew& grid, int column, int row)
{
    QString text;
    grid.GetCellText(column, row, text);
    return text;
}

// A point in viewport coordinates for a mouse click, 5 pixels inside the column's left edge and
// half way down the row. A row that starts at 19 and is 19 high gives y = 19 + 9 = 28. The row has
// to be scrolled into view for the click to land on it.
QPoint RowPoint(CCommentControlNew& grid, int row, int column = 1)
{
    return QPoint(grid.columnViewportPosition(column) + 5,
                  grid.rowViewportPosition(row) + grid.rowHeight(row) / 2);
}

// Sorted, so that a test compares which rows are selected and does not depend on the order in
// which the grid reports them.
std::vector<int> SelectedRows(CCommentControlNew& grid)
{
    std::vector<uint32_t> rows;
    grid.GetSelectedRows(rows);
    std::vector<int> out(rows.begin(), rows.end());
    std::sort(out.begin(), out.end());
    return out;
}

class CommentPanelTest : public qvtest::CProjectTest {
protected:
    // Sets up the model and the view but leaves m_app.m_view null. The panel therefore starts with
    // nothing to show, and a test decides by NotifyActive when it first sees the chart.
    CommentPanelTest()
    {
        qvtest::EnsureWidgetTestApp();
        ywx::RichTextStartup(true);
        m_project = MakeProject();
        m_chart = XPtr<CComChart>(new CComChart(m_project.Get(), 1, ywx::kTypeChart));
        m_sales = XPtr<CComSubChart>(new CComSubChart(nullptr, 5, ywx::kTypeSubChart));
        m_sales->m_name = QStringLiteral("Sales");
        m_person = XPtr<CComPerson>(new CComPerson(nullptr, 7, ywx::kTypePerson));
        m_person->m_name = QStringLiteral("Ann Lee");
        for (int i = 0; i < 3; ++i) {
            m_boxes.emplace_back(new CComBox);
        }
        // Box 0: in Sales with Ann Lee; box 1: in no sub-chart, no person; box 2: Sales, a
        // record without person.
        m_boxes[0]->m_subChart = m_sales;
        m_boxes[0]->m_record = XPtr<CComRecord>(new CComRecord(nullptr, 8, ywx::kTypeRecord));
        m_boxes[0]->m_record->m_person = m_person;
        m_boxes[2]->m_subChart = m_sales;
        m_boxes[2]->m_record = XPtr<CComRecord>(new CComRecord(nullptr, 9, ywx::kTypeRecord));
        m_view.m_chart = m_chart.Get();
        m_view.m_project = m_project.Get();
        // Made without a parent, so no other widget deletes it and the destructor has to.
        m_panel = new CCommentPanel(nullptr);
        EXPECT_TRUE(m_panel->Create(&m_app, nullptr));
        // Wide enough for the four columns, which take 100 + 100 + 100 + 200 = 500 pixels, so that
        // clicks aimed by RowPoint fall on visible cells.
        m_panel->resize(700, 400);
        m_panel->show();
    }
    ~CommentPanelTest() override
    {
        // The panel goes first, while the application it is registered with and the model it shows
        // still exist. Drawings go before the boxes they point at, and the chart before its
        // project. The rich edit helpers are freed last, when no panel is left to use them.
        delete m_panel;
        m_chart->m_drawings.clear();
        m_boxes.clear();
        m_chart.ResetObjectPtr();
        m_project.ResetObjectPtr();
        ywx::FreeThreadAuxRichEdits();
    }

    // Three comments on boxes, with a line and a shape and comments on other things between.
    void MakeComments()
    {
        // Six drawings go in and three rows come out. The order matters to callers: front() is
        // Joe's "Check" and becomes row 0, while "Vacant" and "New hire" are entries 4 and 5 but
        // rows 1 and 2. The panel is not told, so NotifyActive has to follow.
        m_chart->AddComment(m_boxes[0].Get(), QStringLiteral("Joe"), QStringLiteral("Check"));
        // Each of the next three fails one condition for a row: this one sits on a box but is a
        // line, the second is a comment without an anchor, the third a comment anchored to the
        // chart itself.
        m_chart->m_drawings.emplace_back(new CComDrawing(ywx::kDrawingLine, m_boxes[0].Get(),
                                                         ywx::CDrawingStyle::kAnchorPosition));
        m_chart->m_drawings.emplace_back(
            new CComDrawing(ywx::kDrawingComment, nullptr, ywx::CDrawingStyle::kAnchorNone));
        m_chart->m_drawings.emplace_back(new CComDrawing(ywx::kDrawingComment, m_chart.Get(),
                                                         ywx::CDrawingStyle::kAnchorClass0));
        m_chart->AddComment(m_boxes[1].Get(), QStringLiteral("Sue"), QStringLiteral("Vacant"));
        m_chart->AddComment(m_boxes[2].Get(), QStringLiteral("Joe"), QStringLiteral("New hire"));
    }
    CCommentControlNew& Grid() { return *m_panel->GetGrid(); }

    qvtest::CSidePanelAppFirst m_appFirst;
    qvtest::CSidePanelApp m_app;
    qvtest::CSidePanelView m_view;
    XPtr<ywx::CProject> m_project;
    XPtr<CComChart> m_chart;
    XPtr<CComSubChart> m_sales;
    XPtr<CComPerson> m_person;
    std::vector<XPtr<CComBox>> m_boxes;
    CCommentPanel* m_panel = nullptr;
};

TEST_F(CommentPanelTest, TheListHasFourColumnsBesideARowHeaderColumn)
{
    CCommentControlNew& grid = Grid();
    QStringList headers;
    std::vector<int> widths;
    for (int column = 0; column < grid.GetColumnCount(); ++column) {
        QString text;
        grid.GetColumnHeaderText(column, text);
        headers << text;
        widths.push_back(grid.columnWidth(column));
    }
    EXPECT_EQ(headers, (QStringList{"Sub-chart", "Name", "Author", "Comment"}));
    EXPECT_EQ(widths, (std::vector<int>{100, 100, 100, 200}));
    // The row header is the table's vertical header and is not counted by GetColumnCount, so
    // column 0 is the sub-chart and column 3 the comment.
    EXPECT_EQ(grid.verticalHeader()->width(), CCommentControlNew::kRowHeaderWidth);
    EXPECT_FALSE(grid.GetIcon(CCommentControlNew::kRowHeaderImage).isNull());
    // The reader offers no comment editing: no Insert, Delete or the separator before them.
    std::vector<int> buttons;
    // A button is known by the command number in its action's data, and a separator is written as
    // 0. The expected list holds no 0, so a separator anywhere in the toolbar fails the
    // comparison.
    for (QAction* action : m_panel->GetToolBar()->actions()) {
        buttons.push_back(action->isSeparator() ? 0 : action->data().toInt());
    }
    EXPECT_EQ(buttons, (std::vector<int>{13109, 13110, 13118, 13111, 13112, 13115, 13116}));
}

TEST_F(CommentPanelTest, RowsListTheCommentsOnBoxesInTheChartsOrder)
{
    MakeComments();
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    // Row 1 has neither sub-chart nor record: the first gives a placeholder text, the second an
    // empty cell. Row 2 has a record without a person and shows the same empty name.
    const std::vector<QStringList> expected = {
        {"Sales", "Ann Lee", "Joe", "Check"},
        {"--invalid name--", "", "Sue", "Vacant"},
        {"Sales", "", "Joe", "New hire"},
    };
    for (int row = 0; row < 3; ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column) {
            cells << GridText(grid, column, row);
        }
        EXPECT_EQ(cells, expected[static_cast<size_t>(row)]) << row;
    }
    ASSERT_NE(grid.GetRichCell(1), nullptr);
    EXPECT_EQ(grid.GetRichCell(1)->GetRichText(), QStringLiteral("Vacant"));
    EXPECT_EQ(grid.GetEntries()[1].position.Get(), m_boxes[1].Get());
    // Cells compare by their text, "Check" before "New hire"; comparing with no cell at all gives
    // -1.
    EXPECT_LT(grid.GetRichCell(0)->Compare(grid.GetRichCell(2)), 0);
    EXPECT_EQ(grid.GetRichCell(0)->Compare(nullptr), -1);
}

TEST_F(CommentPanelTest, ShortCommentsTakeNineteenPixelsAndLongOnesTheirMeasuredHeight)
{
    MakeComments();
    // 20 characters repeated 20 times make 400, far more than fits on one line of a 200 pixel
    // column. The text is set before NotifyActive because the rows are measured when the list is
    // filled.
    const QString longText = QString(QStringLiteral("a long comment line ")).repeated(20);
    m_chart->m_drawings.front()->m_text = longText;
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    ywx::CTextStyle style(ywx::CTextStyle::kAllFieldsMask);
    m_chart->m_drawings.front()->GetTextStyle(style);
    QSize size;
    // 200 is the width of the comment column, and the row adds 2 pixels to the height measured for
    // it.
    ASSERT_TRUE(ywx::MeasureRichText(style, longText, 200, 0, size));
    // Makes sure that the long text really exceeds the minimum; otherwise the next check could
    // pass on the minimum height alone.
    EXPECT_GT(size.height() + 2, CCommentControlNew::kMinRowHeight);
    EXPECT_EQ(grid.rowHeight(0), size.height() + 2);
    EXPECT_EQ(grid.rowHeight(1), CCommentControlNew::kMinRowHeight);
}

TEST_F(CommentPanelTest, StepsMoveTheFocusAndShowTheCommentsBox)
{
    MakeComments();
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    // No row has the focus yet, so there is nothing to step from and Next is off although three
    // rows exist.
    EXPECT_FALSE(m_panel->GetCommandState(CCommentPanel::kCmdNextComment).enabled);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, RowPoint(grid, 0));
    // The click itself sends the view to the box, before any step command runs.
    EXPECT_EQ(m_view.m_wentTo, std::vector<ywx::XObj*>{m_boxes[0].Get()});
    EXPECT_FALSE(m_view.m_lastKeepZoom);
    EXPECT_TRUE(m_view.m_lastAnnounce);
    EXPECT_FALSE(m_panel->FindAction(CCommentPanel::kCmdPreviousComment)->isEnabled());
    EXPECT_TRUE(m_panel->FindAction(CCommentPanel::kCmdNextComment)->isEnabled());

    // From row 0 two steps reach row 2. Each also moves the view, so with the click m_wentTo holds
    // 1 + 2 = 3 entries.
    EXPECT_TRUE(m_panel->RunCommand(CCommentPanel::kCmdNextComment));
    EXPECT_TRUE(m_panel->RunCommand(CCommentPanel::kCmdNextComment));
    int row = -1;
    int column = -1;
    ASSERT_TRUE(grid.GetFocusCell(row, column));
    EXPECT_EQ(row, 2);
    // A step puts the focus in the comment column, although the click before it was in column 1.
    EXPECT_EQ(column, CCommentControlNew::kColumnComment);
    EXPECT_EQ(m_view.m_wentTo.back(), m_boxes[2].Get());
    EXPECT_EQ(m_view.m_wentTo.size(), 3u);
    // The last row: Next is off and does nothing.
    EXPECT_FALSE(m_panel->FindAction(CCommentPanel::kCmdNextComment)->isEnabled());
    EXPECT_FALSE(m_panel->RunCommand(CCommentPanel::kCmdNextComment));
    EXPECT_TRUE(m_panel->RunCommand(CCommentPanel::kCmdPreviousComment));
    ASSERT_TRUE(grid.GetFocusCell(row, column));
    EXPECT_EQ(row, 1);
}

TEST_F(CommentPanelTest, ClicksSelectWholeRowsWithCtrlAndShiftAsExpected)
{
    MakeComments();
    m_chart->AddComment(m_boxes[0].Get(), QStringLiteral("Al"), QStringLiteral("Fourth"));
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, RowPoint(grid, 1));
    EXPECT_EQ(SelectedRows(grid), std::vector<int>{1});
    // Selection covers whole rows: one row of four columns gives 4 indexes.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(grid, 3));
    EXPECT_EQ(SelectedRows(grid), (std::vector<int>{1, 3}));
    // Ctrl on a selected row keeps the selection as it is.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(grid, 1));
    EXPECT_EQ(SelectedRows(grid), (std::vector<int>{1, 3}));
    // Shift extends from the focus row, which Ctrl left at row 1.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(grid, 2));
    // The range 1 to 2 replaces the old selection, so row 3, added by Ctrl, drops out.
    EXPECT_EQ(SelectedRows(grid), (std::vector<int>{1, 2}));
    int row = -1;
    int column = -1;
    ASSERT_TRUE(grid.GetFocusCell(row, column));
    EXPECT_EQ(row, 2);
    // The click was in column 1, but the focus is put at the start of the row.
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(m_panel->GetCommandState(CCommentPanel::kCmdCopy).enabled);
    EXPECT_TRUE(m_panel->RunCommand(CCommentPanel::kCmdCopy));
    // Copy writes the selected rows in grid order, with tabs between cells and a line end after
    // every row, the last included. Unlike the export it has no header line. Empty names still
    // take their tab, so columns stay aligned when pasted.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("--invalid name--\t\tSue\tVacant\r\nSales\t\tJoe\tNew hire\r\n"));
}

TEST_F(CommentPanelTest, AClickWaitsForAnEditElsewhereThatWillNotEnd)
{
    MakeComments();
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    CComOtherEditor other;
    m_app.m_editor = &other;
    // Makes SetActiveEditor keep the other editor and return it, which tells the grid that the
    // edit goes on. The click is then dropped without a selection, after exactly one request.
    m_app.m_editorKeeps = true;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, RowPoint(grid, 1));
    EXPECT_TRUE(SelectedRows(grid).empty());
    EXPECT_EQ(m_app.m_endRequests, 1);
    // Now the request replaces the editor, and the same click selects the row.
    m_app.m_editorKeeps = false;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, RowPoint(grid, 1));
    EXPECT_EQ(SelectedRows(grid), std::vector<int>{1});
}

TEST_F(CommentPanelTest, ChangesRefillRenameOrRewriteOnlyForTheShownProject)
{
    MakeComments();
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    const XPtr<ywx::CProject> other = MakeProject();
    // The measure count shows whether rows were filled again, which the row count cannot show when
    // the content is unchanged.
    const int measured = grid.GetMeasureCount();

    // Activating the same chart again does nothing.
    m_app.NotifyActive(&m_view);
    EXPECT_EQ(grid.GetMeasureCount(), measured);

    // All three changes are made before any update is sent. Each block below then shows which of
    // them its kind of update brings in, and the row count stays at 3 until drawings are reported.
    m_chart->AddComment(m_boxes[1].Get(), QStringLiteral("Max"), QStringLiteral("Added"));
    m_sales->m_name = QStringLiteral("Sales EU");
    m_person->m_name = QStringLiteral("Ann Smith");
    {
        // Another project's drawings changed: nothing here.
        qvtest::CSidePanelUpdate update(qvtest::SidePanelProjectObject(other.Get()));
        // The drawing does belong to the shown chart; the record differs only in its project, so
        // it is the project that makes the panel ignore it.
        update.m_flagged[ywx::kTypeDrawing] = {m_chart->m_drawings.back().Get()};
        m_app.BroadcastChange(update);
        EXPECT_EQ(grid.GetRowCount(), 3);
    }
    {
        // Persons changed: the rows are written again from the same entries.
        qvtest::CSidePanelUpdate update(qvtest::SidePanelProjectObject(m_project.Get()));
        update.m_flagged[ywx::kTypePerson] = {m_person.Get()};
        m_app.BroadcastChange(update);
        EXPECT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(GridText(grid, 1, 0), QStringLiteral("Ann Smith"));
    }
    {
        // A sub-chart changed: its name is read again.
        qvtest::CSidePanelUpdate update(qvtest::SidePanelProjectObject(m_project.Get()));
        update.m_flagged[ywx::kTypeSubChart] = {m_sales.Get()};
        m_app.BroadcastChange(update);
        EXPECT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(GridText(grid, 0, 0), QStringLiteral("Sales EU"));
    }
    {
        // Drawings changed, whatever their change flags: the list is collected again.
        qvtest::CSidePanelUpdate update(qvtest::SidePanelProjectObject(m_project.Get()));
        update.m_flagged[ywx::kTypeDrawing] = {m_chart->m_drawings.back().Get()};
        m_app.BroadcastChange(update);
        // 3 rows plus the comment added above make 4, and being last in the chart it becomes row
        // 3.
        EXPECT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(GridText(grid, 3, 3), QStringLiteral("Added"));
    }
    {
        // A deleted box goes with its comments.
        m_chart->m_drawings.pop_back();
        qvtest::CSidePanelUpdate update(qvtest::SidePanelProjectObject(m_project.Get()));
        update.m_deleted[ywx::kTypePosition] = {m_boxes[1].Get()};
        m_app.BroadcastChange(update);
        EXPECT_EQ(grid.GetRowCount(), 3);
    }
}

TEST_F(CommentPanelTest, TheGridShowsWhileAProjectIsShownAndClosingEmptiesIt)
{
    CCommentControlNew& grid = Grid();
    // The panel is shown but no project is, so the grid stays hidden.
    EXPECT_FALSE(grid.isVisible());
    m_app.NotifyActive(&m_view);
    // A chart without comments: an empty list that stays visible.
    EXPECT_TRUE(m_panel->IsSyncPending());
    // Showing or hiding the grid waits for the event loop, while rows are filled at once. That is
    // why the visibility checks come after processEvents and the row checks need none.
    QApplication::processEvents();
    EXPECT_FALSE(m_panel->IsSyncPending());
    EXPECT_TRUE(grid.isVisible());
    EXPECT_EQ(grid.GetRowCount(), 0);

    MakeComments();
    CComChart* first = m_chart.Get();
    // Belongs to the same project, so the row counts 1 and then 3 show that a change of chart
    // alone fills the list again.
    XPtr<CComChart> second(new CComChart(m_project.Get(), 2, ywx::kTypeChart));
    second->AddComment(m_boxes[0].Get(), QStringLiteral("Zed"), QStringLiteral("Other"));
    m_view.m_chart = second.Get();
    m_app.NotifyActive(&m_view);
    EXPECT_EQ(grid.GetRowCount(), 1);
    m_view.m_chart = first;
    m_app.NotifyActive(&m_view);
    EXPECT_EQ(grid.GetRowCount(), 3);

    m_app.BroadcastProjectClosing(qvtest::SidePanelProjectObject(m_project.Get()));
    // Set directly, with no notice to the panel, so that no view is active when the waiting events
    // run. The rows and the chart pointer are already cleared by the closing notice.
    m_app.m_view = nullptr;
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetChart(), nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(grid.isVisible());
    // Releases the drawing while the box it points at still exists, in the same order as the
    // fixture's destructor.
    second->m_drawings.clear();
}

TEST_F(CommentPanelTest, SendExportsEveryRowBelowOneHeaderLine)
{
    MakeComments();
    m_app.NotifyActive(&m_view);
    // No row is selected here, and still all three are written: the export does not depend on the
    // selection.
    EXPECT_EQ(m_panel->BuildExportText(), QStringLiteral("Sub-chart\tName\tAuthor\tComment\r\n"
                                                         "Sales\tAnn Lee\tJoe\tCheck\r\n"
                                                         "--invalid name--\t\tSue\tVacant\r\n"
                                                         "Sales\t\tJoe\tNew hire\r\n"));
    // Without a spreadsheet program the command is off; with one it reaches the writer.
    ywx::CSysInfo& info = ywx::GetSysInfo();
    // The system information is shared by the whole process, so the old value is put back at the
    // end. Only EXPECT checks stand in between, because a failing ASSERT would leave the test
    // before the value is restored.
    const int32_t version = info.excelVersion;
    info.excelVersion = 0;
    EXPECT_FALSE(m_panel->GetCommandState(CCommentPanel::kCmdSendToExcel).enabled);
    info.excelVersion = 16;
    {
        // Both catchers must exist before the command runs. A message box would otherwise wait in
        // its modal loop for an answer; the catcher closes it and keeps its text, so an empty list
        // means that none appeared.
        qvtest::CSidePanelMessageCatcher messages;
        qvtest::CSpreadsheetOpenCatcher spreadsheet;
        EXPECT_TRUE(m_panel->RunCommand(CCommentPanel::kCmdSendToExcel));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_TRUE(spreadsheet.OpenedOneWorkbook());
    }
    info.excelVersion = version;
}

TEST_F(CommentPanelTest, HiddenPrintingStaysUnavailable)
{
    MakeComments();
    m_app.NotifyActive(&m_view);
    m_panel->HidePrintCommands();
    EXPECT_TRUE(m_panel->IsPrintingHidden());
    // The actions are gone from the panel, not merely disabled, so FindAction returns null. Page
    // setup is checked by its command state.
    EXPECT_EQ(m_panel->FindAction(CCommentPanel::kCmdPrint), nullptr);
    EXPECT_EQ(m_panel->FindAction(CCommentPanel::kCmdPrintPreview), nullptr);
    EXPECT_FALSE(m_panel->CanPrint());
    EXPECT_FALSE(m_panel->GetCommandState(CCommentPanel::kCmdPageSetup).enabled);
    // Export is hidden by a call of its own; hiding the print commands is not what removes it.
    m_panel->HideExportCommand();
    EXPECT_EQ(m_panel->FindAction(CCommentPanel::kCmdSendToExcel), nullptr);
}

TEST_F(CommentPanelTest, PrintedCommentsKeepTheirFormattingInTheCommentColumn)
{
    // Red text: the formatting shows on paper as on the screen, not the plain text in black.
    m_chart->AddComment(m_boxes[0].Get(), QStringLiteral("Joe"),
                        QStringLiteral("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}"
                                       "\\cf1 Red words in bold\\par}"));
    m_app.NotifyActive(&m_view);
    CCommentControlNew& grid = Grid();
    ASSERT_EQ(grid.GetRowCount(), 1);
    // A page at twice the screen's resolution: the grid's pixels print at their size.
    QImage page(1600, 1200, QImage::Format_RGB32);
    page.setDotsPerMeterX(page.dotsPerMeterX() * 2);
    page.setDotsPerMeterY(page.dotsPerMeterY() * 2);
    page.fill(Qt::white);
    // Splits the grid into pages for this paint device. It comes before drawing, since
    // DrawPreparedPage takes an index into the prepared pages.
    ASSERT_TRUE(grid.PreparePrintPages(page, false));
    ASSERT_GE(grid.PreparedPageCount(), 1);
    {
        // The block ends the painter before the pixels of the image are read.
        QPainter painter(&page);
        grid.DrawPreparedPage(painter, 0);
    }
    const double scale = double(page.logicalDpiX()) / grid.logicalDpiX();
    // 300 is the width of the three columns before the comment, 3 * 100. At a scale of 2 they take
    // 600 pixels on the page, after the row header scaled alike.
    const int commentLeft = int((CCommentControlNew::kRowHeaderWidth + 300) * scale);
    int red = 0;
    int redOutside = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor colour = page.pixelColor(x, y);
            // Accepts clear red and leaves out white, black and pale edge pixels: an even mix of
            // red and white is about (255, 128, 128) and fails on green.
            if (colour.red() > 180 && colour.green() < 90 && colour.blue() < 90) {
                ++(x >= commentLeft ? red : redOutside);
            }
        }
    }
    // Asks for more than a few stray pixels, without depending on the exact shape of the letters.
    EXPECT_GT(red, 20);
    EXPECT_EQ(redOutside, 0);
}

TEST(CommentPanelCreatorTest, TheMainFramesFactoryMakesTheCommentsPanel)
{
    qvtest::EnsureWidgetTestApp();
    // The creators are kept in a list shared by the whole process. Clearing it first makes sure
    // that the one found comes from the registration below, and clearing it again at the end
    // leaves nothing for other tests.
    ywx::ClearPaletteCreators();
    ywx::RegisterSidePanelCreators();
    const ywx::PaletteCreator* creator = ywx::FindPaletteCreator(ywx::CQVPalette::kComments);
    ASSERT_NE(creator, nullptr);
    qvtest::CSidePanelApp app;
    ywx::CQVPalette* palette = (*creator)(nullptr, nullptr, &app);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetPaletteId(), 111);
    QString caption;
    palette->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Comments"));
    EXPECT_TRUE(palette->IsSelfDeleting());
    // The palette deletes itself along with its window, so it must not be used or deleted after
    // this. The application outlives it, and its empty sink list shows that the panel has signed
    // off.
    delete palette->GetWnd();
    EXPECT_TRUE(app.m_sinks.empty());
    ywx::ClearPaletteCreators();
}

}  // namespace

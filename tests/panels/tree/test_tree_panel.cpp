/*
 * Runs the tree panel's frame and grid against an in-memory chart of six boxes and checks what the
 * panel shows, sends and queues. A fixture builds the chart, a real frame and a fake view side,
 * and the tests change the side or the chart and then hand the frame a notice, as the program
 * would. Refreshes may be queued by the frame, so several tests pump the event loop between the
 * notice and the check. Rows are addressed by box id through the model, because a row number holds
 * just until the next rebuild. The last test needs no fixture and makes the panel through the
 * palette registry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <memory>

#include "TreeFakes.h"
#include "core/TypeCodes.h"
#include "core/XUpdator.h"
#include "panels/tree/CTreeFrame.h"
#include "panels/tree/CTreeView.h"
#include "panels/tree/TreeViewFormat.h"
#include "ui/PaletteCreators.h"
#include "ui/grid/GridTestApp.h"

using namespace ywx;
using qvtree::CTrChart;
using qvtree::CTrFrame;
using qvtree::CTrPosition;
using qvtree::CTrSide;
using qvtree::STrSettings;

namespace {

// An update record of a project with change flags by type code and deleted charts.
class CTrUpdate final : public CObj, public XUpdator {
public:
    // Searches the lists of all type codes for the address and returns the flags of the first
    // match. An object that is not listed gets 0, the same as one without changes.
    uint32_t GetFlags(XObj* object) override
    {
        for (const auto& [type, entries] : m_byType) {
            for (const auto& [listed, flags] : entries) {
                if (listed == object) {
                    return flags;
                }
            }
        }
        return 0;
    }
    // The kind is a bit mask: an entry is listed when its flags share a bit with it. A type code
    // without an entry fails, while a known type with no matching flags still succeeds with an
    // empty list. With flags 0x4, a call with kind 0x2 returns true and an iterator over nothing.
    bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) override
    {
        auto it = m_byType.find(typeCode);
        if (it == m_byType.end()) {
            return XQueryFail(out);
        }
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& [object, flags] : it->second) {
            if (flags & static_cast<uint32_t>(kind)) {
                list->Add(object);
            }
        }
        list->Reset();
        // A caller may pass null to learn just whether the type code is present.
        if (out) {
            *out = XPtr<XIterator>(list.Get());
        }
        return true;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return !m_byType.empty(); }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect&) override {}
    void Reset() override {}

    // Plain pointer without ownership; the test that fills it keeps the project alive.
    XObj* m_project = nullptr;
    // HasUpdates looks at the keys alone, so even a type code with an empty list counts as an
    // update. The objects are held as plain pointers and must outlive the record.
    std::map<int32_t, std::vector<std::pair<XObj*, uint32_t>>> m_byType;
};

// The project objects the fake frames name; only their identity matters.
class CTrProject final : public CObj {};

class TreePanelTest : public ::testing::Test {
protected:
    // The application object has to exist before the frame, since Qt allows no widget without one.
    // The view side is handed over last, with its chart already set, so the tree stays hidden
    // until a test calls Show.
    TreePanelTest()
    {
        qvtest::EnsureGridTestApp();
        m_settings->AddField(1);
        m_settings->AddField(2);
        BuildChart();
        m_frame = std::make_unique<CTrFrame>(m_settings);
        m_frame->m_project = m_project.Get();
        EXPECT_TRUE(m_frame->Create(nullptr, nullptr));
        m_frame->resize(500, 400);
        m_frame->show();
        // The frame takes view notices only while it is recorded as shown; the test of the closed
        // document switches this off again to prove it.
        m_frame->RecordShownState(true);
        m_side.m_chart = m_chart.Get();
        m_frame->m_side = &m_side;
    }

    // P1 with assistant P2, subordinates P3 (with P4, which has P5) and P6.
    void BuildChart()
    {
        // Boxes are numbered from 1 in the order of the Add calls, so moving a call changes the
        // ids the tests look for. The levels come out as P1 at 0, P2, P3 and P6 at 1, P4 at 2 and
        // P5 at 3.
        m_chart = XPtr<CTrChart>(new CTrChart);
        CTrPosition* top = m_chart->Add(kLinkSubordinate, nullptr);
        m_chart->Add(kLinkAssistant, top, true);
        CTrPosition* p3 = m_chart->Add(kLinkSubordinate, top);
        CTrPosition* p4 = m_chart->Add(kLinkSubordinate, p3);
        m_chart->Add(kLinkSubordinate, p4);
        m_chart->Add(kLinkSubordinate, top);
    }

    CTreeView& Grid() { return *m_frame->GetGrid(); }
    // Activates the panel and then runs the posted events, so that work queued by the activation
    // is finished before the test reads the grid.
    void Show()
    {
        m_frame->OnActivate(true);
        QCoreApplication::processEvents();
    }
    // Works once the rows are built and for an id that has a row; the row found is passed on
    // without a check for kNoRow.
    XChPosition* Position(int32_t id)
    {
        const int32_t row = Grid().GetTreeModel()->Rows().FindPositionRow(id);
        return Grid().GetRowPosition(row);
    }
    // Rows are numbered through the whole tree, closed branches included: P6 is row 5 even while
    // P4 and P5 are hidden under P3. The lookup is repeated on each call because a rebuild may
    // renumber the rows.
    int32_t RowOf(int32_t id) { return Grid().GetTreeModel()->Rows().FindPositionRow(id); }

    std::shared_ptr<STrSettings> m_settings = std::make_shared<STrSettings>();
    XPtr<CTrChart> m_chart;
    XPtr<CTrProject> m_project{new CTrProject};
    CTrSide m_side;
    // Declared last so that it is destroyed first, while the side, chart and project it points to
    // still exist.
    std::unique_ptr<CTrFrame> m_frame;
};

}  // namespace

TEST_F(TreePanelTest, ToolbarAndMenuHoldOnlyTheReadingCommands)
{
    EXPECT_EQ(m_frame->ToolBarCommands(),
              (std::vector<int>{CTreeFrame::kCmdPrintTree, CTreeFrame::kCmdPrintPreview,
                                CTreeFrame::kCmdSendToExcel, CTreeFrame::kCmdLevelBox}));
    EXPECT_EQ(m_frame->ContextMenuCommands(),
              (std::vector<int>{CTreeFrame::kCmdPrintTree, CTreeFrame::kCmdPrintPreview,
                                CTreeFrame::kCmdSendToExcel}));
    QString caption;
    m_frame->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Tree"));
    EXPECT_EQ(m_frame->GetPaletteId(), 110);
    EXPECT_EQ(m_frame->GetHelpContextId(), 347);
    EXPECT_EQ(m_frame->GetLevelBox()->width(), CTreeFrame::kLevelBoxWidth);

    // Disabling removes the commands from both lists instead of leaving them greyed. The level box
    // belongs to neither group, so it alone remains on the toolbar.
    m_frame->DisablePrinting();
    m_frame->DisableExport();
    EXPECT_EQ(m_frame->ToolBarCommands(), (std::vector<int>{CTreeFrame::kCmdLevelBox}));
    EXPECT_TRUE(m_frame->ContextMenuCommands().empty());
}

TEST_F(TreePanelTest, ShowingFollowsTheViewAndFillsTheLevels)
{
    EXPECT_FALSE(Grid().isVisibleTo(m_frame.get()));
    Show();
    EXPECT_TRUE(Grid().isVisibleTo(m_frame.get()));
    // The grid counts closed rows too, so P4 and P5 are among the six although P3 hides them.
    EXPECT_EQ(Grid().GetRowCount(), 6);
    EXPECT_EQ(Grid().GetTreeModel()->columnCount(), 2);
    QComboBox* box = m_frame->GetLevelBox();
    // One entry for each level: the deepest box, P5, is at level 3, which makes four with level 0.
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Level 1"));
    EXPECT_EQ(box->itemText(3), QStringLiteral("Level 4"));
    // An empty expansion map opens two levels.
    EXPECT_EQ(Grid().GetChosenLevel(), 1);
    // The box index equals the level counted from zero, so chosen level 1 is the entry that reads
    // "Level 2".
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_TRUE(Grid().IsRowExpanded(RowOf(1)));
    EXPECT_FALSE(Grid().IsRowExpanded(RowOf(3)));
    EXPECT_TRUE(box->isEnabled());
    // The walk ran with the chart's span flag switched off and then put back.
    EXPECT_GE(m_chart->m_spanCalls, 2);
    EXPECT_TRUE(m_chart->m_span);
    EXPECT_GE(Grid().columnWidth(0), CTreeView::kFirstColumnMinWidth);
    EXPECT_GE(Grid().columnWidth(1), CTreeView::kColumnMinWidth);

    // Choosing "Level 3" opens levels 0 and 1; "Level 1" closes every box row.
    box->setCurrentIndex(2);
    // The choice is applied by hand after the index is set, so the order of the two calls matters.
    // With index 2 the rows at levels 0 and 1 open: P3 opens and shows P4, which stays closed and
    // keeps P5 hidden.
    m_frame->ApplySelectedLevel();
    EXPECT_TRUE(Grid().IsRowExpanded(RowOf(3)));
    EXPECT_FALSE(Grid().IsRowExpanded(RowOf(4)));
    // An index is valid when the row is shown, whether or not it is open itself; a row below a
    // closed one has none.
    EXPECT_TRUE(Grid().GetTreeModel()->IndexOfRow(RowOf(4)).isValid());
    EXPECT_FALSE(Grid().GetTreeModel()->IndexOfRow(RowOf(5)).isValid());
    box->setCurrentIndex(0);
    m_frame->ApplySelectedLevel();
    EXPECT_FALSE(Grid().IsRowExpanded(RowOf(1)));
    // The model counts shown rows, unlike the grid's GetRowCount, so closing P1 leaves one.
    EXPECT_EQ(Grid().GetTreeModel()->rowCount(), 1);

    // Opening a closed row moves the box to the new deepest shown level, and the view's map
    // remembers it for the next rebuild.
    Grid().ExpandRow(RowOf(1), true);
    EXPECT_EQ(box->currentIndex(), 1);
    Grid().ExpandRow(RowOf(3), true);
    EXPECT_EQ(box->currentIndex(), 2);
    // The map is keyed by the box id as text. Using at() makes a missing entry an error instead of
    // adding a default one.
    EXPECT_TRUE(m_side.m_map.at(QStringLiteral("3")).GetBool());
    Grid().Rebuild();
    EXPECT_TRUE(Grid().IsRowExpanded(RowOf(3)));
    EXPECT_FALSE(Grid().IsRowExpanded(RowOf(4)));
    EXPECT_EQ(Grid().GetChosenLevel(), 2);
}

TEST_F(TreePanelTest, TheMouseOpensAndClosesRows)
{
    Show();
    CTreeModel* model = Grid().GetTreeModel();
    EXPECT_EQ(model->rowCount(), 4);
    // A click on the expander of P3 opens it; a click on its text does not.
    const QRect p3 = Grid().visualRect(model->IndexOfRow(RowOf(3)));
    const int indent = Grid().indentation();
    // P3 is one level deep, so its expander fills the second indentation step and the click aims
    // at the middle of it: with an indentation of 20 that is 30 pixels from the left edge.
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                      QPoint(p3.left() + indent + indent / 2, p3.center().y()));
    EXPECT_TRUE(Grid().IsRowExpanded(RowOf(3)));
    EXPECT_EQ(model->rowCount(), 5);
    // Four steps in is well past the expander, on the text, where a click moves the focus and
    // leaves P3 open.
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                      QPoint(p3.left() + 4 * indent, p3.center().y()));
    EXPECT_TRUE(Grid().IsRowExpanded(RowOf(3)));
    EXPECT_EQ(Grid().GetFocusRow(), RowOf(3));
    // A double click anywhere in the first cell toggles the row.
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {},
                       QPoint(p3.left() + 4 * indent, p3.center().y()));
    EXPECT_FALSE(Grid().IsRowExpanded(RowOf(3)));
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_FALSE(model->IndexOfRow(RowOf(4)).isValid());
}

TEST_F(TreePanelTest, AnEmptyChartLeavesTheLevelBoxDisabled)
{
    XPtr<CTrChart> empty(new CTrChart);
    // Swapped before Show so that the first build already meets a chart without a top box.
    m_side.m_chart = empty.Get();
    Show();
    EXPECT_EQ(Grid().GetRowCount(), 0);
    EXPECT_EQ(m_frame->GetLevelBox()->count(), 0);
    EXPECT_FALSE(m_frame->GetLevelBox()->isEnabled());
    EXPECT_EQ(m_frame->GetLevelBox()->currentIndex(), -1);
    EXPECT_FALSE(m_frame->IsCommandEnabled(CTreeFrame::kCmdSendToExcel));
}

TEST_F(TreePanelTest, SelectionPassesBothWaysOnce)
{
    Show();
    // One box selected in the view selects its row, opening the rows above it.
    m_side.m_selected = Position(5);
    // P5 lies under P3 and P4, both closed at this point, so both must open before its row can
    // take the focus.
    m_frame->OnViewNotify(&m_side);
    EXPECT_EQ(Grid().GetFocusRow(), RowOf(5));
    EXPECT_TRUE(Grid().IsRowExpanded(RowOf(4)));
    // A selection that came from the view must not be sent back to it, or the two sides would keep
    // answering each other.
    EXPECT_TRUE(m_side.m_selections.empty());

    // The same box again is not passed again; two boxes clear the tree's selection.
    Grid().ClearSelectionAndFocus();
    m_frame->OnViewNotify(&m_side);
    EXPECT_EQ(Grid().GetFocusRow(), CTreeRows::kNoRow);
    m_side.m_selected = nullptr;
    // Gives the tree a selection to lose, so that the check after the notice cannot pass by
    // itself.
    Grid().SelectRow(RowOf(3));
    m_frame->OnViewNotify(&m_side);
    EXPECT_EQ(Grid().GetFocusRow(), CTreeRows::kNoRow);
    EXPECT_EQ(m_frame->GetLastSyncedBox(), nullptr);

    // Moving the focus in the tree selects the box in the view.
    Grid().setFocus();
    // With no focused row, Tab goes to the first one, P1. The count of one also shows that the
    // SelectRow call above told the view nothing.
    QTest::keyClick(&Grid(), Qt::Key_Tab);
    ASSERT_EQ(m_side.m_selections.size(), 1u);
    EXPECT_EQ(m_side.m_selections.back(), Position(1));
}

TEST_F(TreePanelTest, TabAndEnterWalkTheShownRowsAndWrap)
{
    Show();
    // Shown rows: P1, P2, P3, P6 (P3 is closed).
    Grid().MoveFocusUp();
    EXPECT_EQ(Grid().GetFocusRow(), RowOf(6));
    // Each step starts from the row the previous one reached, so the order is fixed: P6, then 1,
    // 2, 3, 6 forwards and 3, 2 backwards. Going forward from P3 skips the hidden P4 and P5.
    // Backtab and Tab with Shift both go back.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t id;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 1},        {Qt::Key_Return, Qt::NoModifier, 2},
        {Qt::Key_Enter, Qt::NoModifier, 3},      {Qt::Key_Tab, Qt::NoModifier, 6},
        {Qt::Key_Backtab, Qt::ShiftModifier, 3}, {Qt::Key_Tab, Qt::ShiftModifier, 2},
    };
    for (const auto& step : steps) {
        QKeyEvent press(QEvent::KeyPress, step.key, step.modifiers);
        // Sent events are handled before the call returns, so the focus can be read at once.
        QApplication::sendEvent(&Grid(), &press);
        EXPECT_EQ(Grid().GetFocusRow(), RowOf(step.id)) << step.id;
    }
    Grid().SelectRow(RowOf(1));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(&Grid(), &back);
    EXPECT_EQ(Grid().GetFocusRow(), RowOf(6));
}

TEST_F(TreePanelTest, ProjectChangesRebuildOnlyWhenTheyTouchTheTree)
{
    Show();
    XPtr<CTrChart> other(new CTrChart);
    other->Add(kLinkSubordinate, nullptr);
    XPtr<CTrProject> report(new CTrProject);

    CTrUpdate reportOnly;
    reportOnly.m_project = m_project.Get();
    reportOnly.m_byType[kTypeReport] = {{report.Get(), 0x4}};
    m_frame->OnChange(reportOnly);
    EXPECT_EQ(m_frame->PendingRefreshCount(), 0);

    CTrUpdate elsewhere;
    // The report object merely stands for a different project here; the changed box itself is in
    // the tree, so the project alone rules the update out.
    elsewhere.m_project = report.Get();
    elsewhere.m_byType[kTypePosition] = {{Position(3), 0x4}};
    m_frame->OnChange(elsewhere);
    EXPECT_EQ(m_frame->PendingRefreshCount(), 0);

    // A change of a box queues one rebuild, however often it comes.
    CTrUpdate moved;
    moved.m_project = m_project.Get();
    moved.m_byType[kTypePosition] = {{Position(3), 0x4}};
    m_frame->OnChange(moved);
    m_frame->OnChange(moved);
    EXPECT_EQ(m_frame->PendingRefreshCount(), 1);
    // Added after the rebuild was queued but before it runs. The seventh row proves that the
    // rebuild reads the chart when it runs, not when it was asked for.
    m_chart->Add(kLinkSubordinate, m_chart->m_top.Get());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_frame->PendingRefreshCount(), 0);
    EXPECT_EQ(Grid().GetRowCount(), 7);

    // Deleting the shown chart switches to the active view's chart.
    m_side.m_chart = other.Get();
    CTrUpdate deleted;
    deleted.m_project = m_project.Get();
    // Going through XChart settles which XObj address is listed, and the lookups compare
    // addresses. The flag 0x2 marks the deletion, where the records above use 0x4 for a change.
    deleted.m_byType[kTypeChart] = {{static_cast<XChart*>(m_chart.Get()), 0x2}};
    m_frame->OnChange(deleted);
    // The chart is switched at once, while the rows are counted after the events have run.
    EXPECT_EQ(Grid().GetChart(), other.Get());
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid().GetRowCount(), 1);
}

TEST_F(TreePanelTest, AfterTheDocumentClosedARefreshDoesNothing)
{
    Show();
    // Leaves a refresh in the queue across the closing, so that the later processEvents call tries
    // it on a closed document.
    m_frame->PostRefresh(0, nullptr);
    m_frame->OnProjectClosing(m_project.Get());
    EXPECT_EQ(Grid().GetChart(), nullptr);
    EXPECT_FALSE(Grid().isVisibleTo(m_frame.get()));
    // Even a direct refresh that names a chart must not bring the tree back while no document is
    // open.
    m_frame->Refresh(CTreeFrame::kRefreshSetChart, m_chart.Get());
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid().GetChart(), nullptr);

    // Opening a document and showing the panel brings the tree back.
    m_frame->OnProjectOpened(m_project.Get());
    m_frame->OnActivate(true);
    EXPECT_EQ(Grid().GetRowCount(), 6);

    // A hidden panel takes no notices.
    m_frame->RecordShownState(false);
    m_side.m_chart = nullptr;
    m_frame->OnViewNotify(&m_side);
    EXPECT_EQ(m_frame->PendingRefreshCount(), 0);
}

TEST_F(TreePanelTest, SendToExcelBuildsTheTextOnceAndDragsCarryPositionIds)
{
    Show();
    m_frame->RunCommand(CTreeFrame::kCmdSendToExcel);
    QCoreApplication::processEvents();
    // The command and this direct call each send the text, but it is built once and kept. The
    // rebuild further down discards it, which raises the build count to 2.
    m_frame->SendToExcel();
    ASSERT_EQ(m_frame->m_sent.size(), 2u);
    EXPECT_EQ(Grid().GetExportBuildCount(), 1);
    EXPECT_TRUE(
        m_frame->m_sent[0].startsWith(QStringLiteral("LEVEL 1\tLEVEL 2\tLEVEL 3\tLEVEL 4\r\n")));
    EXPECT_TRUE(m_frame->m_sent[0].contains(QStringLiteral("P5, \r\n")));
    Grid().Rebuild();
    m_frame->SendToExcel();
    EXPECT_EQ(Grid().GetExportBuildCount(), 2);

    CTreeModel* model = Grid().GetTreeModel();
    // P3 is dragged with two of its cells, yet a box goes in once: the data holds a count of 2 and
    // then the ids 3 and 6, four bytes each, ten bytes in all.
    std::unique_ptr<QMimeData> mime(
        model->mimeData({model->IndexOfRow(RowOf(3)), model->IndexOfRow(RowOf(3), 1),
                         model->IndexOfRow(RowOf(6))}));
    EXPECT_EQ(mime->data(RegisterTreeViewFormat()),
              QByteArray("\x02\x00\x03\x00\x00\x00\x06\x00\x00\x00", 10));
    EXPECT_EQ(model->flags(model->IndexOfRow(0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
}

TEST_F(TreePanelTest, ColumnsSkipPicturesAndStyleLinks)
{
    // The frame shares this settings object, so fields added after its creation are still seen
    // when Show builds the columns. Field 3 gets no column as a picture, which puts field 4 at
    // index 2.
    m_settings->AddField(3, kBaseTypePicture);
    m_settings->AddField(4, kBaseTypeText, true);
    Show();
    const auto& columns = Grid().GetTreeModel()->Columns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[2].fieldId, 4);
    EXPECT_TRUE(columns[2].link);
    EXPECT_EQ(columns[2].cellStyle.colour, CTreeColumnStyle::kLinkColour);
    EXPECT_TRUE(columns[2].cellStyle.font.italic());
    EXPECT_TRUE(columns[2].cellStyle.font.underline());
    EXPECT_FALSE(columns[1].link);
}

TEST_F(TreePanelTest, PrintingTakesTheShownRowsOnWholePages)
{
    Show();
    ASSERT_TRUE(Grid().PreparePrintPages(QSize(2000, 2000)));
    EXPECT_EQ(Grid().PreparedPageCount(), 1);
    // P1, P2, P3 and P6 show; P4 and P5 lie under the closed P3.
    EXPECT_EQ(Grid().PreparedPages().rowHeights.size(), 4u);
    const QPicture page = Grid().RecordPage(0);
    EXPECT_GT(page.size(), 0u);
    EXPECT_EQ(page.boundingRect(), QRect(0, 0, 2000, 2000));

    // A page only a few rows tall cuts the rows into whole-row pages.
    const int rowHeight = Grid().PreparedPages().rowHeights.front();
    // Room for the header and two rows, with one unit to spare that is too little for a third, so
    // the four shown rows need two pages.
    ASSERT_TRUE(Grid().PreparePrintPages(
        QSize(2000, Grid().PreparedPages().topHeaderHeight + 2 * rowHeight + 1)));
    EXPECT_EQ(Grid().PreparedPageCount(), 2);
    QImage image(2000, 400, QImage::Format_RGB32);
    // Converts dots per inch to dots per metre, an inch being 0.0254 m: 96 becomes 3779. The image
    // then has the grid's resolution, the one the pages were measured with.
    image.setDotsPerMeterX(Grid().logicalDpiX() * 10000 / 254);
    image.setDotsPerMeterY(Grid().logicalDpiY() * 10000 / 254);
    image.fill(Qt::white);
    QPainter painter(&image);
    Grid().DrawPreparedPage(painter, 1);
    painter.end();
    // The header row heads the second page too, where the centred columns begin.
    const int left = Grid().PreparedPages().ColumnBandOfPage(1).offset;
    EXPECT_NE(image.pixel(left + 5, 5), QColor(Qt::white).rgb());
    // Checks the margin just left of the columns. When that margin is too narrow to probe, it
    // looks near the right edge of the 2000 pixel image instead.
    EXPECT_EQ(image.pixel(left > 10 ? left - 5 : 1995, 5), QColor(Qt::white).rgb());
}

TEST(TreePanelRegistrationTest, TheMainFrameCanMakeTheTreePanel)
{
    qvtest::EnsureGridTestApp();
    // The creators must be registered before the lookup, which otherwise has nothing to find.
    RegisterSidePanelCreators();
    const PaletteCreator* creator = FindPaletteCreator(CQVPalette::kTree);
    ASSERT_NE(creator, nullptr);
    std::unique_ptr<CQVPalette> panel((*creator)(nullptr, nullptr, nullptr));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPaletteId(), CQVPalette::kTree);
    // The id alone would not show which class was made, so the type is checked as well.
    EXPECT_NE(dynamic_cast<CTreeFrame*>(panel.get()), nullptr);
}

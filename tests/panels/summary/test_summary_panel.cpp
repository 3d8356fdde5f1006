/*
 * Checks the Summary panel against a fake chart, without the main window. A fake summary supplies
 * lines, a fake box supplies their values by field id, and the panel joins the two in a two-column
 * grid. Tests set up this data first and then drive the panel through the fake application:
 * activating a view, broadcasting an edit or closing a project. Lines are read when a chart
 * becomes active or its project is edited, so data changed afterwards shows only after another
 * notice. The last test makes the panel through its registered creator instead.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <map>
#include <vector>

#include "../SidePanelFakes.h"
#include "SpreadsheetOpenCatcher.h"
#include "core/XVariant.h"
#include "entities/XChField.h"
#include "model/XChart.h"
#include "panels/summary/CSummaryGrid.h"
#include "panels/summary/CSummaryPanel.h"
#include "reports/XChSummary.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CSummaryStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVStaticToolBar.h"
#include "util/CSysInfo.h"

namespace {

using ywx::CSummaryGrid;
using ywx::CSummaryPanel;
using ywx::XPtr;

// One summary line: its caption, the look of caption and value, the fixed text.
class CSumItem final : public qvtest::CFakeEntity<ywx::XChSummaryItem> {
public:
    using CFakeEntity::CFakeEntity;
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_caption; }
    // Fills every field and says so in the mask. Item flag 1 marks a line whose value spans both
    // columns, 0 an ordinary line with caption and value.
    bool GetSummaryItemStyle(ywx::CSummaryItemStyle& style) override
    {
        style.mask = ywx::CSummaryItemStyle::kAllFieldsMask;
        style.itemFlag = m_spans ? 1 : 0;
        style.background1.color = m_captionFill;
        style.background2.color = m_valueFill;
        style.caption = ywx::XVariant::InitString(m_fixedText);
        return true;
    }
    // One method serves both looks of a line, and the property id decides which: kPropTextStyle
    // asks for the value's look, any other id for the caption's. With the defaults that is 12
    // points at weight 700 against 9 points at weight 400.
    bool GetStyle(ywx::XProperty& property, uint8_t /*flag*/) override
    {
        auto* style = ywx::RecordOf<ywx::CTextStyle>(property);
        // A property that carries no text style record is refused, and nothing in it is changed.
        if (!style) {
            return false;
        }
        const bool value = property.GetPropId() == ywx::kPropTextStyle;
        style->logFont.lfHeight = value ? m_valuePoints : m_captionPoints;
        style->logFont.lfWeight = value ? 700 : 400;
        // The mask names just the two font fields set above, so the reader does not take the rest
        // of the record as given.
        property.SetMask(ywx::CTextStyle::kMaskHeight | ywx::CTextStyle::kMaskWeight);
        return true;
    }
    QString m_caption;
    QString m_fixedText;
    bool m_spans = false;
    // With no colour the cell keeps its background unset, which the looks test tells apart from a
    // real fill.
    ywx::COLORREF m_captionFill = ywx::kNoColor;
    ywx::COLORREF m_valueFill = ywx::kNoColor;
    int32_t m_valuePoints = 12;
    int32_t m_captionPoints = 9;
};

// The fake summary owns its lines and answers whether grid lines are wanted. It keeps the order in
// which lines were added, which is the row order the tests expect.
class CSumSummary final : public ywx::CObj, public ywx::XChSummary {
public:
    bool GetSummaryStyle(ywx::CSummaryStyle& style) override
    {
        style.mask = ywx::CSummaryStyle::kMaskSummaryFlag;
        style.summaryFlag = m_grid ? 1 : 0;
        return true;
    }
    void GetItems(XPtr<ywx::XIterator>& out) override
    {
        // Each call builds a new list, so a line added later is missing from an iterator handed
        // out before. The reset puts the iterator at the first line before it is passed on.
        XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const XPtr<CSumItem>& item : m_items) {
            list->Add(item.Get());
        }
        list->Reset();
        out = XPtr<ywx::XIterator>(list.Get());
    }
    // The returned pointer is borrowed; m_items keeps the reference. It stays valid when the
    // vector grows, because only the smart pointers move and not the items.
    CSumItem* Add(int32_t id, const QString& caption)
    {
        m_items.emplace_back(new CSumItem(nullptr, id, ywx::kTypeSummaryItem));
        m_items.back()->m_caption = caption;
        return m_items.back().Get();
    }
    std::vector<XPtr<CSumItem>> m_items;
    bool m_grid = false;
};

// A value object that answers its text as its name.
class CSumValue final : public qvtest::CFakeEntity<qvtest::XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetName(ywx::XVariant& out) override
    {
        out.SetString(m_text);
        return true;
    }
    QString m_text;
};

// A field hands out an object rather than text: the reader gets the value object and asks it for
// its name. Each field makes its value object at once, so GetValue has one to give even before a
// text is set.
class CSumField final : public qvtest::CFakeEntity<ywx::XChField> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetValue(XPtr<ywx::XObj>& out) override
    {
        out = XPtr<ywx::XObj>(static_cast<ywx::CDataUnknown*>(m_value.Get()));
        return true;
    }
    XPtr<CSumValue> m_value{new CSumValue(nullptr, 1, 0)};
};

// The box the summary is computed for: its values by field id.
class CSumBox final : public ywx::CObj, public ywx::XChPosition {
public:
    int32_t GetKindCode() override { return 4; }
    // Callers may pass no output pointer when they only want to know whether the field exists. For
    // an unknown id a given output is cleared, so no field from an earlier call remains in it.
    bool FindFieldFormat(int32_t id, XPtr<ywx::XChField>* out) override
    {
        const auto found = m_fields.find(id);
        if (found == m_fields.end()) {
            if (out) {
                out->ResetObjectPtr();
            }
            return false;
        }
        if (out) {
            *out = XPtr<ywx::XChField>(found->second.Get());
        }
        return true;
    }
    // The first call for an id makes the field, later calls change the text of the same object. A
    // test can so turn 42 into 43 without replacing what the chart holds.
    void SetValue(int32_t id, const QString& text)
    {
        auto& field = m_fields[id];
        if (!field) {
            field = XPtr<CSumField>(new CSumField(nullptr, id, ywx::kTypeFieldFmt));
        }
        field->m_value->m_text = text;
    }
    std::map<int32_t, XPtr<CSumField>> m_fields;
};

class CSumChart final : public qvtest::CFakeEntity<ywx::XChart> {
public:
    using CFakeEntity::CFakeEntity;
    // The qualified name is needed: a plain GetId() here would call this method again without end.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int64_t GetStorageKey() override { return ywx::kNoStorageKey; }
    // Answers 1 with a summary and -1 with an empty pointer without one; the second case is what
    // brings up the panel's link in place of the table.
    int32_t GetSummary(XPtr<ywx::XChSummary>& out) override
    {
        out = XPtr<ywx::XChSummary>(m_summary.Get());
        return m_summary ? 1 : -1;
    }
    // Visits the boxes in the order they were added and passes the context through untouched. The
    // two flags make no difference here.
    void WalkPositions(ywx::PositionVisitor visitor, void* context, bool, bool) override
    {
        for (const XPtr<CSumBox>& box : m_boxes) {
            visitor(box.Get(), context);
        }
    }
    XPtr<CSumSummary> m_summary;
    std::vector<XPtr<CSumBox>> m_boxes;
};

// Takes the column before the row, as the grid does. The text starts out empty, so a cell that
// writes nothing compares equal to an empty string.
QString CellText(CSummaryGrid& grid, int column, int row)
{
    QString text;
    grid.GetCellText(column, row, text);
    return text;
}

// The fixture connects one project, one chart with one box, a view on them and a shown panel of
// 400 by 300. The chart starts without a summary and the view is not yet active, so a test chooses
// the moment of both.
class SummaryPanelTest : public qvtest::CProjectTest {
protected:
    SummaryPanelTest()
    {
        qvtest::EnsureWidgetTestApp();
        m_project = MakeProject();
        m_chart = XPtr<CSumChart>(new CSumChart(m_project.Get(), 1, ywx::kTypeChart));
        m_box = XPtr<CSumBox>(new CSumBox);
        m_chart->m_boxes.push_back(m_box);
        m_view.m_chart = m_chart.Get();
        m_view.m_project = m_project.Get();
        m_panel = new CSummaryPanel(nullptr);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_panel->Create(&m_app, nullptr));
        m_panel->resize(400, 300);
        m_panel->show();
    }
    ~SummaryPanelTest() override
    {
        // The panel goes first, while the application and the chart it was following still exist.
        // The view's plain pointer is then cleared before the chart is released, and the project
        // goes after the chart that was made with it.
        delete m_panel;
        m_view.m_chart = nullptr;
        m_chart.ResetObjectPtr();
        m_project.ResetObjectPtr();
    }

    // Headcount with a value, Budget without, and a spanning line.
    CSumSummary* MakeSummary()
    {
        auto* summary = new CSumSummary;
        // The chart takes the reference; the plain pointer returned at the end is valid as long as
        // the chart keeps this summary.
        m_chart->m_summary = XPtr<CSumSummary>(summary);
        summary->Add(11, QStringLiteral("Headcount"));
        // No value is set for id 12 below, and that absence is what makes the fixed text appear.
        summary->Add(12, QStringLiteral("Budget"))->m_fixedText = QStringLiteral("n/a");
        CSumItem* note = summary->Add(13, QStringLiteral("Note"));
        note->m_spans = true;
        m_box->SetValue(11, QStringLiteral("42"));
        m_box->SetValue(13, QStringLiteral("All figures are estimates"));
        return summary;
    }

    // Members are built in order of declaration and destroyed in reverse, so this one exists
    // before m_app and outlives it.
    qvtest::CSidePanelAppFirst m_appFirst;
    qvtest::CSidePanelApp m_app;
    qvtest::CSidePanelView m_view;
    XPtr<ywx::CProject> m_project;
    XPtr<CSumChart> m_chart;
    XPtr<CSumBox> m_box;
    CSummaryPanel* m_panel = nullptr;
};

// Walks one panel through its three states: no chart shows neither part, a chart without summary
// shows the disabled link, and a chart with one shows the table. Link and table are never expected
// together.
TEST_F(SummaryPanelTest, ThePanelShowsNothingTheLinkOrTheTableAsTheChartHasSummary)
{
    CSummaryGrid* grid = m_panel->GetGrid();
    ywx::CPanelLink* link = m_panel->GetLink();
    // No chart yet: nothing below the toolbar, also after a resize.
    m_panel->resize(420, 300);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(link->isVisible());

    m_app.NotifyActive(&m_view);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(link->isVisible());
    EXPECT_FALSE(link->isEnabled());
    EXPECT_EQ(link->text(), QStringLiteral("No summary defined"));
    for (const int command :
         {CSummaryPanel::kCmdPrint, CSummaryPanel::kCmdCopy, CSummaryPanel::kCmdSendToExcel}) {
        EXPECT_FALSE(m_panel->GetCommandState(command).enabled) << command;
    }

    // A summary defined for the shown chart arrives with the edit that made it.
    MakeSummary();
    // The notice carries the project, by which the panel can tell that the edit concerns its
    // chart. The view is not activated again, so the change from link to table comes from this
    // broadcast alone.
    qvtest::CSidePanelUpdate edit(qvtest::SidePanelProjectObject(m_project.Get()));
    m_app.BroadcastChange(edit);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(link->isVisible());
    EXPECT_TRUE(m_panel->FindAction(CSummaryPanel::kCmdPrint)->isEnabled());

    // Another view without chart: the panel forgets the chart.
    m_app.NotifyActive(nullptr);
    EXPECT_EQ(m_panel->GetCurrentChart(), nullptr);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(link->isVisible());
}

TEST_F(SummaryPanelTest, LinesShowCaptionAndValueFixedTextOrASpanningValue)
{
    MakeSummary();
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();
    // The row count is asserted because the checks below go straight to rows 0 to 2 and to the
    // first line.
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(CellText(*grid, 0, 0), QStringLiteral("Headcount"));
    EXPECT_EQ(CellText(*grid, 1, 0), QStringLiteral("42"));
    // The box has no value for Budget, which has no field: its fixed text stands.
    EXPECT_EQ(CellText(*grid, 0, 1), QStringLiteral("Budget"));
    EXPECT_EQ(CellText(*grid, 1, 1), QStringLiteral("n/a"));
    // The spanning line: the value in column 0 across both columns, no caption.
    EXPECT_EQ(CellText(*grid, 0, 2), QStringLiteral("All figures are estimates"));
    EXPECT_EQ(CellText(*grid, 1, 2), QString());
    // The span is checked twice, in the grid's own cell record and in Qt's table. Mind the
    // argument order: FindCell takes column then row, columnSpan takes row then column.
    EXPECT_EQ(grid->FindCell(0, 2)->joinColumns, 2);
    EXPECT_EQ(grid->columnSpan(2, 0), 2);
    EXPECT_EQ(grid->FindCell(0, 0)->joinColumns, 1);
    EXPECT_EQ(grid->Lines()[0].fieldType, CSummaryGrid::kNoFieldType);
}

TEST_F(SummaryPanelTest, CellsTakeTheLineLooksWithPointHeightsAsPixels)
{
    CSumSummary* summary = MakeSummary();
    // The looks are set before the view is activated, since that is when the panel reads the
    // lines.
    summary->m_items[0]->m_captionFill = 0x00FF00;
    summary->m_items[0]->m_valuePoints = 12;
    summary->m_items[0]->m_captionPoints = 9;
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();
    const int dpi = ywx::GetSysInfo().pixelsPerInchY;
    const ywx::CQVGridCell* caption = grid->FindCell(0, 0);
    const ywx::CQVGridCell* value = grid->FindCell(1, 0);
    ASSERT_TRUE(caption && value && caption->Font() && value->Font());
    // A point is 1/72 inch, so pixels are points times dpi divided by 72. At 96 dpi the 9-point
    // caption becomes 12 pixels and the 12-point value 16.
    EXPECT_EQ(caption->Font()->pixelSize(), ywx::MulDiv(9, dpi, 72));
    EXPECT_EQ(value->Font()->pixelSize(), ywx::MulDiv(12, dpi, 72));
    EXPECT_EQ(value->Font()->weight(), QFont::Bold);
    // The optional must hold a colour before the next line dereferences it.
    ASSERT_TRUE(caption->BackgroundColor().has_value());
    EXPECT_EQ(*caption->BackgroundColor(), 0x00FF00u);
    // A fill without colour leaves the cell's background alone.
    EXPECT_FALSE(value->BackgroundColor().has_value());
    // The spanning line is in the value's look.
    ASSERT_TRUE(grid->FindCell(0, 2)->Font());
    EXPECT_EQ(grid->FindCell(0, 2)->Font()->pixelSize(), ywx::MulDiv(12, dpi, 72));
}

TEST_F(SummaryPanelTest, GridLinesAreDrawnOnlyWhenTheSummaryAsksForThem)
{
    CSumSummary* summary = MakeSummary();
    CSummaryGrid* grid = m_panel->GetGrid();
    for (const bool lines : {false, true}) {
        SCOPED_TRACE(lines);
        summary->m_grid = lines;
        // Leaving the chart first is essential: activating the chart already shown only computes
        // its values again, and the changed grid flag might go unread.
        m_app.NotifyActive(nullptr);
        m_app.NotifyActive(&m_view);
        EXPECT_EQ(grid->ShowsGridLines(), lines);
        const QImage image = grid->viewport()->grab().toImage();
        // Samples the last pixel column of grid column 0, where Qt draws the vertical line: a
        // column starting at 0 and 200 wide is probed at 199. Half the row height keeps the probe
        // away from the horizontal line at the row's lower edge.
        const int x = grid->columnViewportPosition(0) + grid->columnWidth(0) - 1;
        const int y = grid->rowViewportPosition(0) + grid->rowHeight(0) / 2;
        // Compares the outcome with the flag, so the pass without lines also demands that the
        // pixel has some other colour.
        EXPECT_EQ(image.pixel(x, y) == grid->GridLinesColor().rgb(), lines);
    }
}

TEST_F(SummaryPanelTest, ResizingGivesBothColumnsHalfTheWidthWhateverTheUserSet)
{
    MakeSummary();
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();
    // Makes column 0 80 wide, as a user's drag would, so that equal widths afterwards can only
    // come from the resize.
    grid->SetColumnWidths(0, 0, 80);
    m_panel->resize(500, 300);
    // Half of 500 is 250. The grid's own width record and Qt's column width must agree.
    EXPECT_EQ(grid->GetColumnWidth(0), 250);
    EXPECT_EQ(grid->GetColumnWidth(1), 250);
    EXPECT_EQ(grid->columnWidth(0), 250);
}

TEST_F(SummaryPanelTest, BuildingWithoutSummaryLeavesTheGridAsItWas)
{
    MakeSummary();
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();
    // A null summary is ignored rather than treated as empty: both the three lines read earlier
    // and their rows remain.
    grid->BuildRows(nullptr);
    EXPECT_EQ(grid->Lines().size(), 3u);
    EXPECT_EQ(grid->GetRowCount(), 3);
}

TEST_F(SummaryPanelTest, NoticesRecomputeRebuildOrClearTheTable)
{
    CSumSummary* summary = MakeSummary();
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();

    // The same chart again: the values are computed afresh from the lines already read.
    m_box->SetValue(11, QStringLiteral("43"));
    // The fourth line is not shown by the next activation, which takes new values but keeps the
    // lines it has. It appears only with the edit notice further down.
    summary->Add(14, QStringLiteral("Later"));
    m_app.NotifyActive(&m_view);
    EXPECT_EQ(CellText(*grid, 1, 0), QStringLiteral("43"));
    EXPECT_EQ(grid->GetRowCount(), 3);

    // An edit of another project leaves the table alone; one of the chart's project rebuilds.
    XPtr<ywx::CProject> other = MakeProject();
    qvtest::CSidePanelUpdate elsewhere(qvtest::SidePanelProjectObject(other.Get()));
    m_app.BroadcastChange(elsewhere);
    EXPECT_EQ(grid->GetRowCount(), 3);
    qvtest::CSidePanelUpdate here(qvtest::SidePanelProjectObject(m_project.Get()));
    // The same kind of notice as the one before, now with the chart's own project: the lines are
    // read again and the count goes from 3 to 4.
    m_app.BroadcastChange(here);
    EXPECT_EQ(grid->GetRowCount(), 4);

    // Closing another project changes nothing; closing the chart's empties the panel.
    m_app.BroadcastProjectClosing(qvtest::SidePanelProjectObject(other.Get()));
    EXPECT_TRUE(grid->isVisible());
    m_app.BroadcastProjectClosing(qvtest::SidePanelProjectObject(m_project.Get()));
    // Closing empties the rows as well as hiding the grid, and the link stays hidden too, because
    // the panel no longer has a chart to report on.
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(m_panel->GetLink()->isVisible());
}

TEST_F(SummaryPanelTest, CopyAndSendRefuseASelectionOfSeveralBlocks)
{
    MakeSummary();
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();
    QItemSelectionModel* selection = grid->selectionModel();
    // Two diagonal cells, row 0 column 0 and row 1 column 1, cannot form one rectangle, so they
    // count as several blocks.
    selection->select(grid->model()->index(0, 0), QItemSelectionModel::Select);
    selection->select(grid->model()->index(1, 1), QItemSelectionModel::Select);
    // A known text on the clipboard shows afterwards that the refused copy wrote nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (const int command : {CSummaryPanel::kCmdCopy, CSummaryPanel::kCmdSendToExcel}) {
        qvtest::CSidePanelMessageCatcher messages;
        // The result is true although nothing was copied or sent: the command was handled, and the
        // message tells the user why it had no effect.
        EXPECT_TRUE(m_panel->RunCommand(command));
        EXPECT_EQ(messages.Texts(),
                  std::vector<QString>{"That command cannot be used on multiple selections."});
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // One block: its cells without headers.
    selection->clearSelection();
    selection->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 1)),
                      QItemSelectionModel::Select);
    EXPECT_TRUE(m_panel->RunCommand(CSummaryPanel::kCmdCopy));
    // Cells are parted by a tab and every row ends in CR LF, the last one included. The third line
    // lies outside the selection and is left out.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Headcount\t42\r\nBudget\tn/a\r\n"));
}

TEST_F(SummaryPanelTest, SendWithOneCellExportsTheWholeTableAndKeepsTheFocusCell)
{
    MakeSummary();
    m_app.NotifyActive(&m_view);
    CSummaryGrid* grid = m_panel->GetGrid();
    grid->SetFocusCell(1, 1, 0);
    ASSERT_EQ(grid->selectionModel()->selectedIndexes().size(), 1);
    // A single selected cell stands for the whole table. The spanning line begins with a tab: its
    // caption column is exported empty and the value goes in the second column, although the grid
    // shows it in column 0.
    EXPECT_EQ(m_panel->BuildExportText(),
              QStringLiteral("Headcount\t42\r\nBudget\tn/a\r\n\tAll figures are estimates\r\n"));
    // Building the text may not disturb the user's selection, so the same single cell must still
    // be selected.
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front(), grid->model()->index(1, 1));

    // The command reaches the spreadsheet writer, which writes the workbook and opens it.
    qvtest::CSidePanelMessageCatcher messages;
    // Both catchers have to exist before the command runs, to see its messages and the workbook it
    // opens.
    qvtest::CSpreadsheetOpenCatcher spreadsheet;
    EXPECT_TRUE(m_panel->RunCommand(CSummaryPanel::kCmdSendToExcel));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(spreadsheet.OpenedOneWorkbook());
}

TEST_F(SummaryPanelTest, TheReaderOffersNoEditNeitherOnTheToolbarNorInTheMenu)
{
    MakeSummary();
    m_app.NotifyActive(&m_view);
    std::vector<int> buttons;
    // Each action carries its command id as data, so the comparison covers which buttons there are
    // and their order.
    for (QAction* action : m_panel->GetToolBar()->actions()) {
        buttons.push_back(action->data().toInt());
    }
    EXPECT_EQ(buttons, (std::vector<int>{13228, 13229, 13230, 13231}));
    EXPECT_FALSE(m_panel->GetCommandState(CSummaryPanel::kCmdEdit).enabled);
    // Unlike a copy refused for its selection, which returns true, the edit command is not
    // accepted at all.
    EXPECT_FALSE(m_panel->RunCommand(CSummaryPanel::kCmdEdit));

    m_panel->HidePrintCommands();
    CSummaryGrid* grid = m_panel->GetGrid();
    const QPoint inside = grid->viewport()->rect().center();
    // The event goes straight to the viewport, where a real right click would arrive, with the
    // matching global point for placing the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside,
                            grid->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(grid->viewport(), &event);
    // The menu can be examined here because sendEvent has returned while it is still open; the
    // test closes it at the end.
    QMenu* menu = m_panel->GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) {
        items << action->text();
    }
    EXPECT_EQ(items, (QStringList{"Copy", "Send to Excel"}));
    menu->close();
}

TEST(SummaryPanelCreatorTest, TheMainFramesFactoryMakesTheSummaryPanel)
{
    qvtest::EnsureWidgetTestApp();
    // The creators are held in common for the whole process, so the test clears them before
    // registering and again at the end, and leaves none behind for other tests.
    ywx::ClearPaletteCreators();
    ywx::RegisterSidePanelCreators();
    const ywx::PaletteCreator* creator = ywx::FindPaletteCreator(ywx::CQVPalette::kSummary);
    ASSERT_NE(creator, nullptr);
    qvtest::CSidePanelApp app;
    ywx::CQVPalette* palette = (*creator)(nullptr, nullptr, &app);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetPaletteId(), 112);
    QString caption;
    palette->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Summary"));
    // The palette made by the creator is already registered for the application's notices, with no
    // further call.
    EXPECT_TRUE(app.HasNotifySink(dynamic_cast<CSummaryPanel*>(palette)));
    // Deleting the window is enough to end the panel and its registration; the empty sink list
    // shows that the application keeps no pointer to it.
    delete palette->GetWnd();
    EXPECT_TRUE(app.m_sinks.empty());
    ywx::ClearPaletteCreators();
}

}  // namespace

// The staging-area panel and its grid: rows of the staging tree, the drag format, drop marks,
// hover opening, the copy text and the commands.

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "RecordingPaintDevice.h"
#include "StagingFixture.h"
#include "WidgetTestApp.h"
#include "core/XUpdator.h"
#include "definitions/XChIndex.h"
#include "panels/info/CStagingAreaPanel.h"
#include "panels/info/CStagingAreaView.h"
#include "panels/info/IStagingAreaService.h"
#include "panels/info/StagingAreaFormat.h"
#include "panels/tree/ITreeViewSide.h"
#include "reports/XChIndexItem.h"

namespace qvstaging {
namespace {

using SAWrap::ItemBase;

class CSpIndexItem final : public CObj, public XChIndexItem {
public:
    explicit CSpIndexItem(int32_t id) : m_id(id) {}
    int32_t GetId() override { return m_id; }
    // Returning false tells the caller that the column brings no style of its own.
    bool GetIndexItemStyle(CIndexItemStyle&) override { return false; }
    int32_t m_id;
};

// Staging settings with two columns, fields 1 and 2.
class CSpIndex final : public CObj, public XChIndex {
public:
    // Must agree with the number of ids that GetItems lists.
    int32_t GetItemCount() override { return 2; }
    void GetItems(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (int32_t id : {1, 2}) {
            XPtr<CSpIndexItem> item(new CSpIndexItem(id));
            list->Add(static_cast<XChIndexItem*>(item.Get()));
        }
        // Returns the iterator to its start after filling, so the reader begins with field 1.
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }
};

// The grid over the test's columns; a person's field 1 reads "P<id>", field 2 the test's text.
class CSpView final : public CStagingAreaView {
public:
    using CStagingAreaView::CStagingAreaView;
    // The settings object is handed out in either case, but the call succeeds only once the grid
    // has a chart.
    bool GetTreeSettings(XPtr<XChIndex>& out) override
    {
        out = XPtr<XChIndex>(new CSpIndex);
        return GetChart() != nullptr;
    }
    QString m_secondText = QStringLiteral("x");

protected:
    QString ReadPersonText(XChPerson* person, int32_t fieldId) const override
    {
        return fieldId == 1 ? QStringLiteral("P%1").arg(person->GetId()) : m_secondText;
    }
};

// Stands in for the chart view beside the panel. It answers only which chart is shown; there is no
// selected position and no expansion map.
class CSpSide final : public ITreeViewSide {
public:
    XChart* ShownChart() override { return m_chart; }
    XChPosition* SingleSelectedPosition() override { return nullptr; }
    ITreeDataHolder::TreeData* ExpansionMap() override { return nullptr; }
    void SelectPosition(XChPosition*) override {}
    XChart* m_chart = nullptr;
};

class CSpPanel final : public CStagingAreaPanel {
public:
    CSpPanel() : CStagingAreaPanel(nullptr) {}
    ITreeViewSide* ActiveViewSide() override { return m_side; }
    // Null until SetUp assigns it, and tests set it to null again to take the chart view away.
    ITreeViewSide* m_side = nullptr;

protected:
    // Puts the test's grid in place of the regular one. Tests rely on this when they cast View()
    // to CSpView to change its text.
    CTreeView* CreateTreeView() override
    {
        auto* view = new CSpView(nullptr, this);
        view->SetTreeFrame(this);
        return view;
    }
};

// The editing service a test gives the grid: drops and edits go to the grid's own tree.
class CSpService final : public IStagingAreaService {
public:
    explicit CSpService(CStagingAreaView* view) : m_view(view) {}
    // Since this is true for any chart, setting the service is all it takes to make the panel
    // editable.
    bool CanEditStructure(XChart*) override { return true; }
    // No drag data ever counts as chart boxes, so in these tests acceptance depends on the staging
    // format alone.
    bool HasChartBoxes(const QMimeData*) override { return false; }
    void ReadChartBoxes(const QMimeData*, std::vector<XPtr<XChPosition>>&) override {}
    void ReadTreeViewPositions(const QMimeData*, std::vector<XPtr<XChPosition>>&) override {}
    void ReadSearchPersons(const QMimeData*, std::vector<XPtr<XChPerson>>&) override {}
    void DropPositions(ItemBase*, const std::vector<XChPosition*>&, Qt::KeyboardModifiers,
                       bool) override
    {
    }
    void DropNodes(ItemBase* target, const std::vector<ItemBase*>& nodes, bool before) override
    {
        // The drop is recorded before the edit, so tests can see how the grid interpreted the
        // position apart from what the tree does with it.
        m_drops.push_back({target, nodes, before});
        CDoingScope doing(m_project);
        // Placing before needs a target row. Without one the nodes go to MoveNodesUnder, which
        // then receives a null target.
        if (before && target) {
            m_view->GetHolder()->MoveNodesBefore(target, nodes);
        } else {
            m_view->GetHolder()->MoveNodesUnder(target, nodes);
        }
    }
    void DropPersons(ItemBase*, std::vector<XChPerson*>&, bool) override {}
    // Opens its own CDoingScope, as the other edits here do, so each call is a separate step.
    ItemBase* AddBlankItem(ItemBase* parent) override
    {
        CDoingScope doing(m_project);
        return m_view->GetHolder()->AddNewItem(parent);
    }
    // Only records the node, which lets a test count the clicks that reached the service.
    void OnPersonlessCellClick(ItemBase* node) override { m_clicked.push_back(node); }
    void DeleteNodes(const std::vector<ItemBase*>& nodes) override
    {
        CDoingScope doing(m_project);
        m_view->GetHolder()->DeleteNodes(nodes);
    }

    struct SDrop {
        ItemBase* target;
        std::vector<ItemBase*> nodes;
        bool before;
    };
    CStagingAreaView* m_view;
    // Assigned in SetUp after construction. It must be set before any drop, add or delete, since
    // each opens a CDoingScope on it.
    CProject* m_project = nullptr;
    std::vector<SDrop> m_drops;
    std::vector<ItemBase*> m_clicked;
};

class StagingPanelTest : public StagingTest {
protected:
    // The order matters. The base class supplies the project and chart, the application object
    // must exist before any widget is made, and the service needs the grid that CreatePanel
    // produces.
    void SetUp() override
    {
        StagingTest::SetUp();
        qvtest::EnsureWidgetTestApp();
        m_panel = std::make_unique<CSpPanel>();
        ASSERT_TRUE(m_panel->CreatePanel(nullptr, nullptr));
        m_panel->resize(500, 400);
        m_panel->show();
        m_panel->RecordShownState(true);
        m_service = std::make_unique<CSpService>(&View());
        m_service->m_project = m_project.Get();
        m_side.m_chart = m_chart;
        m_panel->m_side = &m_side;
        // The grid reads time through this lambda, so raising m_now simulates waiting without
        // slowing the test.
        View().SetClock([this] { return m_now; });
    }
    // The panel goes first, so its grid is gone before the base class tears down what the grid was
    // showing.
    void TearDown() override
    {
        m_panel.reset();
        StagingTest::TearDown();
    }
    CStagingAreaView& View() { return *m_panel->GetStagingView(); }
    // Tests create their items before calling this. The service, if wanted, is set before the
    // chart, then the panel chooses between grid and hint, and pending events are handled so that
    // cell positions can be measured.
    void Show(bool withService = true)
    {
        if (withService) {
            m_panel->SetService(m_service.get());
        }
        View().SetChart(m_chart, true);
        m_panel->UpdateViewVisibility();
        QCoreApplication::processEvents();
    }
    // Gives CTreeRows::kNoRow when the item's key does not lead to exactly one row.
    int32_t RowOf(CStagingAreaItem* item) { return View().FindKeyRow(KeyOf(item)); }
    // The point a few pixels below the top edge of a row's first cell.
    QPoint Below(int32_t row, int pixels)
    {
        // visualRect works in viewport coordinates, the same ones the drag functions are given.
        // The row has to be laid out, so call this only after Show().
        const QRect cell = View().visualRect(View().GetTreeModel()->IndexOfRow(row));
        return QPoint(cell.left() + 5, cell.top() + pixels);
    }
    // Takes arbitrary numbers, so a test can also send keys that belong to no item.
    std::unique_ptr<QMimeData> StagingData(const std::vector<int32_t>& keys)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(RegisterStagingAreaFormat(), EncodeStagingAreaKeys(keys));
        return data;
    }
    bool Selected(int32_t row)
    {
        // The selection model counts in model rows, so the grid's row is translated through
        // IndexOfRow. The row counts as selected only if all its cells are.
        return View().selectionModel()->isRowSelected(View().GetTreeModel()->IndexOfRow(row).row(),
                                                      {});
    }

    std::unique_ptr<CSpPanel> m_panel;
    std::unique_ptr<CSpService> m_service;
    CSpSide m_side;
    int64_t m_now = 1000;
};

TEST(StagingAreaFormatTest, CountsAreSixteenBitsUnlessTheyDoNotFit)
{
    const QByteArray three = EncodeStagingAreaKeys({0x0FA80005, -524283, 7});
    // Two bytes of count plus three keys of four bytes: 2 + 3 * 4 = 14.
    ASSERT_EQ(three.size(), 14);
    EXPECT_EQ(three.left(2), QByteArray::fromHex("0300"));
    // Numbers are stored low byte first: 0x0FA80005 becomes 05 00 a8 0f.
    EXPECT_EQ(three.mid(2, 4), QByteArray::fromHex("0500a80f"));
    // A negative key keeps its bit pattern: -524283 is 0xFFF80005, stored as 05 00 f8 ff.
    EXPECT_EQ(three.mid(6, 4), QByteArray::fromHex("0500f8ff"));

    // 65535 is the smallest count that no longer fits, because 0xFFFF in the short field is the
    // mark for a 32-bit count that follows. The header is then ffff plus ffff0000, six bytes.
    const std::vector<int32_t> many(0xFFFF, 1);
    const QByteArray wide = EncodeStagingAreaKeys(many);
    EXPECT_EQ(wide.left(6), QByteArray::fromHex("ffffffff0000"));
    EXPECT_EQ(wide.size(), 6 + 4 * 0xFFFF);

    std::vector<int32_t> keys;
    EXPECT_TRUE(DecodeStagingAreaKeys(wide, keys));
    EXPECT_EQ(keys, many);
    // A longer block is fine; a block shorter than its count is refused whole.
    EXPECT_TRUE(DecodeStagingAreaKeys(three + QByteArray(4096, '\0'), keys));
    EXPECT_EQ(keys.size(), 3u);
    // In order: no data, half a count, one byte short of three keys, the wide mark with only two
    // of its four count bytes, and a count of 0x7FFFFFFF over four bytes of data. The last would
    // overflow 32 bits if multiplied by four, so the size check has to cope with it.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray::fromHex("03"), three.left(13), QByteArray::fromHex("ffff0100"),
          QByteArray::fromHex("ffffffffff7f00000000")}) {
        EXPECT_FALSE(DecodeStagingAreaKeys(bad, keys));
        // The first pass starts with three keys left from the call above, so it proves that a
        // refused block also clears the old result.
        EXPECT_TRUE(keys.empty());
    }
}

TEST_F(StagingPanelTest, AnEmptyStagingAreaTakesEverythingAndShowsTheHint)
{
    Show();
    EXPECT_TRUE(View().IsEmpty());
    EXPECT_FALSE(View().isVisible());
    EXPECT_TRUE(m_panel->IsHintShown());
    // Key 1 belongs to no item here. An empty area accepts the drag all the same.
    const auto data = StagingData({1});
    EXPECT_EQ(View().DragEnterAt(data.get(), true, Qt::NoModifier, QPoint(3, 3)), Qt::MoveAction);
    // The last point lies outside the 500 by 400 panel. While the area is empty the position plays
    // no part.
    for (const QPoint point : {QPoint(0, 0), QPoint(200, 300), QPoint(-5, 900)}) {
        EXPECT_EQ(View().DragOverAt(Qt::NoModifier, point), Qt::MoveAction);
    }

    // This device records drawing calls, so the text can be checked without reading pixels.
    qvtest::CRecordingPaintDevice device(300, 200);
    {
        QPainter painter(&device);
        m_panel->PaintHint(painter, QRect(0, 0, 300, 200));
    }
    bool found = false;
    // Only the opening words are searched for, so a sentence that is wrapped after them still
    // matches.
    for (const auto& primitive : device.Primitives()) {
        if (primitive.kind == qvtest::EPrimitive::Text &&
            primitive.text.contains(QStringLiteral("Release a box"))) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(m_panel->HintText(), QStringLiteral("Release a box here to move to staging."));
    // On screen the hint stands where the grid would.
    const QImage shot = m_panel->grab().toImage();
    const QRect area = m_panel->GridArea();
    // Counts clearly dark pixels and asks only for more than none, which keeps the check
    // independent of how the platform draws its fonts.
    int dark = 0;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 0);
}

TEST_F(StagingPanelTest, WithoutAServiceOrAChartViewNothingIsTaken)
{
    // With one item the area is not empty, so the rule that an empty area takes any position is
    // not what is tested here.
    Item();
    Show(false);
    const auto data = StagingData({1});
    EXPECT_EQ(View().DragEnterAt(data.get(), true, Qt::NoModifier, QPoint(3, 3)), Qt::IgnoreAction);
    // From here one condition is broken at a time: data from outside, then no chart view, then a
    // format the grid does not know. The chart view is restored before the last check so that only
    // the format can cause the refusal.
    m_panel->SetService(m_service.get());
    // Data from outside the program is never read.
    EXPECT_EQ(View().DragEnterAt(data.get(), false, Qt::NoModifier, QPoint(3, 3)),
              Qt::IgnoreAction);
    m_panel->m_side = nullptr;
    EXPECT_EQ(View().DragEnterAt(data.get(), true, Qt::NoModifier, QPoint(3, 3)), Qt::IgnoreAction);
    QMimeData other;
    other.setText(QStringLiteral("text"));
    m_panel->m_side = &m_side;
    EXPECT_EQ(View().DragEnterAt(&other, true, Qt::NoModifier, QPoint(3, 3)), Qt::IgnoreAction);
}

TEST_F(StagingPanelTest, SelectedRowsDragOutAsTheirKeysAndComeBackAsNodes)
{
    CStagingAreaItem* a = Item();
    CStagingAreaItem* b = Item();
    CStagingAreaItem* c = Item();
    Hold(a, Person());
    Show();
    ASSERT_FALSE(View().IsEmpty());
    EXPECT_TRUE(View().isVisible());
    ASSERT_EQ(View().GetRowCount(), 3);
    View().selectAll();
    std::unique_ptr<QMimeData> data(View().MakeDragData());
    ASSERT_TRUE(data);
    const QByteArray bytes = data->data(RegisterStagingAreaFormat());
    // The keys follow the order of the rows.
    EXPECT_EQ(bytes, EncodeStagingAreaKeys({KeyOf(a), KeyOf(b), KeyOf(c)}));
    EXPECT_EQ(bytes.size(), 14);

    // Unknown keys are skipped.
    const auto back = StagingData({KeyOf(c), 0x0FA8FFFF, KeyOf(a)});
    // The point (-1, -1) is outside the cells, so entering reads the dragged nodes without
    // pointing at a row.
    View().DragEnterAt(back.get(), true, Qt::NoModifier, QPoint(-1, -1));
    EXPECT_EQ(View().DraggedNodes(),
              (std::vector<ItemBase*>{View().GetRowNode(RowOf(c)), View().GetRowNode(RowOf(a))}));
    EXPECT_TRUE(View().GetDropMark(RowOf(c), CStagingAreaView::kMarkDragged));
    EXPECT_FALSE(View().GetDropMark(RowOf(b), CStagingAreaView::kMarkDragged));

    // Dropped on b: both go under it, in the model too.
    EXPECT_TRUE(View().DropAt(Below(RowOf(b), 8)));
    ASSERT_EQ(m_service->m_drops.size(), 1u);
    EXPECT_FALSE(m_service->m_drops[0].before);
    EXPECT_EQ(a->GetOwner(), static_cast<CDataUnknown*>(b));
    EXPECT_EQ(c->GetOwner(), static_cast<CDataUnknown*>(b));
    // A finished drop also removes the marks of the dragged rows.
    EXPECT_FALSE(View().GetDropMark(RowOf(c), CStagingAreaView::kMarkDragged));
}

TEST_F(StagingPanelTest, AKeyThatTwoNodesShareMapsToNoRow)
{
    CStagingAreaItem* low = Item(nullptr, 5);
    // 65541 is 65536 + 5, so both ids have the same low 16 bits and the items end up with one key.
    CStagingAreaItem* high = Item(nullptr, 65541);
    ASSERT_TRUE(low && high);
    Show();
    EXPECT_EQ(View().GetRowCount(), 2);
    // A shared key is not resolved to the first match. It maps to no row, so a drag can never move
    // the wrong one of the two.
    EXPECT_EQ(View().FindKeyRow(KeyOf(low)), CTreeRows::kNoRow);
    const auto data = StagingData({KeyOf(low)});
    View().DragEnterAt(data.get(), true, Qt::NoModifier, QPoint(-1, -1));
    EXPECT_TRUE(View().DraggedNodes().empty());
}

TEST_F(StagingPanelTest, NearARowsTopEdgeADropGoesBeforeIt)
{
    CStagingAreaItem* a = Item();
    CStagingAreaItem* b = Item();
    // Starts below b, so the later drop before b shows up as a change of owner.
    CStagingAreaItem* c = Item(b);
    Show();
    const auto data = StagingData({KeyOf(c)});
    View().DragEnterAt(data.get(), true, Qt::NoModifier, QPoint(-1, -1));

    // The strip ends between these two steps: at 2 pixels the row gets an insertion line, at 3 it
    // is selected as the target instead.
    View().DragOverAt(Qt::NoModifier, Below(RowOf(b), 2));
    EXPECT_TRUE(View().GetDropMark(RowOf(b), CStagingAreaView::kMarkInsertLine));
    EXPECT_TRUE(View().GetDropMark(RowOf(b), CStagingAreaView::kMarkLineEnd));
    View().DragOverAt(Qt::NoModifier, Below(RowOf(b), 3));
    EXPECT_FALSE(View().GetDropMark(RowOf(b), CStagingAreaView::kMarkInsertLine));
    EXPECT_TRUE(Selected(RowOf(b)));
    // The first row never gives a line.
    View().DragOverAt(Qt::NoModifier, Below(RowOf(a), 1));
    EXPECT_FALSE(View().GetDropMark(RowOf(a), CStagingAreaView::kMarkInsertLine));
    EXPECT_TRUE(Selected(RowOf(a)));

    View().DragOverAt(Qt::NoModifier, Below(RowOf(b), 1));
    View().DropAt(Below(RowOf(b), 1));
    ASSERT_EQ(m_service->m_drops.size(), 1u);
    EXPECT_TRUE(m_service->m_drops[0].before);
    // Before b means beside b, so c leaves b's branch and belongs to the hierarchy itself, giving
    // three top nodes.
    EXPECT_EQ(c->GetOwner(), static_cast<CDataUnknown*>(m_hierarchy));
    View().Rebuild();
    EXPECT_EQ(View().GetHolder()->GetRoot()->GetChildren().size(), 3u);
    View().DragLeave();
}

TEST_F(StagingPanelTest, AClosedRowOpensAfterThreeSecondsOfHoveringOrAtOnceWithSpace)
{
    CStagingAreaItem* top = Item();
    Item(top);
    CStagingAreaItem* other = Item();
    Item(other);
    Show();
    const int32_t row = RowOf(top);
    View().ExpandRow(row, false);
    View().ExpandRow(RowOf(other), false);
    // An empty key list is enough, since hovering is tested without dropping anything.
    const auto data = StagingData({});
    View().DragEnterAt(data.get(), true, Qt::NoModifier, QPoint(-1, -1));
    // Hovering starts here with the clock at 1000. At 3999 the row is still closed; at 4000 the
    // full 3000 have passed and it opens.
    View().DragOverAt(Qt::NoModifier, Below(row, 8));
    m_now += 2999;
    View().DragOverAt(Qt::NoModifier, Below(row, 8));
    EXPECT_FALSE(View().IsRowExpanded(row));
    m_now += 1;
    View().DragOverAt(Qt::NoModifier, Below(row, 8));
    EXPECT_TRUE(View().IsRowExpanded(row));

    // The clock does not move from here on, so only the held space key can open the second row.
    QTest::keyPress(&View(), Qt::Key_Space);
    View().DragOverAt(Qt::NoModifier, Below(RowOf(other), 8));
    EXPECT_TRUE(View().IsRowExpanded(RowOf(other)));
    // Releasing the key ends the held state that makes rows open at once.
    QTest::keyRelease(&View(), Qt::Key_Space);
}

TEST_F(StagingPanelTest, TheCopyTextIndentsRowsAndSkipsRowsWithoutAPerson)
{
    CStagingAreaItem* top = Item();
    CStagingAreaItem* blank = Item(top);
    CStagingAreaItem* child = Item(blank);
    CPerson* p1 = Person();
    CPerson* p3 = Person();
    Hold(top, p1);
    Hold(child, p3);
    (void)blank;
    // Contains a tab and a line break, which would otherwise break up the copied text. The tab
    // becomes a no-break space and the CR LF pair a single space.
    static_cast<CSpView&>(View()).m_secondText = QStringLiteral("a\tb\r\nc");
    Show();
    // GetExportText returns what this call prepared, so the order is fixed.
    View().BuildExportText();
    const QString second = QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b c");
    // The row without a person gives no line but still counts as a level: child is two levels down
    // and gets two tabs, although only one row is written above it.
    EXPECT_EQ(View().GetExportText(),
              QStringLiteral("P%1, ").arg(p1->GetId()) + second + QStringLiteral("\r\n") +
                  QStringLiteral("\t\tP%1, ").arg(p3->GetId()) + second + QStringLiteral("\r\n"));
}

TEST_F(StagingPanelTest, CommandsAreTheReadingOnesUnlessAServiceEdits)
{
    Item();
    Show(false);
    EXPECT_EQ(m_panel->GetPaletteId(), 114);
    EXPECT_EQ(m_panel->GetHelpContextId(), 400);
    QString caption;
    m_panel->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Staging Area"));
    std::vector<int> visible;
    // Each action carries its command number as data, which lets the test compare commands and
    // their order without depending on captions.
    for (QAction* action : m_panel->GetToolBar()->actions()) {
        // Hidden actions are skipped here, whereas the context menu below is compared with all its
        // entries.
        if (action->isVisible()) {
            visible.push_back(action->data().toInt());
        }
    }
    EXPECT_EQ(visible, (std::vector<int>{13151, 13053, 13152}));
    // The caller owns the menu, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(View().BuildContextMenu());
    std::vector<int> entries;
    for (QAction* action : menu->actions()) {
        entries.push_back(action->data().toInt());
    }
    EXPECT_EQ(entries, (std::vector<int>{13151, 13053, 13152, 13102}));
    EXPECT_FALSE(m_panel->IsStagingCommandEnabled(CStagingAreaView::kCmdInsertPerson));
    EXPECT_TRUE(m_panel->IsStagingCommandEnabled(CStagingAreaView::kCmdSendToExcel));

    // The service switches on the editing commands, but changing the settings stays disabled even
    // then.
    m_panel->SetService(m_service.get());
    EXPECT_TRUE(m_panel->IsStagingCommandEnabled(CStagingAreaView::kCmdInsertPerson));
    EXPECT_FALSE(m_panel->IsStagingCommandEnabled(CStagingAreaView::kCmdModifySettings));
}

TEST_F(StagingPanelTest, AddAndDeleteRunThroughTheService)
{
    CStagingAreaItem* top = Item();
    // Keeps the item readable after the delete, when the tree has let go of it.
    const XPtr<CDataUnknown> held(top);
    Show();
    // The selected row decides the parent: the new blank item goes under top and is shown at once
    // as a second row.
    View().SelectRow(RowOf(top));
    m_panel->OnAddHook();
    EXPECT_EQ(top->ChildCount(), 1u);
    EXPECT_EQ(View().GetRowCount(), 2);
    // A click on a row without a person tells the service.
    const QRect cell = View().visualRect(View().GetTreeModel()->IndexOfRow(RowOf(top)));
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(m_service->m_clicked.size(), 1u);

    View().SelectRow(RowOf(top));
    m_panel->OnDeleteHook();
    EXPECT_TRUE(top->IsDetached());
    // Two rows became one, so only the selected item is removed and the blank item that was below
    // it stays.
    EXPECT_EQ(View().GetRowCount(), 1);
}

// An update record that lists objects of one type with their flags.
class CSpUpdate final : public CObj, public XUpdator {
public:
    // Flags belong to the one listed object; any other object reads as unchanged.
    uint32_t GetFlags(XObj* object) override { return object == m_object ? m_flags : 0; }
    bool Enumerate(int32_t, int32_t typeCode, XPtr<XIterator>* out) override
    {
        // Answers only for the type set by the test. For another type, or without an output
        // pointer, it reports false and writes nothing.
        if (typeCode != m_type || !out) {
            return false;
        }
        XPtr<CStdListIterator> list(new CStdListIterator);
        list->Add(m_object);
        list->Reset();
        *out = XPtr<XIterator>(list.Get());
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect&) override {}
    void Reset() override {}

    XObj* m_object = nullptr;
    int32_t m_type = 0;
    uint32_t m_flags = 0;
};

// Both conditions are needed: the update must list an object under the staging item type, and that
// object's flags must not be 0. Flags of 4 pass, 0 fails, and 4 under kTypePerson fails although
// the object is the same.
TEST_F(StagingPanelTest, ChangesOfStagingItemsAreThePanelsOwn)
{
    CStagingAreaItem* item = Item();
    XPtr<CSpUpdate> update(new CSpUpdate);
    update->m_object = Root(item);
    update->m_type = kTypeStagingAreaItem;
    update->m_flags = 4;
    EXPECT_TRUE(m_panel->IsOwnChange(*update));
    update->m_flags = 0;
    EXPECT_FALSE(m_panel->IsOwnChange(*update));
    update->m_type = kTypePerson;
    update->m_flags = 4;
    EXPECT_FALSE(m_panel->IsOwnChange(*update));
}

}  // namespace
}  // namespace qvstaging

#include <gtest/gtest.h>

#include <QObject>
#include <QPainter>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "../ListIterators.h"
#include "../RecordingPaintDevice.h"
#include "boxes/IBoxRepaintView.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "entities/XChDrawingLegend.h"
#include "entities/XChDrawingLegendItem.h"
#include "platform/graphics/CGraphics.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVChart.h"
#include "scene/CQVLegend.h"
#include "scene/ChartDrawContext.h"
#include "scene/SelectionMark.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"

using namespace ywx;

namespace {

constexpr double kTol = 1e-9;

// An entry whose text measures as the test says: one line of (width, height), or, wrapped
// narrower than needWrap (when set), two lines of (wrappedWidth, 2 height).
class CItemDrawing final : public CObj, public XChDrawingLegendItem {
public:
    CItemDrawing(double width, double height) : m_width(width), m_height(height) {}
    int32_t GetId() override { return 0; }
    bool GetItemStyle(CDrawingLegendItemStyle& /*style*/) override { return false; }
    void GetCaption(QString& out) override { out = QStringLiteral("Entry"); }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(QStringLiteral("Entry"));
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        style.logFont.lfHeight = -13;
        style.logFont.lfWeight = kFontWeightNormal;
        return true;
    }

    double m_width;
    double m_height;
    double m_needWrap = -2.0;  // below every wrap width: one line
    double m_wrappedWidth = 0.0;
    // The wrap widths the entry was measured at.
    std::vector<double> m_wraps;
};

class CLegendList final : public CObj, public XChDrawingLegend {
public:
    bool BeginEdit(XPtr<XChDrawingLegend>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool CancelEdit(XChDrawingLegend* /*copy*/) override { return false; }
    bool ApplyEdit(XChDrawingLegend* /*copy*/) override { return false; }
    void GetItems(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChDrawingLegendItem>(m_items);
    }
    bool AddItem(XPtr<XChDrawingLegendItem>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool RemoveItem(XChDrawingLegendItem* /*item*/) override { return false; }
    bool FindItem(int32_t /*id*/, XPtr<XChDrawingLegendItem>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    CItemDrawing* Add(double width, double height)
    {
        m_items.emplace_back(new CItemDrawing(width, height));
        return m_items.back().Get();
    }

    std::vector<XPtr<CItemDrawing>> m_items;
};

// A page drawing that hosts the legend, at its rectangle, perhaps hidden.
class CLegendDrawing final : public CObj, public XChDrawing {
public:
    int32_t GetDrawingType() override { return kDrawingShape; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = kDrawingShape;
        style.flagsLow = m_horizontal;
        style.anchorKind = CDrawingStyle::kAnchorNone;
        style.left = m_rect.left;
        style.top = m_rect.top;
        style.right = m_rect.right;
        style.bottom = m_rect.bottom;
        style.flag10 = m_hidden ? 1 : 0;
        return true;
    }
    XChDrawingLegend* GetLegend() override { return m_list.Get(); }

    CDRect m_rect;
    int32_t m_horizontal = 0;
    bool m_hidden = false;
    XPtr<CLegendList> m_list{new CLegendList};
};

class CFixedItem final : public CQVLegendItem {
public:
    using CQVLegendItem::CQVLegendItem;

protected:
    CDSize MeasureItemText(const QString& /*text*/, const CTextStyle& /*style*/, double wrapWidth,
                           int* lines) const override
    {
        auto* item = dynamic_cast<CItemDrawing*>(GetDrawing());
        item->m_wraps.push_back(wrapWidth);
        if (wrapWidth < item->m_needWrap) {
            *lines = 2;
            return {item->m_wrappedWidth, 2 * item->m_height};
        }
        *lines = 1;
        return {item->m_width, item->m_height};
    }
};

class CFixedLegend final : public CQVLegend {
public:
    using CQVLegend::CQVLegend;

protected:
    std::unique_ptr<CQVLegendItem> MakeItem(XChDrawingLegendItem* drawing) override
    {
        return std::make_unique<CFixedItem>(this, drawing, m_chart);
    }
};

class CRepaintWindow final : public QObject, public IBoxRepaintView {
public:
    void InvalidateChartRect(const CDRect& chartRect) override { rects.push_back(chartRect); }
    std::vector<CDRect> rects;
};

// A legend on a 20 by 20 inch page.
struct SLegend {
    explicit SLegend(const CDRect& rect)
    {
        chart.SetContentSize({20, 20});
        drawing->m_rect = rect;
    }
    CQVChart chart;
    XPtr<CLegendDrawing> drawing{new CLegendDrawing};
    CFixedLegend legend{drawing.Get(), &chart, true};
};

CDRect Swatch(const CQVLegend& legend, size_t i)
{
    CDRect r;
    return legend.GetItems()[i]->GetOuterRect(r);
}

CDRect Text(const CQVLegend& legend, size_t i)
{
    CDRect r;
    return legend.GetItems()[i]->GetContentRect(r);
}

// Text is measured and drawn as on screen: a GUI application and rich text are up.
class LegendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::EnsureGuiApp();
        RichTextStartup(true);
    }
    void TearDown() override { FreeThreadAuxRichEdits(); }
};

}  // namespace

TEST_F(LegendTest, EntriesFillColumnsByTheLegendWidth)
{
    struct SCase {
        double width;
        size_t columns;
        double x0;
        double y0;
    };
    // Entries 1.0, 0.5 and 0.8 wide and 0.2 high make columns 1.5 wide; the arrangement is
    // centred in the 1 inch high legend at (2, 3).
    const SCase cases[] = {
        {1.5, 1, (1.5 - 1.49) / 2 + 0.02, (1.0 - 0.74) / 2 + 0.02},
        {3.2, 2, (3.2 - 2.99) / 2 + 0.02, (1.0 - 0.49) / 2 + 0.02},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.width);
        SLegend s({2, 3, 2 + k.width, 4});
        s.drawing->m_list->Add(1.0, 0.2);
        s.drawing->m_list->Add(0.5, 0.2);
        s.drawing->m_list->Add(0.8, 0.2);
        s.legend.Recalc();
        ASSERT_EQ(s.legend.GetItems().size(), 3u);
        EXPECT_FALSE(s.legend.IsMultiLine());
        CDRect content;
        s.legend.GetContentRect(content);
        EXPECT_NEAR(content.Width(), k.width, kTol);
        EXPECT_NEAR(content.Height(), 1.0, kTol);

        const CDRect first = Swatch(s.legend, 0);
        EXPECT_NEAR(first.left, 2 + k.x0, kTol);
        EXPECT_NEAR(first.top, 3 + k.y0, kTol);
        EXPECT_NEAR(first.right, 2 + k.x0 + 0.4, kTol);
        EXPECT_NEAR(first.bottom, 3 + k.y0 + 0.2, kTol);
        // The text after the swatch and a gap, as wide as the widest entry.
        EXPECT_NEAR(Text(s.legend, 0).left, first.right + 0.05, kTol);
        EXPECT_NEAR(Text(s.legend, 0).Width(), 1.0, kTol);
        // The second entry below the first; the third below it or at the top of column two.
        EXPECT_NEAR(Swatch(s.legend, 1).top, first.top + 0.25, kTol);
        const CDRect third = Swatch(s.legend, 2);
        if (k.columns == 1) {
            EXPECT_NEAR(third.left, first.left, kTol);
            EXPECT_NEAR(third.top, first.top + 0.5, kTol);
        } else {
            EXPECT_NEAR(third.left, first.left + 1.5, kTol);
            EXPECT_NEAR(third.top, first.top, kTol);
        }
    }

    // A legend 10 inches wide has room for six columns: the arrangement is 8.99 wide, so the
    // three entries start 0.525 in, one a column, rather than being centred as three.
    SLegend wide({2, 3, 12, 4});
    wide.drawing->m_list->Add(1.0, 0.2);
    wide.drawing->m_list->Add(0.5, 0.2);
    wide.drawing->m_list->Add(0.8, 0.2);
    wide.legend.Recalc();
    CDRect content;
    wide.legend.GetContentRect(content);
    EXPECT_NEAR(content.Width(), 10, kTol);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CDRect swatch = Swatch(wide.legend, i);
        EXPECT_NEAR(swatch.left, 2 + 0.525 + 1.5 * static_cast<double>(i), kTol);
        EXPECT_NEAR(swatch.top, 3 + (1.0 - 0.24) / 2 + 0.02, kTol);
    }
}

TEST_F(LegendTest, EmptyOrNarrowLegendsWidenToTheirArrangement)
{
    struct SCase {
        double width;
        double expected;
    };
    // No entries: one column 0.1 wide, an arrangement 0.09 wide and -0.01 high. A wider drawing
    // has room for more of these empty columns and keeps its width.
    const SCase cases[] = {{0.05, 0.09}, {0.09, 0.09}, {1.0, 1.0}, {1e300, 1e300}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.width);
        SLegend s({1, 1, 1 + k.width, 1.5});
        s.legend.Recalc();
        CDRect content;
        s.legend.GetContentRect(content);
        EXPECT_NEAR(content.Width(), k.expected, kTol + k.expected * 1e-12);
        EXPECT_NEAR(content.Height(), 0.5, kTol);
    }

    // A short legend grows to its one column of entries; a narrow one to the entry's width.
    SLegend s({1, 1, 1.2, 1.1});
    s.drawing->m_list->Add(1.0, 0.2);
    s.drawing->m_list->Add(1.0, 0.2);
    s.legend.Recalc();
    CDRect content;
    s.legend.GetContentRect(content);
    EXPECT_NEAR(content.Width(), 1.49, kTol);
    EXPECT_NEAR(content.Height(), 0.49, kTol);

    // A rectangle that is not finite counts as empty.
    SLegend bad({1, 1, std::numeric_limits<double>::infinity(), 2});
    bad.drawing->m_list->Add(1.0, 0.2);
    bad.legend.Recalc();
    bad.legend.GetContentRect(content);
    EXPECT_TRUE(std::isfinite(content.right));
    EXPECT_NEAR(content.Width(), 1.49, kTol);
}

TEST_F(LegendTest, WrappedEntryRemeasuresAtTheWidenedWrapWidthAndStaysMultiLine)
{
    SLegend s({0, 0, 3.0, 1.0});
    CItemDrawing* item = s.drawing->m_list->Add(1.2, 0.2);
    item->m_needWrap = 1.0;
    item->m_wrappedWidth = 0.6;
    s.legend.Recalc();
    // First run: no wrap width; wrapped in two lines 0.6 wide, so the second run wraps at 0.6
    // plus what one column leaves over: c = 2 x 0.2 + 0.1 + 0.6 = 1.1 of 2.96.
    ASSERT_EQ(item->m_wraps.size(), 2u);
    EXPECT_EQ(item->m_wraps[0], -1.0);
    EXPECT_NEAR(item->m_wraps[1], 0.6 + (2.96 - 1.1), kTol);
    EXPECT_TRUE(s.legend.IsMultiLine());
    EXPECT_EQ(s.legend.GetItems()[0]->GetLineCount(), 1);
    EXPECT_NEAR(Text(s.legend, 0).Width(), 1.2, kTol);

    // Multi-line is never cleared: the next recalculation measures twice again.
    item->m_wraps.clear();
    s.legend.Recalc();
    EXPECT_EQ(item->m_wraps.size(), 2u);
    EXPECT_TRUE(s.legend.IsMultiLine());
}

TEST_F(LegendTest, HitTestFindsTheEntryAndItsPart)
{
    SLegend s({2, 3, 3.5, 4});
    s.drawing->m_list->Add(1.0, 0.2);
    s.drawing->m_list->Add(0.5, 0.2);
    s.legend.Recalc();
    CDRect outer;
    s.legend.GetOuterRect(outer);
    struct SCase {
        const char* name;
        CDPoint point;
        int mode;
        int part;
        int item;
        int itemPart;
    };
    const SCase cases[] = {
        {"second swatch", Swatch(s.legend, 1).Center(), 0, kHitPartLegendItem, 1, 0},
        {"first text", Text(s.legend, 0).Center(), 0, kHitPartLegendItem, 0, 1},
        {"empty room", {outer.left + 0.01, outer.top + 0.01}, 0, kHitPartNone, -1, 0},
        {"outside", {outer.right + 0.5, outer.top}, 0, kHitPartFrame, -1, 0},
        {"mode given", Swatch(s.legend, 1).Center(), 7, 7, -1, 0},
    };
    for (const bool hidden : {false, true}) {
        // A hidden legend still answers.
        s.drawing->m_hidden = hidden;
        for (const SCase& k : cases) {
            SCOPED_TRACE(k.name);
            const auto info = s.legend.HitTest(k.point, k.mode, nullptr);
            auto* legendInfo = dynamic_cast<CLegendHitTestInfo*>(info.get());
            ASSERT_NE(legendInfo, nullptr);
            EXPECT_EQ(legendInfo->part, k.part);
            CQVElement* expected =
                k.item >= 0 ? s.legend.GetItems()[static_cast<size_t>(k.item)].get() : nullptr;
            EXPECT_EQ(legendInfo->item, expected);
            EXPECT_EQ(legendInfo->itemPart, k.itemPart);
        }
    }
    // An entry answers with its legend's result.
    const auto fromItem = s.legend.GetItems()[0]->HitTest(Text(s.legend, 0).Center(), 0, nullptr);
    ASSERT_NE(fromItem, nullptr);
    EXPECT_EQ(fromItem->part, kHitPartLegendItem);
}

TEST_F(LegendTest, HiddenLegendDrawsNothingAndShownOneDrawsItsEntries)
{
    SLegend s({1, 1, 3, 2});
    s.drawing->m_list->Add(1.0, 0.2);
    s.legend.Recalc();
    const auto draw = [&] {
        qvtest::CRecordingPaintDevice device(2000, 2000);
        QPainter painter(&device);
        qvplatform::CGraphics g(painter, 96, 96);
        g.SetPageUnit(qvplatform::kUnitInch);
        ChartDrawContext context;
        s.legend.Draw(g, &context);
        painter.end();
        return device.Primitives();
    };
    QString texts;
    for (const auto& p : draw()) {
        texts += p.text;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Entry")));
    s.drawing->m_hidden = true;
    EXPECT_TRUE(draw().empty());
}

TEST_F(LegendTest, EntriesMoveWithTheLegendAndWalkWithinIt)
{
    SLegend s({2, 3, 3.5, 4});
    for (int i = 0; i < 3; ++i) {
        s.drawing->m_list->Add(1.0, 0.2);
    }
    s.legend.Recalc();
    const auto& items = s.legend.GetItems();
    const CDRect before = Swatch(s.legend, 1);
    items[1]->OffsetBy({5, 5});  // an entry does not move alone
    s.legend.OffsetBy({1, -1});
    const CDRect after = Swatch(s.legend, 1);
    EXPECT_NEAR(after.left, before.left + 1, kTol);
    EXPECT_NEAR(after.top, before.top - 1, kTol);

    SelectionMark mark;
    mark.kind = SelectionMark::kLine;
    ASSERT_TRUE(items[1]->GetSelectionMark(mark));
    EXPECT_EQ(mark.kind, SelectionMark::kOutline);
    CDRect whole;
    items[1]->GetRect(whole);
    EXPECT_EQ(mark.rect, whole);
    EXPECT_NEAR(whole.left, after.left, kTol);
    EXPECT_NEAR(whole.right, Text(s.legend, 1).right, kTol);

    // An entry repaints where it is shown, not at its rectangle relative to the legend.
    CRepaintWindow window;
    items[1]->RecalcAndInvalidate(&window);
    ASSERT_EQ(window.rects.size(), 2u);
    for (const CDRect& r : window.rects) {
        EXPECT_NEAR(r.Center().x, whole.Center().x, kTol);
        EXPECT_NEAR(r.Center().y, whole.Center().y, kTol);
        EXPECT_GE(r.Width(), whole.Width());
    }

    EXPECT_EQ(items[0]->GetNext(), items[1].get());
    EXPECT_EQ(items[2]->GetNext(), items[0].get());
    EXPECT_EQ(items[0]->GetPrevious(), items[2].get());
    EXPECT_EQ(s.legend.FindItemFor(s.drawing->m_list->m_items[2].Get()), items[2].get());
    EXPECT_EQ(s.legend.GetSpecificKind(), ekLegend);
    EXPECT_EQ(items[0]->GetSpecificKind(), ekFreeObject);
    EXPECT_FALSE(s.legend.SupportsLink());
    EXPECT_TRUE(items[0]->IsAnchorBoxShown());
}

TEST_F(LegendTest, RecalcKeepsTheEntryElementsWhileTheModelEntriesStayTheSame)
{
    SLegend s({2, 3, 3.5, 4});
    s.drawing->m_list->Add(1.0, 0.2);
    s.drawing->m_list->Add(0.5, 0.2);
    s.legend.Recalc();
    // A selection or an open editor holds an entry across the layout's recalculations.
    const CQVLegendItem* held = s.legend.GetItems()[1].get();
    s.drawing->m_list->m_items[1]->m_width = 1.2;
    s.legend.Recalc();
    ASSERT_EQ(s.legend.GetItems().size(), 2u);
    EXPECT_EQ(s.legend.GetItems()[1].get(), held);
    EXPECT_NEAR(Text(s.legend, 1).Width(), 1.2, kTol);  // remeasured and placed again

    // A changed list makes new entries for the model's entries in order.
    auto& model = s.drawing->m_list->m_items;
    std::swap(model[0], model[1]);
    s.legend.Recalc();
    ASSERT_EQ(s.legend.GetItems().size(), 2u);
    EXPECT_EQ(s.legend.GetItems()[0]->GetDrawing(), model[0].Get());
    EXPECT_EQ(s.legend.GetItems()[1]->GetDrawing(), model[1].Get());
    model.pop_back();
    s.legend.Recalc();
    ASSERT_EQ(s.legend.GetItems().size(), 1u);
    EXPECT_EQ(s.legend.GetItems()[0]->GetDrawing(), model[0].Get());
}

TEST_F(LegendTest, EntryEditWidensTheLegendOnlyWithAWindow)
{
    SLegend s({2, 3, 3.5, 4});
    s.drawing->m_list->Add(1.0, 0.2);
    s.legend.Recalc();
    CDRect content;
    s.legend.GetContentRect(content);
    CQVLegendItem& item = *s.legend.GetItems()[0];

    item.ApplyEditRect(nullptr, {2.5, 3.2, 5.0, 3.4}, 0);
    CDRect unchanged;
    EXPECT_EQ(s.legend.GetContentRect(unchanged), content);

    CRepaintWindow window;
    item.ApplyEditRect(&window, {2.5, 3.2, 3.0, 3.4}, 0);  // inside: nothing
    EXPECT_TRUE(window.rects.empty());
    item.ApplyEditRect(&window, {2.5, 3.2, 5.0, 3.4}, 0);
    CDRect widened;
    s.legend.GetContentRect(widened);
    EXPECT_NEAR(widened.right, 5.0, kTol);
    EXPECT_NEAR(widened.left, content.left, kTol);
    CDRect outer;
    s.legend.GetOuterRect(outer);
    ASSERT_EQ(window.rects.size(), 1u);
    EXPECT_EQ(window.rects[0], outer);
}

TEST_F(LegendTest, ScaledPrintMovesTheLegendWhileAnEntryDraws)
{
    // Centred on the 20 inch page, placed at (1, 1).
    SLegend s({-9, 1, -7.5, 2});
    s.drawing->m_horizontal = 1;
    s.drawing->m_list->Add(1.0, 0.2);
    s.legend.Recalc();
    s.chart.SetFreeObjectPrintScale(true, false, 0.5);
    CDRect before;
    s.legend.GetContentRect(before);
    ASSERT_NEAR(before.left, 1, kTol);
    const auto textLeft = [&](bool scaled) {
        qvtest::CRecordingPaintDevice device(3000, 3000);
        QPainter painter(&device);
        qvplatform::CGraphics g(painter, 96, 96);
        g.SetPageUnit(qvplatform::kUnitInch);
        ChartDrawContext context;
        context.freeObjectsScaled = scaled;
        s.legend.GetItems()[0]->Draw(g, &context);
        painter.end();
        for (const auto& p : device.Primitives()) {
            if (p.text.contains(QStringLiteral("Entry"))) {
                return p.bounds.left();
            }
        }
        return -1.0;
    };
    const double plain = textLeft(false);
    ASSERT_GE(plain, 0.0);
    // The centre anchor keeps its place on a page drawn at half size: 10 x (1 / 0.5 - 1) inches.
    EXPECT_NEAR(textLeft(true) - plain, 10 * 96, 1.0);
    CDRect after;
    EXPECT_EQ(s.legend.GetContentRect(after), before);
}

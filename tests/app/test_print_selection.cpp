// The selection as the copy of a selection reads it, and the tests on a chart's sub-charts that
// decide how it prints.
#include <gtest/gtest.h>

#include "../layout/FreeObjectFakes.h"
#include "FirstLightSupport.h"
#include "app/CQVExtView.h"
#include "app/CSelection.h"
#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "scene/CQVSelection.h"
#include "styles/CDrawingStyle.h"
#include "styles/CSubChartStyle.h"

using namespace ywx;

namespace {

// Answers a style request by writing only the options word; the other fields of the caller's style
// are left as they came.
class CPrintFakeSubChart final : public CObj, public XChSubChart {
public:
    explicit CPrintFakeSubChart(uint32_t options) : m_options(options) {}
    bool GetSubChartStyle(CSubChartStyle& style) override
    {
        style.options = m_options;
        return true;
    }

private:
    uint32_t m_options;
};

class CPrintFakeChart final : public CObj, public XChart {
public:
    CPrintFakeChart(int entries, uint32_t options)
    {
        for (int i = 0; i < entries; ++i) {
            m_entries.emplace_back(new CPrintFakeSubChart(options));
        }
    }
    // Succeeds with an empty list when there are no entries, while GetMainSubChart then returns
    // false and leaves its output alone. A case with zero entries thus gives the code under test
    // both kinds of answer.
    bool GetSubCharts(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CPrintFakeSubChart>& entry : m_entries) {
            list->Add(static_cast<XChSubChart*>(entry.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
        return true;
    }
    bool GetMainSubChart(XPtr<XChSubChart>& out) override
    {
        if (m_entries.empty()) {
            return false;
        }
        out = XPtr<XChSubChart>(m_entries.front().Get());
        return true;
    }

private:
    std::vector<XPtr<CPrintFakeSubChart>> m_entries;
};

// A drawing with flag groups 2 and 0x10 and the stored rectangle (1, 1, 3, 2).
class CPrintFakeDrawing final : public CObj, public XChDrawing {
public:
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        // The test expects both groups joined in one number: 2 | 0x10 = 0x12.
        style.flagsLow = 2;
        style.flagsHigh = 0x10;
        style.left = 1;
        style.top = 1;
        style.right = 3;
        style.bottom = 2;
        return true;
    }
};

}  // namespace

TEST(PrintSubChartTests, OptionBitsAndEntryCountDecideHowAChartPrints)
{
    // Every sub-chart of a case carries the same options, so it makes no difference which one is
    // asked. One entry counts as single even with no option set. With zero entries both answers
    // are false, although the case names the uniform bit, because no sub-chart exists to carry it.
    const struct {
        int entries;
        uint32_t options;
        bool withSubCharts;
        bool single;
    } cases[] = {
        {2, CSubChartStyle::kPageUniformSubCharts, true, false},
        // Scaled by percent, the sub-charts do not print with the chart.
        {2, CSubChartStyle::kPageUniformSubCharts | CSubChartStyle::kPageScaleByPercent, false,
         false},
        {2, CSubChartStyle::kPageScaleByPercent, false, false},
        {1, 0, false, true},
        {0, CSubChartStyle::kPageUniformSubCharts, false, false},
    };
    for (const auto& c : cases) {
        XPtr<CPrintFakeChart> chart(new CPrintFakeChart(c.entries, c.options));
        EXPECT_EQ(PrintsWithSubCharts(chart.Get()), c.withSubCharts) << c.options;
        EXPECT_EQ(HasSingleSubChart(chart.Get()), c.single) << c.entries;
    }
    EXPECT_FALSE(PrintsWithSubCharts(nullptr));
    EXPECT_FALSE(HasSingleSubChart(nullptr));
}

TEST(PrintSelectionTests, DrawingFlagsAndRectanglesStoredOrAsPlaced)
{
    qvtest::EnsureReaderStarted();
    qvtest::CUnlaidChart chart;
    XPtr<CPrintFakeDrawing> drawing(new CPrintFakeDrawing);
    auto* element = new qvtest::CFakeFreeObj(&chart, CDRect(1, 1, 3, 2));
    element->m_drawing = drawing.Get();
    // A fractional origin that must not leak into the results: every rectangle expected below is
    // in whole numbers.
    element->m_origins[0] = CDPoint(0.5, 0.25);
    element->Recalc();
    // The user moved it on the chart.
    element->OffsetBy(CDPoint(2, 1));
    chart.GetPageFreeObjects().AddTail(element);
    CQVExtView view(nullptr);
    view.OnInitialUpdate();
    view.ShowSharedScene(&chart);
    view.GetSelection()->Add(element);
    // The drawing has two bases, so the cast settles which one the XObj pointer is taken through.
    // The same pointer is compared with the copied item further down.
    XObj* object = static_cast<XChDrawing*>(drawing.Get());

    // The last constructor argument and the last argument of each call work together: if either is
    // true, the flags come back as 0 and the rectangle as placed. Only false with false gives the
    // stored values.
    XPtr<CSelection> stored(new CSelection(&view, nullptr, false));
    XPtr<CSelection> placed(new CSelection(&view, nullptr, true));
    EXPECT_EQ(stored->GetSelection(), view.GetSelection());
    EXPECT_EQ(stored->GetDrawingFlags(object, false), 0x12);
    EXPECT_EQ(stored->GetDrawingFlags(object, true), 0);
    EXPECT_EQ(placed->GetDrawingFlags(object, false), 0);
    EXPECT_EQ(stored->GetDrawingFlags(nullptr, false), 0);

    SDrawingRect rect;
    stored->GetDrawingRect(rect, object, false);
    EXPECT_EQ((CDRect(rect.left, rect.top, rect.right, rect.bottom)), CDRect(1, 1, 3, 2));
    placed->GetDrawingRect(rect, object, false);
    EXPECT_EQ((CDRect(rect.left, rect.top, rect.right, rect.bottom)), CDRect(3, 2, 5, 3));
    stored->GetDrawingRect(rect, object, true);
    EXPECT_EQ((CDRect(rect.left, rect.top, rect.right, rect.bottom)), CDRect(3, 2, 5, 3));

    // The copy takes the selected model objects.
    XPtr<XIterator> items;
    stored->GetSelectedObjects(items);
    const std::vector<XPtr<XObj>> objects = ItemsOf(items.Get());
    // Stops the test here when the list is empty, since front() on an empty vector is undefined.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front().Get(), object);

    // Without a view there is neither a sub-chart nor a rectangle.
    XPtr<CSelection> none(new CSelection(nullptr, nullptr, true));
    EXPECT_EQ(none->GetRootSubChart(), nullptr);
    // rect still holds (3, 2, 5, 3) from the call above, so an empty result shows that it was
    // overwritten and not just left alone.
    none->GetDrawingRect(rect, object, true);
    EXPECT_EQ((CDRect(rect.left, rect.top, rect.right, rect.bottom)), CDRect());
    // The chart is a local of this test, so the view gives it up before the locals are destroyed.
    view.ShowSharedScene(nullptr);
}

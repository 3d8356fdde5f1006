// A large chart's first measure pass measures its boxes on several threads ahead of the walk;
// the chart must come out exactly as measured on one thread: every box's size and content, every
// element's place, and the picture.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../bench/ChartXmlGenerator.h"
#include "../storage/xml/ContentReadFixture.h"
#include "boxes/CQVBox.h"
#include "boxes/MeasureAhead.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "core/CDataUnknown.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVChart.h"
#include "scene/ChartPicture.h"
#include "storage/FileResult.h"

namespace measureahead {

using namespace ywx;

struct SLaidOut {
    // Per box in tree order: its rectangle, measured and content sizes, and the rectangles of
    // its elements.
    std::vector<double> numbers;
    size_t boxes = 0;
    QImage picture;
    SMeasureAheadCounts counts;
};

void AddRect(std::vector<double>& numbers, const CDRect& rect)
{
    numbers.insert(numbers.end(), {rect.left, rect.top, rect.right, rect.bottom});
}

class MeasureAheadTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
    void TearDown() override { SetMeasureThreads(0); }

    void LoadGenerated(bool realistic, int persons)
    {
        qvbench::CChartXmlGenerator generator(7);
        generator.SetRealistic(realistic);
        ASSERT_EQ(Load(generator.Generate(persons)), kFileOk);
        ASSERT_TRUE(GetCurrentChart(*m_project, &m_model));
    }

    SLaidOut LayOut(int threads)
    {
        SetMeasureThreads(threads);
        CQVChart chart(m_model.Get());
        chart.Rebuild();
        SLaidOut out;
        out.counts = LastMeasureAheadCounts();
        std::vector<CQVGroupBox*> pending{chart.GetRootGroupBox()};
        while (!pending.empty()) {
            CQVGroupBox* group = pending.back();
            pending.pop_back();
            if (group == nullptr) {
                continue;
            }
            if (!group->IsGroup()) {
                auto* box = static_cast<CQVBox*>(group);
                ++out.boxes;
                CDRect rect;
                AddRect(out.numbers, box->GetRect(rect, false));
                const CDSize measured = box->GetMeasuredSize();
                const CDSize content = box->GetContentSize();
                out.numbers.insert(out.numbers.end(),
                                   {measured.cx, measured.cy, content.cx, content.cy});
                if (CQVBoxLayoutInfo* layout = box->GetActiveLayout()) {
                    out.numbers.push_back(layout->GetElementCount());
                    for (int i = 0; i < layout->GetElementCount(); ++i) {
                        if (CQVBoxElement* element = layout->GetElement(i)) {
                            AddRect(out.numbers, element->GetRect(rect));
                        }
                    }
                }
            }
            const std::vector<CQVGroupBox*>& children = group->GetChildren();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        out.picture = RenderChartPicture(chart, true, kPictureSide);
        return out;
    }

    // Lays the chart out on one thread and on several, and expects the same.
    void ExpectTheSameOnThreads(size_t leastBoxes)
    {
        const SLaidOut alone = LayOut(1);
        EXPECT_EQ(alone.counts.measuredAhead, 0u);
        ASSERT_GE(alone.boxes, leastBoxes);
        ASSERT_FALSE(alone.picture.isNull());
        for (int threads : {2, 4}) {
            SCOPED_TRACE(threads);
            const SLaidOut shared = LayOut(threads);
            EXPECT_EQ(shared.counts.threads, threads);
            // Most boxes were measured ahead (not the first one, nor those of collapsed
            // branches, which the pass leaves).
            EXPECT_GT(shared.counts.measuredAhead, alone.boxes / 2);
            // Each box is measured about once on the threads, and the walk measures few again.
            EXPECT_LT(shared.counts.measures, shared.counts.measuredAhead * 3 / 2);
            EXPECT_LT(shared.counts.measuredAgain, shared.counts.measuredAhead / 10);
            // The model's reference counts are plain again once the threads are done.
            EXPECT_FALSE(g_sharedRefCounts);
            ASSERT_EQ(shared.boxes, alone.boxes);
            EXPECT_TRUE(shared.numbers == alone.numbers);
            EXPECT_TRUE(shared.picture == alone.picture);
        }
    }

    static constexpr int kPictureSide = 2400;
    XPtr<XChart> m_model;
};

// Eight fields a box, photos, texts in several scripts that wrap, one design shared by most
// boxes, boxes of automatic width whose levels widen as the walk goes.
TEST_F(MeasureAheadTest, ARealisticChartComesOutAsOnOneThread)
{
    LoadGenerated(true, 2500);
    ExpectTheSameOnThreads(kLeastBoxesMeasuredAhead);
}

TEST_F(MeasureAheadTest, AGeneratedChartComesOutAsOnOneThreadAndASmallOneStaysOnOne)
{
    LoadGenerated(false, 2000);
    ExpectTheSameOnThreads(kLeastBoxesMeasuredAhead);
    if (std::getenv("QV_LAYOUT_THREADS") == nullptr) {
        // Unless told otherwise, one thread a processor, up to eight.
        const int processors = static_cast<int>(std::thread::hardware_concurrency());
        EXPECT_EQ(LayOut(0).counts.threads, std::clamp(processors, 1, 8));
    }

    LoadGenerated(false, 200);
    const SLaidOut small = LayOut(4);
    EXPECT_EQ(small.counts.measuredAhead, 0u);
}

}  // namespace measureahead

/*
 * Tests what a chart derives from its publishing source: whether it counts as paged, when its
 * background objects recompute, and how much room the header and footer texts take. A fake source
 * hands out texts from two arrays and records the keys it is asked with, so a test can tell
 * whether the chart asked at all. The band tests fill those arrays first, then call
 * MeasurePublishedHeaderFooter and read the result from GetPublishedBands. One further test checks
 * the level counts of the outline built on a chart's root box.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "../scene/SceneFakes.h"
#include "FreeObjectFakes.h"
#include "layout/IPublishingData.h"
#include "layout/makers/CChartOutline.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "text/RichTextTestSupport.h"
#include "util/ScreenDpi.h"

using namespace ywx;
using qvtest::CFakeFreeObj;

namespace {

// A publishing source of a page source kind with texts at some positions.
class CFakePublishing final : public IPublishingData {
public:
    CFakePublishing(int kind, bool scaling) : m_kind(kind), m_scaling(scaling) {}
    int GetPageSourceKind() override { return m_kind; }
    bool IsScalingAllowed() override { return m_scaling; }
    // Notes the key before it answers, so an empty m_keys shows that the chart did not ask for
    // these texts. The position indexes the array unchecked and must lie between 0 and
    // kTextPositionCount - 1.
    QString GetPositionText(int position, int64_t key, int /*page*/, int /*pages*/) override
    {
        m_keys.push_back(key);
        return m_first[static_cast<size_t>(position)];
    }
    QString GetChartPositionText(int64_t /*key*/, int position, int /*page*/,
                                 int /*pages*/) override
    {
        return m_second[static_cast<size_t>(position)];
    }

    int m_kind;
    bool m_scaling;
    QString m_first[kTextPositionCount];
    QString m_second[kTextPositionCount];
    std::vector<int64_t> m_keys;
};

class CKeyedChart final : public CObj, public XChart {
public:
    int64_t GetStorageKey() override { return 4711; }
};

PublishingDataHolder Holding(const std::shared_ptr<IPublishingData>& data)
{
    PublishingDataHolder holder;
    holder.data = data;
    return holder;
}

// A chart on a page of 8.5 by 11 inches.
class CPageChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    void GetPageRect(CDRect& rect, int /*flag*/) const override { rect = CDRect(0, 0, 8.5, 11); }
};

// A paged chart with half-inch margins and a gap of 0.1 by 0.2.
struct SPublishedChart {
    explicit SPublishedChart(int kind = IPublishingData::kSourcePagedA)
    {
        chart = std::make_unique<CPageChart>(model.Get());
        publishing = std::make_shared<CFakePublishing>(kind, false);
        chart->SetPublishing(Holding(publishing));
        chart->SetExtent({0.5, 0.5, 0.5, 0.5});
        chart->SetShift({0.1, 0.2});
    }
    // Declared before the chart, so it is destroyed after it; the chart is built on the raw
    // pointer from model.Get().
    XPtr<CKeyedChart> model{new CKeyedChart};
    std::unique_ptr<CQVChart> chart;
    std::shared_ptr<CFakePublishing> publishing;
};

class PublishedBandsTest : public qvtest::RichTextTest {};

}  // namespace

TEST(ChartOutlineQueries, PagedFollowsThePageSourceKind)
{
    struct SCase {
        int kind;
        bool scaling;
        bool paged;
    };
    // Kind 0 shows scaling at work: paged when scaling is not allowed, unpaged when it is. Kinds 3
    // and 4 are paged although scaling is allowed, and 5, 7 and 9 unpaged although it is not, so
    // there the kind decides.
    const SCase cases[] = {
        {3, true, true},  {4, true, true},  {5, false, false}, {7, false, false}, {9, false, false},
        {0, false, true}, {0, true, false}, {2, false, true},  {8, true, false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.kind * 10 + k.scaling);
        CQVChart chart;
        chart.SetPublishing(Holding(std::make_shared<CFakePublishing>(k.kind, k.scaling)));
        EXPECT_EQ(chart.IsPaged(), k.paged);
    }
    CQVChart bare;
    EXPECT_FALSE(bare.IsPaged());
}

TEST(ChartOutlineQueries, BackgroundObjectsRecomputeWhenPagedOrForced)
{
    // -1 stands for a chart that gets no publishing source at all.
    for (const int kind : std::initializer_list<int>{IPublishingData::kSourcePagedA,
                                                     IPublishingData::kSourceUnpagedA, -1}) {
        SCOPED_TRACE(kind);
        CQVChart chart;
        if (kind >= 0) {
            chart.SetPublishing(Holding(std::make_shared<CFakePublishing>(kind, false)));
        }
        auto* background = new CFakeFreeObj(&chart);
        auto* foreground = new CFakeFreeObj(&chart);
        chart.GetPageFreeObjects().AddTail(background);
        chart.GetChartFreeObjects().AddTail(foreground);
        // Without force the recompute runs for the paged source alone; the forced call then adds
        // one in each case, which gives 2 recalcs when paged and 1 otherwise.
        chart.RecalcBackgroundObjects(false);
        const bool paged = kind == IPublishingData::kSourcePagedA;
        EXPECT_EQ(background->m_recalcs, paged ? 1 : 0);
        chart.RecalcBackgroundObjects(true);
        EXPECT_EQ(background->m_recalcs, paged ? 2 : 1);
        // With placement suppressed for the call only.
        EXPECT_EQ(background->m_recalcPlaced, std::vector<bool>(paged ? 2 : 1, false));
        EXPECT_TRUE(background->IsPlacementEnabled());
        EXPECT_EQ(foreground->m_recalcs, 0);
    }
}

TEST(ChartOutlineQueries, LevelCountsAnswerOneOutsideTheLevels)
{
    XPtr<scenetest::CSceneChart> model(new scenetest::CSceneChart);
    model->m_root = XPtr<scenetest::CScenePosition>(new scenetest::CScenePosition);
    qvtest::CUnlaidChart chart(model.Get());
    chart.Rebuild();
    // Levels count from 1, so level 1 reads the first entry, 3, and level 2 the second, 5. Levels
    // 0, 3 and -4 have no entry and answer 1.
    chart.SetLevelValues({3, 5}, {2, 0});
    nsLayout::CChartOutline outline(chart.GetRootGroupBox());
    EXPECT_EQ(outline.GetMaxChildren(0), 1);
    EXPECT_EQ(outline.GetMaxChildren(1), 3);
    EXPECT_EQ(outline.GetMaxChildren(2), 5);
    EXPECT_EQ(outline.GetMaxChildren(3), 1);
    // An entry of 0 inside the levels is returned as it is, not raised to 1.
    EXPECT_EQ(outline.GetLeafChildren(2), 0);
    EXPECT_EQ(outline.GetLeafChildren(-4), 1);
}

TEST(ChartOutlineQueries, NoBandsWithoutAPagedSource)
{
    for (const int kind : std::initializer_list<int>{IPublishingData::kSourceUnpagedA, -1}) {
        // For -1 the source is attached first and then taken away, so c.publishing stays valid for
        // the checks below.
        SPublishedChart c(kind < 0 ? IPublishingData::kSourcePagedA : kind);
        if (kind < 0) {
            c.chart->SetPublishing({});
        }
        c.publishing->m_first[0] = QStringLiteral("Title");
        c.chart->MeasurePublishedHeaderFooter();
        EXPECT_TRUE(c.publishing->m_keys.empty());
        EXPECT_EQ(c.chart->GetPublishedBands().leftTextInset, 0.0);
    }
}

TEST_F(PublishedBandsTest, CentreTextsAloneTakeTheWholeWidth)
{
    SPublishedChart c;
    c.publishing->m_first[2] = QStringLiteral("Centre header");
    c.publishing->m_second[5] = QStringLiteral("Centre footer");
    c.chart->MeasurePublishedHeaderFooter();
    const CQVChart::SPublishedBands& bands = c.chart->GetPublishedBands();
    EXPECT_TRUE(bands.centreHeaderFullWidth);
    EXPECT_TRUE(bands.centreFooterFullWidth);
    // The chart's identity key goes to the source.
    ASSERT_FALSE(c.publishing->m_keys.empty());
    EXPECT_EQ(c.publishing->m_keys.front(), 4711);
    // Each inset is the 0.5 inch margin less the gap: 0.5 - 0.1 = 0.4 across and 0.5 - 0.2 = 0.3
    // down.
    EXPECT_DOUBLE_EQ(bands.leftTextInset, 0.4);
    EXPECT_DOUBLE_EQ(bands.rightTextInset, 0.4);
    EXPECT_DOUBLE_EQ(bands.topTextOffset, 0.3);
    EXPECT_DOUBLE_EQ(bands.bottomTextOffset, 0.3);
    EXPECT_EQ(bands.fullBand, 0.0);

    // A band is the text's height, in inches, and five per cent more.
    CTextStyle style(CTextStyle::kMaskWordWrap);
    // The expected height must come from the same wrapping and width as the chart's own: 8.5
    // inches less both 0.4 insets is 7.7, which at 96 dpi is 739.2, cut to 739 pixels.
    style.wordWrap = 1;
    const SScreenDpi dpi = GetScreenDpi();
    QSize size;
    ASSERT_TRUE(MeasureRichText(style, QStringLiteral("Centre header"),
                                static_cast<int>(dpi.x * (8.5 - 0.8)), 0, size));
    // A height of 24 pixels at 96 dpi is 0.25 inches and gives a band of 0.2625.
    EXPECT_DOUBLE_EQ(bands.topBand, size.height() / dpi.y * 1.05);
    EXPECT_GT(bands.bottomBand, 0.0);
}

TEST_F(PublishedBandsTest, SideTextsShareTheWidthAndTheFullBandIsItsOwn)
{
    SPublishedChart c;
    c.publishing->m_first[0] = QStringLiteral("Full");
    c.publishing->m_first[1] = QStringLiteral("Left");
    c.publishing->m_first[2] = QStringLiteral("Centre");
    c.publishing->m_second[6] = QStringLiteral("Right footer");
    c.chart->MeasurePublishedHeaderFooter();
    const CQVChart::SPublishedBands& bands = c.chart->GetPublishedBands();
    EXPECT_FALSE(bands.centreHeaderFullWidth);
    // No centre footer is set here; a right footer alone leaves the flag false too.
    EXPECT_FALSE(bands.centreFooterFullWidth);
    EXPECT_GT(bands.fullBand, 0.0);
    EXPECT_GT(bands.topBand, 0.0);
    EXPECT_GT(bands.bottomBand, 0.0);
}

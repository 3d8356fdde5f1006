// The chart's page geometry: page rectangles and sizes, the places of the title, headers and
// footers, the print scale and the page settings the chart keeps.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "boxes/CQVBox.h"
#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "model/PositionCodes.h"
#include "scene/CQVChart.h"
#include "scene/SceneFakes.h"
#include "styles/CSubChartStyle.h"
#include "text/NoPrinterTest.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/PageSettings.h"

namespace {

using namespace ywx;
using S = CSubChartStyle;

constexpr double kEps = 1e-9;

void ExpectRect(const CDRect& actual, const CDRect& expected, const char* what)
{
    EXPECT_NEAR(actual.left, expected.left, kEps) << what;
    EXPECT_NEAR(actual.top, expected.top, kEps) << what;
    EXPECT_NEAR(actual.right, expected.right, kEps) << what;
    EXPECT_NEAR(actual.bottom, expected.bottom, kEps) << what;
}

// A chart whose page style is given by the test and whose page texts are measured by a
// recording stand-in: side areas claim 1 (left) and 2 (right) inches of their row, centre
// areas and the title widen the content by a quarter inch.
class CPageChart final : public CQVChart {
public:
    struct SMeasure {
        int index;
        double left;
        double right;
        bool simple;
        int pass;
    };

    bool GetSubChartStyle(CSubChartStyle& out) const override
    {
        if (!hasStyle) {
            return false;
        }
        out = style;
        return true;
    }

    CQVHeader& Area(int number) { return *static_cast<CQVHeader*>(GetTitleElement(number)); }
    CQVTitle& Title() { return *GetTitleElement(0); }

    S style{0x1ff00};
    bool hasStyle = true;
    std::vector<SMeasure> measured;

protected:
    void MeasurePageText(CQVTitle& element, double& left, double& right, bool simple,
                         int pass) override
    {
        const int index = element.GetIndex();
        measured.push_back({index, left, right, simple, pass});
        if (index == 1 || index == 4) {
            left += 1.0;
        } else if (index == 3 || index == 6) {
            right += 2.0;
        } else {
            CDSize size = GetContentSize();
            size.cx += 0.25;
            SetContentSize(size);
        }
    }
};

// A publishing component with a page source, an orientation, its paper and margins, a layout
// it fills itself and page metrics.
class CFakePublishing final : public IPublishingData {
public:
    bool IsLandscape() override { return landscape; }
    int GetPageSourceKind() override { return kind; }
    bool GetPaperSize(CDSize& size) override
    {
        size = {5, 7};
        return true;
    }
    bool GetMargins(CDRect& margins) override
    {
        margins = {0.1, 0.2, 0.3, 0.4};
        return true;
    }
    bool FillLayoutOptions(LayoutOptions& options) override
    {
        options.kind = LayoutOptions::kTiledToFit;
        options.columns = 3;
        options.rows = 2;
        return true;
    }
    bool IsScalingAllowed() override { return scaling; }
    bool GetPageMetrics(PageSettings& settings) override
    {
        settings.paperSize = {4, 6};
        settings.resolutionX = 72;
        return metrics;
    }

    int kind = kSourceChart;
    bool landscape = false;
    bool scaling = true;
    bool metrics = false;
};

// No printer: page settings read from a style take the paper of their code.
class PageGeometryTest : public qvtest::NoPrinterTest {
protected:
    CPageChart m_chart;
};

TEST_F(PageGeometryTest, PageRectanglesAndSizesFollowContentMarginsAndGap)
{
    // An empty chart: no extent, the widest box is the whole page.
    EXPECT_EQ(m_chart.GetPageExtent(), (CDSize{0, 0}));
    EXPECT_EQ(m_chart.GetBoxToPageRatio(), 1.0);
    CDRect margins;
    EXPECT_FALSE(m_chart.GetPageMargins(margins));

    m_chart.SetContentSize({10, 8});
    m_chart.SetExtent(CDRect{1, 0.5, 2, 1.5});
    m_chart.SetShift({0.1, 0.2});
    EXPECT_EQ(m_chart.GetPageExtent(), (CDSize{13, 10}));

    CDRect page;
    m_chart.GetPageRect(page, 0);
    ExpectRect(page, {-0.9, -0.3, 11.9, 9.3}, "page");
    ExpectRect(m_chart.GetContentRect(false), {0, 0, 10, 8}, "content");
    const CDPoint origin = m_chart.GetGapOrigin(false);
    EXPECT_NEAR(origin.x, -0.9, kEps);
    EXPECT_NEAR(origin.y, -0.3, kEps);
    const CDSize inner = m_chart.GetInnerPageSize();
    EXPECT_NEAR(inner.cx, 12.8, kEps);
    EXPECT_NEAR(inner.cy, 9.6, kEps);
    EXPECT_EQ(m_chart.GetPrintablePageSize(), inner);  // no page settings
    ExpectRect(m_chart.GetPageAreaRect(0), page, "area without settings");
    EXPECT_EQ(m_chart.GetBoxToPageRatio(), 0.0);  // no boxes

    PageSettings settings;
    settings.margins = {0.5, 0.25, 0.75, 1.0};
    m_chart.SetPageSettings(settings);
    EXPECT_TRUE(m_chart.GetPageMargins(margins));
    const CDSize printable = m_chart.GetPrintablePageSize();
    EXPECT_NEAR(printable.cx, 12.8 - 1.25, kEps);
    EXPECT_NEAR(printable.cy, 9.6 - 1.25, kEps);
    ExpectRect(m_chart.GetPageAreaRect(0), {-0.4, -0.05, 11.15, 8.3}, "area");
    m_chart.SetSubChartPage(true);
    ExpectRect(m_chart.GetPageAreaRect(0), page, "sub-chart page area");
    m_chart.PageViewOptions().useMinimumMargins = true;
    EXPECT_EQ(m_chart.GetPrintablePageSize(), inner);

    // Device units: moved by the chart origin, then zoomed.
    m_chart.SetZoom({2, 4});
    CDRect device;
    m_chart.GetPageRect(device, 1);
    ExpectRect(device, {0.2, 0.8, 25.8, 39.2}, "device page");
    ExpectRect(m_chart.GetContentRect(true), {2, 2, 22, 34}, "device content");
    const CDPoint deviceOrigin = m_chart.GetGapOrigin(true);
    EXPECT_NEAR(deviceOrigin.x, 0.2, kEps);
    EXPECT_NEAR(deviceOrigin.y, 0.8, kEps);
}

TEST_F(PageGeometryTest, PageSizeInHundredthsOfMillimetre)
{
    m_chart.SetContentSize({8.5, 11});
    EXPECT_EQ(m_chart.GetPageSizeHimetric(), QSize(21590, 27940));
    m_chart.SetContentSize({1e300, -1e300});
    const QSize huge = m_chart.GetPageSizeHimetric();
    EXPECT_EQ(huge.width(), INT_MAX);
    EXPECT_EQ(huge.height(), INT_MIN);
}

TEST_F(PageGeometryTest, PageTextsAreMeasuredSidesFirstInTwoSweeps)
{
    m_chart.SetContentSize({6, 4});
    const double grown = m_chart.LayoutPageTexts(false, false);
    // Two sweeps; each centre area sees both running widths of its row.
    EXPECT_DOUBLE_EQ(grown, 2 * 3 * 0.25);
    ASSERT_EQ(m_chart.measured.size(), 14u);
    const int order[] = {0, 1, 3, 2, 4, 6, 5};
    for (size_t i = 0; i < m_chart.measured.size(); ++i) {
        const CPageChart::SMeasure& m = m_chart.measured[i];
        EXPECT_EQ(m.index, order[i % 7]) << i;
        EXPECT_EQ(m.pass, static_cast<int>(i / 7)) << i;
        EXPECT_FALSE(m.simple);
    }
    const CPageChart::SMeasure& headerCentre = m_chart.measured[3];
    EXPECT_EQ(headerCentre.left, 1.0);
    EXPECT_EQ(headerCentre.right, 2.0);
    const CPageChart::SMeasure& footerLeft = m_chart.measured[4];
    EXPECT_EQ(footerLeft.left, 0.0);  // the footer row starts afresh
    EXPECT_EQ(footerLeft.right, 0.0);

    // Drawing charts and printing measure once; drawing charts measure simply.
    for (const bool drawing : {true, false}) {
        m_chart.measured.clear();
        m_chart.LayoutPageTexts(drawing, !drawing);
        ASSERT_EQ(m_chart.measured.size(), 7u);
        EXPECT_EQ(m_chart.measured[0].simple, drawing);
    }
}

TEST_F(PageGeometryTest, EmptyPageTextsStillAnswerHitsInThinBands)
{
    m_chart.SetContentSize({5, 4});
    m_chart.SetPageAreaRects(false);
    ExpectRect(m_chart.Title().GetLayoutRect(), {0, 0, 5, 0}, "title");
    ExpectRect(m_chart.Title().GetHitRect(), {0, 0.1, 5, 0.2}, "title hit");
    ExpectRect(m_chart.Area(1).GetHitRect(), {0, 0, 0.2, 0.1}, "area 1 hit");
    ExpectRect(m_chart.Area(2).GetHitRect(), {0, 0, 5, 0.1}, "area 2 hit");
    ExpectRect(m_chart.Area(3).GetHitRect(), {4.8, 0, 5, 0.1}, "area 3 hit");
    ExpectRect(m_chart.Area(4).GetHitRect(), {0, 3.9, 0.2, 4}, "area 4 hit");
    ExpectRect(m_chart.Area(6).GetHitRect(), {4.8, 3.9, 5, 4}, "area 6 hit");
    ExpectRect(m_chart.Area(6).GetLayoutRect(), {5, 4, 5, 4}, "area 6");

    // A chart narrower than the side band: the right areas start at 0.
    m_chart.SetContentSize({0.1, 4});
    m_chart.SetPageAreaRects(false);
    ExpectRect(m_chart.Area(3).GetHitRect(), {0, 0, 0.1, 0.1}, "narrow area 3 hit");
}

TEST_F(PageGeometryTest, PageTextsArePlacedInTheirBands)
{
    m_chart.SetContentSize({8, 6});
    m_chart.Title().SetHeight(0, 0.5);
    m_chart.Title().SetNaturalHeight(0.4);
    struct SArea {
        int number;
        double width, height, naturalWidth, naturalHeight;
    } const areas[] = {
        {1, 1.5, 0.3, 1.0, 0.2}, {2, 0, 0.2, 0, 0.25}, {3, 2.0, 0.1, 1.25, 0.1},
        {4, 1.0, 0.2, 0.5, 0.3}, {5, 0, 0.4, 0, 0.1},  {6, 0.5, 0.1, 0.75, 0.1},
    };
    for (const SArea& a : areas) {
        m_chart.Area(a.number).SetHeight(a.width, a.height);
        m_chart.Area(a.number).SetNaturalWidth(a.naturalWidth);
        m_chart.Area(a.number).SetNaturalHeight(a.naturalHeight);
    }
    EXPECT_DOUBLE_EQ(m_chart.GetMaxHeaderHeight(false), 0.3);
    EXPECT_DOUBLE_EQ(m_chart.GetMaxFooterHeight(false), 0.4);
    EXPECT_DOUBLE_EQ(m_chart.GetMaxHeaderHeight(true), 0.25);
    EXPECT_DOUBLE_EQ(m_chart.GetMaxFooterHeight(true), 0.3);

    m_chart.SetPageAreaRects(false);
    ExpectRect(m_chart.Title().GetLayoutRect(), {0, 0.3, 8, 0.8}, "title");
    ExpectRect(m_chart.Title().GetHitRect(), {0, 0.3, 8, 0.8}, "title hit");
    EXPECT_TRUE(m_chart.Title().GetPrintRect().IsNull());  // only for drawing charts
    ExpectRect(m_chart.Area(1).GetLayoutRect(), {0, 0, 1.5, 0.3}, "area 1");
    ExpectRect(m_chart.Area(2).GetLayoutRect(), {1.5, 0, 6, 0.3}, "area 2");
    ExpectRect(m_chart.Area(3).GetLayoutRect(), {6, 0, 8, 0.3}, "area 3");
    ExpectRect(m_chart.Area(2).GetPrintRect(), {1.0, 0, 6.75, 0.3}, "area 2 print");
    ExpectRect(m_chart.Area(4).GetLayoutRect(), {0, 5.6, 1, 6}, "area 4");
    ExpectRect(m_chart.Area(5).GetLayoutRect(), {1, 5.6, 7.5, 6}, "area 5");
    ExpectRect(m_chart.Area(6).GetHitRect(), {7.5, 5.6, 8, 6}, "area 6 hit");

    // A drawing chart places its sides at their printed widths and prints its title in place.
    m_chart.SetPageAreaRects(true);
    ExpectRect(m_chart.Area(2).GetLayoutRect(), {1.0, 0, 6.75, 0.3}, "drawing area 2");
    ExpectRect(m_chart.Title().GetPrintRect(), {0, 0.3, 8, 0.8}, "drawing title print");

    // A print-scaled chart lays its texts out over the content at print size.
    m_chart.SetPrintScaled(true);
    m_chart.SetPrintScale(2.0);
    m_chart.SetPageAreaRects(false);
    ExpectRect(m_chart.Area(6).GetLayoutRect(), {3.5, 2.6, 4, 3}, "scaled area 6");
    m_chart.SetPrintScale(0.0);  // no scale at all divides nothing
    m_chart.SetPageAreaRects(false);
    ExpectRect(m_chart.Area(6).GetLayoutRect(), {7.5, 5.6, 8, 6}, "unscaled area 6");

    // Print rectangles take the first sweep's sizes at the print scale.
    m_chart.SetPrintScale(2.0);
    m_chart.SetPrintAreaRects();
    ExpectRect(m_chart.Title().GetPrintRect(), {0, 0.25, 4, 0.65}, "title print");
    ExpectRect(m_chart.Area(2).GetPrintRect(), {1.0, 0, 2.75, 0.25}, "area 2 scaled print");
    ExpectRect(m_chart.Area(5).GetPrintRect(), {0.5, 2.7, 3.25, 3}, "area 5 scaled print");
}

TEST_F(PageGeometryTest, PageSettingsAreCachedUntilReloaded)
{
    m_chart.style.pageAcross = 3;
    PageSettings given;
    given.pagesWide = 5;
    PageSettings* settings = m_chart.GetPageSettings(false, &given);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->pagesWide, 5);
    // Kept: another given record is not taken without a reload.
    given.pagesWide = 7;
    EXPECT_EQ(m_chart.GetPageSettings(false, &given)->pagesWide, 5);
    EXPECT_EQ(m_chart.GetPageSettings(true, &given)->pagesWide, 7);
    // Reloaded from the page style.
    EXPECT_EQ(m_chart.GetPageSettings(true, nullptr)->pagesWide, 3);

    // Without a page style the defaults stand.
    m_chart.hasStyle = false;
    PageSettings loaded;
    loaded.pagesWide = 9;
    EXPECT_FALSE(m_chart.LoadPageSettings(loaded));
    EXPECT_EQ(loaded.pagesWide, 9);
    EXPECT_EQ(m_chart.GetPageSettings(true, nullptr)->pagesWide, 1);
}

TEST_F(PageGeometryTest, WidestAndTallestBoxLeaveCollapsedBranchesOut)
{
    XPtr<scenetest::CSceneChart> model(new scenetest::CSceneChart);
    model->m_root = XPtr<scenetest::CScenePosition>(new scenetest::CScenePosition);
    scenetest::CScenePosition* a = model->m_root->Add();
    scenetest::CScenePosition* b = model->m_root->Add();
    scenetest::CScenePosition* a1 = a->Add();
    b->m_state = kStateHidden;  // hidden boxes count
    CQVChart chart(model.Get());
    chart.Rebuild();
    struct SSize {
        scenetest::CScenePosition* position;
        double width, height;
    } const sizes[] = {{model->m_root.Get(), 1, 0.5}, {a, 2, 0.4}, {b, 0.5, 3}, {a1, 5, 6}};
    for (const SSize& size : sizes) {
        CQVGroupBox* box = chart.FindBoxByPosition(size.position, kWalkHidden | kWalkCollapsed);
        ASSERT_NE(box, nullptr);
        box->SetRect(0, 0, size.width, size.height);
    }
    EXPECT_EQ(chart.GetMaxBoxSize(), (CDSize{5, 6}));
    // A page 20 inches wide, whatever the rebuild's layout made of it.
    chart.SetContentSize({20, 1});
    chart.SetExtent(CDRect());
    EXPECT_DOUBLE_EQ(chart.GetBoxToPageRatio(), 0.25);

    a->m_state = kStateCollapsed;
    EXPECT_EQ(chart.GetMaxBoxSize(), (CDSize{2, 3}));
}

TEST_F(PageGeometryTest, PublishingDescribesItsOwnPages)
{
    struct SCase {
        int kind;
        bool landscape;
        int expectKind;
        CDSize paper;
        CDRect margins;
        int columns;
        int rows;
    } const cases[] = {
        {IPublishingData::kSourcePagedA, false, 0, {8.5, 11}, {}, 1, 1},
        {IPublishingData::kSourcePagedB, true, 0, {11, 8.5}, {}, 1, 1},
        {IPublishingData::kSourcePrinter, false, 0, {5, 7}, {0.1, 0.2, 0.3, 0.4}, 1, 1},
        {IPublishingData::kSourceComponent, false, 2, {9, 9}, {1, 1, 1, 1}, 3, 2},
        {IPublishingData::kSourceUnpagedA, true, 0, {9, 9}, {1, 1, 1, 1}, 1, 1},
    };
    for (const SCase& c : cases) {
        CFakePublishing publishing;
        publishing.kind = c.kind;
        publishing.landscape = c.landscape;
        LayoutOptions layout;
        layout.paperSize = {9, 9};
        layout.margins = {1, 1, 1, 1};
        layout.columns = 4;
        layout.FillFromPublishingContext(publishing);
        EXPECT_EQ(layout.kind, c.expectKind) << c.kind;
        EXPECT_EQ(layout.landscape, c.landscape) << c.kind;
        EXPECT_EQ(layout.paperSize, c.paper) << c.kind;
        EXPECT_EQ(layout.margins, c.margins) << c.kind;
        EXPECT_EQ(layout.columns, c.columns) << c.kind;
        EXPECT_EQ(layout.rows, c.rows) << c.kind;
    }

    // The chart's page layout: from the component when it gives the page alone or allows no
    // scaling, else from the page settings unless the component fills the record itself.
    auto publishing = std::make_shared<CFakePublishing>();
    PublishingDataHolder holder;
    holder.data = publishing;
    m_chart.SetPublishing(holder);
    PageSettings settings;
    settings.paperSize = {8.5, 11};
    settings.margins = {0.25, 0.5, 0.25, 0.5};
    m_chart.SetPageSettings(settings);
    m_chart.SetContentSize({12, 10});
    struct SChartCase {
        int kind;
        bool scaling;
        int expectKind;
        int columns;
    } const chartCases[] = {
        {IPublishingData::kSourceChart, true, 0, 1},
        {IPublishingData::kSourcePrinter, false, 0, 1},
        {IPublishingData::kSourcePrinter, true, 0, 1},
        {IPublishingData::kSourceComponent, true, 1, 2},  // 12 inches on 8-inch pages
    };
    for (const SChartCase& c : chartCases) {
        publishing->kind = c.kind;
        publishing->scaling = c.scaling;
        const LayoutOptions* layout = m_chart.GetLayoutOptions(true);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->kind, c.expectKind) << c.kind << c.scaling;
        EXPECT_EQ(layout->columns, c.columns) << c.kind << c.scaling;
    }

    // Its metrics stand in for the printer's; no print scale is kept with it.
    publishing->metrics = true;
    PageSettings* loaded = m_chart.GetPageSettings(true, nullptr);
    EXPECT_EQ(loaded->paperSize, (CDSize{4, 6}));
    EXPECT_EQ(loaded->resolutionX, 72);
    m_chart.style.options = S::kPageUniformMasterElements;
    m_chart.UpdatePrintScale();
    EXPECT_FALSE(m_chart.IsPrintScaled());
}

// A chart fitted to one page of 8 x 10 printable inches: content 16 x 10 prints at half size.
class PrintScaleTest : public PageGeometryTest {
protected:
    void SetUp() override
    {
        PageGeometryTest::SetUp();
        PageSettings settings;
        settings.paperSize = {8.5, 11};
        settings.margins = {0.25, 0.5, 0.25, 0.5};
        settings.fitToPages = true;
        m_chart.SetPageSettings(settings);
        m_chart.SetContentSize({16, 10});
        m_chart.GetLayoutOptions(true);
        m_chart.style.options = S::kPageUniformMasterElements;  // fit to pages, uniform
        m_chart.style.scale2 = 50;
    }
};

TEST_F(PrintScaleTest, MasterElementsGetOneScaleForTheFit)
{
    ASSERT_DOUBLE_EQ(m_chart.GetLayoutOptions(false)->scale, 0.5);
    // 50 % over the fit of one half: the texts print at their own size and are left alone.
    m_chart.UpdatePrintScale();
    EXPECT_TRUE(m_chart.IsPrintScaled());
    EXPECT_DOUBLE_EQ(m_chart.GetPrintScale(), 1.0);
    EXPECT_TRUE(m_chart.measured.empty());

    // At full size they are laid out again for print, once, and placed.
    m_chart.style.scale2 = 0;  // below 1 % is full size
    m_chart.UpdatePrintScale();
    EXPECT_DOUBLE_EQ(m_chart.GetPrintScale(), 2.0);
    EXPECT_EQ(m_chart.measured.size(), 7u);
    ExpectRect(m_chart.Title().GetPrintRect(), {0, 0, 16.75 / 2, 0}, "title print");

    // Adjusted to a percentage: no common scale.
    m_chart.style.options |= S::kPageScaleByPercent;
    m_chart.UpdatePrintScale();
    EXPECT_FALSE(m_chart.IsPrintScaled());
}

TEST_F(PrintScaleTest, ContentWithoutExtentOrChartsOutsideTheRuleAreLeftAlone)
{
    // A content side without extent tells nothing: the other side decides.
    m_chart.SetContentSize({0, 20});
    m_chart.GetLayoutOptions(true);
    m_chart.UpdatePrintScale();
    EXPECT_DOUBLE_EQ(m_chart.GetPrintScale(), 0.5 / (10.0 / 20));
    // Nothing at all: the master percentage alone.
    m_chart.SetContentSize({0, 0});
    m_chart.GetLayoutOptions(true);
    m_chart.UpdatePrintScale();
    EXPECT_DOUBLE_EQ(m_chart.GetPrintScale(), 0.5);

    struct SCase {
        bool drawing;
        bool ignoreBackground;
        bool dropLayout;
    } const cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const SCase& c : cases) {
        CPageChart chart;
        chart.SetPageSettings(PageSettings{});
        chart.SetContentSize({16, 10});
        chart.GetLayoutOptions(true);
        if (c.dropLayout) {
            chart.ResetPageLayout();
        }
        chart.SetDrawingChart(c.drawing);
        chart.PageViewOptions().ignoreBackgroundObjects = c.ignoreBackground;
        chart.style.options = S::kPageUniformMasterElements;
        chart.UpdatePrintScale();
        EXPECT_FALSE(chart.IsPrintScaled());
        EXPECT_EQ(chart.GetPrintScale(), 1.0);
    }
}

}  // namespace

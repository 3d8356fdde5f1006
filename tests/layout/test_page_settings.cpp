// Page settings to and from the page style, the printed-page description, page tiling and the
// page lists of the print dialog.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "layout/LayoutOptions.h"
#include "layout/PageTiling.h"
#include "layout/PrintRange.h"
#include "styles/CSubChartStyle.h"
#include "text/NoPrinterTest.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/PageSettings.h"

namespace {

using namespace ywx;
using S = CSubChartStyle;

constexpr double kSixth = 1.0 / 6.0;
constexpr uint32_t kPageFields = 0x1ff00;

// Page settings read with no printer: the paper's size comes from its code.
class PageStyleTest : public qvtest::NoPrinterTest {};

TEST(PageSettingsTest, DefaultIsPortraitA4AtFullSizeOnOnePageCentred)
{
    const PageSettings page;
    EXPECT_FALSE(page.landscape);
    EXPECT_FALSE(page.fitToPages);
    EXPECT_TRUE(page.overThenDown);
    EXPECT_TRUE(page.centreHorizontally);
    EXPECT_TRUE(page.centreVertically);
    EXPECT_EQ(page.paperSize, (CDSize{8.26771653543307, 11.69291338582677}));
    EXPECT_EQ(page.paperCode, 9);
    EXPECT_EQ(page.scalePercent, 100);
    EXPECT_EQ(page.pagesWide, 1);
    EXPECT_EQ(page.pagesTall, 1);
}

TEST_F(PageStyleTest, StyleFieldsAndFlagsAreReadAndWrittenBack)
{
    S style(kPageFields);
    style.options = S::kOptionCenterVertically | S::kPageDownThenOver | S::kPageCenterHorizontally |
                    S::kPageMinimumMargins | S::kPageUniformMasterElements | S::kPagePrintComments;
    style.pageOverlap = 0.25;
    style.orientation = S::kOrientationLandscape;
    style.paperSize = 1;
    style.paperExtent = {11, 8.5};
    style.pageMargins = {0.5, 0.75, 1.0, 1.25};
    style.pageAcross = 3;
    style.pageDown = 2;
    style.scale1 = 80;
    style.scale2 = 60;

    PageSettings page;
    EXPECT_FALSE(page.LoadFromPageStyle(style, true, nullptr));  // no printer
    EXPECT_TRUE(page.landscape);
    EXPECT_TRUE(page.fitToPages);     // 0x80 clear
    EXPECT_FALSE(page.overThenDown);  // 0x40 set
    EXPECT_TRUE(page.centreHorizontally);
    EXPECT_FALSE(page.centreVertically);
    EXPECT_TRUE(page.useMinimumMargins);
    EXPECT_FALSE(page.uniformSubChartScaling);
    EXPECT_TRUE(page.uniformMasterElementScaling);
    EXPECT_TRUE(page.printComments);
    EXPECT_TRUE(page.overlapPages);
    EXPECT_EQ(page.paperCode, 1);
    EXPECT_EQ(page.paperSize, (CDSize{11, 8.5}));  // letter, landscape
    EXPECT_EQ(page.margins, (CDRect{0.5, 0.75, 1.0, 1.25}));
    EXPECT_EQ(page.pagesWide, 3);
    EXPECT_EQ(page.pagesTall, 2);
    EXPECT_EQ(page.scalePercent, 80);
    EXPECT_EQ(page.masterElementScalePercent, 60);

    // Written back into a style whose sub-chart centring shares the options word.
    S out(0);
    out.options = S::kOptionCenterHorizontally;
    page.SaveToPageStyle(out);
    EXPECT_EQ(out.mask & kPageFields, kPageFields);
    EXPECT_EQ(out.options, S::kOptionCenterHorizontally | (style.options & S::kPageOptionsMask));
    EXPECT_EQ(out.pageOverlap, 0.16666666666666666);
    EXPECT_EQ(out.orientation, S::kOrientationLandscape);
    EXPECT_EQ(out.paperSize, 1);
    EXPECT_EQ(out.pageAcross, 3);
    EXPECT_EQ(out.pageDown, 2);
    EXPECT_EQ(out.scale1, 80);
    EXPECT_EQ(out.scale2, 60);

    // The master percentage counts only with uniform master scaling.
    style.options = S::kPageScaleByPercent;
    PageSettings adjusted;
    adjusted.LoadFromPageStyle(style, false, nullptr);
    EXPECT_FALSE(adjusted.fitToPages);
    EXPECT_TRUE(adjusted.overThenDown);
    EXPECT_FALSE(adjusted.uniformMasterElementScaling);
    EXPECT_EQ(adjusted.masterElementScalePercent, 100);
}

TEST_F(PageStyleTest, MissingOrDamagedFieldsKeepSoundValues)
{
    // No page field in the mask: every value stays the default (the paper follows its code).
    S empty(0);
    empty.options = S::kPageScaleByPercent;
    empty.pageAcross = 0;
    PageSettings untouched;
    untouched.LoadFromPageStyle(empty, false, nullptr);
    EXPECT_FALSE(untouched.fitToPages);
    EXPECT_EQ(untouched.pagesWide, 1);
    EXPECT_EQ(untouched.paperSize, PageSettings{}.paperSize);

    struct SCase {
        int32_t across, down, scale1, code;
        int32_t wide, tall, percent, paperCode;
    } const cases[] = {
        {0, -5, 0, 9, 1, 1, 100, 9},
        {INT_MAX, 40000, -20, 9, 32767, 32767, 100, 9},
        {2, 1, 100000, 70000, 2, 1, 32767, 0},
        {1, 1, 1, -3, 1, 1, 1, 0},
    };
    for (const SCase& c : cases) {
        S style(kPageFields);
        style.pageAcross = c.across;
        style.pageDown = c.down;
        style.scale1 = c.scale1;
        style.paperSize = c.code;
        PageSettings page;
        page.LoadFromPageStyle(style, false, nullptr);
        EXPECT_EQ(page.pagesWide, c.wide) << c.across;
        EXPECT_EQ(page.pagesTall, c.tall) << c.down;
        EXPECT_EQ(page.scalePercent, c.percent) << c.scale1;
        EXPECT_EQ(page.paperCode, c.paperCode) << c.code;
        EXPECT_GT(page.paperSize.cx, 1.0);  // never a paper without a size
        EXPECT_GT(page.paperSize.cy, 1.0);
    }
}

TEST(PageSettingsTest, PrinterPaperCodesAreSavedAsCustomPaper)
{
    for (const int16_t code : {int16_t{255}, int16_t{256}, int16_t{300}}) {
        PageSettings page;
        page.paperCode = code;
        S style(0);
        page.SaveToPageStyle(style);
        EXPECT_EQ(style.paperSize, code < 256 ? code : 0) << code;
    }
    PageSettings plain;
    S style(0);
    plain.SaveToPageStyle(style);
    EXPECT_EQ(style.pageOverlap, 0.0);
    EXPECT_EQ(style.orientation, S::kOrientationPortrait);
    EXPECT_EQ(style.options & S::kPageOptionsMask,
              S::kPageCenterHorizontally | S::kPageCenterVertically | S::kPageUniformSubCharts |
                  S::kPageUniformMasterElements | S::kPageScaleByPercent);
}

TEST(LayoutOptionsTest, PageSettingsGiveScalingPaperAndOverlap)
{
    const LayoutOptions fresh;
    EXPECT_EQ(fresh.kind, LayoutOptions::kTiledAtScale);
    EXPECT_EQ(fresh.resolutionX, 600);
    EXPECT_EQ(fresh.resolutionY, 600);

    PageSettings page;
    page.scalePercent = 50;
    page.overlapPages = true;
    page.landscape = true;
    page.minimumMargins = {0.1, 0.2, 0.3, 0.4};
    LayoutOptions layout;
    layout.chartSize = {3, 4};
    ToLayoutOptions(page, layout);
    EXPECT_EQ(layout.kind, LayoutOptions::kTiledAtScale);
    EXPECT_EQ(layout.scale, 0.5);
    EXPECT_EQ(layout.overlap, 0.16666666666666666);
    EXPECT_TRUE(layout.landscape);
    EXPECT_EQ(layout.minimumMargins, page.minimumMargins);
    EXPECT_EQ(layout.resolutionX, 600);  // the printer was never asked
    EXPECT_EQ(layout.chartSize, (CDSize{3, 4}));

    page.fitToPages = true;
    page.resolutionX = 300;
    page.resolutionY = 1200;
    ToLayoutOptions(page, layout);
    EXPECT_EQ(layout.kind, LayoutOptions::kTiledToFit);
    EXPECT_EQ(layout.scale, 1.0);
    EXPECT_EQ(layout.resolutionX, 300);
    EXPECT_EQ(layout.resolutionY, 1200);
}

TEST(LayoutOptionsTest, FittingSetsTheScaleAndBadCountsStayInRange)
{
    LayoutOptions layout;
    layout.kind = LayoutOptions::kTiledToFit;
    layout.paperSize = {8.5, 11};
    layout.margins = {0.25, 0.5, 0.25, 0.5};  // printable 8 x 10
    layout.chartSize = {32, 10};
    layout.columns = 2;
    layout.rows = 2;
    layout.ComputePages();
    EXPECT_DOUBLE_EQ(layout.scale, 0.5);  // 2 x 8 / 32
    EXPECT_EQ(layout.columns, 2);
    EXPECT_EQ(layout.rows, 1);  // 10 at half size fits one page down

    layout.columns = -4;
    layout.rows = INT_MAX;
    layout.chartSize = {0, 0};
    layout.ComputePages();
    EXPECT_EQ(layout.columns, 1);
    EXPECT_EQ(layout.rows, 32767);

    // Paper no larger than its margins leaves one page, never a division by nothing.
    layout.kind = LayoutOptions::kTiledAtScale;
    layout.margins = {4.25, 0, 4.25, 0};
    layout.chartSize = {1e300, 5};
    layout.ComputePages();
    EXPECT_EQ(layout.columns, 1);
    EXPECT_EQ(layout.rows, 1);
}

TEST(PageTilingTest, ContentFillsWholeSheets)
{
    PageSettings page;
    page.paperSize = {8.5, 11};
    page.margins = {0.5, 0.5, 0.5, 0.5};  // sheets of 7.5 x 10
    page.overlapPages = true;
    const CDRect margins = page.margins;

    // 1.5 sheets wide grows to two sheets less one overlap; the height to one sheet.
    CDSize content{11.25, 4};
    EXPECT_TRUE(TilePages(page, margins, content));
    EXPECT_DOUBLE_EQ(content.cx, 2 * 7.5 - kSixth);
    EXPECT_DOUBLE_EQ(content.cy, 10.0);

    // Margins of the chart beyond the paper's come off the content.
    CDSize framed{11.25, 4};
    EXPECT_TRUE(TilePages(page, CDRect{1.05, 0.5, 1.05, 0.5}, framed));
    EXPECT_DOUBLE_EQ(framed.cx, 2 * 7.5 - kSixth - 1.1);

    // Fitting to 2 x 1 sheets a page three sheets wide and one tall: at the fitted scale the
    // page covers the two sheets.
    page.overlapPages = false;
    page.fitToPages = true;
    page.pagesWide = 2;
    page.pagesTall = 1;
    CDSize fitted{3 * 7.5, 10};
    EXPECT_TRUE(TilePages(page, margins, fitted));
    const double scale = 2 * 7.5 / (3 * 7.5);
    EXPECT_DOUBLE_EQ(fitted.cx, 3 * 7.5);
    EXPECT_DOUBLE_EQ(fitted.cy, 10 / scale);

    // A page already in the proportions of its sheets stays as it is.
    CDSize exact{15, 10};
    EXPECT_FALSE(TilePages(page, margins, exact));
    EXPECT_EQ(exact, (CDSize{15, 10}));
}

TEST(PageTilingTest, NoSheetToTileIsSkipped)
{
    struct SCase {
        CDSize paper;
        CDRect margins;
        bool overlap;
        CDSize content;
    } const cases[] = {
        {{1, 11}, {0.5, 0.5, 0.5, 0.5}, false, {5, 5}},     // no printable width
        {{8.5, 1.1}, {0.5, 0.5, 0.5, 0.5}, true, {5, 5}},   // sheet no taller than the overlap
        {{8.5, 11}, {0.5, 0.5, 0.5, 0.5}, false, {-1, 5}},  // nothing to print across
        {{8.5, 11}, {0.5, 6, 0.5, 6}, false, {5, 5}},       // margins beyond the paper
    };
    for (const SCase& c : cases) {
        for (const bool fit : {false, true}) {
            PageSettings page;
            page.paperSize = c.paper;
            page.margins = c.margins;
            page.overlapPages = c.overlap;
            page.fitToPages = fit;
            CDSize content = c.content;
            EXPECT_FALSE(TilePages(page, c.margins, content));
            EXPECT_EQ(content, c.content);
        }
    }
    // Page counts are held to what a setting can hold.
    PageSettings page;
    page.paperSize = {8.5, 11};
    page.margins = {0.5, 0.5, 0.5, 0.5};
    CDSize huge{1e12, 5};
    EXPECT_TRUE(TilePages(page, page.margins, huge));
    EXPECT_DOUBLE_EQ(huge.cx, 32767 * 7.5);
}

TEST(PrintRangeTest, PageListsSelectPagesInOrder)
{
    struct SCase {
        std::vector<int32_t> list;
        int lastPage;
        std::vector<int> pages;
    } const cases[] = {
        {{1, 3, 5, -1, 12}, 20, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {{12, -1, 9}, 10, {10, 9}},
        {{30, -1, 25}, 20, {}},
        {{7, -1}, 9, {7, 8, 9}},
        {{1, 1}, 5, {1, 1}},
        {{3, -1, 3}, 5, {3}},
        {{0, 2}, 5, {2}},                         // there is no page 0
        {{-1, 4}, 5, {}},                         // a range without a start
        {{2, -1, -1}, 5, {2}},                    // a marker is no page number
        {{1, -1, 3, -1, 5}, 9, {1, 2, 3, 4, 5}},  // chained ranges run on
        {{4, 2}, 0, {}},
    };
    for (const SCase& c : cases) {
        PrintRange range;
        range.allPages = false;
        range.pageList = c.list;
        ASSERT_EQ(range.CountPages(c.lastPage), static_cast<int>(c.pages.size()))
            << ::testing::PrintToString(c.list);
        for (size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(range.GetPageAt(c.lastPage, static_cast<int>(i + 1)), c.pages[i])
                << ::testing::PrintToString(c.list) << " at " << i + 1;
        }
        EXPECT_EQ(range.GetPageAt(c.lastPage, static_cast<int>(c.pages.size() + 1)), -1);
        EXPECT_EQ(range.GetPageAt(c.lastPage, 0), -1);
    }
}

TEST(PrintRangeTest, HugeRangesAreCountedNotWalked)
{
    PrintRange range;
    range.allPages = false;
    range.pageList = {1, -1, INT_MAX, INT_MAX - 1, -1, 2};
    const int last = INT_MAX;
    EXPECT_EQ(range.CountPages(last), INT_MAX);  // held at the largest count
    EXPECT_EQ(range.GetPageAt(last, 1000000000), 1000000000);

    PrintRange all;
    EXPECT_TRUE(all.allPages);
    EXPECT_EQ(all.CountPages(5), 5);
    EXPECT_EQ(all.GetPageAt(5, 7), 7);
    const PrintRange copy = range;
    EXPECT_EQ(copy.pageList, range.pageList);
}

}  // namespace

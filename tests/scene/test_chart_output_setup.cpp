/*
 * Checks the geometry a chart sets on a drawing surface before it paints, and the selection
 * handles and page guides drawn on top. The set-up tests go through Prepare, which runs
 * PrepareGraphics on a throwaway surface and hands back the resulting state. Sheet fitting, sheet
 * numbering and grid spacing are plain calculations, so they are called directly with tables of
 * cases. The last tests draw in inches and read the recorded primitives in pixels, at 100 to the
 * inch.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <set>

#include "ChartPaintFakes.h"
#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/CPrintPage.h"
#include "scene/ChartPaintSupport.h"
#include "scene/SelectionMark.h"

using namespace ywx;
using painttest::CPaintChart;
using qvtest::CRecordingPaintDevice;
using qvtest::EPrimitive;
using qvtest::SRecordedPrimitive;

namespace {

// Letter paper with half-inch margins: a printable sheet of 7.5 by 10 inches.
LayoutOptions Letter(int kind)
{
    LayoutOptions o;
    o.kind = kind;
    o.paperSize = {8.5, 11};
    o.margins = CDRect(0.5, 0.5, 0.5, 0.5);
    // These are a quarter inch smaller than the margins on each side, and that difference is the
    // extra 0.25 in the one-page offsets.
    o.minimumMargins = CDRect(0.25, 0.25, 0.25, 0.25);
    return o;
}

// Holds a copy of the state because the device, painter and graphics object are gone once Prepare
// returns.
struct SPrepared {
    QTransform world;
    double pageScale = 0;
    int unit = 0;
    int smoothing = 0;
    bool clipped = false;
    bool clipToGraphics = false;
};

// Prepares a surface for the chart with the options, printing the sheet of that number (from 1)
// when a page is given.
SPrepared Prepare(CPaintChart& chart, const CPrintPage* page)
{
    CRecordingPaintDevice device(1000, 1000, 100);
    QPainter painter(&device);
    qvplatform::CGraphics g(painter);
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.page = page;
    // The device goes in only together with a page, so a null page stands for painting on a view
    // or picture. The context is both input and output: clipToGraphics is read back from it
    // afterwards.
    chart.PrepareGraphics(g, page != nullptr ? &device : nullptr, &context);
    // The values fill SPrepared by position. Unit and smoothing are neighbouring ints, so swapping
    // them would still compile.
    return {g.GetTransform(),     g.GetPageScale(), g.GetPageUnit(),
            g.GetSmoothingMode(), g.IsClipped(),    context.clipToGraphics};
}

}  // namespace

TEST(ChartOutputSetup, ViewAndPictureSurfacesGetInchesAndTheOrigin)
{
    CPaintChart chart;
    chart.SetExtent(CDRect(0.5, 0.25, 0.5, 0.25));
    // A one-page layout is set although no page is passed: the offset then comes from the extent
    // alone, with no centring and no clip.
    chart.options = Letter(LayoutOptions::kOnePage);
    const SPrepared s = Prepare(chart, nullptr);
    EXPECT_EQ(s.unit, qvplatform::kUnitInch);
    EXPECT_EQ(s.world, QTransform::fromTranslate(0.5, 0.25));
    EXPECT_EQ(s.smoothing, qvplatform::kChartSmoothingMode);
    EXPECT_DOUBLE_EQ(s.pageScale, 1.0);
    EXPECT_FALSE(s.clipped);
}

TEST(ChartOutputSetup, OnePageCentresAndCutsAChartWiderThanTheSheet)
{
    CPaintChart chart;
    chart.SetContentSize({9.5, 5});
    chart.options = Letter(LayoutOptions::kOnePage);
    CPrintPage page;
    const SPrepared s = Prepare(chart, &page);
    // 2 in wider than the sheet: 1 in to the left; 5 in lower than the sheet's 10: 2.5 in down,
    // plus the 0.25 in the sheet margin lies beyond the printer's.
    EXPECT_TRUE(s.clipped);
    EXPECT_TRUE(s.clipToGraphics);
    EXPECT_DOUBLE_EQ(s.world.dx(), -1.0 + 0.25);
    EXPECT_DOUBLE_EQ(s.world.dy(), 2.5 + 0.25);
    // A chart too wide for the sheet is cut off, not shrunk.
    EXPECT_DOUBLE_EQ(s.pageScale, 1.0);
}

TEST(ChartOutputSetup, TiledSheetsAreTranslatedAndScaled)
{
    // Two sheets across at half size: the second starts two sheet widths into the chart.
    CPaintChart chart;
    chart.SetContentSize({30, 10});
    LayoutOptions tiled = Letter(LayoutOptions::kTiledAtScale);
    // Equal margins remove the quarter-inch shift, and with centring off as well, the translation
    // is the tile offset alone.
    tiled.minimumMargins = tiled.margins;
    tiled.columns = 2;
    tiled.scale = 0.5;
    tiled.centreHorizontally = false;
    tiled.centreVertically = false;
    chart.options = tiled;
    CPrintPage page;
    page.currentPage = 2;
    SPrepared s = Prepare(chart, &page);
    // At half size a 7.5 in sheet shows 7.5 / 0.5 = 15 in of the chart, so sheet 2 starts at 15.
    // The offset is in chart inches, before scaling.
    EXPECT_NEAR(s.world.dx(), -2 * 7.5, 1e-5);
    EXPECT_NEAR(s.world.dy(), 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(s.pageScale, 0.5);
    EXPECT_TRUE(s.clipped);

    // Fitted: the smaller of the two factors, 0.6 across against 0.8 down.
    chart.SetContentSize({12.5, 12.5});
    // The scale of 0.5 is still set here, but fitting works out its own factor: 7.5 / 12.5 = 0.6.
    tiled.kind = LayoutOptions::kTiledToFit;
    tiled.columns = 1;
    chart.options = tiled;
    page.currentPage = 1;
    s = Prepare(chart, &page);
    EXPECT_NEAR(s.pageScale, 0.6, 1e-6);
}

TEST(ChartOutputSetup, TileFitAndSheetNumbering)
{
    LayoutOptions fit = Letter(LayoutOptions::kTiledToFit);
    STileFit f = TileFitOf(fit, {12.5, 12.5});
    EXPECT_DOUBLE_EQ(f.scale, 0.6);
    // Across is the tight direction and fills the sheet, so there is nothing to centre. Down, 12.5
    // * 0.6 = 7.5 of 10 in are used, which leaves room.
    EXPECT_FALSE(f.centreHorizontally);
    EXPECT_TRUE(f.centreVertically);
    f = TileFitOf(fit, {7.5, 10});
    EXPECT_DOUBLE_EQ(f.scale, 1.0);
    EXPECT_FALSE(f.centreVertically);
    // Nothing to fit: no division by zero, scale 1.
    EXPECT_DOUBLE_EQ(TileFitOf(fit, {0, 0}).scale, 1.0);

    // Index counts from 0. With 3 columns and 2 rows, index 4 is row 4 / 3 = 1, column 4 % 3 = 1
    // going across first, but column 4 / 2 = 2, row 4 % 2 = 0 going down first. Zero columns and
    // rows give the same cell as a single column.
    struct SCase {
        int index, columns, rows;
        bool acrossFirst;
        int row, column;
    };
    for (const SCase& c : {SCase{4, 3, 2, true, 1, 1}, SCase{4, 3, 2, false, 0, 2},
                           SCase{0, 3, 2, true, 0, 0}, SCase{5, 0, 0, true, 5, 0}}) {
        const SSheetCell cell = SheetCellOf(c.index, c.columns, c.rows, c.acrossFirst);
        EXPECT_EQ(cell.row, c.row) << c.index;
        EXPECT_EQ(cell.column, c.column) << c.index;
    }
}

TEST(ChartOutputSetup, GridSpacingFollowsUnitsAndZoom)
{
    // In these cases spacing times major is one inch or one centimetre, as in 0.0625 * 16 = 1, and
    // spacing times zoom stays constant, so the grid looks equally dense at each zoom.
    struct SCase {
        bool inches;
        double zoom;
        double spacing;
        int major;
    };
    for (const SCase& c : {SCase{true, 1, 0.125, 8}, SCase{true, 2, 0.0625, 16},
                           SCase{true, 0.5, 0.25, 4}, SCase{true, 4, 0.03125, 32},
                           SCase{false, 1, 0.19685039, 2}, SCase{false, 0.5, 0.39370078, 1}}) {
        const SGridSpacing grid = GridSpacingOf(c.inches, c.zoom);
        EXPECT_NEAR(grid.spacing, c.spacing, 1e-7) << c.zoom;
        EXPECT_EQ(grid.major, c.major) << c.zoom;
    }
}

TEST(ChartOutputSetup, SelectionHandlesNeedRoomOnTheDevice)
{
    struct SCase {
        int kind;
        CDRect rect;  // inches; 0.01 in is a pixel
        size_t handles;
    };
    // The narrow side decides for outlines: 10 pixels wide gets no handles despite being 100 high,
    // while 20 by 20 gets all eight. A line needs length: 5 pixels is too short, 7 is enough.
    for (const SCase& c : {SCase{SelectionMark::kOutline, CDRect(1, 1, 1.1, 2), 0},
                           SCase{SelectionMark::kOutline, CDRect(1, 1, 1.2, 1.2), 8},
                           SCase{SelectionMark::kLine, CDRect(1, 1, 1.05, 1.02), 0},
                           SCase{SelectionMark::kLine, CDRect(1, 1, 1.07, 1), 2}}) {
        CPaintChart chart;
        scenetest::CSceneElement element(ekBox, nullptr, c.rect);
        SelectionMark mark;
        mark.kind = c.kind;
        mark.primary = true;
        mark.rect = c.rect;
        mark.lineWidth = 0.02;
        const auto painted = qvtest::PaintInches(
            [&](qvplatform::CGraphics& g) { chart.DrawSelectionMark(g, nullptr, &element, mark); });
        std::vector<QRectF> handles;
        for (const SRecordedPrimitive& p : painted) {
            // Handles are told from the rest of the mark by their solid white fill.
            if (p.brushStyle == Qt::SolidPattern && p.brushColor == QColor(Qt::white)) {
                handles.push_back(p.bounds);
            }
        }
        // Must be an ASSERT, since front() and back() below need a list that isn't empty.
        ASSERT_EQ(handles.size(), c.handles) << c.rect.Width();
        if (c.handles > 0) {
            // Handle 1 around the top-left corner, 3 pixels to either side.
            EXPECT_EQ(handles.front(), QRectF(97, 97, 6, 6));
        }
        if (c.handles == 2) {
            // Lines have handles 1 and 5: both ends.
            EXPECT_EQ(handles.back().center(), QPointF(c.rect.right * 100, c.rect.bottom * 100));
        }
    }
}

TEST(ChartOutputSetup, TiledPageGuidesShowBothEdgesOfTheOverlap)
{
    CPaintChart chart;
    chart.SetContentSize({16, 10});
    LayoutOptions tiled;
    tiled.kind = LayoutOptions::kTiledAtScale;
    tiled.paperSize = {8.5, 11};
    tiled.columns = 2;
    tiled.overlap = 0.25;
    tiled.centreHorizontally = false;
    tiled.centreVertically = false;
    chart.options = tiled;
    chart.pageArea = CDRect(0, 0, 16, 10);
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.pageFrameOnly = true;
    const auto painted =
        qvtest::PaintInches([&](qvplatform::CGraphics& g) { chart.DrawPageGuides(g, &context); });
    // A set ignores drawing order and merges guides drawn twice at the same x.
    std::set<double> verticals;
    for (const SRecordedPrimitive& p : painted) {
        // Keeps upright two-point lines taller than an inch, so short strokes don't count as page
        // edges.
        if (p.kind == EPrimitive::Line && p.points.size() == 2 &&
            p.points[0].x() == p.points[1].x() && p.bounds.height() > 100) {
            verticals.insert(p.points[0].x());
        }
    }
    // The first sheet ends at 8.5 in; the second starts 0.25 in earlier, at 8.25.
    EXPECT_EQ(verticals, (std::set<double>{825, 850}));
    EXPECT_EQ(painted.front().penStyle, Qt::DotLine);

    // Neither in pictures nor in printouts.
    context.offScreen = true;
    EXPECT_TRUE(qvtest::PaintInches([&](qvplatform::CGraphics& g) {
                    chart.DrawPageGuides(g, &context);
                }).empty());
}

TEST(ChartOutputSetup, LargePagesAreOutlinedInChartUnitsOthersClampedToTheView)
{
    // Both pages are wider than the 800 pixel view: 11 in is 1100 pixels and gets clamped, 120 in
    // is 12000 and is drawn in full.
    for (const double width : {11.0, 120.0}) {
        CPaintChart chart;
        chart.pageArea = CDRect(0, 0, width, 8);
        painttest::CPaintView view;
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        context.view = &view;
        context.pageFrameOnly = true;
        const auto painted = qvtest::PaintInches(
            [&](qvplatform::CGraphics& g) { chart.DrawPageGuides(g, &context); });
        double widest = 0;
        for (const SRecordedPrimitive& p : painted) {
            // Taking the widest primitive finds the outline without relying on the order of
            // drawing.
            widest = std::max(widest, p.bounds.width());
        }
        // From the page's left edge to the view's right edge (800 pixels) grown by 2.
        EXPECT_EQ(widest, width > 100 ? width * 100 : 802) << width;
    }
}

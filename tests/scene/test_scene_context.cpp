/*
 * Checks the values a drawing works with: the draw context set up from a scale or a view, the
 * geometry helpers for intersections and shadows, and the chart's conversions between chart and
 * device coordinates. A fake view supplies fixed answers and counts conversions, which makes
 * caching visible. The chart tests set an extent, shift and zoom first, since the conversions and
 * folding depend on them. Folding moves the shift into the extent, and unfolding must bring both
 * back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "SceneFakes.h"
#include "core/XObj.h"
#include "entities/XChDrawing.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "scene/IChartDrawView.h"
#include "styles/CShadowStyle.h"

using namespace ywx;

namespace {

class CFakeView : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return zoomMode; }
    double GetZoomFactor() const override { return 1.5; }
    QSize GetClientSize() const override { return client; }
    CDSize GetPageSize() const override { return {8.5, 11}; }
    bool ShowsPageFrameOnly() const override { return true; }
    // Uses 96 pixels to a chart unit. The counter shows whether the context asked the view or
    // reused its last answer.
    CDPoint DevicePointToChart(QPoint device) override
    {
        ++conversions;
        return {device.x() / 96.0, device.y() / 96.0};
    }

    int zoomMode = 0;
    QSize client{850, 1100};
    int conversions = 0;
};

// The small tolerance allows for rounding when values are scaled there and back.
void ExpectRect(const CDRect& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, 1e-12);
    EXPECT_NEAR(r.top, t, 1e-12);
    EXPECT_NEAR(r.right, rr, 1e-12);
    EXPECT_NEAR(r.bottom, b, 1e-12);
}

}  // namespace

TEST(ChartDrawContext, InitialisersAndSizeTests)
{
    ChartDrawContext c;
    c.InitFromScale(1.0, nullptr);
    EXPECT_EQ(c.pass, kPassTreeBoxes);
    EXPECT_EQ(c.textScale, -1.0);
    EXPECT_TRUE(c.showBackground && c.drawChildren && c.showComments);
    EXPECT_EQ(c.view, nullptr);
    EXPECT_EQ(c.styleScale, CDPoint(1, 1));
    EXPECT_TRUE(c.IsFullWalk());
    EXPECT_FALSE(c.IsOutput());

    // Both sides must be small for a rectangle to be skipped: a height of 0.2 is enough to keep
    // it. The limit applies after scaling, so at scale 2 the 0.09 square counts as 0.18 and is
    // kept.
    EXPECT_TRUE(c.IsTooSmall(CDRect(0, 0, 0.09, 0.09)));
    EXPECT_FALSE(c.IsTooSmall(CDRect(0, 0, 0.09, 0.2)));
    c.scale = 2;
    EXPECT_FALSE(c.IsTooSmall(CDRect(0, 0, 0.09, 0.09)));
    EXPECT_TRUE(c.IsSamePoint({1, 1}, {1.004, 0.996}));
    EXPECT_FALSE(c.IsSamePoint({1, 1}, {1.006, 1}));
    // One side within its limit is enough here, although the other is 5.
    EXPECT_TRUE(c.IsNegligible({0.01, 5}, 0.01, 0.01));
    EXPECT_FALSE(c.IsNegligible({5, 5}, 0.01, 0.01));

    // Zero and negative text scales, including the initial -1, stand for no scale of their own and
    // give 1.
    for (double scale : {0.0, -1.0}) {
        c.textScale = scale;
        EXPECT_EQ(c.EffectiveTextScale(), 1.0);
    }
    c.textScale = 2.0;
    EXPECT_EQ(c.EffectiveTextScale(), 2.0);
}

TEST(ChartDrawContext, ViewReadsAndCachedConversion)
{
    CFakeView view;
    ChartDrawContext c;
    c.InitFromView(&view);
    EXPECT_EQ(c.view, &view);
    EXPECT_FALSE(c.overview);
    EXPECT_DOUBLE_EQ(c.scale, 1.5);
    EXPECT_TRUE(c.pageFrameOnly);

    EXPECT_EQ(c.DeviceToChart(96, 192), CDPoint(1, 2));
    // The same device point again must come from the cache, so the view's count stays at 1; a
    // different point then raises it to 2.
    EXPECT_EQ(c.DeviceToChart(96, 192), CDPoint(1, 2));
    EXPECT_EQ(view.conversions, 1);
    c.DeviceToChart(48, 0);
    EXPECT_EQ(view.conversions, 2);

    // The overview fits the page into the client area.
    view.zoomMode = IChartDrawView::kZoomModePanOver;
    // The changed zoom mode reaches the context through this second call, which also works out a
    // new scale.
    c.InitFromView(&view);
    EXPECT_TRUE(c.overview);
    EXPECT_GT(c.scale, 0.0);

    ChartDrawContext noView;
    EXPECT_EQ(noView.DeviceToChart(5, 5), CDPoint(0, 0));
}

TEST(ChartGeometry, IntersectionAndShadowExtents)
{
    // The odd starting value shows that a failed intersection leaves the output alone. Rectangles
    // that only share the edge x = 1 do not intersect.
    CDRect r(9, 9, 9, 9);
    EXPECT_FALSE(IntersectRects(r, CDRect(0, 0, 1, 1), CDRect(1, 0, 2, 1)));
    ExpectRect(r, 9, 9, 9, 9);
    EXPECT_TRUE(IntersectRects(r, CDRect(0, 0, 2, 2), CDRect(1, 1, 3, 3)));
    ExpectRect(r, 1, 1, 2, 2);

    CShadowStyle s(CShadowStyle::kAllFieldsMask);
    s.offsetX = 0.1;
    s.offsetY = 0.2;
    s.direction = CShadowStyle::kDirectionYNegated;  // offset (0.1, -0.2)
    struct Case {
        int kind;
        CDRect extended;
    };
    // With the offset (0.1, -0.2), style 5 grows all four sides by the size of the offset. Style 1
    // moves the rectangle instead, so its bottom goes from 1 to 0.8. Style 3 grows the top only,
    // and style 4 the top, left and right. Style 11 changes nothing yet still returns true, unlike
    // kShadowNone below.
    const Case cases[] = {
        {5, {-0.1, -0.2, 1.1, 1.2}}, {1, {0.1, -0.2, 1.1, 0.8}}, {3, {0, -0.2, 1, 1}},
        {4, {-0.1, -0.2, 1.1, 1}},   {11, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        s.style = c.kind;
        CDRect e(0, 0, 1, 1);
        EXPECT_TRUE(ExtendRectByShadow(e, s));
        ExpectRect(e, c.extended.left, c.extended.top, c.extended.right, c.extended.bottom);
    }
    s.style = CShadowStyle::kShadowNone;
    CDRect unchanged(0, 0, 1, 1);
    EXPECT_FALSE(ExtendRectByShadow(unchanged, s));
    EXPECT_FALSE(ShrinkRectByShadow(unchanged, s));
    ExpectRect(unchanged, 0, 0, 1, 1);

    s.style = CShadowStyle::kShadowDrop;
    s.direction = CShadowStyle::kDirectionBothPositive;
    // With positive offsets the shadow takes its room at the right and bottom, so 1.1 and 1.2
    // shrink to 1. With both negated, the same room comes off the left and top instead.
    CDRect shrunk(0, 0, 1.1, 1.2);
    EXPECT_TRUE(ShrinkRectByShadow(shrunk, s));
    ExpectRect(shrunk, 0, 0, 1, 1);
    s.direction = CShadowStyle::kDirectionBothNegated;
    shrunk = CDRect(0, 0, 1.1, 1.2);
    ShrinkRectByShadow(shrunk, s);
    ExpectRect(shrunk, 0.1, 0.2, 1.1, 1.2);
    // This style gives up room on all four sides: 0.1 at left and right, 0.2 at top and bottom.
    s.style = CShadowStyle::kShadowRLine;
    shrunk = CDRect(-0.1, -0.2, 1.1, 1.2);
    ShrinkRectByShadow(shrunk, s);
    ExpectRect(shrunk, 0, 0, 1, 1);
}

TEST(ChartCoordinates, ConversionsAndZoom)
{
    CQVChart chart;
    chart.SetExtent(CDRect(0.5, 0.25, 3, 4));
    chart.SetZoom({96, 96});
    // The extent's left and top are added before the zoom: (1 + 0.5) * 96 = 144 and (1 + 0.25) *
    // 96 = 120.
    CDPoint p(1, 1);
    chart.ToDevicePoint(p);
    EXPECT_EQ(p, CDPoint(144, 120));
    chart.ToChartPoint(p);
    EXPECT_EQ(p, CDPoint(1, 1));

    CDRect r(0.1, 0.2, 2.3, 3.7);
    chart.ToDeviceRect(r);
    chart.ToChartRect(r);
    ExpectRect(r, 0.1, 0.2, 2.3, 3.7);

    chart.SetZoomHimetric();
    CDSize inch(1, 1);
    chart.ScaleToDevice(inch);
    // Himetric units are hundredths of a millimetre, 2540 to the inch. A size is scaled without
    // adding the extent's origin.
    EXPECT_EQ(inch, CDSize(2540, 2540));
    chart.SetZoomInches();
    EXPECT_EQ(chart.GetZoom(), CDPoint(1, 1));
    EXPECT_EQ(chart.GetScrollOrigin(), CDPoint(-0.5, -0.25));
}

TEST(ChartCoordinates, DeviceContextForms)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    qvplatform::CGraphics dc(painter);
    dc.SetDeviceMode(true);
    // A viewport of 2 over a window of 1 gives two pixels per unit, so 1.5 by 2 becomes 3 by 4.
    dc.SetViewportExt(QSize(2, 2));
    dc.SetWindowExt(QSize(1, 1));

    CQVChart chart;
    chart.SetZoomInches();
    CDSize s(1.5, 2);
    chart.ScaleToDevicePixels(s, dc);
    EXPECT_EQ(s, CDSize(3, 4));
    chart.PixelsToChartSize(s, dc);
    EXPECT_EQ(s, CDSize(1.5, 2));

    dc.SetViewportExt(QSize(1, 1));
    // The expected values follow from adding 0.5 and dropping the fraction: -1.7 gives -1.2 and
    // then -1, where rounding to nearest would give -2. In the rectangle below, -0.5 becomes 0 and
    // -1.5 becomes -1 the same way.
    CDPoint p(-1.7, 2.5);  // rounded for the device: (-1, 3)
    chart.ToDevicePixelPoint(p, dc);
    EXPECT_EQ(p, CDPoint(-1, 3));
    CDRect r(0.5, -0.5, 1.49, -1.5);
    chart.PixelToChartRect(r, dc);
    ExpectRect(r, 1, 0, 1, -1);
}

TEST(ChartCoordinates, ShiftFolding)
{
    CQVChart chart;
    chart.SetExtent(CDRect(1, 2, 3, 4));
    chart.SetShift({0.5, 0.25});
    // The shift is subtracted from all four extent values, so left 1 becomes 0.5 and right 3
    // becomes 2.5, and is then set to zero.
    chart.FoldShift();
    EXPECT_TRUE(chart.IsShiftFolded());
    EXPECT_EQ(chart.GetShift(), CDPoint(0, 0));
    ExpectRect(chart.GetExtent(), 0.5, 1.75, 2.5, 3.75);
    chart.UnfoldShift();
    ExpectRect(chart.GetExtent(), 1, 2, 3, 4);
    EXPECT_EQ(chart.GetShift(), CDPoint(0.5, 0.25));
    // Nothing is folded any more, so a second call must not add the shift again.
    chart.UnfoldShift();
    ExpectRect(chart.GetExtent(), 1, 2, 3, 4);
    EXPECT_EQ(chart.GetShift(), CDPoint(0.5, 0.25));

    // Without page settings the margins count as 0.
    chart.FoldShiftAndMargins();
    ExpectRect(chart.GetExtent(), 0.5, 1.75, 2.5, 3.75);
    chart.UnfoldShiftAndMargins();
    ExpectRect(chart.GetExtent(), 1, 2, 3, 4);
}

namespace {

// Supplies a different margin for each side, so that a mixed-up side would show in the result.
class CChartWithMargins : public CQVChart {
public:
    bool GetPageMargins(CDRect& margins) const override
    {
        margins = CDRect(0.1, 0.2, 0.3, 0.4);
        return true;
    }
};

}  // namespace

TEST(ChartCoordinates, FoldingTakesOutThePageMargins)
{
    CChartWithMargins chart;
    chart.SetExtent(CDRect(1, 1, 1, 1));
    chart.SetShift({1, 1});
    chart.FoldShiftAndMargins();
    // Each side loses the shift and its own margin: left is 1 - 1 - 0.1 and right is 1 - 1 - 0.3.
    ExpectRect(chart.GetExtent(), -0.1, -0.2, -0.3, -0.4);
    chart.UnfoldShiftAndMargins();
    ExpectRect(chart.GetExtent(), 1, 1, 1, 1);

    chart.SetSubChartPage(true);  // a sub-chart page ignores them
    chart.FoldShiftAndMargins();
    ExpectRect(chart.GetExtent(), 0, 0, 0, 0);
}

using scenetest::CTypedDrawing;

TEST(ChartGeometry, DrawingsThatCarryText)
{
    // Of types 0 to 9, just 3, 4, 5 and 8 count as carrying text. The type is printed on failure
    // because the loop shares one check.
    for (int32_t type = 0; type < 10; ++type) {
        XPtr<CTypedDrawing> drawing(new CTypedDrawing(type));
        const bool text = type == 3 || type == 4 || type == 5 || type == 8;
        EXPECT_EQ(DrawingHasText(drawing.Get()), text) << type;
    }
    EXPECT_FALSE(DrawingHasText(nullptr));
    EXPECT_EQ(GetPosLayoutPair(nullptr), std::make_pair(0.0, 0.0));
    EXPECT_TRUE(IsWindowsNT());
}

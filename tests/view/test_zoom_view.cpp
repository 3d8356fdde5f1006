/*
 * Checks a zooming scroll view without any chart model: first the rounding and mapping helpers it
 * builds on, then limits, modes, scroll sizes, fitting, centring and painting. The fixture sets a
 * logical size and a viewport of known size, so expected positions can be worked out as plain
 * pixel numbers. Changing the zoom takes several calls in order: the mode, then the factor, which
 * the mode and limits may alter, then ApplyZoom with the point to centre. The test view records
 * out-of-range reports and painted clips, and tests clear the clips or take a fresh view before
 * counting them.
 */
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <tuple>

#include <cmath>
#include <limits>
#include "platform/graphics/CGraphics.h"

#include "view/PanViewTestKit.h"

namespace {

using namespace ywx;
using qvtest::CTestPanView;

class ZoomViewTest : public testing::Test {
protected:
    // Runs before the first fixture object is built. That order matters because m_view is a widget
    // member, and Qt needs its application object before a widget can be constructed.
    static void SetUpTestSuite() { qvtest::EnsurePanViewApp(); }

    // A view of the given logical size shown with a 400 x 300 viewport.
    void Show(QSize total, QSize client = QSize(400, 300))
    {
        m_view.SetZoomScrollSizes(kMapText, total);
        m_view.ShowWithViewport(client);
        // The pixel arithmetic in the tests rests on this exact client size, so a window system
        // that grants another size shows up here. The assertion ends Show, not the test that
        // called it.
        ASSERT_EQ(m_view.GetClientRect().size(), client);
    }
    QPoint Origin()
    {
        // Reads the origin the view would paint with, which combines the negated scroll position
        // with the centring offset of a small chart.
        CViewDC dc;
        m_view.OnPrepareDC(dc);
        return dc.GetViewportOrg();
    }

    CTestPanView m_view;
};

TEST(ViewDCTest, ClampDeviceHoldsValuesWithinTheBounds)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero, so -2.7 gives -2. NaN counts as 0 and is then held to the
    // range, which makes it 10 for a range of 10 to 20. Infinity gives 0 here and not the top of
    // the range, unlike the finite 1e20.
    const struct {
        double value;
        int64_t low;
        int64_t high;
        int result;
    } cases[] = {
        {-2.7, -kMaxDeviceCoord, kMaxDeviceCoord, -2},
        {1e20, -kMaxDeviceCoord, kMaxDeviceCoord, int(kMaxDeviceCoord)},
        {-1e20, -kMaxDeviceCoord, kMaxDeviceCoord, -int(kMaxDeviceCoord)},
        {std::numeric_limits<double>::quiet_NaN(), -kMaxDeviceCoord, kMaxDeviceCoord, 0},
        {inf, 0, kMaxDeviceExtent, 0},
        {-5.0, 0, kMaxDeviceExtent, 0},
        // A range whose top is below its bottom is the bottom alone.
        {7.0, 10, 3, 10},
        {std::numeric_limits<double>::quiet_NaN(), 10, 20, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampDevice(c.value, c.low, c.high), c.result) << c.value;
    }
}

// Edges are rounded one by one and the size follows from them. Left -1.4 and right 2.5 become -1
// and 3, a width of 4; top -1.6 and bottom 0.4 become -2 and 0, a height of 2.
TEST(ViewDCTest, RectanglesRoundEachEdgeHalfUpOnBothSidesOfZero)
{
    // -1.4 is -1, not 0: rounding must not lean toward zero for negative edges.
    EXPECT_EQ(RoundRectToDevice(CDRect(-1.4, -1.6, 2.5, 0.4)), QRect(-1, -2, 4, 2));
    EXPECT_EQ(RoundToDevice(-2.5), -2);
    // Positive infinity goes to the largest coordinate here, whereas ClampDevice turns it into 0,
    // so the two can't be swapped for each other.
    EXPECT_EQ(RoundToDevice(std::numeric_limits<double>::infinity()),
              static_cast<int>(kMaxDeviceCoord));
}

TEST(ViewDCTest, ConvertsAsTheDrawingSurfaceRounds)
{
    // Half a device pixel per logical unit, shifted: every odd point lands on a half pixel, on
    // both sides of zero.
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    g.SetDeviceMode(true);
    CViewDC dc;
    // The anisotropic mode gives x and y their own ratios, which the last extents below need: 6 /
    // 4 across but 2 / 4 down.
    dc.SetMapMode(kMapAnisotropic);
    // A logical 3 maps to 1.5 with the first extents and -3 to -1.5, so a different rounding rule
    // on either side would show. The second set flips y through a negative window extent and moves
    // the origin.
    for (const auto& [windowExt, viewportExt, org] :
         {std::tuple{QSize(2, 2), QSize(1, 1), QPoint(0, 0)},
          std::tuple{QSize(2, -2), QSize(1, 1), QPoint(-3, 7)},
          std::tuple{QSize(4, 4), QSize(6, 2), QPoint(11, -5)}}) {
        g.SetWindowExt(windowExt);
        g.SetViewportExt(viewportExt);
        g.SetViewportOrg(org);
        dc.SetWindowExt(windowExt);
        dc.SetViewportExt(viewportExt);
        dc.SetViewportOrg(org);
        for (int v = -7; v <= 7; ++v) {
            const QPoint p(v, -v);
            // Both directions must agree with the painter's side to the pixel; otherwise hit
            // testing and scrolling would drift from what is drawn.
            EXPECT_EQ(dc.LPtoDP(p), g.LogicalToDevice(p)) << v;
            EXPECT_EQ(dc.DPtoLP(p), g.DeviceToLogical(p)) << v;
        }
    }
}

TEST_F(ZoomViewTest, FactorFollowsLimitsAndMode)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Outside the limits, free and off modes fall back to 1, while fit mode takes the nearer
    // limit: asked for 8 with a maximum of 4, free would give 1 and fit gives 4. Zero, negative
    // and NaN factors give 1 even in fit mode and are reported as underflow.
    const struct {
        float minimum;
        float maximum;
        int mode;
        float asked;
        float result;
        int reports;  // 0 none, 1 overflow, 2 underflow
    } cases[] = {
        {SECZoomView::kNoZoomLimit, SECZoomView::kNoZoomLimit, kZoomFree, 37.0f, 37.0f, 0},
        {0.5f, 4.0f, kZoomFree, 2.0f, 2.0f, 0},
        {0.5f, 4.0f, kZoomFree, 5.0f, 1.0f, 1},
        {0.5f, 4.0f, kZoomFree, 0.25f, 1.0f, 2},
        {0.5f, 4.0f, kZoomFit, 8.0f, 4.0f, 1},
        {0.5f, 4.0f, kZoomFit, 0.1f, 0.5f, 2},
        {0.5f, 4.0f, kZoomOff, 8.0f, 1.0f, 1},
        // Not a usable factor, whatever the limits.
        {SECZoomView::kNoZoomLimit, SECZoomView::kNoZoomLimit, kZoomFree, 0.0f, 1.0f, 2},
        {SECZoomView::kNoZoomLimit, SECZoomView::kNoZoomLimit, kZoomFree, -2.0f, 1.0f, 2},
        {SECZoomView::kNoZoomLimit, SECZoomView::kNoZoomLimit, kZoomFit, nan, 1.0f, 2},
    };
    for (const auto& c : cases) {
        // A new view for every row keeps the limits and recorded reports of one case out of the
        // next.
        CTestPanView view;
        view.SetZoomLimits(c.minimum, c.maximum);
        view.SetZoomMode(c.mode);
        view.SetZoomFactor(c.asked);
        EXPECT_FLOAT_EQ(view.GetZoomFactor(), c.result) << c.asked << " mode " << c.mode;
        ASSERT_EQ(view.outOfRange.size(), c.reports == 0 ? 0u : 1u) << c.asked;
        if (c.reports != 0) {
            EXPECT_EQ(view.outOfRange[0].underflow, c.reports == 2) << c.asked;
        }
    }
}

TEST_F(ZoomViewTest, ZoomCommandsWorkInFreeModeOnly)
{
    Show(QSize(1000, 800));
    for (const int mode : {kZoomOff, kZoomOverview, kZoomFit}) {
        // Selecting fit mode does not fit by itself: the factor is still 1 although 1000 x 800
        // exceeds the window. Had the two commands below worked, the factor would be 1 * 2 / 4 =
        // 0.5.
        m_view.SetZoomMode(mode);
        m_view.ZoomInBy(std::nullopt, 2.0f);
        m_view.ZoomOutBy(std::nullopt, 4.0f);
        EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 1.0f) << mode;
        EXPECT_EQ(m_view.GetTotalDeviceSize(), QSize(1000, 800)) << mode;
    }
    m_view.SetZoomMode(kZoomFree);
    // Fitting belongs to fit mode, so in free mode this call changes nothing.
    m_view.ZoomToFit();
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 1.0f);
    m_view.ZoomInBy(std::nullopt, 2.0f);
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 2.0f);
    EXPECT_EQ(m_view.GetTotalDeviceSize(), QSize(2000, 1600));
    m_view.ZoomOutBy(std::nullopt, 4.0f);
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 0.5f);
    EXPECT_EQ(m_view.GetTotalDeviceSize(), QSize(500, 400));

    // At the maximum, zooming in is refused and reported.
    m_view.SetZoomLimits(0.5f, 4.0f);
    m_view.SetZoomFactor(4.0f);
    // 4 * 1.25 is 5, over the maximum. The command keeps the old factor, whereas SetZoomFactor
    // with the same 5 would have dropped it to 1.
    m_view.ZoomInBy(std::nullopt, 1.25f);
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 4.0f);
    ASSERT_FALSE(m_view.outOfRange.empty());
    EXPECT_FALSE(m_view.outOfRange.back().underflow);
}

TEST_F(ZoomViewTest, ScrollSizesAndSteps)
{
    // A page step of 0 becomes a tenth of the total, and a line step of 0 a tenth of the page:
    // 1000 gives 100 and then 10. Negative steps lose their sign. The divisions are integral, so a
    // total of 40 gives a page of 4 but a line of 0.
    const struct {
        QSize total;
        QSize page;
        QSize line;
        QSize storedTotal;
        QSize pageDev;
        QSize lineDev;
    } cases[] = {
        {{1000, 500}, {0, 0}, {0, 0}, {1000, 500}, {100, 50}, {10, 5}},
        {{1000, 500}, {200, -80}, {7, 0}, {1000, 500}, {200, 80}, {7, 8}},
        // A zero or negative extent counts as 1; a huge one is held to the largest extent.
        {{300, 0}, {0, 0}, {0, 0}, {300, 1}, {30, 0}, {3, 0}},
        {{-5, 40}, {0, 0}, {0, 0}, {1, 40}, {0, 4}, {0, 0}},
        {{std::numeric_limits<int>::max(), 10},
         {0, 0},
         {0, 0},
         {int(SECZoomView::kMaxDeviceExtent), 10},
         {int(SECZoomView::kMaxDeviceExtent / 10), 1},
         {int(SECZoomView::kMaxDeviceExtent / 100), 0}},
    };
    for (const auto& c : cases) {
        CTestPanView view;
        view.SetZoomScrollSizes(kMapText, c.total, c.page, c.line);
        // The mode asked for is replaced, since zooming works by a ratio of extents, which a text
        // mapping of one unit to one pixel doesn't offer.
        EXPECT_EQ(view.GetMapMode(), kMapAnisotropic);
        EXPECT_EQ(view.GetTotalSize(), c.storedTotal) << c.total.width();
        EXPECT_EQ(view.GetTotalDeviceSize(), c.storedTotal);
        EXPECT_EQ(view.GetOrigTotalDeviceSize(), c.storedTotal);
        EXPECT_EQ(view.GetPageDeviceSize(), c.pageDev) << c.total.width();
        EXPECT_EQ(view.GetLineDeviceSize(), c.lineDev) << c.total.width();
    }
    // Zooming a huge chart keeps every size within the largest extent.
    CTestPanView huge;
    huge.SetZoomScrollSizes(kMapAnisotropic, QSize(1 << 29, 1 << 29));
    huge.SetZoomMode(kZoomFree);
    // 20 times 2^29 is about 1.07e10, far beyond a 32-bit int, so the product has to be held to
    // the bound before it is stored as a size.
    huge.SetZoomFactor(20.0f);
    huge.ApplyZoom(QPoint(0, 0));
    EXPECT_EQ(huge.GetTotalDeviceSize(),
              QSize(int(SECZoomView::kMaxDeviceExtent), int(SECZoomView::kMaxDeviceExtent)));
}

TEST_F(ZoomViewTest, FitSizeToAspect)
{
    // The size shrinks along one axis until it has the reference's aspect, and the margin receives
    // the whole spare, not half of it. For 800 x 400, a 400 x 400 size keeps its width and its
    // height becomes 400 * 400 / 800 = 200, leaving 200.
    const struct {
        QSize reference;
        QSize size;
        QSize fitted;
        QSize margin;
    } cases[] = {
        {{800, 400}, {400, 400}, {400, 200}, {0, 200}},
        {{400, 800}, {400, 400}, {200, 400}, {200, 0}},
        // Same aspect: nothing changes and the margin keeps what the caller gave it.
        {{800, 400}, {400, 200}, {400, 200}, {7, 7}},
        // No aspect to fit to.
        {{800, 0}, {400, 200}, {400, 200}, {7, 7}},
    };
    for (const auto& c : cases) {
        QSize size = c.size;
        // Starts at a value the fitting would not produce, so that an untouched margin can be told
        // from one set to zero.
        QSize margin(7, 7);
        SECZoomView::FitSizeToAspect(c.reference, size, margin);
        EXPECT_EQ(size, c.fitted) << c.reference.width() << "x" << c.reference.height();
        EXPECT_EQ(margin, c.margin) << c.reference.width() << "x" << c.reference.height();
    }
}

TEST_F(ZoomViewTest, FitModeFitsAndRefitsOnResize)
{
    // A 2:1 chart fitted into a 400 x 400 window: 400 x 200.
    m_view.SetZoomScrollSizes(kMapText, QSize(1600, 800));
    m_view.ShowWithViewport(QSize(400, 400));
    // Must come before ZoomToFit, which does nothing in free mode.
    m_view.SetZoomMode(kZoomFit);
    m_view.ZoomToFit();
    // The smaller ratio wins: 400 / 1600 = 0.25 across against 400 / 800 = 0.5 down. The other
    // would make the chart 800 wide.
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 0.25f);
    EXPECT_EQ(m_view.GetTotalDeviceSize(), QSize(400, 200));
    EXPECT_FALSE(m_view.HasScrollRange(Qt::Horizontal));
    EXPECT_FALSE(m_view.HasScrollRange(Qt::Vertical));

    // A real resize refits.
    m_view.resize(m_view.width() + 400, m_view.height() + 400);
    QApplication::processEvents();
    // The width remains the tighter side in a square window, so the expected factor can be taken
    // from the new client width alone.
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), float(m_view.GetTrueClientSize().width()) / 1600.0f);
    EXPECT_GT(m_view.GetZoomFactor(), 0.4f);

    // In free mode a resize keeps the factor.
    m_view.SetZoomMode(kZoomFree);
    const float factor = m_view.GetZoomFactor();
    m_view.resize(m_view.width() - 300, m_view.height() - 300);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), factor);
}

TEST_F(ZoomViewTest, FitBeyondTheLimitsTakesTheNearestLimit)
{
    const struct {
        QSize total;
        float factor;
        QSize device;
        bool underflow;
    } cases[] = {
        // Fitting would need 8.0 and 0.05.
        {{50, 25}, 4.0f, {200, 100}, false},
        {{8000, 4000}, 0.5f, {4000, 2000}, true},
    };
    // The limited factor also decides about scrolling: 50 * 4 = 200 fits in 400 and needs no
    // range, while 8000 * 0.5 = 4000 does not fit and gets one, even in fit mode.
    for (const auto& c : cases) {
        CTestPanView view;
        view.SetZoomScrollSizes(kMapText, c.total);
        view.ShowWithViewport(QSize(400, 400));
        view.SetZoomLimits(0.5f, 4.0f);
        view.SetZoomMode(kZoomFit);
        view.ZoomToFit();
        EXPECT_FLOAT_EQ(view.GetZoomFactor(), c.factor) << c.total.width();
        EXPECT_EQ(view.GetTotalDeviceSize(), c.device) << c.total.width();
        ASSERT_FALSE(view.outOfRange.empty()) << c.total.width();
        EXPECT_EQ(view.outOfRange.back().underflow, c.underflow) << c.total.width();
        EXPECT_EQ(view.HasScrollRange(Qt::Horizontal), c.underflow) << c.total.width();
    }
}

TEST_F(ZoomViewTest, SmallContentIsCentredPerAxis)
{
    Show(QSize(200, 100));
    // Half the spare space on each axis: (400 - 200) / 2 and (300 - 100) / 2.
    EXPECT_EQ(Origin(), QPoint(100, 100));
    // Wider than the window but lower: centred vertically only, scrolled horizontally.
    m_view.SetZoomScrollSizes(kMapText, QSize(1000, 100));
    m_view.ScrollToDevicePosition(QPoint(250, 0));
    EXPECT_EQ(Origin(), QPoint(-250, 100));
    // Without centring the low chart moves up to the top edge, while the scrolled axis keeps its
    // offset of -250.
    m_view.SetCenter(false);
    EXPECT_EQ(Origin(), QPoint(-250, 0));
    // The overview mode ignores the scroll position.
    m_view.SetZoomMode(kZoomOverview);
    EXPECT_EQ(Origin(), QPoint(0, 0));
}

TEST_F(ZoomViewTest, ApplyZoomCentresThePoint)
{
    Show(QSize(2000, 2000));
    m_view.SetZoomMode(kZoomFree);
    m_view.SetZoomFactor(2.0f);
    m_view.ApplyZoom(QPoint(600, 500));
    // The point scaled by 2, less half the client: 600 * 2 - 200 and 500 * 2 - 150.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(1200 - 200, 1000 - 150));
    EXPECT_EQ(m_view.GetClientCentreLogical(), QPoint(600, 500));
    // Near the edge the position stops at the limit.
    m_view.ApplyZoom(QPoint(1990, 10));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(4000 - 400, 0));
    // Without a point the client centre stays where it is.
    m_view.ApplyZoom(QPoint(600, 500));
    m_view.ZoomOutBy(std::nullopt, 2.0f);
    EXPECT_EQ(m_view.GetClientCentreLogical(), QPoint(600, 500));
}

TEST_F(ZoomViewTest, ZoomToRectFitsTheRectangle)
{
    Show(QSize(4000, 4000));
    m_view.SetZoomMode(kZoomFree);
    // 200 x 150 has the client's own aspect, so both axes ask for about 2 and the rectangle's
    // middle, 1000 + 100, lands in the centre.
    m_view.ZoomToRect(QRect(1000, 1000, 200, 150));
    EXPECT_NEAR(m_view.GetZoomFactor(), 2.0f, 0.02f);
    EXPECT_NEAR(m_view.GetClientCentreLogical().x(), 1100, 2);
    // An empty rectangle takes the largest zoom.
    m_view.SetZoomLimits(0.1f, 8.0f);
    m_view.ZoomToRect(QRect(500, 500, 0, 0));
    EXPECT_FLOAT_EQ(m_view.GetZoomFactor(), 8.0f);
}

TEST_F(ZoomViewTest, PaintsThroughTheMapping)
{
    Show(QSize(1000, 1000));
    m_view.SetZoomMode(kZoomFree);
    m_view.SetZoomFactor(2.0f);
    m_view.ApplyZoom(QPoint(0, 0));
    // The pixels sampled below assume an unscrolled view, so a wrong position stops the test here.
    // Centring on 0, 0 asks for a negative position and is clamped to it.
    ASSERT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    QImage image = m_view.Grab();
    // The 100-unit mark covers 200 pixels at zoom 2.
    EXPECT_EQ(image.pixelColor(190, 190), qvtest::kMarkColour);
    EXPECT_EQ(image.pixelColor(210, 210), qvtest::kChartColour);
    m_view.ScrollToDevicePosition(QPoint(100, 0));
    image = m_view.Grab();
    // Scrolling is in device pixels, so the mark's right edge moves from 200 to 100, between the
    // two samples.
    EXPECT_EQ(image.pixelColor(90, 50), qvtest::kMarkColour);
    EXPECT_EQ(image.pixelColor(110, 50), qvtest::kChartColour);
}

TEST_F(ZoomViewTest, PaintsEachExposedRectangleOnItsOwn)
{
    Show(QSize(2000, 2000));
    m_view.SetZoomMode(kZoomFree);
    // Lets paints still pending from showing the window run first, so they don't end up among the
    // clips recorded below.
    QApplication::processEvents();
    // An L-shaped exposure, as a diagonal scroll leaves: the two strips, never the whole window.
    const QRegion exposed = QRegion(0, 0, 30, 300) + QRegion(0, 280, 400, 20);
    m_view.clips.clear();
    m_view.viewport()->repaint(exposed);
    ASSERT_FALSE(m_view.clips.empty());
    QRegion drawn;
    for (const QRect& clip : m_view.clips) {
        EXPECT_TRUE(exposed.contains(clip))
            << clip.x() << "," << clip.y() << " " << clip.width() << "x" << clip.height();
        drawn += clip;
    }
    // The containment check rules out drawing too much; comparing the union with the exposure also
    // catches a strip left undrawn.
    EXPECT_EQ(drawn, exposed);

    // A real diagonal scroll draws the strips it exposes and still shows the right picture.
    m_view.clips.clear();
    m_view.ScrollToDevicePosition(QPoint(40, 30));
    QApplication::processEvents();
    qint64 area = 0;
    for (const QRect& clip : m_view.clips) {
        area += qint64(clip.width()) * clip.height();
    }
    // The scroll exposes strips 40 wide and 30 high, 12000 + 12000 - 1200 = 22800 pixels. Half the
    // window is 60000, which leaves room for overlapping clips but not for a full repaint.
    EXPECT_LT(area, qint64(400) * 300 / 2);
    const QImage image = m_view.viewport()->grab().toImage();
    // At factor 1 the mark's right edge moves from 100 to 60, so x = 50 is still inside it and x =
    // 70 is past it.
    EXPECT_EQ(image.pixelColor(50, 50), qvtest::kMarkColour);
    EXPECT_EQ(image.pixelColor(70, 50), qvtest::kChartColour);
}

}  // namespace

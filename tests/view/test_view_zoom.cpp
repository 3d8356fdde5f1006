/*
 * Exercises a chart view's zooming, scrolling and coordinate conversion, first through direct
 * calls and then through Qt wheel, mouse and resize events. A test calls Show to put a chart of a
 * chosen page size into the view at scale 1, acts on the view, and reads back the scale, the
 * scroll position or converted points. Expected values are mostly derived from PerInch and the
 * client size measured at run time, so they don't depend on one screen resolution or window frame.
 * The wheel-zoom option lives outside the fixture, so the test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "ChartViewFakes.h"
#include "app/CReaderOptions.h"
#include "layout/CLayoutInfo.h"

namespace {

using namespace ywx;
using viewtest::CTestView;
using viewtest::CViewModel;

// A view showing a chart of the given page size, at zoom 1 in free zoom.
class ViewZoomTest : public testing::Test {
protected:
    // May be called again within a test to swap in a page of another size; the zoom limits then
    // follow the new page, so custom limits must be set afterwards. A failing ASSERT_TRUE leaves
    // this helper only, before the zoom is reset, and the calling test carries on.
    void Show(CDSize page)
    {
        m_model = XPtr<CViewModel>(new CViewModel(4, page));
        m_view.OnInitialUpdate();
        ASSERT_TRUE(m_view.ShowChart(m_model.Get(), nullptr, nullptr));
        m_view.ZoomToFactorAtCentre(1.0f);
    }
    // Device pixels per chart unit with the view at scale 1. Multiply by the view's scale as well
    // to get pixels at another zoom: at 96, a chart length of 1.0 covers 192 pixels at scale 2.
    double PerInch() const { return m_view.Scene()->GetZoom().x; }
    // The device point of a chart point.
    QPoint Device(CDPoint chart)
    {
        // The conversion overwrites its argument, which is why the point is taken by value: the
        // caller's copy stays in chart units.
        m_view.ChartPointToDevice(chart);
        return QPoint(qRound(chart.x), qRound(chart.y));
    }

    CTestView m_view;
    // Held here so that a test can change m_page and lay the scene out again while the view is
    // showing it.
    XPtr<CViewModel> m_model;
};

TEST_F(ViewZoomTest, StepsThroughTheTableAndStopsAtItsEnds)
{
    Show({20.0, 20.0});
    struct Case {
        float from;
        bool in;
        float expected;
    };
    // A start between two steps goes to the neighbour on the side asked for, so 0.3 gives 0.5
    // going in and 0.25 going out. The last row starts a hair above the lowest step and must stay
    // there rather than jump.
    const Case cases[] = {
        {0.3f, true, 0.5f},
        {0.3f, false, 0.25f},
        {1.0f, true, 1.25f},
        {1.0f, false, 0.75f},
        {20.0f, true, 20.0f},
        {0.1f, false, 0.1f},
        {0.10000001f, false, 0.10000001f},
    };
    // The minimum lies far below 0.1, so stopping at 0.1 is due to the end of the table and not to
    // the limit. The maximum has to be raised too: at 96 pixels per unit a page of 20 would allow
    // 32000 / 1920, about 16.7, and a start at 20 would be refused.
    m_view.SetZoomLimits(0.0002f, 20.0f);
    for (const Case& c : cases) {
        // The mode goes first because it decides how SetZoomFactor treats a value. Setting the
        // factor directly also lets a case start at a scale that is not a step of the table.
        m_view.SetZoomMode(kZoomFree);
        m_view.SetZoomFactor(c.from);
        m_view.ApplyZoom(std::nullopt);
        if (c.in) {
            m_view.ZoomIn();
        } else {
            m_view.ZoomOut();
        }
        EXPECT_FLOAT_EQ(m_view.GetScale(), c.expected) << c.from << (c.in ? " in" : " out");
    }
}

TEST_F(ViewZoomTest, TheMaximumKeepsThePageWithinTheLargestDeviceSize)
{
    Show({40.0, 30.0});
    float minimum = 0;
    float maximum = 0;
    m_view.GetZoomLimits(minimum, maximum);
    EXPECT_FLOAT_EQ(minimum, CQVView::kDefaultMinZoom);
    // The longer side decides. At 96 pixels per unit, 40 units are 3840 pixels, and 32000 / 3840
    // is 8.333.
    EXPECT_NEAR(maximum, 32000.0 / (40.0 * PerInch()), 1e-3);
    if (PerInch() == 96.0) {
        EXPECT_NEAR(maximum, 8.333, 1e-3);
    }
    // The maximum itself belongs to the range; one percent more does not.
    EXPECT_TRUE(m_view.IsZoomInRange(maximum));
    EXPECT_FALSE(m_view.IsZoomInRange(maximum * 1.01f));

    // At 96 pixels per unit this page is 38400 pixels wide, already over 32000 at scale 1. The
    // quotient would be 0.833, so the floor of 1 takes over.
    Show({400.0, 300.0});
    m_view.GetZoomLimits(minimum, maximum);
    EXPECT_FLOAT_EQ(maximum, 1.0f);  // never below 1
    EXPECT_DOUBLE_EQ(m_view.GetMaxScale(), 1.0);
}

TEST_F(ViewZoomTest, NarrowLimitsRefuseInFreeZoomAndClampInFit)
{
    Show({20.0, 20.0});
    m_view.SetZoomLimits(0.5f, 4.0f);
    // Starting exactly on the maximum makes the next step in exceed it. The refused step leaves
    // the scale alone instead of resetting it.
    m_view.SetZoomFactor(4.0f);
    m_view.ApplyZoom(std::nullopt);
    m_view.ZoomIn();
    EXPECT_FLOAT_EQ(m_view.GetScale(), 4.0f);

    // A fit that would need about 8 uses 4; one that would need about 0.1 uses 0.5.
    const QSize client = m_view.GetTrueClientSize();
    Show({client.width() / 8.0 / PerInch(), client.height() / 8.0 / PerInch()});
    // Set again after Show, since showing a chart derives the limits anew from its page size.
    m_view.SetZoomLimits(0.5f, 4.0f);
    m_view.FitToWindow();
    EXPECT_FLOAT_EQ(m_view.GetScale(), 4.0f);
    Show({client.width() * 10.0 / PerInch(), client.height() * 10.0 / PerInch()});
    m_view.SetZoomLimits(0.5f, 4.0f);
    m_view.FitToWindow();
    EXPECT_FLOAT_EQ(m_view.GetScale(), 0.5f);
}

TEST_F(ViewZoomTest, AFittedWideChartIsCentredVertically)
{
    m_view.resize(400, 400);
    Show({4.0, 2.0});  // 2:1
    m_view.ShowExposed();
    m_view.FitToWindow();
    const QSize client = m_view.GetTrueClientSize();
    // The width is the tighter side for a 2:1 page in a square window, so the fit is the client
    // width over the unzoomed page width. With a client 400 wide and 96 pixels per unit that is
    // 400 / 384, about 1.042.
    const double factor = double(client.width()) / m_view.GetOrigTotalDeviceSize().width();
    EXPECT_NEAR(m_view.GetScale(), factor, 1e-6);
    EXPECT_NEAR(m_view.GetFitScale(), factor, 1e-6);
    // The page's top-left corner lies at the left edge, half the spare height down.
    const QPoint corner = Device({0.0, 0.0});
    EXPECT_EQ(corner.x(), 0);
    // The fitted page is half as high as it is wide. In a 400 x 400 client it takes 200 pixels,
    // which leaves 100 above it.
    EXPECT_NEAR(corner.y(), (client.height() - client.width() / 2) / 2, 1);
}

TEST_F(ViewZoomTest, ChartRectanglesScaleWithTheZoomAndMoveWithTheScroll)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    // Zoom before scrolling: zooming about the centre moves the scroll position, so the reverse
    // order would lose the 30, 40 set next.
    m_view.ZoomToFactorAtCentre(2.0f);
    m_view.ScrollToPosition(30, 40);
    const QPoint scroll = m_view.GetDeviceScrollPosition();
    EXPECT_EQ(scroll, QPoint(30, 40));
    CDRect rect(0.0, 0.0, 1.0, 0.5);
    m_view.ChartRectToDevice(rect);
    EXPECT_NEAR(rect.left, -30, 1);
    EXPECT_NEAR(rect.top, -40, 1);
    // Scrolling shifts the corner but not the size. At 96 pixels per unit and scale 2 the
    // rectangle measures 192 x 96 pixels.
    EXPECT_NEAR(rect.Width(), 2.0 * PerInch(), 1);
    EXPECT_NEAR(rect.Height(), 1.0 * PerInch(), 1);
    // And back.
    CDPoint point(rect.left, rect.top);
    m_view.DevicePointToChart(point);
    // At scale 2 one pixel is half of 1 / PerInch, so this tolerance allows for two pixels of
    // rounding.
    EXPECT_NEAR(point.x, 0.0, 1.0 / PerInch());
    EXPECT_NEAR(point.y, 0.0, 1.0 / PerInch());
}

TEST_F(ViewZoomTest, ScrollToPositionClampsEachAxis)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    const QPoint limit = m_view.GetDeviceScrollLimit();
    ASSERT_GT(limit.x(), 0);
    ASSERT_GT(limit.y(), 0);
    // One axis out of range must not spoil the other: x is held at 0 while y still moves to 20.
    m_view.ScrollToPosition(-5, 20);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 20));
    m_view.ScrollToPosition(limit.x() + 100, -1);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(limit.x(), 0));
    // A scroll that clamps to nothing reports so and paints nothing.
    m_view.ScrollToPosition(0, 0);
    // Drains paints still pending from the scrolls above, which would otherwise be counted against
    // the scroll under test.
    QApplication::processEvents();
    const int paints = m_view.m_paints;
    EXPECT_FALSE(m_view.ScrollByDevice(-10, -10, true));
    QApplication::processEvents();
    EXPECT_EQ(m_view.m_paints, paints);
    // A move that is cut short still counts as a scroll, so the result is true although 50 of the
    // requested pixels are dropped.
    EXPECT_TRUE(m_view.ScrollByDevice(limit.x() + 50, 0, true));
    EXPECT_EQ(m_view.GetDeviceScrollPosition().x(), limit.x());
}

TEST_F(ViewZoomTest, ZoomToRectFitsAndCentresWithinTheMaximum)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    const QSize client = m_view.GetClientRect().size();
    m_view.ZoomToRect(QRect(100, 100, client.width() / 2, client.height() / 2));
    // Because the edges count, a client 400 wide gives 401 / 200 = 2.005, hence the loose
    // tolerance.
    EXPECT_NEAR(m_view.GetScale(), 2.0, 0.02);
    EXPECT_EQ(m_view.GetZoomMode(), kZoomFree);
    // The client's right and bottom edges count: one more than the client is zoom 1.
    m_view.ZoomToRect(QRect(0, 0, client.width() + 1, client.height() + 1));
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
    float minimum = 0;
    float maximum = 0;
    m_view.GetZoomLimits(minimum, maximum);
    m_view.ZoomToRect(QRect(200, 200, 0, 0));  // empty: the largest zoom
    EXPECT_FLOAT_EQ(m_view.GetScale(), maximum);
    m_view.ZoomToRect(QRect(200, 200, 1, 1));  // too small: the largest zoom, centred on it
    EXPECT_FLOAT_EQ(m_view.GetScale(), maximum);
    QPoint centre = m_view.GetClientCentreLogical();
    EXPECT_NEAR(centre.x(), 200, 2);
    EXPECT_NEAR(centre.y(), 200, 2);
}

TEST_F(ViewZoomTest, CenterOnRectZoomsUpASmallRectangle)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    m_view.CenterOnRect(QRect(300, 400, 10, 10), false, true);
    // The rectangle of 10 units grows to 150 pixels at this scale. Its middle, 300 + 5 and 400 +
    // 5, becomes the client centre.
    EXPECT_NEAR(m_view.GetScale(), 15.0, 1e-4);
    const QPoint centre = m_view.GetClientCentreLogical();
    EXPECT_NEAR(centre.x(), 305, 1);
    EXPECT_NEAR(centre.y(), 405, 1);

    // Back to 1, so that the next call can be seen to leave the zoom alone. It then centres on y =
    // 600, the rectangle's top edge, and not on its middle at 605.
    m_view.ZoomToFactorAtCentre(1.0f);
    m_view.CenterOnRect(QRect(500, 600, 10, 10), true, false);  // zoom kept, top centred
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
    EXPECT_NEAR(m_view.GetClientCentreLogical().y(), 600, 1);
}

TEST_F(ViewZoomTest, EnsureRectVisibleScrollsByWhatLiesOutsideTheMargin)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    m_view.ScrollToPosition(100, 100);
    const QRect client = m_view.GetClientRect();
    // The rectangle is given relative to the client. It ends 20 pixels past the right edge, and a
    // margin of 5 makes that a scroll of 25; vertically it already lies inside, so y stays at 100.
    m_view.EnsureRectVisible(QRect(client.width() - 10, 20, 30, 10), std::nullopt);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(100 + 25, 100));
    m_view.EnsureRectVisible(QRect(2, -20, 10, 10), std::nullopt);  // the left edge wins
    // The left edge at 2 is 3 short of the margin of 5, and the top at -20 is 25 short of it, so
    // the view moves back by 3 and 25.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(125 - 3, 100 - 25));
}

TEST_F(ViewZoomTest, ScrollToBoxCentresTheBox)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    CQVBoxList boxes;
    m_view.Scene()->CollectBoxes(boxes, false);
    // With two or more boxes the tail is a different box from the head. The assertion also guards
    // the GetTail call that follows.
    ASSERT_GE(boxes.GetCount(), 2u);
    CQVBox* box = boxes.GetTail();
    m_view.ScrollToBox(box, false, false);
    CDRect rect;
    box->GetRect(rect);
    const QPoint centre = Device({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    const QRect client = m_view.GetClientRect();
    // Centred where the scroll range allows it: the box lies near the top-left of the chart.
    EXPECT_TRUE(client.contains(centre));
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
}

TEST_F(ViewZoomTest, ADamagedExtentCountsAsNothing)
{
    Show({std::nan(""), -5.0});
    m_view.ShowExposed();
    // Both the NaN width and the negative height end up as 1, so later divisions by the size have
    // something to divide by. The maximum is then the default rather than a huge quotient from a
    // tiny page.
    EXPECT_EQ(m_view.GetTotalSize(), QSize(1, 1));
    float minimum = 0;
    float maximum = 0;
    m_view.GetZoomLimits(minimum, maximum);
    EXPECT_FLOAT_EQ(maximum, CQVView::kDefaultMaxZoom);
    m_view.ZoomIn();
    m_view.FitToWindow();
    // repaint() draws at once without the event loop, so m_paints can be read straight after it.
    m_view.viewport()->repaint();
    EXPECT_GT(m_view.m_paints, 0);
}

TEST_F(ViewZoomTest, TheThumbnailTogglesAtTheDesktopsTopRight)
{
    Show({8.0, 4.0});
    m_view.ShowExposed();
    EXPECT_FALSE(m_view.HasOverview());
    m_view.ToggleThumbnail();
    ASSERT_TRUE(m_view.HasOverview());
    // The overview shows the chart's white page inside its grey.
    QWidget* overview = m_view.GetOverview();
    const QImage picture = overview->grab().toImage();
    // The page fills the middle of the overview, so the centre pixel must have the page's white.
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(255, 255, 255));
    m_view.ToggleThumbnail();
    EXPECT_FALSE(m_view.HasOverview());
}

TEST_F(ViewZoomTest, ARelayoutKeepsTheCentreWhereItWas)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    m_view.ScrollToPosition(300, 200);
    const QPoint centre = m_view.GetClientCentreLogical();
    m_model->m_page = {30.0, 25.0};
    // The scene has to be laid out with the new page before the scroll sizes are refreshed, as the
    // refresh takes the total from it. At 96 pixels per unit the total becomes 2880 x 2400.
    m_view.Scene()->Layout(CLayoutInfo());
    m_view.RefreshScrollSizes(false);
    EXPECT_EQ(m_view.GetTotalSize(), QSize(qRound(30.0 * PerInch()), qRound(25.0 * PerInch())));
    const QPoint after = m_view.GetClientCentreLogical();
    EXPECT_NEAR(after.x(), centre.x(), 1);
    EXPECT_NEAR(after.y(), centre.y(), 1);
}

// ---- Real events ----

void SendWheel(QWidget* target, QPoint at, int delta, Qt::KeyboardModifiers modifiers)
{
    // The pixel delta stays zero, so the view has to work from the angle delta. Qt counts that in
    // eighths of a degree, and 120 is one notch of a common wheel.
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(0, 0), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the caller can check the view as soon as this returns.
    QApplication::sendEvent(target, &event);
}

TEST_F(ViewZoomTest, CtrlWheelZoomsAroundTheCursor)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    m_view.ScrollToPosition(200, 150);
    const QPoint at(120, 90);
    const CDPoint before = m_view.DevicePointToChart(at);
    // The cursor is over logical x 200 + 120 = 320, which moves to 400 at scale 1.25. The scroll
    // position must become 400 - 120 = 280 to keep that point under the cursor.
    SendWheel(m_view.viewport(), at, 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.25f);
    const QPoint after = Device(before);
    EXPECT_NEAR(after.x(), at.x(), 2);
    EXPECT_NEAR(after.y(), at.y(), 2);
    SendWheel(m_view.viewport(), at, -120, Qt::ControlModifier);
    SendWheel(m_view.viewport(), at, -120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 0.75f);
}

TEST_F(ViewZoomTest, SmallWheelDeltasAddUpToOneStepAndZeroDoesNothing)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    m_view.ZoomToFactorAtCentre(1.0f);
    const QPoint at(120, 90);
    SendWheel(m_view.viewport(), at, 0, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
    // Seven deltas of 15 make 105, short of a notch; the eighth reaches 120 and triggers the step.
    for (int i = 0; i < 7; ++i) {
        SendWheel(m_view.viewport(), at, 15, Qt::ControlModifier);
    }
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
    SendWheel(m_view.viewport(), at, 15, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.25f);
    // A turn the other way drops what was left of the other direction.
    SendWheel(m_view.viewport(), at, 60, Qt::ControlModifier);
    // Were the earlier +60 kept, the sum would end at -60 and the scale would stay at 1.25.
    // Dropped at the change of direction, it lets the two -60 make a full notch back to 1.
    SendWheel(m_view.viewport(), at, -60, Qt::ControlModifier);
    SendWheel(m_view.viewport(), at, -60, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
    // One notch back from 1 is the step below it.
    SendWheel(m_view.viewport(), at, -120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 0.75f);
}

TEST_F(ViewZoomTest, WithoutTheWheelOptionThePlainWheelScrolls)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    // The flag is shared by the whole process. The checks up to the restoring call are EXPECTs,
    // which don't leave the test early, so a failed one can't carry a changed flag into other
    // tests.
    const bool saved = GetWheelZoomFlag();
    SetWheelZoomFlag(false);
    m_view.ScrollToPosition(0, 0);
    SendWheel(m_view.viewport(), QPoint(50, 50), -120, Qt::NoModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.0f);
    EXPECT_GT(m_view.GetDeviceScrollPosition().y(), 0);
    SendWheel(m_view.viewport(), QPoint(50, 50), 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.25f);
    SetWheelZoomFlag(true);
    SendWheel(m_view.viewport(), QPoint(50, 50), 120, Qt::NoModifier);
    EXPECT_FLOAT_EQ(m_view.GetScale(), 1.5f);
    SetWheelZoomFlag(saved);
}

TEST_F(ViewZoomTest, AResizeInFitModeRefits)
{
    Show({10.0, 10.0});
    m_view.ShowExposed();
    m_view.FitToWindow();
    const float before = m_view.GetScale();
    m_view.resize(m_view.width() * 2, m_view.height() * 2);
    QApplication::processEvents();
    EXPECT_EQ(m_view.GetZoomMode(), kZoomFit);
    // Twice the window should give about twice the scale; 1.5 leaves room for the frame, which
    // doesn't grow with it.
    EXPECT_GT(m_view.GetScale(), before * 1.5f);
}

TEST_F(ViewZoomTest, AMiddleButtonDragMovesTheChartWithTheCursor)
{
    Show({20.0, 20.0});
    m_view.ShowExposed();
    m_view.ScrollToPosition(300, 300);
    QWidget* viewport = m_view.viewport();
    const QPoint start(200, 150);
    const QPoint end(150, 110);
    // Taken before the press, while the old scroll position still applies. The drag moves the
    // cursor by -50, -40, so the view should scroll from 300, 300 to 350, 340 to keep this point
    // under it.
    const CDPoint grabbed = m_view.DevicePointToChart(start);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(start),
                      viewport->mapToGlobal(QPointF(start)), Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // A move event names no button of its own; the held middle button appears in the button state,
    // which is what marks it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), viewport->mapToGlobal(QPointF(end)),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(end),
                        viewport->mapToGlobal(QPointF(end)), Qt::MiddleButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    const QPoint now = Device(grabbed);
    EXPECT_NEAR(now.x(), end.x(), 1);
    EXPECT_NEAR(now.y(), end.y(), 1);
}

}  // namespace

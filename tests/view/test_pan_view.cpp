/*
 * Tests how the view scrolls, pans, centres and shows its overview. Most tests lay out content at
 * one pixel per chart unit with a client of known size, act through Qt events or direct calls, and
 * then read the scroll position. Most expected numbers rest on one rule: an axis scrolls from 0 to
 * the zoomed content size minus the client size, and every request is clamped to that. Two derived
 * views change their bars while an update is running, to check that the ranges match the client
 * that results. A new zoom factor is set first and takes effect through ApplyZoom.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <functional>
#include <limits>
#include <optional>

#include "util/StringTable.h"
#include "view/PanViewTestKit.h"
#include "view/QVSECPanWnd.h"

namespace {

using namespace ywx;
using qvtest::CTestPanView;

class PanViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { qvtest::EnsurePanViewApp(); }

    void Show(QSize total, QSize client = QSize(400, 300))
    {
        m_view.SetZoomScrollSizes(kMapText, total);
        m_view.SetZoomMode(kZoomFree);
        m_view.ShowWithViewport(client);
        // The tests work out their limits from this size, so it has to be exact, with the bars
        // already taken off.
        ASSERT_EQ(m_view.GetClientRect().size(), client);
    }
    QPoint ToLogical(QPoint device)
    {
        // Converts in place through a span of one element; the parameter is a copy, so the
        // caller's point is untouched.
        m_view.ViewDPtoLP(std::span<QPoint>(&device, 1));
        return device;
    }
    static void DeleteLater()
    {
        // Runs pending deferred deletes now, as a test has no event loop that would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CTestPanView m_view;
};

TEST_F(PanViewTest, ContentThatFitsKeepsBarsButCannotScroll)
{
    Show(QSize(300, 200));
    for (const Qt::Orientation bar : {Qt::Horizontal, Qt::Vertical}) {
        const QScrollBar* sb =
            bar == Qt::Horizontal ? m_view.horizontalScrollBar() : m_view.verticalScrollBar();
        EXPECT_TRUE(sb->isVisible()) << bar;
        EXPECT_FALSE(m_view.HasScrollRange(bar)) << bar;
        // The page step is the client size even when there is nothing to scroll.
        EXPECT_EQ(sb->pageStep(), bar == Qt::Horizontal ? 400 : 300);
    }
    // The wheel and the middle button are left to others.
    EXPECT_FALSE(qvtest::SendWheel(m_view.viewport(), QPoint(50, 50), -120));
    qvtest::SendMouse(m_view.viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::MiddleButton,
                      Qt::MiddleButton);
    qvtest::SendMouse(m_view.viewport(), QEvent::MouseMove, QPoint(10, 10), Qt::NoButton,
                      Qt::MiddleButton);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    EXPECT_FALSE(m_view.ScrollByDevice(50, 50, true));
    EXPECT_TRUE(m_view.scrolledBy.empty());
}

TEST_F(PanViewTest, BarsTakeTheZoomedSize)
{
    Show(QSize(1000, 800));
    // 1000 - 400 and 800 - 300. At double zoom the content is 2000 x 1600, which gives 1600 and
    // 1300.
    EXPECT_EQ(m_view.horizontalScrollBar()->maximum(), 600);
    EXPECT_EQ(m_view.verticalScrollBar()->maximum(), 500);
    m_view.ZoomInBy(QPoint(0, 0), 2.0f);
    EXPECT_EQ(m_view.horizontalScrollBar()->maximum(), 1600);
    EXPECT_EQ(m_view.verticalScrollBar()->maximum(), 1300);
    // A position beyond the new limit comes back to it.
    m_view.ScrollToDevicePosition(QPoint(1600, 1300));
    m_view.ZoomOutBy(std::nullopt, 2.0f);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(600, 500));
}

// Shows a bar only while the content needs it, as a chart view that manages its bars does.
class CManagedBarsView final : public CTestPanView {
public:
    // Shows or hides the bar before it answers, so the client can change size while the caller is
    // still working out ranges. Returns kScrollBarSetRange only for a bar that is needed, and 0
    // otherwise.
    int QueryScrollBar(Qt::Orientation bar, int request) override
    {
        const bool needed = (request & kScrollBarRequestMask) == kScrollBarNeeded;
        ShowScrollBarCtrl(bar, needed);
        return needed ? kScrollBarSetRange : 0;
    }
};

TEST_F(PanViewTest, BarsShownAndHiddenByTheViewSettle)
{
    CManagedBarsView view;
    view.SetZoomScrollSizes(kMapText, QSize(300, 200));
    view.SetZoomMode(kZoomFree);
    // A plain resize, not ShowWithViewport, because here the client size is a result: it depends
    // on which bars the view decides to show.
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    // Nothing to scroll: no bar, the whole area is the client.
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.GetClientRect().size(), QSize(400, 300));

    // Only wider: the horizontal bar comes and takes its height from the client.
    view.SetZoomScrollSizes(kMapText, QSize(1000, 200));
    QApplication::processEvents();
    EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    const QSize client = view.GetClientRect().size();
    EXPECT_EQ(client.width(), 400);
    // The bar's thickness belongs to the style, so only the direction of the change is checked.
    EXPECT_LT(client.height(), 300);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 1000 - 400);
    // The bar leaves less than 300 in height, but the 200 high content still fits, so there is no
    // vertical range.
    EXPECT_FALSE(view.ScrollByDevice(0, 50, true));

    // Taller too: both bars, and the ranges follow the smaller client.
    view.SetZoomScrollSizes(kMapText, QSize(1000, 1000));
    QApplication::processEvents();
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    const QSize both = view.GetClientRect().size();
    // The vertical bar now takes width from the client, so the limit is worked out from the
    // measured size and no longer from 400.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 1000 - both.width());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1000 - both.height());

    // Back to small: both go again.
    view.SetZoomScrollSizes(kMapText, QSize(100, 100));
    QApplication::processEvents();
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.GetDeviceScrollPosition(), QPoint(0, 0));
}

TEST_F(PanViewTest, PageStepsMoveByTheComputedPage)
{
    // 1000 x 500: pages of a tenth, 100 x 50; the thumbs keep the client size.
    Show(QSize(1000, 500));
    QScrollBar* h = m_view.horizontalScrollBar();
    QScrollBar* v = m_view.verticalScrollBar();
    EXPECT_EQ(h->pageStep(), 400);
    EXPECT_EQ(v->pageStep(), 300);
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The step is a tenth of the content, 1000 / 10 = 100, and not the bar's own pageStep of 400,
    // which only sizes the thumb.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(100, 0));
    qvtest::SendKey(&m_view, Qt::Key_PageDown);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(100, 50));
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    qvtest::SendKey(&m_view, Qt::Key_PageUp);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    // A page step stops at the end of the range.
    m_view.ScrollToDevicePosition(QPoint(560, 190));
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(600, 200));
}

// Hides its vertical bar once and, as a refit inside that bar change would, changes the total
// size while the bar update runs.
class CResizingBarsView final : public CTestPanView {
public:
    int QueryScrollBar(Qt::Orientation bar, int request) override
    {
        if (bar == Qt::Vertical && newTotal) {
            SetTotalDeviceSize(*newTotal);
            // Cleared before the bar is hidden, so that a query raised by that change takes the
            // base path and does not repeat it.
            newTotal.reset();
            ShowScrollBarCtrl(Qt::Vertical, false);
        }
        return CTestPanView::QueryScrollBar(bar, request);
    }
    // Set by a test to arm one change of size; while it is empty the view acts like its base
    // class.
    std::optional<QSize> newTotal;
};

TEST_F(PanViewTest, BarUpdateTakesSizesChangedWhileItRuns)
{
    CResizingBarsView view;
    view.SetZoomScrollSizes(kMapText, QSize(1000, 800));
    view.SetZoomMode(kZoomFree);
    view.ShowWithViewport(QSize(400, 300));
    view.newTotal = QSize(3000, 200);
    view.UpdateScrollBars();
    const QSize client = view.GetClientRect().size();
    // The hidden vertical bar gives its width back to the client. The horizontal range must then
    // use both new values, the 3000 total and the wider client; a value read before the queries
    // would be stale.
    EXPECT_EQ(client, QSize(400 + view.verticalScrollBar()->sizeHint().width(), 300));
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 3000 - client.width());
    EXPECT_FALSE(view.HasScrollRange(Qt::Vertical));
}

TEST_F(PanViewTest, ScrollByDeviceStopsAtTheLimits)
{
    Show(QSize(1000, 800));
    EXPECT_TRUE(m_view.ScrollByDevice(5000, 100, true));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(600, 100));
    ASSERT_EQ(m_view.scrolledBy.size(), 1u);
    // The report holds the distance really moved, 600 and not 5000, with the sign of the content,
    // which moves against the scroll position.
    EXPECT_EQ(m_view.scrolledBy[0], QPoint(-600, -100));
    // Clamped to nothing: false, no scroll is reported and nothing is painted.
    QApplication::processEvents();
    const int draws = m_view.draws;
    EXPECT_FALSE(m_view.ScrollByDevice(10, 0, true));
    QApplication::processEvents();
    EXPECT_EQ(m_view.scrolledBy.size(), 1u);
    EXPECT_EQ(m_view.draws, draws);
    // With scrolling off the answer tells what would happen and nothing moves.
    EXPECT_TRUE(m_view.ScrollByDevice(-10, 0, false));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(600, 100));
    EXPECT_TRUE(m_view.ScrollByDevice(-10000, -10000, true));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    // A hidden bar's axis does not scroll.
    m_view.ShowScrollBarCtrl(Qt::Vertical, false);
    QApplication::processEvents();
    EXPECT_TRUE(m_view.ScrollByDevice(20, 20, true));
    // The vertical axis still has content beyond the client, yet its part of the request is
    // dropped with the bar hidden.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(20, 0));
}

TEST_F(PanViewTest, WheelScrollsAnAxisWithARange)
{
    Show(QSize(1000, 800));
    EXPECT_TRUE(qvtest::SendWheel(m_view.viewport(), QPoint(50, 50), -120));
    // The distance of one notch depends on the system's wheel setting, so only the direction and
    // the axis are checked.
    EXPECT_GT(m_view.GetDeviceScrollPosition().y(), 0);
    EXPECT_EQ(m_view.GetDeviceScrollPosition().x(), 0);
}

TEST_F(PanViewTest, MiddleButtonDragKeepsTheGrabbedPointUnderTheCursor)
{
    // Only wider than the window: the drag moves horizontally only.
    Show(QSize(1000, 200));
    m_view.ScrollToDevicePosition(QPoint(300, 0));
    const QPoint grabbed = ToLogical(QPoint(200, 100));
    QWidget* port = m_view.viewport();
    qvtest::SendMouse(port, QEvent::MouseButtonPress, QPoint(200, 100), Qt::MiddleButton,
                      Qt::MiddleButton);
    qvtest::SendMouse(port, QEvent::MouseMove, QPoint(150, 60), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(ToLogical(QPoint(150, 100)).x(), grabbed.x());
    // The cursor went 50 to the left, so the position grows from 300 to 350. The 40 pixels upwards
    // do nothing, as the 200 high content fits.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(350, 0));
    qvtest::SendMouse(port, QEvent::MouseMove, QPoint(260, 60), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(ToLogical(QPoint(260, 100)).x(), grabbed.x());
    // Past the edge it stops there.
    qvtest::SendMouse(port, QEvent::MouseMove, QPoint(900, 60), Qt::NoButton, Qt::MiddleButton);
    // 700 to the right of the press would ask for 300 - 700 = -400, which is clamped to 0.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    qvtest::SendMouse(port, QEvent::MouseButtonRelease, QPoint(900, 60), Qt::MiddleButton,
                      Qt::NoButton);
    qvtest::SendMouse(port, QEvent::MouseMove, QPoint(100, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
}

TEST_F(PanViewTest, MiddleButtonDragEndsWhenTheReleaseGoesElsewhere)
{
    Show(QSize(1000, 800));
    QWidget* port = m_view.viewport();
    const auto press = [&] {
        qvtest::SendMouse(port, QEvent::MouseButtonPress, QPoint(200, 100), Qt::MiddleButton,
                          Qt::MiddleButton);
        // The closed hand is the outward sign that the drag has begun; without it the cases below
        // would pass without testing anything.
        ASSERT_EQ(port->cursor().shape(), Qt::ClosedHandCursor);
    };
    const struct {
        const char* name;
        // Ends the drag by some way other than a release of the middle button.
        std::function<void()> lose;
    } cases[] = {
        // A move without the middle button: its release went to another window.
        {"move",
         [&] {
             qvtest::SendMouse(port, QEvent::MouseMove, QPoint(190, 90), Qt::NoButton,
                               Qt::LeftButton);
         }},
        {"focus out",
         [&] {
             QFocusEvent event(QEvent::FocusOut, Qt::PopupFocusReason);
             QApplication::sendEvent(&m_view, &event);
         }},
    };
    for (const auto& c : cases) {
        m_view.ScrollToDevicePosition(QPoint(100, 100));
        press();
        c.lose();
        EXPECT_EQ(port->cursor().shape(), Qt::ArrowCursor) << c.name;
        // A later drag with the left button does not pan.
        qvtest::SendMouse(port, QEvent::MouseMove, QPoint(100, 20), Qt::NoButton, Qt::LeftButton);
        // Even a move that reports the middle button as held must not resume the drag, as no new
        // press came before it.
        qvtest::SendMouse(port, QEvent::MouseMove, QPoint(50, 10), Qt::NoButton, Qt::MiddleButton);
        EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(100, 100)) << c.name;
    }
}

TEST_F(PanViewTest, PanToolFollowsTheCursorOnlyWhenEnabled)
{
    // Runs the same gesture with the view following the cursor and with it waiting for the
    // release; both must end at the same position.
    for (const int enabled : {1, 0}) {
        CTestPanView view;
        view.SetZoomScrollSizes(kMapText, QSize(2000, 2000));
        view.SetZoomMode(kZoomFree);
        view.ShowWithViewport(QSize(400, 300));
        view.SetZoomFactor(2.0f);
        view.ApplyZoom(QPoint(500, 500));
        view.EnablePan(enabled);
        const auto logical = [&view](QPoint device) {
            view.ViewDPtoLP(std::span<QPoint>(&device, 1));
            return device;
        };
        const QPoint start = view.GetDeviceScrollPosition();
        const QPoint grabbed = logical(QPoint(100, 100));
        view.BeginPan(grabbed, kPanCursorView);
        EXPECT_TRUE(view.IsPanning());
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ClosedHandCursor);
        // The pan calls take chart points, and a device point maps to another chart point after
        // each scroll. So every point is converted just before its call, and the last one is
        // converted again for EndPan, since ContinuePan may have scrolled.
        view.ContinuePan(logical(QPoint(160, 140)));
        if (enabled == 1) {
            EXPECT_EQ(logical(QPoint(160, 140)), grabbed);
        } else {
            EXPECT_EQ(view.GetDeviceScrollPosition(), start);
        }
        view.ContinuePan(logical(QPoint(40, 20)));
        view.EndPan(logical(QPoint(40, 20)));
        EXPECT_FALSE(view.IsPanning());
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
        // Either way the release leaves the grabbed point under the cursor.
        EXPECT_EQ(view.GetDeviceScrollPosition(), start + QPoint(60, 80)) << enabled;
        EXPECT_EQ(logical(QPoint(40, 20)), grabbed) << enabled;
    }
}

TEST_F(PanViewTest, ExtremeSizesAndFactorsStayWithinRange)
{
    // The largest content at a factor that leaves it a pixel wide, then at a huge factor: every
    // conversion, scroll and overview step stays within range.
    Show(QSize(std::numeric_limits<int>::max(), 1 << 30));
    // Without a cap the second factor would make the content about 2.1e15 pixels wide, far beyond
    // an int; the check against kMaxDeviceExtent below covers this.
    for (const float factor : {1e-9f, 1e6f}) {
        m_view.SetZoomFactor(factor);
        // Zooms once without a fixed point and once about a point at the limits of int, where a
        // plain sum or product in int would overflow.
        m_view.ApplyZoom(std::nullopt);
        m_view.ApplyZoom(QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
        const QPoint centre = m_view.GetClientCentreLogical();
        m_view.BeginPan(centre, kPanCursorView);
        m_view.EnablePan(1);
        m_view.ContinuePan(QPoint(-(1 << 30), 1 << 30));
        m_view.EndPan(QPoint(1 << 30, -(1 << 30)));
        m_view.CentreOnChartPoint(QPoint(std::numeric_limits<int>::max(), 0));
        ASSERT_TRUE(m_view.ShowOverview(QRect(100, 100, 200, 200), 1.0));
        m_view.GetOverview()->grab();
        const QPoint position = m_view.GetDeviceScrollPosition();
        const QPoint limit = m_view.GetDeviceScrollLimit();
        EXPECT_GE(position.x(), 0);
        EXPECT_LE(position.x(), limit.x());
        EXPECT_LE(limit.x(), int(SECZoomView::kMaxDeviceExtent));
        // Painting is part of the check, as it runs the drawing code with the same extreme
        // mapping.
        m_view.Grab();
        m_view.HideOverview();
    }
}

TEST_F(PanViewTest, CentreOnChartPoint)
{
    Show(QSize(2000, 2000));
    m_view.SetZoomFactor(2.0f);
    m_view.ApplyZoom(QPoint(0, 0));
    m_view.CentreOnChartPoint(QPoint(700, 400));
    // Chart point (700, 400) is device point (1400, 800) at factor 2; half the client is taken off
    // to centre it.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(1400 - 200, 800 - 150));
    m_view.CentreOnChartPoint(QPoint(-50, 5000));
    // Both axes are out of reach: x would be -100 - 200, clamped to 0, and y 10000 - 150, clamped
    // to the limit 4000 - 300.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 4000 - 300));
}

TEST_F(PanViewTest, OverviewShowsOnceAndHidingDeletesIt)
{
    Show(QSize(1000, 800));
    const QRect place(100, 100, 200, 200);
    ASSERT_TRUE(m_view.ShowOverview(place, 1.0));
    QPointer<QVSECPanWnd> first = m_view.GetOverview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), LoadResString(kStrThumbnailWindow));
    EXPECT_EQ(first->windowTitle(), QString("Thumbnail Window"));
    EXPECT_EQ(first->geometry(), place);
    EXPECT_TRUE(first->isVisible());

    // A second show moves the same window.
    const QRect moved(150, 120, 240, 240);
    // The aspect of 2.0 has no effect on a window that already exists: it takes the 240 x 240
    // rectangle as given.
    ASSERT_TRUE(m_view.ShowOverview(moved, 2.0));
    EXPECT_EQ(m_view.GetOverview(), first.data());
    EXPECT_EQ(first->geometry(), moved);

    EXPECT_TRUE(m_view.HideOverview());
    EXPECT_FALSE(m_view.HasOverview());
    DeleteLater();
    EXPECT_TRUE(first.isNull());
    // Hiding when there is no overview also succeeds.
    EXPECT_TRUE(m_view.HideOverview());

    // With a title set on the view, the overview carries it in place of the text from the string
    // table.
    m_view.title = "Sales.qvx";
    ASSERT_TRUE(m_view.ShowOverview(place, 0.0));
    QPointer<QVSECPanWnd> second = m_view.GetOverview();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->windowTitle(), QString("Sales.qvx"));
    EXPECT_EQ(second->geometry(), place);
}

TEST_F(PanViewTest, NewOverviewTakesTheAspect)
{
    Show(QSize(1000, 800));
    const QRect place(100, 100, 200, 200);
    const struct {
        // Width divided by height. Zero, negative and infinite values leave the rectangle as it
        // is.
        double aspect;
        QRect result;
    } cases[] = {
        {1.0, place},
        {0.0, place},
        {-3.0, place},
        {std::numeric_limits<double>::infinity(), place},
        // Wider than the window's aspect allows: the left edge moves right.
        {0.5, QRect(200, 100, 100, 200)},
        // Taller: the bottom edge moves up.
        {2.0, QRect(100, 100, 200, 100)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_view.ShowOverview(place, c.aspect));
        EXPECT_EQ(m_view.GetOverview()->geometry(), c.result) << c.aspect;
        // Needed between cases, since an overview still on show would only be moved and would
        // ignore the aspect.
        m_view.HideOverview();
    }
    // Too small to correct.
    ASSERT_TRUE(m_view.ShowOverview(QRect(300, 300, 9, 40), 2.0));
    // Corrected for the aspect, a width of 9 would leave a height of about 4, so the rectangle is
    // used unchanged.
    EXPECT_EQ(m_view.GetOverview()->geometry(), QRect(300, 300, 9, 40));
    m_view.HideOverview();
    DeleteLater();
}

TEST_F(PanViewTest, OverviewMappingFitsTheWholeChartAndIsUndone)
{
    Show(QSize(1000, 500));
    // A factor other than the one that fits the overview, so that the check after leaving can tell
    // a restored mapping from a leftover one.
    m_view.SetZoomFactor(3.0f);
    m_view.ApplyZoom(QPoint(500, 250));
    const QSize total = m_view.GetTotalDeviceSize();
    m_view.EnterOverviewMapping(QSize(200, 200));
    EXPECT_EQ(m_view.GetZoomMode(), kZoomOverview);
    // The wider side decides: 1000 units into 200 pixels is a scale of 0.2, which makes the height
    // 500 * 0.2 = 100 and leaves a margin of 100 below.
    EXPECT_EQ(m_view.GetTotalDeviceSize(), QSize(200, 100));
    EXPECT_EQ(m_view.GetOverviewMargin(), QSize(0, 100));
    CViewDC dc;
    m_view.OnPrepareDC(dc);
    // The chart's far corner lands on the far corner of the fitted size, so a prepared DC uses the
    // overview scale and no scroll offset.
    EXPECT_EQ(dc.LPtoDP(QPoint(1000, 500)), QPoint(200, 100));
    m_view.LeaveOverviewMapping();
    EXPECT_EQ(m_view.GetZoomMode(), kZoomFree);
    EXPECT_EQ(m_view.GetTotalDeviceSize(), total);
    EXPECT_TRUE(m_view.IsCenter());
}

}  // namespace

/*
 * Tests the overview window that a pan view shows: its frame, dragging, closing, picture, help and
 * wheel. The fixture shows the view and then its overview, and the tests send events to the
 * overview and check the result on the view's scroll position and on the frame. At the start one
 * chart unit is one view pixel and five units are one overview pixel, so a frame moved by 10
 * pixels scrolls the view by 50. Tests that change the zoom or the chart size leave that scale.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <vector>

#include "app/ChartAppImpl.h"
#include "core/XPtr.h"
#include "view/PanViewTestKit.h"
#include "view/QVSECPanWnd.h"

namespace {

using namespace ywx;
using qvtest::CTestPanView;

// Records the help topics asked for.
class CHelpApp final : public CChartAppImpl {
public:
    explicit CHelpApp(const QString& folder) : CChartAppImpl(QLocale::c(), folder) {}
    void ShowHelpTopic(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
};

// A view on a 1000 x 1000 chart with a 400 x 300 viewport and a 200 x 200 overview, which maps
// the chart at a fifth of its size.
class OverviewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { qvtest::EnsurePanViewApp(); }
    void SetUp() override
    {
        Build(QSize(1000, 1000));
    }
    void Build(QSize total)
    {
        m_view.SetZoomScrollSizes(kMapText, total);
        m_view.SetZoomMode(kZoomFree);
        m_view.EnablePan(1);
        m_view.ShowWithViewport(QSize(400, 300));
        // A failed ASSERT returns from Build only, but as SetUp calls it, gtest then skips the
        // test body and no test runs with a null overview.
        ASSERT_TRUE(m_view.ShowOverview(QRect(500, 50, 200, 200), 1.0));
        m_overview = m_view.GetOverview();
        ASSERT_TRUE(m_overview);
        QApplication::processEvents();
    }
    void Mouse(QEvent::Type type, QPoint pos)
    {
        const bool press = type == QEvent::MouseButtonPress;
        const bool release = type == QEvent::MouseButtonRelease;
        // Qt reports the button that changed apart from the buttons held: a move changes none but
        // holds the left, and a release changes the left and holds none.
        qvtest::SendMouse(m_overview, type, pos, press || release ? Qt::LeftButton : Qt::NoButton,
                          release ? Qt::NoButton : Qt::LeftButton);
    }
    // The frame in the overview's pixels.
    QRect FrameOnThumbnail()
    {
        const QRect frame = m_overview->GetVisibleRect();
        const QPoint a = m_overview->LogicalToDevice(frame.topLeft());
        // The far corner is x + width, y + height, as QRect::bottomRight() lies one short of it.
        // Both corners are mapped, so the size comes from the same rounding as the edges.
        const QPoint b = m_overview->LogicalToDevice(
            QPoint(frame.x() + frame.width(), frame.y() + frame.height()));
        return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
    }

    CTestPanView m_view;
    // Turns null when the widget is deleted, which lets a test see the deletion.
    QPointer<QVSECPanWnd> m_overview;
};

TEST_F(OverviewTest, FrameFollowsTheView)
{
    EXPECT_EQ(m_overview->GetVisibleRect(), QRect(0, 0, 400, 300));
    // 400 / 5 by 300 / 5.
    EXPECT_EQ(FrameOnThumbnail(), QRect(0, 0, 80, 60));
    m_view.ScrollByDevice(100, 50, true);
    EXPECT_EQ(FrameOnThumbnail(), QRect(20, 10, 80, 60));
    m_view.ZoomInBy(std::nullopt, 2.0f);
    // Doubling the zoom halves what the viewport covers of the chart.
    EXPECT_EQ(m_overview->GetVisibleRect().size(), QSize(200, 150));
}

TEST_F(OverviewTest, ClickWithoutMovementCentresTheView)
{
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100));
    Mouse(QEvent::MouseButtonRelease, QPoint(100, 100));
    // Thumbnail point (100, 100) is chart point (500, 500); taking off half the viewport puts the
    // corner at (300, 350), which is (60, 70) on the thumbnail.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(500 - 200, 500 - 150));
    EXPECT_EQ(FrameOnThumbnail(), QRect(60, 70, 80, 60));
}

TEST_F(OverviewTest, PressOutsideTheFrameDoesNotDrag)
{
    // The frame covers x 0 to 79 and y 0 to 59, so this press misses it.
    Mouse(QEvent::MouseButtonPress, QPoint(150, 150));
    Mouse(QEvent::MouseMove, QPoint(160, 170));
    EXPECT_FALSE(m_overview->IsDragging());
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    Mouse(QEvent::MouseButtonRelease, QPoint(160, 170));
    EXPECT_FALSE(m_overview->IsDragging());
}

TEST_F(OverviewTest, DraggedFrameMovesTheViewAndStopsAtTheEdge)
{
    Mouse(QEvent::MouseButtonPress, QPoint(40, 30));
    Mouse(QEvent::MouseMove, QPoint(40, 31));
    ASSERT_TRUE(m_overview->IsDragging());
    EXPECT_EQ(m_overview->cursor().shape(), LoadPanCursor(kPanCursorOverview).shape());
    Mouse(QEvent::MouseMove, QPoint(60, 51));
    // The distance counts from the first move at (40, 31), not from the press: (60, 51) is 20
    // further on both axes, so the view scrolls by 20 * 5 = 100.
    EXPECT_EQ(FrameOnThumbnail(), QRect(20, 20, 80, 60));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(100, 100));
    // Far beyond the thumbnail: the frame stops at its edge and the view at its limit.
    Mouse(QEvent::MouseMove, QPoint(900, 900));
    QRect frame = FrameOnThumbnail();
    // Flush with the right edge, a frame 80 wide starts at 120; a few pixels less are accepted.
    EXPECT_GE(frame.x(), 115);
    EXPECT_LE(frame.x() + frame.width(), 200);
    EXPECT_LE(frame.y() + frame.height(), 200);
    Mouse(QEvent::MouseMove, QPoint(-500, -500));
    frame = FrameOnThumbnail();
    EXPECT_EQ(frame.topLeft(), QPoint(0, 0));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    Mouse(QEvent::MouseButtonRelease, QPoint(-500, -500));
    EXPECT_FALSE(m_overview->IsDragging());
    EXPECT_EQ(m_overview->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
}

TEST_F(OverviewTest, WithPanningOffTheViewMovesAtRelease)
{
    m_view.EnablePan(0);
    Mouse(QEvent::MouseButtonPress, QPoint(40, 30));
    Mouse(QEvent::MouseMove, QPoint(40, 31));
    Mouse(QEvent::MouseMove, QPoint(80, 71));
    // With panning off only the frame follows the mouse. The view waits for the release and then
    // jumps to 40 * 5 = 200 on both axes.
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(FrameOnThumbnail(), QRect(40, 40, 80, 60));
    Mouse(QEvent::MouseButtonRelease, QPoint(80, 71));
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), QPoint(200, 200));
}

TEST_F(OverviewTest, EscapeDuringADragClosesAndKeepsTheView)
{
    Mouse(QEvent::MouseButtonPress, QPoint(40, 30));
    Mouse(QEvent::MouseMove, QPoint(40, 31));
    Mouse(QEvent::MouseMove, QPoint(70, 61));
    const QPoint dragged = m_view.GetDeviceScrollPosition();
    EXPECT_EQ(dragged, QPoint(150, 150));
    qvtest::SendKey(m_overview, Qt::Key_Escape);
    EXPECT_FALSE(m_view.HasOverview());
    // Escape detaches the overview from the view at once, but the widget itself goes by a deferred
    // delete. No event loop runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_overview.isNull());
    EXPECT_EQ(m_view.GetDeviceScrollPosition(), dragged);
    // A new one can be shown.
    EXPECT_TRUE(m_view.ShowOverview(QRect(500, 50, 200, 200), 1.0));
    EXPECT_TRUE(m_view.HasOverview());
}

TEST_F(OverviewTest, FrameWiderThanTheThumbnailStartsAtItsEdge)
{
    // SetUp has already shown an overview of the 1000 x 1000 chart. It is hidden first so that the
    // next show makes a new one for the new size.
    m_view.HideOverview();
    m_view.SetZoomScrollSizes(kMapText, QSize(1000, 200));
    // At 0.3 the 400 pixel viewport spans about 1333 chart units, more than the chart's 1000.
    m_view.SetZoomFactor(0.3f);
    m_view.ApplyZoom(QPoint(500, 100));
    ASSERT_TRUE(m_view.ShowOverview(QRect(500, 50, 200, 200), 1.0));
    m_overview = m_view.GetOverview();
    // The view shows more than the whole chart across: the frame starts at the left edge with
    // its full width, and is drawn down to the thumbnail.
    const QRect frame = m_overview->GetVisibleRect();
    EXPECT_EQ(frame.x(), 0);
    EXPECT_GT(frame.width(), 1000);
    EXPECT_EQ(FrameOnThumbnail().x(), 0);
    const QImage image = m_overview->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 20), QColor(255, 0, 0));
}

TEST_F(OverviewTest, PicturePaintedOnceWithTheFrameOverIt)
{
    const int before = m_view.overviewDraws;
    QImage image = m_overview->grab().toImage();
    image = m_overview->grab().toImage();
    // The picture may have been painted before the first grab, so the count is 0 or 1; a second
    // draw would mean that it is not kept between paints.
    EXPECT_LE(m_view.overviewDraws - before, 1);
    // The mark covers 20 pixels, the chart the rest; the frame's right edge is at x 80.
    EXPECT_EQ(image.pixelColor(10, 10), qvtest::kMarkColour);
    EXPECT_EQ(image.pixelColor(150, 150), qvtest::kChartColour);
    EXPECT_EQ(image.pixelColor(80, 30), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(120, 30), qvtest::kChartColour);

    // A refresh or a new size draws it again.
    const int drawn = m_view.overviewDraws;
    m_overview->Refresh();
    m_overview->grab();
    EXPECT_EQ(m_view.overviewDraws, drawn + 1);
    m_overview->resize(150, 150);
    QApplication::processEvents();
    m_overview->grab();
    EXPECT_EQ(m_view.overviewDraws, drawn + 2);
}

TEST_F(OverviewTest, HelpAndWheelGoThroughTheView)
{
    // Without an application the help key does nothing.
    qvtest::SendKey(m_overview, Qt::Key_F1);
    // Declared before the app so that the folder is removed only after the app pointer is gone.
    QTemporaryDir dir;
    ywx::XPtr<CHelpApp> app(new CHelpApp(dir.path()));
    m_view.app = app.Get();
    qvtest::SendKey(m_overview, Qt::Key_F1);
    QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(5, 5), m_overview->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_overview, &whatsThis);
    // One topic from F1 and one from the What's This event; the F1 sent before the app was set
    // left no entry.
    EXPECT_EQ(app->topics, (std::vector<int>{kHelpTopicOverview, kHelpTopicOverview}));
    EXPECT_TRUE(m_view.HasOverview());
    // The view is a fixture member and outlives the local app, so its raw pointer must be cleared
    // before this body ends.
    m_view.app = nullptr;

    // The wheel zooms the view about the chart point under it, given as the view's screen point.
    EXPECT_TRUE(qvtest::SendWheel(m_overview, QPoint(60, 40), 120, Qt::ControlModifier));
    ASSERT_EQ(m_view.wheelZooms.size(), 1u);
    EXPECT_EQ(m_view.wheelZooms[0].delta, 120);
    EXPECT_EQ(m_view.wheelZooms[0].flags, Qt::ControlModifier);
    // Overview point (60, 40) is chart point (300, 200), and the unscrolled view at scale 1 has it
    // at the same pixel.
    EXPECT_EQ(m_view.wheelZooms[0].screen, m_view.viewport()->mapToGlobal(QPoint(300, 200)));
}

}  // namespace

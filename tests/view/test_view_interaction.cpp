// The chart view as the user drives it: clicks, keys, the wheel over a bar, the rubber band and
// its tracker, and the selection commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ChartViewFakes.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/ILayoutManager.h"
#include "core/CProject.h"
#include "entities/XChDrawing.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVLineLabel.h"
#include "scene/CQVSelection.h"
#include "styles/CDrawingStyle.h"
#include "util/XLocaleInfo.h"
#include "view/CFTracker.h"
#include "view/CViewDC.h"
#include "view/SelectKinds.h"

namespace {

using namespace ywx;
using viewtest::CTestView;
using viewtest::CViewModel;
using viewtest::CViewPosition;

// A view over a row of boxes (one root and its children), shown at zoom 1 from the top left.
struct SRowView {
    // Builds the model and hands it to the constructor below, so both ways of making a row go
    // through the same view setup.
    explicit SRowView(int count = 4, CDSize page = {8.0, 4.0})
        : SRowView(XPtr<CViewModel>(new CViewModel(count, page)))
    {
    }
    explicit SRowView(XPtr<CViewModel> shown) : model(std::move(shown))
    {
        // The chart is shown first; then free zoom mode, factor 1 and scroll position 0,0 give the
        // tests a known geometry to compute click points and scroll distances from.
        view.OnInitialUpdate();
        view.ShowChart(model.Get(), nullptr, nullptr);
        view.SetZoomMode(kZoomFree);
        view.ZoomToFactorAtCentre(1.0f);
        view.ScrollToPosition(0, 0);
        view.ShowExposed();
    }
    // Collects from the scene on each call, so a test that has switched the chart must call it
    // again rather than keep using its earlier pointers.
    std::vector<CQVBox*> Boxes() const
    {
        CQVBoxList list;
        view.Scene()->CollectBoxes(list, false);
        return std::vector<CQVBox*>(list.begin(), list.end());
    }
    // Converts the element's chart rectangle to viewport pixels with the scroll position and zoom
    // of the moment. A point taken before scrolling or zooming no longer hits the element
    // afterwards, so tests ask again.
    QPoint CentreOf(CQVElement* element)
    {
        CDRect rect;
        element->GetRect(rect);
        view.ChartRectToDevice(rect);
        return RoundRectToDevice(rect).center();
    }
    // Keeps the order of the selection list. The expectations below rely on it: a newly added
    // element comes first.
    std::vector<CQVElement*> Selected()
    {
        const auto& list = view.GetSelection()->GetElementList();
        return std::vector<CQVElement*>(list.begin(), list.end());
    }

    CTestView view;
    XPtr<CViewModel> model;
};

// Sends the click to the viewport, whose pixels are what CentreOf returns; the key tests send
// their events to the view itself.
void Click(CQVView& view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, point);
}

// Runs the steps once the nested loop of a tracker (or anything modal) has started.
void WhileTracking(std::function<void()> steps)
{
    // A zero timer fires once an event loop runs, and here that is the tracker's own loop. It must
    // therefore be queued before the mouse press, because the press does not return until tracking
    // ends. The steps have to finish the track with a release, a cancel or Escape, or the press
    // would wait forever.
    QTimer::singleShot(0, qApp, std::move(steps));
}

TEST(ViewInteractionTest, ClicksSelectExtendAndClear)
{
    SRowView row;
    const std::vector<CQVBox*> boxes = row.Boxes();
    // Stops the test here, since boxes[2] is read further down.
    ASSERT_GE(boxes.size(), 3u);
    CQVBox* a = boxes[0];
    CQVBox* b = boxes[1];
    Click(row.view, row.CentreOf(a));
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{a}));
    Click(row.view, row.CentreOf(b), Qt::ShiftModifier);
    // Extending with b puts it in front of a, so the order is b, a and not the order of the
    // clicks.
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{b, a}));
    // Shift on a selected box takes it out; a plain click on a selected box changes nothing.
    Click(row.view, row.CentreOf(a), Qt::ShiftModifier);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{b}));
    Click(row.view, row.CentreOf(b));
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{b}));
    Click(row.view, row.CentreOf(a), Qt::ControlModifier);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{a, b}));
    // A plain click on another box makes it the only one.
    Click(row.view, row.CentreOf(boxes[2]));
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{boxes[2]}));
    // Off the boxes: an extending click keeps the selection, a plain one clears it.
    const QPoint empty = row.CentreOf(a) + QPoint(0, 200);
    Click(row.view, empty, Qt::ShiftModifier);
    EXPECT_EQ(row.Selected().size(), 1u);
    Click(row.view, empty);
    EXPECT_TRUE(row.Selected().empty());
    // A widget can hold focus only in an active window, and a test platform may never activate it,
    // so an inactive window is accepted too.
    EXPECT_TRUE(row.view.hasFocus() || !row.view.isActiveWindow());
}

TEST(ViewInteractionTest, ArrowAndPageKeysScrollByTheViewsSteps)
{
    // lines and pages hold the expected movement as counts of steps, with the sign giving the
    // direction; they are multiplied by the view's step sizes below.
    struct SKeyCase {
        int key;
        int code;
        QPoint lines;
        QPoint pages;
    };
    // Compared with the movements, the low byte of a code is horizontal and the high byte
    // vertical, with 0xFF for an axis that stays still. Line steps use 0 for back and 1 for
    // forward, page steps 2 and 3. Right is 0xFF01: vertical still, horizontal one line forward.
    const SKeyCase cases[] = {
        {Qt::Key_Right, 0xFF01, {1, 0}, {0, 0}},    {Qt::Key_Left, 0xFF00, {-1, 0}, {0, 0}},
        {Qt::Key_Down, 0x01FF, {0, 1}, {0, 0}},     {Qt::Key_Up, 0x00FF, {0, -1}, {0, 0}},
        {Qt::Key_PageDown, 0x03FF, {0, 0}, {0, 1}}, {Qt::Key_PageUp, 0x02FF, {0, 0}, {0, -1}},
    };
    // The page is made large so that line and page steps have room to scroll in both directions.
    SRowView row(4, {30.0, 30.0});
    const QSize line = row.view.GetLineDeviceSize();
    const QSize page = row.view.GetPageDeviceSize();
    ASSERT_GT(line.width(), 0);
    ASSERT_GT(page.height(), line.height());
    // Starts away from the top left so a step back is not cut off at zero. The vertical start is
    // the larger one because Page Up goes further than a line.
    const QPoint start(400, 900);
    for (const SKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CQVView::ScrollCodeForKey(c.key), c.code);
        // Returns to the start for each case, so that one key's movement does not add to the next
        // one's expectation.
        row.view.ScrollToPosition(start.x(), start.y());
        QTest::keyClick(&row.view, static_cast<Qt::Key>(c.key));
        // For Page Down both line counts are 0, so the sum is the start plus one page height. Left
        // gives the start minus one line width.
        const QPoint expected = start +
                                QPoint(c.lines.x() * line.width(), c.lines.y() * line.height()) +
                                QPoint(0, c.pages.y() * page.height());
        EXPECT_EQ(row.view.GetDeviceScrollPosition(), expected);
    }
    // A key that does not scroll has the code 0, which differs from the codes in the table.
    EXPECT_EQ(CQVView::ScrollCodeForKey(Qt::Key_A), 0);
}

TEST(ViewInteractionTest, ZoomKeysAndTheOverviewToggle)
{
    SRowView row(4, {30.0, 30.0});
    // One step in multiplies the factor 1 by 1.25, and one step out brings it back to exactly 1.
    QTest::keyClick(&row.view, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.25f);
    QTest::keyClick(&row.view, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.0f);
    // The plus of the main keys is no zoom key.
    QTest::keyClick(&row.view, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.0f);

    // F8 alone switches to the fit mode; with Ctrl it goes back to the factor 1, whatever factor
    // the fit had produced.
    QTest::keyClick(&row.view, Qt::Key_F8);
    EXPECT_EQ(row.view.GetZoomMode(), kZoomFit);
    QTest::keyClick(&row.view, Qt::Key_F8, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.0f);

    ASSERT_FALSE(row.view.HasOverview());
    // Ctrl+H opens the overview and Ctrl with the keypad 8 closes it again, so both keys reach the
    // same toggle. H without Ctrl must leave it closed.
    QTest::keyClick(&row.view, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(row.view.HasOverview());
    QTest::keyClick(&row.view, Qt::Key_8, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_FALSE(row.view.HasOverview());
    QTest::keyClick(&row.view, Qt::Key_H);
    EXPECT_FALSE(row.view.HasOverview());
}

TEST(ViewInteractionTest, HomeAndEndGoToTheTopmostAndBottommostBox)
{
    // The page is wide enough for the last box to be scrolled to the middle of the window instead
    // of stopping at the page's edge.
    SRowView row(6, {40.0, 4.0});
    const std::vector<CQVBox*> boxes = row.Boxes();
    // One row: the first box is the topmost, the rightmost of equal bottoms the bottommost.
    EXPECT_EQ(row.view.FindTopmostBox(), boxes.front());
    EXPECT_EQ(row.view.FindBottommostBox(), boxes.back());
    QTest::keyClick(&row.view, Qt::Key_End);
    // The centre is compared with a tolerance of one pixel, for the rounding of chart coordinates
    // to device pixels.
    const QPoint centre = row.view.viewport()->rect().center();
    // The boxes lie at the top of the page: only the horizontal centring is free.
    EXPECT_LE(std::abs(row.CentreOf(boxes.back()).x() - centre.x()), 1);
    QTest::keyClick(&row.view, Qt::Key_Home);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.0f);

    // A view that was never given a chart has no boxes to search, and both lookups must answer
    // null.
    CTestView empty;
    empty.OnInitialUpdate();
    EXPECT_EQ(empty.FindTopmostBox(), nullptr);
    EXPECT_EQ(empty.FindBottommostBox(), nullptr);
}

TEST(ViewInteractionTest, TheWheelOverTheHorizontalBarStepsItOneLine)
{
    SRowView row(4, {30.0, 30.0});
    row.view.ScrollToPosition(500, 500);
    const int line = row.view.GetLineDeviceSize().width();
    QScrollBar* bar = row.view.horizontalScrollBar();
    // Sends the event straight to the scroll bar, not to the viewport. The pixel delta is left
    // empty and the turn is given as a vertical angle, although the bar is horizontal.
    const auto turn = [bar](int delta) {
        QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    };
    // A negative turn of one full notch moves right by one line: from 500 to 500 plus the line
    // width.
    turn(-CQVView::kWheelNotch);
    EXPECT_EQ(row.view.GetDeviceScrollPosition(), QPoint(500 + line, 500));
    // Half a notch is remembered but moves nothing. The second half completes the notch, and the
    // bar goes back one line to 500.
    turn(CQVView::kWheelNotch / 2);
    EXPECT_EQ(row.view.GetDeviceScrollPosition(), QPoint(500 + line, 500));
    turn(CQVView::kWheelNotch / 2);
    EXPECT_EQ(row.view.GetDeviceScrollPosition(), QPoint(500, 500));
    // The wheel over the bar must scroll without changing the zoom.
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.0f);
}

TEST(ViewInteractionTest, TheRubberBandZoomsToItsRectangleAndAClickZoomsOneStep)
{
    SRowView row(4, {30.0, 30.0});
    QWidget* viewport = row.view.viewport();
    const QPoint start(50, 40);

    // A click without a drag.
    row.view.SetClickMode(CQVView::kClickZoomRect);
    // Queued before the press, which blocks in the tracker. The release at the start point makes
    // it a click.
    WhileTracking([&] { QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start); });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.25f);
    // The zoom mode serves for one press and then falls back to the normal mode, which is why it
    // is set again before each of the bands below.
    EXPECT_EQ(row.view.GetClickMode(), CQVView::kClickNormal);

    // A band of a quarter of the window zooms in about four times.
    row.view.ZoomToFactorAtCentre(1.0f);
    row.view.SetClickMode(CQVView::kClickZoomRect);
    // A quarter of the window in both directions, so filling the window with it means a factor of
    // about 4. The limits 3 and 5 leave room for rounding and for fitting the band to the window's
    // shape.
    const QPoint end = start + QPoint(viewport->width() / 4, viewport->height() / 4);
    WhileTracking([&] {
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_GT(row.view.GetZoomFactor(), 3.0f);
    EXPECT_LT(row.view.GetZoomFactor(), 5.0f);

    // Escape gives the band up: one step, as for a click.
    row.view.ZoomToFactorAtCentre(1.0f);
    row.view.SetClickMode(CQVView::kClickZoomRect);
    WhileTracking([&] {
        QTest::mouseMove(viewport, end);
        // Escape ends the track although no button was released.
        QTest::keyClick(&row.view, Qt::Key_Escape);
    });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.25f);
    // After a cancelled band no widget may still hold the mouse, or later clicks would go to the
    // wrong place.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// One rubber band tracked on the view from the start point with the steps run meanwhile.
struct STrack {
    // Keeps the tracker's answer and its last rectangle together, since the tracker itself is gone
    // when TrackWith returns.
    bool result = false;
    STrackRect rect;
};

// Runs one complete track and returns when it is over. The steps receive the tracker so they can
// look at it while the band is up. Without a clock argument the tracker keeps its own time source;
// a test of timing passes one it controls.
STrack TrackWith(CQVView& view, QPoint start, std::function<void(CFTracker&)> steps,
                 CFTracker::Clock clock = nullptr)
{
    CFTracker tracker;
    // The minimum size and the clock have to be set before tracking begins, because the call below
    // does not return until the band is finished.
    tracker.SetMinimumSize(QSize(10, 10));
    if (clock) {
        tracker.SetClock(std::move(clock));
    }
    // Captures the tracker by reference. That holds because TrackRubberBand keeps this function on
    // the stack while the steps run.
    WhileTracking([&tracker, steps = std::move(steps)] { steps(tracker); });
    STrack track;
    track.result = tracker.TrackRubberBand(&view, start, true);
    track.rect = tracker.GetRect();
    // Whether the band was completed or given up, the tracker must have left its tracking state by
    // now.
    EXPECT_FALSE(tracker.IsTracking());
    return track;
}

TEST(DragTrackerTest, ClicksCancelsAndTheMinimumSize)
{
    SRowView row(4, {30.0, 30.0});
    QWidget* viewport = row.view.viewport();
    const QPoint start(100, 100);
    // The empty rectangle at the start point: what the tracker reports for a click and for a
    // cancelled band.
    const STrackRect startRect{100, 100, 100, 100};

    STrack click = TrackWith(row.view, start, [viewport, start](CFTracker&) {
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start);
    });
    EXPECT_FALSE(click.result);
    EXPECT_EQ(click.rect, startRect);

    // A small band grows to the minimum; inverted, it keeps its corners.
    STrack small = TrackWith(row.view, start, [viewport, start](CFTracker& tracker) {
        QTest::mouseMove(viewport, start + QPoint(3, 4));
        // The widget that draws the band exists once the mouse has moved, while the track is still
        // running.
        EXPECT_NE(tracker.GetBandWidget(), nullptr);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(3, 4));
    });
    EXPECT_TRUE(small.result);
    // The drag covers 3 by 4 pixels, which is below the minimum of 10 by 10, so both sides grow to
    // 10.
    EXPECT_EQ(small.rect.Normalized(), QRect(100, 100, 10, 10));
    STrack inverted = TrackWith(row.view, start, [viewport, start](CFTracker&) {
        QTest::mouseMove(viewport, start - QPoint(30, 20));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start - QPoint(30, 20));
    });
    EXPECT_TRUE(inverted.result);
    // Dragged up and left by 30 and 20, the far corner is 70, 80. The rectangle is returned as
    // dragged, with left greater than right, so callers that need an ordinary one call Normalized.
    EXPECT_EQ(inverted.rect, (STrackRect{100, 100, 70, 80}));

    // The right button gives the band up.
    STrack cancelled = TrackWith(row.view, start, [viewport, start](CFTracker&) {
        QTest::mouseMove(viewport, start + QPoint(40, 40));
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, start + QPoint(40, 40));
    });
    EXPECT_FALSE(cancelled.result);
    // The 40 pixels already dragged are discarded and the rectangle is the start point again.
    EXPECT_EQ(cancelled.rect, startRect);

    // Another widget holding the mouse: no band at all.
    QWidget other;
    other.show();
    // With the mouse already grabbed, tracking must refuse at once. No steps are queued here, so a
    // loop that did start would have nothing to end it.
    other.grabMouse();
    CFTracker tracker;
    EXPECT_FALSE(tracker.TrackRubberBand(&row.view, start, true));
    // Gives the mouse back so the following tests can track again.
    other.releaseMouse();
}

TEST(DragTrackerTest, RestingAtTheRightEdgeScrollsLineByLine)
{
    SRowView row(4, {30.0, 30.0});
    QWidget* viewport = row.view.viewport();
    row.view.ScrollToPosition(200, 200);
    const int step = row.view.GetLineDeviceSize().width();
    const QPoint start(100, 100);
    // Five pixels inside the right side: still in the viewport, but close enough to the edge to
    // scroll.
    const QPoint edge(viewport->width() - 5, 150);
    // The time the tracker sees. It moves only when moveAt sets it, so the result does not depend
    // on how fast the test runs.
    int64_t now = 0;
    std::vector<int> scrolled;
    const STrack track = TrackWith(
        row.view, start,
        [&](CFTracker&) {
            // Sets the clock, then repeats a move to the same edge point, and notes how far the
            // view has scrolled from its start at 200.
            const auto moveAt = [&](int64_t time) {
                now = time;
                QTest::mouseMove(viewport, edge);
                scrolled.push_back(row.view.GetDeviceScrollPosition().x() - 200);
            };
            moveAt(1000);  // the rest begins
            moveAt(1050);  // not longer than the delay
            moveAt(1051);  // one line
            moveAt(1100);
            moveAt(1102);  // and one more after the interval
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, edge);
        },
        [&now] { return now; });
    // Line by line: 1000 starts the wait; 1050 is exactly 50 later and not enough; 1051 exceeds it
    // and scrolls. 1100 is 49 after that scroll, so nothing moves; 1102 is 51 after it and scrolls
    // the second line.
    EXPECT_EQ(scrolled, (std::vector<int>{0, 0, step, step, 2 * step}));
    EXPECT_TRUE(track.result);
    // The start corner stays over the same point of the chart.
    EXPECT_EQ(track.rect.left, start.x() - 2 * step);
    EXPECT_EQ(track.rect.top, start.y());
    EXPECT_EQ(track.rect.right, edge.x());

    // Outside the view, nothing scrolls.
    CFTracker idle;
    // The same point that scrolled above gives no direction on a tracker that has not been started
    // on a view.
    EXPECT_EQ(idle.AutoScrollDirection(edge), CFTracker::kDirectionNone);
}

TEST(ViewInteractionTest, KeepBoxAtPointPutsTheBoxCentreThere)
{
    SRowView row(4, {30.0, 30.0});
    CQVBox* box = row.Boxes()[2];
    row.view.KeepBoxAtPoint(box, 300, 20);
    // The sum of the horizontal and vertical error may be 2, which allows one pixel of rounding on
    // each axis.
    EXPECT_LE((row.CentreOf(box) - QPoint(300, 20)).manhattanLength(), 2);
}

TEST(ViewSelectionTest, SelectingTheFocusAgainDoesNothingAndAFarBoxIsScrolledToTheCentre)
{
    SRowView row(12, {20.0, 4.0});
    const std::vector<CQVBox*> boxes = row.Boxes();
    row.view.SelectElement(boxes[0], true, true, false, true);
    // Lets pending painting happen now, so that the count taken next is settled and a later rise
    // can be put down to the second selection.
    row.view.UpdateNow();
    const int paints = row.view.m_paints;
    row.view.SelectElement(boxes[0], false, true, false, true);
    row.view.UpdateNow();
    // Selecting the box that already has the focus must not repaint, even after a forced update.
    EXPECT_EQ(row.view.m_paints, paints);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{boxes[0]}));

    // The last box lies beyond the window's right edge: it is centred, the zoom kept.
    row.view.SelectElement(boxes.back(), true, true, false, true);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{boxes.back()}));
    EXPECT_FLOAT_EQ(row.view.GetZoomFactor(), 1.0f);
    // Just the horizontal position is compared, because the row lies at the top of the page and
    // cannot be centred vertically.
    EXPECT_LE(std::abs(row.CentreOf(boxes.back()).x() - row.view.viewport()->rect().center().x()),
              1);
}

TEST(ViewSelectionTest, ShowElementsCentresNeighboursAndZoomsOutForFarBoxes)
{
    SRowView row(12, {20.0, 4.0});
    const std::vector<CQVBox*> boxes = row.Boxes();
    // Built by hand and separate from the view's own selection: ShowElements brings the elements
    // it is given into sight.
    CQVSelection near;
    near.Add(boxes[3]);
    near.Add(boxes[4]);
    row.view.ShowElements(near);
    // Two neighbouring boxes fit into the window at the current size, so the zoom stays near 1 and
    // the view just scrolls.
    EXPECT_NEAR(row.view.GetZoomFactor(), 1.0, 0.01);
    const QPoint middle = (row.CentreOf(boxes[3]) + row.CentreOf(boxes[4])) / 2;
    EXPECT_LE(std::abs(middle.x() - row.view.viewport()->rect().center().x()), 2);

    CQVSelection far;
    far.Add(boxes.front());
    far.Add(boxes.back());
    row.view.ShowElements(far);
    // The first and last of twelve boxes do not fit at factor 1. The view has to zoom out until
    // both centres lie inside the viewport.
    EXPECT_LT(row.view.GetZoomFactor(), 1.0f);
    const QRect client = row.view.viewport()->rect();
    EXPECT_TRUE(client.contains(row.CentreOf(boxes.front())));
    EXPECT_TRUE(client.contains(row.CentreOf(boxes.back())));
    // The selections refer to boxes of the row's chart, so they are emptied before they go out of
    // scope.
    near.ForgetAll();
    far.ForgetAll();
}

TEST(ViewSelectionTest, SelectCommandsCollectByTheirRule)
{
    SRowView row(5);
    const std::vector<CQVBox*> boxes = row.Boxes();
    ASSERT_EQ(boxes.size(), 5u);
    row.view.SelectByKind(kSelectAll);
    EXPECT_EQ(row.view.GetSelection()->Count(), 5);

    // Branch and Direct Reports act on the selected boxes: with none, nothing is selected.
    row.view.ClearSelection(true, true, false);
    row.view.SelectByKind(kSelectBranch);
    EXPECT_TRUE(row.view.GetSelection()->IsEmpty());

    // Selecting the root first gives the branch command a starting point; its branch is the root
    // and its four children, five boxes.
    row.view.SelectElement(boxes[0], true, true, false, false);
    row.view.SelectByKind(kSelectBranch);
    EXPECT_EQ(row.view.GetSelection()->Count(), 5);
    EXPECT_EQ(row.view.GetSelection()->GetPrimary(), boxes[0]);  // the box after its branch

    // The lowest level: the root's children.
    row.view.SelectByKind(kSelectLowestLevel);
    // Five boxes less the root leave four, and the root must have dropped out of the earlier
    // selection.
    EXPECT_EQ(row.view.GetSelection()->Count(), 4);
    EXPECT_FALSE(row.view.GetSelection()->Contains(boxes[0]));
}

TEST(ViewSelectionTest, ToggleBranchShowsTheParentsBranchOfACoManager)
{
    SRowView row(4);
    std::vector<CQVBox*> boxes = row.Boxes();
    // With nothing selected and the whole chart shown there is no branch to switch to.
    EXPECT_FALSE(row.view.CanToggleBranch());
    // The fake's positions are all co-managers: a child's branch is its parent's.
    row.view.SelectElement(boxes[2], true, true, false, false);
    ASSERT_TRUE(row.view.CanToggleBranch());
    row.view.ToggleBranch();
    EXPECT_TRUE(row.view.GetChart()->IsBuiltForBranch());
    // A child was selected, yet the branch is rooted at the model's root, the parent of that
    // child.
    EXPECT_EQ(row.view.GetChart()->GetRootModelObject(), row.model->m_root.Get());
    EXPECT_TRUE(row.view.GetSelection()->IsEmpty());
    // The selection is empty now, but toggling stays possible because the way back to the whole
    // chart needs no selected box.
    EXPECT_TRUE(row.view.CanToggleBranch());
    row.view.ToggleBranch();
    EXPECT_FALSE(row.view.GetChart()->IsBuiltForBranch());
    // Asks for the boxes again instead of using the earlier list, since the chart has been
    // switched twice. All four are back.
    EXPECT_EQ(row.Boxes().size(), 4u);
}

// A drawing that offers a link: its hyperlink text and address.
class CLinkDrawing final : public CObj, public XChDrawing {
public:
    // Fills in just the texts that the caller's mask asks for and leaves the other fields as they
    // were.
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        if ((style.mask & CDrawingStyle::kMaskText1) != 0) {
            style.text1.SetString(text);
        }
        if ((style.mask & CDrawingStyle::kMaskText2) != 0) {
            style.text2.SetString(address);
        }
        return true;
    }
    QString text;
    QString address;
};

// A free object of the drawing, where the test puts it.
class CLinkObject final : public CQVFreeObj {
public:
    CLinkObject(CQVChart* chart, XChDrawing* drawing, const CDRect& rect)
        : CQVFreeObj(drawing, chart, false), m_rect(rect)
    {
    }
    // Declares that the object can carry a link, which the Ctrl+click test depends on.
    bool SupportsLink() const override { return true; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/) override
    {
        // The hit test uses the rectangle in chart coordinates and needs no drawing context.
        return m_rect.PtInRect(point);
    }
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/) override
    {
        // True only if the whole object lies within the rectangle; touching edges count as inside.
        return rect.left <= m_rect.left && m_rect.right <= rect.right && rect.top <= m_rect.top &&
               m_rect.bottom <= rect.bottom;
    }

private:
    CDRect m_rect;
};

// Answers as told and remembers what it was asked to open.
class CFakeOpener final : public ILinkOpener {
public:
    bool OpenLink(const QString& link, bool /*useBrowser*/, bool /*onWorker*/,
                  const QString& /*folder*/, bool /*preferBrowserForHtml*/,
                  XObj* /*helper*/) override
    {
        // Recorded before the answer is given, so a link whose opening is reported as failed is
        // listed as well.
        opened.push_back(link);
        return answer;
    }
    // What OpenLink returns; the test sets it to false to make the view report an error.
    bool answer = true;
    std::vector<QString> opened;
};

// Counts link errors instead of letting the base class show them, so the test can tell a failed
// opening from a successful one.
class CLinkView final : public CTestView {
public:
    void ShowLinkError() override { ++errors; }
    int errors = 0;
};

TEST(ViewInteractionTest, CtrlClickFollowsADrawingsLinkAndAPlainClickSelectsIt)
{
    // Repeats the setup of SRowView by hand, because that struct holds a plain CTestView and this
    // test needs the error count.
    CLinkView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(2, {8.0, 4.0}));
    view.ShowChart(model.Get(), nullptr, nullptr);
    view.SetZoomMode(kZoomFree);
    view.ZoomToFactorAtCentre(1.0f);
    view.ScrollToPosition(0, 0);
    view.ShowExposed();
    XPtr<CLinkDrawing> drawing(new CLinkDrawing);
    drawing->text = QStringLiteral("Handbook");
    drawing->address = QStringLiteral("https://example.org/handbook");
    auto* object = new CLinkObject(view.GetChart(), drawing.Get(), CDRect(1.0, 2.0, 3.0, 3.0));
    view.GetChart()->GetChartFreeObjects().AddTail(object);
    // The object was put straight into the chart's list, so the index is rebuilt before the clicks
    // look for it.
    view.GetChart()->RebuildIndex();
    CDRect rect(1.0, 2.0, 3.0, 3.0);
    view.ChartRectToDevice(rect);
    const QPoint point = RoundRectToDevice(rect).center();

    CFakeOpener opener;
    // The view finds the opener through this global setting, which keeps a pointer to a local
    // object. It is set back to null below, before the opener goes out of scope.
    SetLinkOpener(&opener);
    Click(view, point, Qt::ControlModifier);
    EXPECT_EQ(opener.opened, (std::vector<QString>{drawing->address}));
    EXPECT_EQ(view.errors, 0);
    // Following a link uses the click up; the object must not be selected as well.
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    opener.answer = false;
    Click(view, point, Qt::ControlModifier);
    EXPECT_EQ(view.errors, 1);
    SetLinkOpener(nullptr);
    Click(view, point, Qt::ControlModifier);  // no opener yet: the link cannot be opened
    EXPECT_EQ(view.errors, 2);
    EXPECT_TRUE(view.GetSelection()->IsEmpty());

    // Without Ctrl the same point selects the object and opens nothing.
    Click(view, point);
    EXPECT_TRUE(view.GetSelection()->Contains(object));

    // The hand shows over the link only while Ctrl is held.
    EXPECT_TRUE(view.UpdateCursorAt(point, Qt::ControlModifier));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // False means that the link cursor was not set, and the shape has to return to the arrow.
    EXPECT_FALSE(view.UpdateCursorAt(point, Qt::NoModifier));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);

    // The tooltip names the link; the same point answers again without a new hit test.
    QString tip;
    // A hit gives a value of zero or more and a miss gives -1, as the last check shows.
    EXPECT_GE(view.OnToolHitTest(point, &tip), 0);
    EXPECT_EQ(tip, QStringLiteral("Handbook (CTRL + Click to follow link)"));
    // The text changes while the point stays the same, so the next answer still carries the old
    // tip. A new one appears after ResetToolTipPoint.
    drawing->text = QStringLiteral("Line one\nline two\r");
    EXPECT_GE(view.OnToolHitTest(point, &tip), 0);
    EXPECT_EQ(tip, QStringLiteral("Handbook (CTRL + Click to follow link)"));
    view.ResetToolTipPoint();
    view.OnToolHitTest(point, &tip);
    // The line break inside the text became one space, and the carriage return at the end is gone.
    EXPECT_EQ(tip, QStringLiteral("Line one line two (CTRL + Click to follow link)"));
    EXPECT_EQ(view.OnToolHitTest(point + QPoint(0, 200), &tip), -1);
}

// The project a row view shows; it names no services.
class CBareHost final : public CObj, public XIFHolder {
public:
    // Callers receive null for both services, so the project is used here without locale or user
    // information.
    XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
};

// An auxiliary line and a line label where the test puts them, drawn as nothing.
class CPlacedLineLabel final : public CQVLineLabel {
public:
    explicit CPlacedLineLabel(CQVChart* chart) : CQVLineLabel(chart) {}
    CDRect& GetRect(CDRect& rect) const override
    {
        // A fixed place in chart coordinates, independent of the line the label belongs to.
        rect = CDRect(0.5, 2.0, 1.0, 2.25);
        return rect;
    }
    void Draw(qvplatform::CGraphics& /*g*/, ChartDrawContext* /*context*/) override {}
};

class CLabelledAuxLine final : public CQVAuxLine {
public:
    explicit CLabelledAuxLine(CQVChart* chart)
        : CQVAuxLine(nullptr, chart), m_label(std::make_unique<CPlacedLineLabel>(chart))
    {
    }
    // This label is reached through its line and is not added to the chart's own list of line
    // labels. The test therefore covers both routes by which a label could be selected.
    CQVElement* GetLabel() const override { return m_label.get(); }
    CDRect& GetRect(CDRect& rect) const override
    {
        // Top and bottom are both 2.5, so the rectangle of this horizontal line has no height.
        rect = CDRect(0.25, 2.5, 3.0, 2.5);
        return rect;
    }
    void Draw(qvplatform::CGraphics& /*g*/, ChartDrawContext* /*context*/) override {}

private:
    // Owned by the line, so GetLabel's pointer is good for as long as the line exists.
    std::unique_ptr<CPlacedLineLabel> m_label;
};

TEST(ViewSelectionTest, SelectAllInADrawingTakesItsPageObjectsAndNoLinesOrLabels)
{
    // The project outlives the view that shows it.
    XPtr<CBareHost> host(new CBareHost);
    XPtr<CProject> project(new CProject(host.Get()));
    SRowView row(3);
    // The data is attached after the view has built its chart; the assertion below confirms that
    // the scene sees it all the same.
    row.model->m_data = project.Get();
    CQVChart* scene = row.view.GetChart();
    ASSERT_EQ(scene->GetChartData(), project.Get());
    XPtr<CLinkDrawing> drawing(new CLinkDrawing);
    // Two objects of the same class that differ in place and list. Whether one is selected
    // therefore depends on the list it is in.
    auto* chartObject = new CLinkObject(scene, drawing.Get(), CDRect(1.0, 2.0, 1.5, 2.5));
    auto* pageObject = new CLinkObject(scene, drawing.Get(), CDRect(2.0, 2.0, 2.5, 2.5));
    scene->GetChartFreeObjects().AddTail(chartObject);
    scene->GetPageFreeObjects().AddTail(pageObject);
    auto* auxLine = new CLabelledAuxLine(scene);
    scene->GetAuxLines().AddTail(auxLine);
    auto* lineLabel = new CPlacedLineLabel(scene);
    scene->GetLineLabels().AddTail(lineLabel);
    scene->RebuildIndex();
    const std::vector<CQVBox*> boxes = row.Boxes();

    // in lists what must be selected in the given mode and out what must not. The two cases are
    // mirror images, so an element that ignored the mode would fail one of them.
    struct SModeCase {
        const char* name;
        int32_t mode;
        std::vector<CQVElement*> in;
        std::vector<CQVElement*> out;
    };
    const SModeCase cases[] = {
        {"drawing", 2, {pageObject}, {chartObject, auxLine, auxLine->GetLabel(), lineLabel}},
        {"chart", 0, {chartObject, auxLine, auxLine->GetLabel(), lineLabel}, {pageObject}},
    };
    for (const SModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene stays the same and just the mode changes between the cases.
        project->SetProjectMode(c.mode);
        ASSERT_EQ(row.view.IsDrawingProject(), c.mode == 2);
        // Empties the selection left by the previous case, so that what is found afterwards comes
        // from this command.
        row.view.ClearSelection(true, true, false);
        row.view.SelectByKind(kSelectAll);
        const CQVSelection* selection = row.view.GetSelection();
        // Boxes are selected in both modes.
        for (CQVBox* box : boxes) {
            EXPECT_TRUE(selection->Contains(box));
        }
        for (CQVElement* element : c.in) {
            EXPECT_TRUE(selection->Contains(element)) << element->GetKind();
        }
        for (CQVElement* element : c.out) {
            EXPECT_FALSE(selection->Contains(element)) << element->GetKind();
        }
    }
    // Nothing stays selected when the row and the elements placed by hand are torn down.
    row.view.ClearSelection(true, true, false);
}

// The content of a multi-record box: its sub-box, of no size, at the content origin; the
// records lie where the test puts them.
class CRecordsLayout final : public ILayoutManager {
public:
    explicit CRecordsLayout(CQVBox& box)
        : m_subBox(std::make_unique<CQVSubBox>(&box, nullptr, nullptr))
    {
    }
    int GetElementCount() const override { return 1; }
    // Index 0 is the one valid index; others give null.
    CQVBoxElement* GetElement(int index) const override
    {
        return index == 0 ? m_subBox.get() : nullptr;
    }
    void GetElementOrigin(CDPoint& out, const CQVBoxElement* /*element*/,
                          const CDPoint& /*boxOrigin*/, const CDPoint& contentOffset,
                          const CDSize& /*boxSize*/) const override
    {
        // Places the sub-box at the content offset, whatever the box's origin and size are.
        out = contentOffset;
    }
    double GetStripTotal(bool /*strip1*/) const override { return 0; }
    XObj* GetLayoutObject() const override { return nullptr; }

private:
    std::unique_ptr<CQVSubBox> m_subBox;
};

TEST(ViewInteractionTest, RecordClicksPickTheRecordsOfTheSelectedMultiRecordBox)
{
    XPtr<CViewModel> model(new CViewModel(3, {8.0, 4.0}));
    CViewPosition* anchorPosition = model->m_root->m_children[0].Get();
    // Set before the row builds its chart from the model, so that the second box comes out as a
    // multi-record box. The assertion on IsMultiRecord guards this order.
    anchorPosition->m_state = kStateMultiRecordPosition;
    XPtr<CViewPosition> firstRecord(new CViewPosition);
    XPtr<CViewPosition> secondRecord(new CViewPosition);
    SRowView row(model);
    const std::vector<CQVBox*> boxes = row.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    CQVBox* anchor = boxes[1];
    ASSERT_EQ(anchor->GetPosition(), anchorPosition);
    ASSERT_TRUE(anchor->IsMultiRecord());
    CRecordsLayout layout(*anchor);
    // The box gets a pointer to a local layout. The layout is declared after the row and so is
    // destroyed before it, which is why the last line of the test detaches it.
    anchor->SetLayoutManager(&layout);
    CQVMRBInnerBox* first = anchor->AddInnerBox(row.view.GetChart(), anchor, firstRecord.Get(), 2);
    CQVMRBInnerBox* second =
        anchor->AddInnerBox(row.view.GetChart(), anchor, secondRecord.Get(), 2);
    // Side by side with a gap of 0.05. The content sizes match the rectangles: 0.45 less 0.05 is
    // 0.4 wide, and 0.35 less 0.05 is 0.3 high.
    first->SetRect(0.05, 0.05, 0.45, 0.35);
    first->SetContentSize(CDSize(0.4, 0.3));
    second->SetRect(0.5, 0.05, 0.9, 0.35);
    second->SetContentSize(CDSize(0.4, 0.3));
    // Both points are taken once and reused below, which works while the view is neither scrolled
    // nor zoomed.
    const QPoint atFirst = row.CentreOf(first);
    const QPoint atSecond = row.CentreOf(second);
    ASSERT_NE(atFirst, atSecond);

    // A record of a box that is not selected: the click selects the box (with its records).
    Click(row.view, atFirst);
    EXPECT_TRUE(row.view.GetSelection()->Contains(anchor));
    EXPECT_EQ(row.view.GetClickMode(), CQVView::kClickNormal);
    // Of the selected box: the record alone, and the view picks records from now on.
    Click(row.view, atFirst);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{first}));
    EXPECT_EQ(row.view.GetClickMode(), CQVView::kClickRecords);
    EXPECT_EQ(row.view.GetSelection()->GetMode(), CQVSelection::kModeOther4);

    // Ctrl adds a record and takes a selected one out; a plain click picks one record.
    Click(row.view, atSecond, Qt::ControlModifier);
    // As with boxes, the record added last comes first.
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{second, first}));
    Click(row.view, atFirst, Qt::ControlModifier);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{second}));
    Click(row.view, atSecond);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{second}));
    Click(row.view, atFirst);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{first}));
    EXPECT_EQ(row.view.GetClickMode(), CQVView::kClickRecords);

    // Anywhere else the view leaves record mode and the click selects as any click does.
    Click(row.view, row.CentreOf(boxes[2]));
    EXPECT_EQ(row.view.GetClickMode(), CQVView::kClickNormal);
    EXPECT_EQ(row.view.GetSelection()->GetMode(), CQVSelection::kModeElements);
    EXPECT_EQ(row.Selected(), (std::vector<CQVElement*>{boxes[2]}));
    // Off every box with Shift held: record mode ends with nothing selected.
    Click(row.view, atFirst);
    Click(row.view, atFirst);
    ASSERT_EQ(row.view.GetClickMode(), CQVView::kClickRecords);
    Click(row.view, atFirst + QPoint(0, 200), Qt::ShiftModifier);
    EXPECT_EQ(row.view.GetClickMode(), CQVView::kClickNormal);
    // Unlike a Shift+click beside ordinary selected boxes, which keeps the selection, leaving
    // record mode drops the selected record.
    EXPECT_TRUE(row.Selected().empty());
    anchor->SetLayoutManager(nullptr);
}

}  // namespace

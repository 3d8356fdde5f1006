/*
 * Runs one rubber-band drag as a blocking call: TrackRubberBand grabs the mouse, filters the whole
 * application's events and spins a nested event loop until Finish quits it. Mouse events move the
 * bottom-right corner of m_rect through MoveTo, while m_start keeps the empty rectangle the
 * gesture began with. A timer shares the scroll check with the mouse handler, so a mouse resting
 * near an edge scrolls the view too. A scroll step shifts both rectangles with the content, which
 * keeps them comparable when the loop ends and the result is taken from their difference.
 */
#include "view/CFTracker.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "view/QVSECPanView.h"

namespace ywx {

QRect STrackRect::Normalized() const
{
    // A drag from x 50 back to x 20 gives left 20 and width 30. The width is right minus left, so
    // a band that has not moved is empty.
    const int l = std::min(left, right);
    const int r = std::max(left, right);
    const int t = std::min(top, bottom);
    const int b = std::max(top, bottom);
    return QRect(l, t, r - l, b - t);
}

// The band drawn over the view: a dotted rectangle on a widget that lets the mouse through.
class CFTracker::CBand final : public QWidget {
public:
    explicit CBand(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void SetBand(const QRect& band)
    {
        if (band == m_band) {
            return;
        }
        m_band = band;
        update();
    }
    const QRect& GetBand() const { return m_band; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        // A light line under the dots keeps the band visible on dark boxes as on the paper.
        painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        painter.drawRect(m_band);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(m_band);
    }

private:
    QRect m_band;
};

CFTracker::CFTracker()
    : m_clock([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      })
{
}

CFTracker::~CFTracker()
{
    if (m_loop != nullptr) {
        m_loop->quit();
    }
}

QWidget* CFTracker::GetBandWidget() const
{
    return m_band.get();
}

bool CFTracker::TrackRubberBand(QVSECPanView* view, QPoint point, bool allowInvert)
{
    // A set m_loop means a gesture is already running here; the nested loop dispatches events, so
    // a handler could call in again.
    if (view == nullptr || m_loop != nullptr) {
        return false;
    }
    QWidget* viewport = view->viewport();
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber != nullptr && grabber != viewport) {
        return false;
    }
    m_view = view;
    m_allowInvert = allowInvert;
    // Both corners start on the pressed point. The minimum size is not applied until the first
    // MoveTo.
    m_rect = {point.x(), point.y(), point.x(), point.y()};
    m_start = m_rect;
    // The band is tracked by its bottom-right corner; the start corner stays.
    m_offset = point - QPoint(m_rect.right, m_rect.bottom);
    m_lastPoint = point;
    m_moved = false;
    m_cancelled = false;
    m_lastDirection = kDirectionNone;

    viewport->repaint();
    m_band = std::make_unique<CBand>(viewport);
    ShowBand();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(kScrollIntervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, this, [this] { OnTimer(); });
    viewport->grabMouse();
    qApp->installEventFilter(this);
    m_timer->start();

    QEventLoop loop;
    m_loop = &loop;
    // Blocks while eventFilter and OnTimer do the work. The clean-up below runs once, here,
    // whichever of them ended the gesture.
    loop.exec();
    m_loop = nullptr;

    qApp->removeEventFilter(this);
    m_timer.reset();
    m_band.reset();
    // m_view turns null when the view is destroyed during the loop, and a grab that has passed to
    // another widget must stay with it.
    if (m_view != nullptr && QWidget::mouseGrabber() == m_view->viewport()) {
        m_view->viewport()->releaseMouse();
    }
    // The release also goes through MoveTo, which applies the minimum size. With a minimum of 10,
    // a plain click would otherwise leave a 10 by 10 band and return true.
    if (!m_moved) {
        m_rect = m_start;
    }
    return !(m_rect == m_start);
}

void CFTracker::ShowBand()
{
    if (m_band == nullptr || m_view == nullptr) {
        return;
    }
    // The band widget covers the whole viewport, so client coordinates can be drawn unchanged;
    // setting this each time follows a resize during the drag.
    m_band->setGeometry(m_view->viewport()->rect());
    m_band->SetBand(m_rect.Normalized());
    m_band->show();
    m_band->raise();
}

void CFTracker::AdjustRect()
{
    // The moving corner keeps the minimum size from the start corner, on the side it was
    // dragged to when inversion is allowed.
    const auto enforce = [this](int from, int& to, int minimum) {
        // With from 100, to 97 and a minimum of 10: when inversion is allowed, measured is 3 and
        // the sign is -1, so to becomes 90. When it is not, measured is -3, the sign is 1 and to
        // becomes 110. A zero extent grows towards the right or bottom.
        const int extent = to - from;
        const int measured = m_allowInvert ? std::abs(extent) : extent;
        if (measured < minimum) {
            const int sign = measured != 0 ? extent / measured : 1;
            to = from + sign * minimum;
        }
    };
    enforce(m_rect.left, m_rect.right, m_minimumSize.width());
    enforce(m_rect.top, m_rect.bottom, m_minimumSize.height());
}

void CFTracker::MoveTo(QPoint point)
{
    m_lastPoint = point;
    m_rect.right = point.x() - m_offset.x();
    m_rect.bottom = point.y() - m_offset.y();
    AdjustRect();
}

int CFTracker::AutoScrollDirection(QPoint point) const
{
    if (m_view == nullptr) {
        return kDirectionNone;
    }
    const QRect client = m_view->viewport()->rect();
    // In a viewport 200 wide, x from 0 to 10 lies in the start band and x from 189 to 199 in the
    // end band. Left plus width is compared below because QRect::right() is one less than that
    // sum.
    const QRect inner = client.adjusted(kScrollInset, kScrollInset, -kScrollInset, -kScrollInset);
    if (!client.contains(point) || inner.contains(point)) {
        return kDirectionNone;
    }
    int horizontal = kNoAxis;
    int vertical = kNoAxis;
    if (point.x() < inner.left()) {
        horizontal = kTowardsStart;
    } else if (point.x() >= inner.left() + inner.width()) {
        horizontal = kTowardsEnd;
    }
    if (point.y() < inner.top()) {
        vertical = kTowardsStart;
    } else if (point.y() >= inner.top() + inner.height()) {
        vertical = kTowardsEnd;
    }
    // An x in the end band with y in the middle gives 0xFF01. With neither axis set the word is
    // 0xFFFF, which equals kDirectionNone.
    const int direction = (vertical << 8) | horizontal;
    if (direction == kDirectionNone || !m_view->OnScroll(direction, false)) {
        return kDirectionNone;
    }
    return direction;
}

bool CFTracker::AutoScrollCheck(QPoint point)
{
    const int direction = AutoScrollDirection(point);
    if (direction == kDirectionNone) {
        return false;
    }
    const int64_t now = m_clock();
    // Entering another edge or corner starts a new wait, so time spent at the previous one does
    // not count.
    if (direction != m_lastDirection) {
        m_startTick = now;
        m_wait = kScrollDelayMs;
    }
    m_lastDirection = direction;
    // The wait must be exceeded, not just reached: with a start of 1000 and a wait of 50, 1050 is
    // still too early and 1051 scrolls.
    if (static_cast<uint64_t>(now - m_startTick) <= static_cast<uint64_t>(m_wait)) {
        return false;
    }
    m_startTick = now;
    m_wait = kScrollIntervalMs;
    return true;
}

void CFTracker::ScrollOneStep(int direction)
{
    // Position and limit must be read before OnScroll below, since the shift is worked out from
    // where the view stands now.
    const QPoint position = m_view->GetDeviceScrollPosition();
    const QPoint limit = m_view->GetDeviceScrollLimit();
    const int stepX = m_view->ScrollActionDistance(QVSECPanView::kScrollLineOn, true);
    const int stepY = m_view->ScrollActionDistance(QVSECPanView::kScrollLineOn, false);
    // What the content will move by: the band and its start move with it.
    const auto shiftOf = [](int action, int pos, int max, int step) {
        if (action == kTowardsStart) {
            return std::min(pos, step);
        }
        if (action == kTowardsEnd) {
            return -std::min(max - pos, step);
        }
        return 0;
    };
    const QPoint shift(shiftOf(direction & 0xFF, position.x(), limit.x(), stepX),
                       shiftOf((direction >> 8) & 0xFF, position.y(), limit.y(), stepY));
    // The start moves too, because cancelling copies it back into m_rect and the final result
    // compares the two.
    for (STrackRect* r : {&m_rect, &m_start}) {
        r->left += shift.x();
        r->right += shift.x();
        r->top += shift.y();
        r->bottom += shift.y();
    }
    const QPoint anchor = m_lastPoint + shift;
    m_view->OnScroll(direction, true);
    // Scrolling under a resting mouse opens the band without any move event, so it has to count as
    // a drag as well.
    m_moved = true;
    m_view->viewport()->repaint();
    // The moving corner stays under the mouse.
    m_offset = anchor - QPoint(m_rect.right, m_rect.bottom);
    // Take left 100, right and mouse at 190, and a shift of -20. The loop above gives 80 and 170,
    // the offset stays 0, and this call puts right back at 190, so the band has grown from 90 to
    // 110.
    MoveTo(m_lastPoint);
    ShowBand();
}

void CFTracker::OnTimer()
{
    if (m_loop == nullptr) {
        return;
    }
    // Polled here as well as in eventFilter, so the gesture also ends when the grab is lost and no
    // further input event arrives.
    if (m_view == nullptr || QWidget::mouseGrabber() != m_view->viewport()) {
        Finish(false);
        return;
    }
    // Taken before the check, which returns true only for a direction other than kDirectionNone,
    // so ScrollOneStep always gets a real one.
    const int direction = AutoScrollDirection(m_lastPoint);
    if (AutoScrollCheck(m_lastPoint)) {
        ScrollOneStep(direction);
    }
}

void CFTracker::Finish(bool cancelled)
{
    // Restoring m_start makes the two rectangles equal, which is what turns the result into false.
    if (cancelled) {
        m_cancelled = true;
        m_rect = m_start;
    }
    if (m_band != nullptr) {
        m_band->hide();
    }
    if (m_loop != nullptr) {
        // This only asks the loop to end. m_loop stays set until exec returns, so IsTracking is
        // still true just after this call.
        m_loop->quit();
    }
}

// Installed on the application, so it sees events for every object before they are delivered.
// Returning true swallows the event; false lets it go on.
bool CFTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (m_loop == nullptr) {
        return false;
    }
    if (m_view == nullptr) {
        Finish(false);
        return false;
    }
    QWidget* viewport = m_view->viewport();
    if (QWidget::mouseGrabber() != viewport) {
        // Another widget took the mouse: the band stays as it was.
        Finish(false);
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            // The window hands the event on to the viewport, which holds the mouse.
            if (watched != viewport) {
                return false;
            }
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool up = event->type() == QEvent::MouseButtonRelease;
            if (up && mouse->button() != Qt::LeftButton) {
                return true;
            }
            const QPoint point = mouse->position().toPoint();
            const STrackRect before = m_rect;
            MoveTo(point);
            // A change that comes with the release itself does not count as a drag; only earlier
            // move events and scroll steps do.
            if (!(m_rect == before) && !up) {
                m_moved = true;
            }
            if (up) {
                Finish(false);
                return true;
            }
            ShowBand();
            if (AutoScrollCheck(point)) {
                ScrollOneStep(AutoScrollDirection(point));
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched != viewport) {
                return false;
            }
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                Finish(true);
            }
            return true;
        case QEvent::KeyPress:
            // Every key is swallowed while the band is open, and Escape also cancels.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Finish(true);
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        // A wheel turn let through could scroll the content without shifting m_rect and m_start
        // along with it.
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

}  // namespace ywx

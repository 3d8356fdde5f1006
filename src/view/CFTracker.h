#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

class QEventLoop;
class QTimer;
class QWidget;

namespace ywx {

class QVSECPanView;

// A rectangle whose corners keep the order the user dragged them in: right may lie left of
// left and bottom above top.
struct STrackRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    QRect Normalized() const;
    bool operator==(const STrackRect&) const = default;
};

// Tracks the rubber band the user drags open with the mouse in a scrolling view. The band is
// drawn from the first moment as a dotted rectangle over the view; while the mouse rests near
// an edge of the view, the view scrolls one line at a time and the band's start corner stays
// over the same point of the content. The tracker lives for one gesture.
class CFTracker final : public QObject {
public:
    // The band along the edges that scrolls, in pixels, and how long the mouse rests there
    // before the first and between later scroll steps, in milliseconds.
    static constexpr int kScrollInset = 11;
    static constexpr int kScrollDelayMs = 50;
    static constexpr int kScrollIntervalMs = 50;
    // Scroll directions: the low byte horizontal, the high byte vertical.
    static constexpr int kDirectionNone = 0xFFFF;
    static constexpr int kTowardsStart = 0;
    static constexpr int kTowardsEnd = 1;
    static constexpr int kNoAxis = 0xFF;

    // Monotonic milliseconds.
    using Clock = std::function<int64_t()>;

    CFTracker();
    ~CFTracker() override;
    CFTracker(const CFTracker&) = delete;
    CFTracker& operator=(const CFTracker&) = delete;

    // The band is never smaller than this (in pixels along each axis).
    void SetMinimumSize(QSize size) { m_minimumSize = size; }
    // Tracks a band from the client point of the view's viewport until the left button goes
    // up (true when the band differs from where it started), Escape or the right button is
    // pressed, or another widget takes the mouse (false). With allowInvert the band may be
    // dragged up and left of its start. False at once when another widget holds the mouse.
    bool TrackRubberBand(QVSECPanView* view, QPoint point, bool allowInvert);
    // The band as it was left, in client coordinates of the viewport.
    const STrackRect& GetRect() const { return m_rect; }
    QRect GetNormalizedRect() const { return m_rect.Normalized(); }
    bool IsTracking() const { return m_loop != nullptr; }
    // The widget the band is drawn on while tracking; null otherwise.
    QWidget* GetBandWidget() const;
    // Replaces the clock that times the scroll steps.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The direction word for a client point: where in the edge band it lies, 0xFFFF outside
    // the band or when the view cannot scroll that way.
    int AutoScrollDirection(QPoint point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CBand;

    // The moving corner follows the point, held to the minimum size.
    void MoveTo(QPoint point);
    void AdjustRect();
    // Whether the view scrolls now at the point (the rest has lasted long enough).
    bool AutoScrollCheck(QPoint point);
    // Scrolls the view one step in the direction, moving the band, the start and the anchor
    // point by what the content moves.
    void ScrollOneStep(int direction);
    void ShowBand();
    void Finish(bool cancelled);
    void OnTimer();

    QPointer<QVSECPanView> m_view;
    QSize m_minimumSize{0, 0};
    bool m_allowInvert = false;
    STrackRect m_rect;
    STrackRect m_start;
    QPoint m_offset;
    QPoint m_lastPoint;
    bool m_moved = false;
    bool m_cancelled = false;
    int m_lastDirection = kDirectionNone;
    int64_t m_startTick = 0;
    int64_t m_wait = 0;
    Clock m_clock;
    QEventLoop* m_loop = nullptr;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<CBand> m_band;
};

}  // namespace ywx

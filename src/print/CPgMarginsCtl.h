#pragma once

#include <QColor>
#include <QCursor>
#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>

#include "print/MarginsInterfaces.h"
#include "util/CDRect.h"

class QPainter;

namespace ywx {

// A rectangle in pixels as the preview measures it: right and bottom lie just outside.
struct SPixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Contains(const QPoint& p) const
    {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }
    friend bool operator==(const SPixelRect&, const SPixelRect&) = default;
};

class CPgMarginsCtl;

// One drag of a margin line: where it started and the value it has reached.
class CMarginTracker {
public:
    CMarginTracker(CPgMarginsCtl& control, int kind, const QPoint& start, double startValue);
    ~CMarginTracker();
    CMarginTracker(const CMarginTracker&) = delete;
    CMarginTracker& operator=(const CMarginTracker&) = delete;

    int Kind() const { return m_kind; }
    double Value() const { return m_value; }
    double StartValue() const { return m_startValue; }
    const SPixelRect& Feedback() const { return m_feedback; }

    // Takes the value at the point, kept between the margin's minimum and maximum, and moves the
    // feedback line there.
    void MoveTo(const QPoint& point);
    void ClearFeedback() { m_feedback = {}; }

private:
    CPgMarginsCtl& m_control;
    int m_kind;
    QPoint m_start;
    QPoint m_current;
    SPixelRect m_feedback;
    double m_value;
    double m_startValue;
};

// A miniature of the paper with one line per margin; a margin line can be dragged with the
// mouse. It reads the paper and the margins through its settings source and reports moved
// margins to its events sink; all lengths it exchanges are inches.
class CPgMarginsCtl : public QWidget {
public:
    static constexpr int kInset = 3;
    static constexpr int kBandHalfWidth = 2;
    static constexpr int kShadow = 2;

    explicit CPgMarginsCtl(QWidget* parent = nullptr);
    ~CPgMarginsCtl() override;

    void SetEvents(IPgMarginsEvents* events) { m_events = events; }
    void SetSettings(IMarginsCtrlIface* settings) { m_settings = settings; }
    void SetMarker(IMarker* marker) { m_marker = marker; }

    // Reads everything from the settings source and computes the geometry; nothing without one.
    void RecalcLayout();
    // The dragged value in inches; 0 when no drag runs.
    double GetTrackedValue() const;
    int HitTest(const QPoint& point) const;
    // Redraws the previous and the active marker's lines.
    void RedrawActiveMarker();
    // Paints the whole preview onto a device of the widget's size.
    void Paint(QPainter& painter) const;

    const SPixelRect& PageRect() const { return m_page; }
    double Scale() const { return m_scale; }
    const SPixelRect& Band(int kind) const;
    bool IsDragging() const { return m_tracker != nullptr; }
    // The cursor the preview shows at a point (during a drag, the dragged margin's).
    Qt::CursorShape CursorAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CMarginTracker;

    // The pixel position of a marker's line.
    int MarkerPosition(int kind) const;
    // The value of a margin at a point, before the clamp.
    double ValueAt(int kind, const QPoint& point) const;
    double MinimumOf(int kind) const;
    double MaximumOf(int kind) const;
    double MarginOf(int kind) const;
    void SendMoved(int kind);
    void EndDrag(const QPoint& point);

    IPgMarginsEvents* m_events = nullptr;
    IMarginsCtrlIface* m_settings = nullptr;
    IMarker* m_marker = nullptr;
    std::unique_ptr<CMarginTracker> m_tracker;

    SPixelRect m_page;
    double m_scale = 0.0;
    double m_paperWidth = 0.0;
    double m_paperHeight = 0.0;
    CDRect m_margins;
    CDRect m_minMargins;
    CDRect m_maxMargins;
    double m_topOffset = 0.0;
    double m_bottomOffset = 0.0;
    // Marker line positions and bands, indexed by marker kind.
    std::array<int, kMarkerInnerBottom + 1> m_positions{};
    std::array<SPixelRect, kMarkerInnerBottom + 1> m_bands{};
    QColor m_background;
};

}  // namespace ywx

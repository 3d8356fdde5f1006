#pragma once

#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "view/SECZoomView.h"

class QFocusEvent;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;

namespace ywx {

class QVSECPanWnd;
class XChartApp;

// Scroll-bar requests: a bar that the content needs, one that it does not; an answer whose bits
// 4 to 7 are 1 asks the update to set that bar's page and range.
enum EScrollBarQuery : int {
    kScrollBarNeeded = 1,
    kScrollBarNotNeeded = 2,
    kScrollBarRequestMask = 0x0F,
    kScrollBarSetRange = 0x10,
    kScrollBarAnswerMask = 0xF0,
};

// Cursors the views pan with, by resource id.
enum EPanCursor : int {
    kPanCursorView = 134,
    kPanCursorOverview = 3316,
};

// The cursor of a pan resource id; an unknown id gives the closed hand.
QCursor LoadPanCursor(int id);

// The pan layer of a chart view: scroll bars that stay in place when there is nothing to
// scroll, scrolling that ignores an axis without a range, grab-and-drag panning (the pan tool
// and the middle button), centring on a point chosen in the overview, and the owner's side of
// the overview window.
class QVSECPanView : public SECZoomView {
public:
    explicit QVSECPanView(QWidget* parent = nullptr);
    ~QVSECPanView() override;

    // Grab-and-drag panning in logical points: the point first grabbed stays under the mouse.
    virtual void BeginPan(QPoint logical, int cursorId);
    virtual void ContinuePan(QPoint logical);
    virtual void EndPan(QPoint logical);
    // Shows the overview at the screen rectangle (client area), narrowed to the aspect
    // (width / height) when it is new; moves and refreshes the one that exists.
    virtual bool ShowOverview(QRect screenRect, double aspect);
    // Hides and deletes the overview.
    virtual bool HideOverview();
    // The overview's picture is stale: it is redrawn on its next paint.
    virtual void OnRefreshOverview(QVSECPanWnd* overview);
    // After a pan step and after every zoom application.
    virtual void OnPanned() {}
    // After every scroll made by ScrollByDevice, with (old - new) in device pixels.
    virtual void OnScrolledBy(int /*dx*/, int /*dy*/) {}
    // Asked per bar in every bar update with kScrollBarNeeded or kScrollBarNotNeeded.
    virtual int QueryScrollBar(Qt::Orientation bar, int request);
    // Scrolls by the logical point minus the pan anchor.
    virtual void PanFromOverview(QPoint logical);

    // What the overview needs of the view that owns it. The caption (empty: the default);
    // the application that shows help (none: no help); zooming by the wheel over the overview
    // with the modifiers, the wheel delta and the view's point on the screen (false: the view
    // does not zoom by wheel, the overview ignores the wheel).
    virtual QString GetDocumentTitle() const { return QString(); }
    virtual XChartApp* GetChartApp() const { return nullptr; }
    virtual bool ZoomWithWheel(Qt::KeyboardModifiers /*flags*/, int /*delta*/,
                               QPoint /*screenPoint*/)
    {
        return false;
    }

    // Bars: page = client size; maximum = total - 1 when needed, else the client size.
    void UpdateScrollBars() override;
    void ZoomToFit() override;
    void ApplyZoom(std::optional<QPoint> centre) override;
    void OnPrepareDC(CViewDC& dc) override;
    void OnZoomChanged() override;

    void EnablePan(int enabled) { m_panEnabled = enabled; }
    int GetPanEnabled() const { return m_panEnabled; }
    bool IsPanning() const { return m_panning; }
    QPoint GetPanAnchor() const { return m_panAnchor; }
    void SetPanAnchor(QPoint logical) { m_panAnchor = logical; }
    // While set, a bar update keeps the window's content where it is.
    void SetKeepScrollPos(bool keep) { m_keepScrollPos = keep ? 1 : 0; }
    bool IsKeepScrollPos() const { return m_keepScrollPos != 0; }

    // Whether the bar can scroll at all.
    bool HasScrollRange(Qt::Orientation bar) const;
    // Whether an axis may scroll: its bar is shown and enabled.
    bool IsScrollableAxis(Qt::Orientation bar) const;
    // Shows (and enables) or hides a bar; a hidden bar's axis does not scroll.
    void ShowScrollBarCtrl(Qt::Orientation bar, bool show);
    // Scrolls by a device delta, clamped to the range; false when nothing moved. With scroll
    // off nothing moves and the answer tells whether it would have.
    bool ScrollByDevice(int dx, int dy, bool scroll);
    // Scroll codes: the low byte acts on the horizontal, the high byte on the vertical bar.
    enum EScrollAction : int {
        kScrollLineBack = 0,
        kScrollLineOn = 1,
        kScrollPageBack = 2,
        kScrollPageOn = 3,
        kScrollNone = 0xFF,
    };
    // Scrolls by the line and page steps the code asks for; with scroll off nothing moves and
    // the answer tells whether it would have.
    bool OnScroll(int code, bool scroll);
    // The device distance one scroll action moves along an axis.
    int ScrollActionDistance(int action, bool horizontal) const;
    // Scrolls by the logical point minus the anchor (sign set) or the anchor minus the point.
    void PanScroll(QPoint logical, bool sign);
    // Shows the pan cursor while panning, else brings back the cursor it replaced.
    bool SetPanCursor();

    // Hands the client rectangle in logical units to the overview as its frame.
    void UpdateOverviewRect();
    // Switches the mapping to the overview's client area (the whole content fitted to its
    // aspect) and back; every overview drawing and conversion runs between the two.
    void EnterOverviewMapping(QSize overviewClient);
    void LeaveOverviewMapping();
    QSize GetOverviewMargin() const { return m_overviewMargin; }
    void DetachOverview();
    bool HasOverview() const;
    QVSECPanWnd* GetOverview() const;
    // Centres the view on the logical point.
    void CentreOnChartPoint(QPoint logical);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The wheel scrolls an axis only when it has a range; false when nothing handled it.
    bool WheelScroll(QWheelEvent* event);

private:
    // Moves a bar by the view's page step on a page action.
    void PageStepBar(QScrollBar* bar, Qt::Orientation orientation, int action);
    // Ends a middle-button drag and brings back the cursor it replaced.
    void EndMiddleDrag();

    uint8_t m_keepScrollPos = 0;
    int m_panCursorId = 0;
    int m_panEnabled = 0;
    bool m_panning = false;
    std::optional<QCursor> m_savedCursor;
    std::optional<QCursor> m_panCursor;
    QPoint m_panAnchor{0, 0};
    QPointer<QVSECPanWnd> m_overview;
    QSize m_savedTotalDev{0, 0};
    bool m_savedCenter = false;
    int m_savedZoomMode = kZoomOff;
    QSize m_overviewMargin{0, 0};
    // Nesting of EnterOverviewMapping: only the outermost pair saves and restores.
    int m_overviewMappingDepth = 0;

    // Middle-button drag: the press point (device) and the scroll position then.
    bool m_middleDrag = false;
    QPoint m_middleStart{0, 0};
    QPoint m_middleStartScroll{0, 0};
};

}  // namespace ywx

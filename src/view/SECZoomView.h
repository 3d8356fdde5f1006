#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <span>

#include "view/CViewDC.h"

namespace ywx {

// Zoom modes of a view.
enum EZoomMode : int {
    kZoomOff = 0,       // zoom commands and fitting do nothing
    kZoomOverview = 1,  // only while the overview draws or converts: no scroll offset
    kZoomFree = 2,      // zoom commands work
    kZoomFit = 3,       // the factor follows the window; out-of-range factors are clamped
};

// The zooming layer of a chart view: the chart's size at zoom 1, a zoom factor with optional
// limits and a zoom mode, turned into a mapping from logical units (pixels at zoom 1) to device
// pixels. Scroll bars work in device pixels; the true client size is the viewport, the area
// the bars leave.
class SECZoomView : public QAbstractScrollArea {
public:
    // No limits: both at this value.
    static constexpr float kNoZoomLimit = -1.0f;
    // Scroll sizes never exceed this many device pixels per axis.
    static constexpr int64_t kMaxDeviceExtent = ywx::kMaxDeviceExtent;

    explicit SECZoomView(QWidget* parent = nullptr);
    ~SECZoomView() override;
    SECZoomView(const SECZoomView&) = delete;
    SECZoomView& operator=(const SECZoomView&) = delete;

    // Notification after every change of factor or scroll sizes.
    virtual void OnZoomChanged() {}
    // A factor refused (or clamped, in fit mode); underflow tells below the minimum.
    virtual void OnZoomOutOfRange(bool /*underflow*/, float /*factor*/) {}
    virtual void SetZoomFactor(float factor);
    // Sets the bars' pages and ranges from the sizes; the pan view supplies it.
    virtual void UpdateScrollBars() = 0;
    // Free zoom only: the factor times (divided by) the given one, centred on the logical point
    // (the client centre when none).
    virtual void ZoomInBy(std::optional<QPoint> centre, float factor);
    virtual void ZoomToRect(QRect logical);
    virtual void ZoomOutBy(std::optional<QPoint> centre, float factor);
    // Fit mode only: the whole logical area into the window.
    virtual void ZoomToFit();
    // Applies the factor to the sizes and centres the logical point (the client centre when
    // none).
    virtual void ApplyZoom(std::optional<QPoint> centre);

    // Prepares a surface with the view's mapping (zoom and scroll position).
    virtual void OnPrepareDC(CViewDC& dc);
    // Draws the content in logical units on a prepared surface.
    virtual void OnDraw(CViewDC& dc) = 0;

    // Stores the mode; nothing else happens.
    void SetZoomMode(int mode);
    int GetZoomMode() const { return m_zoomMode; }
    float GetZoomFactor() const { return m_zoomScale; }
    void SetZoomLimits(float minimum, float maximum);
    float GetZoomMinimum() const { return m_zoomMin; }
    float GetZoomMaximum() const { return m_zoomMax; }

    // Sets the content's size in logical units and the page and line steps (logical units, zero
    // for a tenth of the larger). The factor is not applied: callers follow with ApplyZoom.
    void SetZoomScrollSizes(int mapMode, QSize totalLogical, QSize page = QSize(0, 0),
                            QSize line = QSize(0, 0));
    void RecalcPageAndLineSizes();

    int GetMapMode() const { return m_mapMode; }
    // The content's size in logical units.
    QSize GetTotalSize() const { return m_totalLog; }
    // The zoomed size in device pixels, and the same at zoom 1.
    QSize GetTotalDeviceSize() const { return m_totalDev; }
    QSize GetOrigTotalDeviceSize() const { return m_origTotalDev; }
    QSize GetPageDeviceSize() const { return m_pageDev; }
    QSize GetLineDeviceSize() const { return m_lineDev; }
    // When set (the default), a zoomed area smaller than the window is centred in it.
    bool IsCenter() const { return m_center; }
    void SetCenter(bool on) { m_center = on; }

    // The client centre in logical units.
    QPoint GetClientCentreLogical();
    // Logical to device pixels of the viewport and back, through OnPrepareDC.
    void ViewLPtoDP(std::span<QPoint> points);
    void ViewDPtoLP(std::span<QPoint> points);

    // Shrinks one dimension of the size to the reference's aspect; what was taken off goes to
    // the margin, which is left alone when the aspects already agree.
    static void FitSizeToAspect(QSize reference, QSize& size, QSize& margin);

    // The viewport's rectangle (client area without scroll bars) and the size a fit fills: the
    // viewport, since the bars that are shown stay shown.
    QRect GetClientRect() const;
    QSize GetTrueClientSize() const;
    // Scroll position and the largest one, in device pixels.
    QPoint GetDeviceScrollPosition() const;
    QPoint GetDeviceScrollLimit() const;
    // Moves the bars to the position (clamped) and scrolls the content along.
    void ScrollToDevicePosition(QPoint position);

protected:
    // Refits in fit mode, then updates the bars.
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Steps 1 to 3 of applying the factor: the centre (the client centre when none), the zoomed
    // total size and the page and line steps. Answers the centre.
    QPoint ApplyZoomSizes(std::optional<QPoint> centre);

    // The stored page and line steps in logical units.
    QSize GetOrigPageSize() const { return m_origPageDev; }
    QSize GetOrigLineSize() const { return m_origLineDev; }
    void SetTotalDeviceSize(QSize size) { m_totalDev = size; }

    // Set around a bar update: stops the update from running again inside itself.
    bool m_insideUpdate = false;

private:
    int m_mapMode = kMapAnisotropic;
    QSize m_totalLog{0, 0};
    QSize m_totalDev{0, 0};
    QSize m_pageDev{0, 0};
    QSize m_lineDev{0, 0};
    bool m_center = true;

    int m_zoomMode = kZoomOff;
    QSize m_origTotalDev{0, 0};
    QSize m_origPageDev{0, 0};
    QSize m_origLineDev{0, 0};
    float m_zoomScale = 1.0f;
    float m_zoomMin = kNoZoomLimit;
    float m_zoomMax = kNoZoomLimit;
};

}  // namespace ywx

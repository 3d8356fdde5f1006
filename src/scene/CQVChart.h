#pragma once

#include "scene/CQVElement.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

// The displayed chart. Chart coordinates are inches; a device point is the chart point moved by
// the chart origin (the extent's left and top) and multiplied by the zoom factors. The forms
// that take a surface go on through its whole-pixel mapping to device pixels.
class CQVChart : public CQVElement {
public:
    CQVChart() : CQVElement(this) { SetZoomFromScreen(); }

    int GetKind() const override { return ekChart; }
    CDRect& GetRect(CDRect& rect) const override;

    // How far the content reaches beyond the page frame on each side; its left and top are the
    // chart origin.
    const CDRect& GetExtent() const { return m_extent; }
    void SetExtent(const CDRect& extent) { m_extent = extent; }
    const CDPoint& GetShift() const { return m_shift; }
    void SetShift(const CDPoint& shift) { m_shift = shift; }
    bool IsShiftFolded() const { return m_shiftFolded; }
    const CDPoint& GetZoom() const { return m_zoom; }
    // The origin negated.
    CDPoint GetScrollOrigin() const { return {-m_extent.left, -m_extent.top}; }

    void ToDevicePoint(CDPoint& p) const;
    void ToChartPoint(CDPoint& p) const;
    void ToDeviceRect(CDRect& r) const;
    void ToChartRect(CDRect& r) const;
    void ScaleToDevice(CDPoint& s) const;
    void ScaleToDevice(CDSize& s) const;
    void ScaleToChart(CDPoint& s) const;
    void ScaleToChart(CDSize& s) const;
    void ScaleToDeviceXY(double& x, double& y) const;
    void ToDevicePixelPoint(CDPoint& p, const qvplatform::CGraphics& dc) const;
    void ToDevicePixelRect(CDRect& r, const qvplatform::CGraphics& dc) const;
    void ScaleToDevicePixels(CDSize& s, const qvplatform::CGraphics& dc) const;
    void PixelToChartPoint(CDPoint& p, const qvplatform::CGraphics& dc) const;
    void PixelToChartRect(CDRect& r, const qvplatform::CGraphics& dc) const;
    void PixelsToChartSize(CDSize& s, const qvplatform::CGraphics& dc) const;

    // Device units: screen pixels, inches or hundredths of a millimetre.
    void SetZoomFromScreen();
    void SetZoomInches();
    void SetZoomHimetric();
    void SetZoom(const CDPoint& zoom) { m_zoom = zoom; }

    // Folding moves the shift into the extent for the time of a layout or an output; folds and
    // unfolds alternate, and an unfold without a fold does nothing.
    void FoldShift();
    void UnfoldShift();
    void FoldShiftAndMargins();
    void UnfoldShiftAndMargins();

    // The page margins that folding takes out, in inches; false when the chart has no page
    // settings.
    virtual bool GetPageMargins(CDRect& margins) const;
    bool IsSubChartPage() const { return m_subChartPage; }
    void SetSubChartPage(bool on) { m_subChartPage = on; }
    // The project's option to draw hidden connecting lines, refreshed at each drawing.
    bool ShowsHiddenLines() const { return m_showHiddenLines; }
    void SetShowHiddenLines(bool on) { m_showHiddenLines = on; }

private:
    CDRect FoldMargins() const;

    CDRect m_extent;
    CDPoint m_shift;
    CDPoint m_savedShift;
    bool m_shiftFolded = false;
    CDPoint m_zoom{1.0, 1.0};
    bool m_subChartPage = false;
    bool m_showHiddenLines = false;
};

}  // namespace ywx

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTransform>
#include <cstdint>
#include <span>

#include "util/CDRect.h"

class QPainter;

namespace ywx {

// Device sizes never exceed this many pixels per axis, and device and logical coordinates stay
// within one less, so that the sum or difference of two of them still fits an int.
inline constexpr int64_t kMaxDeviceExtent = int64_t{1} << 30;
inline constexpr int64_t kMaxDeviceCoord = kMaxDeviceExtent - 1;

// The whole part of a value (toward zero) held within [low, high] (high below low counts as
// low); not a number or an infinity gives 0, held within the same bounds.
int ClampDevice(double value, int64_t low = -kMaxDeviceCoord, int64_t high = kMaxDeviceCoord);
// A mapped coordinate rounded to a whole pixel as every drawing surface rounds it, held within
// +-kMaxDeviceCoord.
int RoundToDevice(double value);
// The rectangle with each edge rounded as RoundToDevice rounds.
QRect RoundRectToDevice(const CDRect& r);

// Mapping modes a view's surface is prepared with.
enum EMapMode : int {
    kMapText = 1,  // one logical unit is one pixel; the extents are not used
    kMapIsotropic = 7,
    kMapAnisotropic = 8,
};

// The surface a view draws on and converts through: logical units reach device pixels as
// (logical - window origin) * viewport extent / window extent + viewport origin. A view
// prepares it (OnPrepareDC) and then draws with its painter or converts points with it; a
// surface without a painter serves conversions alone.
class CViewDC {
public:
    CViewDC() = default;
    // The painter's transform follows the mapping once Apply runs; printing surfaces are left
    // to the printing code.
    explicit CViewDC(QPainter* painter, bool printing = false)
        : m_painter(painter), m_printing(printing)
    {
    }

    QPainter* GetPainter() const { return m_painter; }
    bool IsPrinting() const { return m_printing; }

    int GetMapMode() const { return m_mapMode; }
    void SetMapMode(int mode) { m_mapMode = mode; }
    QPoint GetWindowOrg() const { return m_windowOrg; }
    void SetWindowOrg(QPoint org) { m_windowOrg = org; }
    QSize GetWindowExt() const { return m_windowExt; }
    // A zero component counts as 1: a mapping never divides by zero.
    void SetWindowExt(QSize ext);
    QPoint GetViewportOrg() const { return m_viewportOrg; }
    void SetViewportOrg(QPoint org) { m_viewportOrg = org; }
    void OffsetViewportOrg(int dx, int dy) { m_viewportOrg += QPoint(dx, dy); }
    QSize GetViewportExt() const { return m_viewportExt; }
    void SetViewportExt(QSize ext);

    // The part of the device that needs drawing, in device pixels; empty means all of it.
    QRect GetDeviceClip() const { return m_deviceClip; }
    void SetDeviceClip(const QRect& rect) { m_deviceClip = rect; }
    // The same in logical units (normalised), or an empty rectangle when there is no clip.
    QRect GetClipBox() const;

    // Logical to device pixels and back, rounded as RoundToDevice rounds.
    QPoint LPtoDP(QPoint p) const;
    QPoint DPtoLP(QPoint p) const;
    QRect LPtoDP(const QRect& r) const;
    QRect DPtoLP(const QRect& r) const;
    void LPtoDP(std::span<QPoint> points) const;
    void DPtoLP(std::span<QPoint> points) const;
    // Sizes scale by the extents alone; the origins do not apply.
    QSize LPtoDP(QSize s) const;
    QSize DPtoLP(QSize s) const;
    // Unrounded forms.
    QPointF LPtoDPF(QPointF p) const;
    QPointF DPtoLPF(QPointF p) const;

    // Logical to device as a transform.
    QTransform GetTransform() const;
    // Sets the painter's world transform to the mapping; nothing without a painter.
    void Apply() const;

private:
    double ScaleX() const;
    double ScaleY() const;

    QPainter* m_painter = nullptr;
    bool m_printing = false;
    int m_mapMode = kMapText;
    QPoint m_windowOrg{0, 0};
    QSize m_windowExt{1, 1};
    QPoint m_viewportOrg{0, 0};
    QSize m_viewportExt{1, 1};
    QRect m_deviceClip;
};

}  // namespace ywx

#pragma once

#include <QPointF>
#include <QRectF>

#include "platform/graphics/CGraphics.h"

namespace qvplatform {

// Smoothing used for lines and for the whole chart surface.
inline constexpr int kLineSmoothingMode = kSmoothingHighQuality;
inline constexpr int kChartSmoothingMode = kSmoothingHighQuality;

// Switches an inch-unit surface to pixel units, carrying the world translation and the caller's
// geometry along (x values and widths by the horizontal resolution, y values and heights by the
// vertical one, a pen width by the horizontal one). A surface in other units is left alone.
// The rectangle form truncates the translation to whole pixels. Callers save and restore the
// surface's state around a switch.
void InchesToPixelsRect(CGraphics& g, QRectF* rect);
void InchesToPixelsLine(CGraphics& g, QPointF* a, QPointF* b, double* width);
void InchesToPixelsPolyline(CGraphics& g, QPointF* points, int count, double* width);

// The same to point units: translation, coordinates, sizes and width times 72.
void InchesToPointsRect(CGraphics& g, QRectF* rect);
void InchesToPointsLine(CGraphics& g, QPointF* a, QPointF* b, double* width);
void InchesToPointsPolyline(CGraphics& g, QPointF* points, int count, double* width);

// Sets a smoothing mode for its lifetime and then puts the previous one back.
class SmoothingScope {
public:
    SmoothingScope(CGraphics& g, int mode) : m_g(g), m_previous(g.GetSmoothingMode())
    {
        g.SetSmoothingMode(mode);
    }
    ~SmoothingScope() { m_g.SetSmoothingMode(m_previous); }
    SmoothingScope(const SmoothingScope&) = delete;
    SmoothingScope& operator=(const SmoothingScope&) = delete;

private:
    CGraphics& m_g;
    int m_previous;
};

}  // namespace qvplatform

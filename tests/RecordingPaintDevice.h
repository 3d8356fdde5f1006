/*
 * A painter reaches the engine through state updates and draw calls: updateState keeps the latest
 * transform, pen, brush and clip, the draw overrides map their geometry through that transform,
 * and Add stamps each record with the state held at that moment. The device owns the engine, so
 * the log grows across painters until Clear. PaintInches runs a drawing function through the whole
 * chain and returns the log.
 */
#pragma once

// A paint device that draws nothing and logs every primitive painted on it, in order, in device
// coordinates, with the pen, brush and clip in force. Drawing tests check geometry and the
// sequence of primitives through it instead of pixels.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QVector>
#include <functional>
#include <vector>

#include "platform/graphics/CGraphics.h"

namespace qvtest {

enum class EPrimitive { Rect, Line, Path, Polygon, Polyline, Ellipse, Points, Text, Pixmap, Image };

// Which fields count depends on kind: path is filled for Path and Ellipse only, text and
// fontPixelSize for Text only. An ellipse keeps the corners of its rectangle in points.
struct SRecordedPrimitive {
    EPrimitive kind;
    QPolygonF points;   // device points: corners, ends or vertices
    QRectF bounds;      // device bounds of the primitive
    QPainterPath path;  // device outline for paths and ellipses
    QString text;       // text items
    double fontPixelSize = 0;
    QColor penColor;
    double penWidth = 0;  // device width; 0 for a cosmetic one-pixel pen
    Qt::PenStyle penStyle = Qt::NoPen;
    Qt::PenCapStyle penCap = Qt::SquareCap;
    QVector<qreal> dashes;
    QColor brushColor;
    Qt::BrushStyle brushStyle = Qt::NoBrush;
    bool clipped = false;
    QRectF clipBounds;  // device bounds of the clip when clipped
};

class CRecordingPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from applying the transform itself, so geometry arrives
    // in logical coordinates and must be mapped here.
    CRecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override
    {
        // A clip left by an earlier painter must not be intersected with this one's. The log is
        // kept, so a second painter appends to it.
        m_clipped = false;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags flags = state.state();
        // Taken before the clip, which is mapped with it below: when both change in one update,
        // the clip has to follow the new transform.
        if (flags & DirtyTransform) m_transform = state.transform();
        if (flags & DirtyPen) m_pen = state.pen();
        if (flags & DirtyBrush) m_brush = state.brush();
        if (flags & DirtyClipEnabled) m_clipped = state.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            QPainterPath clip;
            // A mapped path keeps fractions of a pixel, while a mapped region is made of whole
            // pixels.
            if (flags & DirtyClipPath) {
                clip = m_transform.map(state.clipPath());
            } else {
                clip.addRegion(m_transform.map(state.clipRegion()));
            }
            switch (state.clipOperation()) {
                case Qt::NoClip:
                    m_clipped = false;
                    break;
                case Qt::IntersectClip:
                    // With no clip in force the new shape is taken whole, since m_clip may be
                    // empty or stale. Otherwise the clips narrow: 0 to 100 and then 50 to 150
                    // leaves 50 to 100.
                    m_clip = m_clipped ? m_clip.intersected(clip) : clip;
                    m_clipped = true;
                    break;
                default:
                    m_clip = clip;
                    m_clipped = true;
                    break;
            }
        }
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // The polygon is closed: five points, the top-left corner first and last. Under a
            // rotation points keeps the slanted corners, while bounds is the upright box around
            // them.
            Add(EPrimitive::Rect, m_transform.map(QPolygonF(rects[i])));
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Going through QRectF keeps the full width: QRect(0, 0, 10, 10) spans 0 to 10,
            // although its right() is 9.
            Add(EPrimitive::Rect, m_transform.map(QPolygonF(QRectF(rects[i]))));
        }
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Add(EPrimitive::Line, m_transform.map(QPolygonF({lines[i].p1(), lines[i].p2()})));
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Add(EPrimitive::Line,
                m_transform.map(QPolygonF({QPointF(lines[i].p1()), QPointF(lines[i].p2())})));
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        QPainterPath p;
        p.addEllipse(rect);
        SRecordedPrimitive& r = Add(EPrimitive::Ellipse, m_transform.map(QPolygonF(rect)));
        r.path = m_transform.map(p);
    }
    void drawPath(const QPainterPath& path) override
    {
        // The fill polygon flattens curves and joins subpaths into one outline, so checks on
        // separate subpaths need path instead.
        SRecordedPrimitive& r = Add(EPrimitive::Path, m_transform.map(path.toFillPolygon()));
        r.path = m_transform.map(path);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF poly;
        for (int i = 0; i < count; ++i) poly << points[i];
        // The fill rule is not recorded: every mode but PolylineMode becomes Polygon. Unlike a
        // rectangle's, the points do not repeat the first one at the end.
        Add(mode == PolylineMode ? EPrimitive::Polyline : EPrimitive::Polygon,
            m_transform.map(poly));
    }
    void drawPoints(const QPointF* points, int count) override
    {
        QPolygonF poly;
        for (int i = 0; i < count; ++i) poly << points[i];
        Add(EPrimitive::Points, m_transform.map(poly));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Only the baseline origin is logged, so bounds has no width or height.
        SRecordedPrimitive& r = Add(EPrimitive::Text, m_transform.map(QPolygonF({p})));
        r.text = item.text();
        // A font sized in points has a pixel size of -1; its point size is then stored
        // unconverted. Neither value includes the painter's scale.
        r.fontPixelSize =
            item.font().pixelSize() > 0 ? item.font().pixelSize() : item.font().pointSizeF();
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override
    {
        // Only the target rectangle is logged; the pixels and the source rectangle are dropped.
        Add(EPrimitive::Pixmap, m_transform.map(QPolygonF(rect)));
    }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override
    {
        Add(EPrimitive::Image, m_transform.map(QPolygonF(rect)));
    }

    std::vector<SRecordedPrimitive> primitives;

private:
    // The returned reference lets a caller add fields of its kind, but holds only until the next
    // Add, which may move the vector's storage.
    SRecordedPrimitive& Add(EPrimitive kind, const QPolygonF& devicePoints)
    {
        SRecordedPrimitive r;
        r.kind = kind;
        r.points = devicePoints;
        r.bounds = devicePoints.boundingRect();
        r.penColor = m_pen.color();
        r.penStyle = m_pen.style();
        r.penCap = m_pen.capStyle();
        // The root of the determinant is the mean scale of the two axes: at 100 by 100 it is 100,
        // so a pen of 0.014 becomes 1.4 pixels. At 4 by 1 it is 2.
        r.penWidth = m_pen.isCosmetic()
                         ? m_pen.widthF()
                         : m_pen.widthF() * std::sqrt(std::abs(m_transform.determinant()));
        // Dash lengths stay in units of the pen width: a dash of 3 with a penWidth of 2 covers 6
        // pixels. Solid and absent pens leave the list empty.
        if (m_pen.style() == Qt::CustomDashLine || m_pen.style() > Qt::SolidLine) {
            r.dashes = m_pen.dashPattern();
        }
        r.brushColor = m_brush.color();
        r.brushStyle = m_brush.style();
        r.clipped = m_clipped;
        if (m_clipped) r.clipBounds = m_clip.boundingRect();
        primitives.push_back(r);
        return primitives.back();
    }

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    bool m_clipped = false;
    QPainterPath m_clip;
};

// A device of a given size in pixels and resolution.
class CRecordingPaintDevice : public QPaintDevice {
public:
    CRecordingPaintDevice(int width, int height, int dpi = 96)
        : m_width(width), m_height(height), m_dpi(dpi)
    {
    }
    ~CRecordingPaintDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<SRecordedPrimitive>& Primitives() const { return m_engine.primitives; }
    void Clear() { m_engine.primitives.clear(); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
            case PdmWidth:
                return m_width;
            case PdmHeight:
                return m_height;
            case PdmWidthMM:
                // The cast drops the fraction: 800 pixels at 100 dots per inch are 203.2 mm,
                // reported as 203.
                return static_cast<int>(m_width * 25.4 / m_dpi);
            case PdmHeightMM:
                return static_cast<int>(m_height * 25.4 / m_dpi);
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return m_dpi;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt reads this metric as a ratio multiplied by a fixed scale, so the scale itself
                // means a ratio of 1.
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    int m_width;
    int m_height;
    int m_dpi;
    // Mutable because paintEngine is const in QPaintDevice yet must return a writable engine.
    mutable CRecordingPaintEngine m_engine;
};

// What f paints in inches on an 800 x 800 device at 100 dots per inch, so that one device pixel
// is 0.01 in.
inline std::vector<SRecordedPrimitive> PaintInches(
    const std::function<void(qvplatform::CGraphics&)>& f)
{
    CRecordingPaintDevice device(800, 800, 100);
    {
        // The inner scope ends the graphics object first and then the painter, both before the log
        // is read and the device goes.
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        f(g);
    }
    // Returned by value, so the records outlive the device.
    return device.Primitives();
}

}  // namespace qvtest

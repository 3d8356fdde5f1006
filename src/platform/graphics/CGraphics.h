#pragma once

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <memory>
#include <vector>

#include "platform/graphics/RectUnion.h"

class QPainter;

namespace qvplatform {

// Whole-pixel rounding of a mapped coordinate, the one rule of every surface: halves go up
// (toward positive infinity). Not a number gives 0; the result is held within int's range.
int RoundToPixel(double v);

// Units of a drawing surface's page: what one world unit is on the device.
enum EPageUnit : int {
    kUnitPixel = 2,
    kUnitPoint = 3,
    kUnitInch = 4,
};

// How a new clip combines with the current one.
enum EClipMode : int {
    kClipReplace = 0,
    kClipIntersect = 1,
    kClipExclude = 4,
};

// Edge smoothing of lines and fills.
enum ESmoothingMode : int {
    kSmoothingDefault = 0,
    kSmoothingHighSpeed = 1,
    kSmoothingHighQuality = 2,
    kSmoothingNone = 3,
    kSmoothingAntiAlias = 4,
};

// The drawing surface of the chart, of pictures and of text: a painter seen through a page unit,
// a page scale and a world transform, on a device of a known resolution. A world point p reaches
// the device as page(world(p)); the world transform's offsets are therefore in page units.
//
// Device mode is the whole-pixel form of the same surface: logical integer coordinates map to
// device pixels through window and viewport origins and extents, and the page unit and world
// transform are left aside until the mode ends.
class CGraphics {
public:
    // The resolution is the painter's device's logical resolution.
    explicit CGraphics(QPainter& painter);
    CGraphics(QPainter& painter, double dpiX, double dpiY);
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;
    ~CGraphics() = default;

    QPainter& Painter() { return m_painter; }

    // Device resolution, dots per inch.
    double GetDpiX() const { return m_dpiX; }
    double GetDpiY() const { return m_dpiY; }

    int GetPageUnit() const { return m_state.unit; }
    void SetPageUnit(int unit);
    double GetPageScale() const { return m_state.pageScale; }
    void SetPageScale(double scale);
    // Device pixels per page unit (page scale included).
    double PageToDeviceX() const;
    double PageToDeviceY() const;

    // World transform.
    QTransform GetTransform() const { return m_state.world; }
    void SetTransform(const QTransform& world);
    void ResetTransform() { SetTransform(QTransform()); }
    // Applied before the current transform, as world changes of a drawing are.
    void TranslateTransform(double dx, double dy);
    void ScaleTransform(double sx, double sy);
    // World to device, page transform included (device mode: logical to device).
    QTransform GetDeviceTransform() const;

    // Clip, given in world units; the current transform places it on the device.
    void SetClip(const QRectF& rect, EClipMode mode = kClipReplace);
    void SetClip(const QPainterPath& path, EClipMode mode = kClipReplace);
    // Cuts the union of the rectangles out of the clip, as one kClipExclude per rectangle
    // would. With `reach`, nothing drawn until the state is restored lies beyond it (antialiased
    // edges included), so the clip may end there too. While the clip is a rectangle with
    // rectangles cut out of it, the new clip is built from rectangles alone: the cost follows
    // the rectangles near `reach`, not the clip's whole history.
    void ExcludeRects(const std::vector<QRectF>& rects, const QRectF* reach = nullptr);
    // Narrows the clip to the union of the rectangles, as kClipIntersect with a path of them
    // would; later ExcludeRects calls keep to rectangles as well.
    void IntersectRects(const std::vector<QRectF>& rects);
    void ResetClip();
    bool IsClipped() const;
    // Bounds of the visible clip in world units: the device's area when there is no clip.
    QRectF GetClipBounds() const;
    // Whether a world point or any part of a world rectangle lies inside the visible clip.
    bool IsVisible(const QPointF& point) const;
    bool IsVisible(const QRectF& rect) const;

    int GetSmoothingMode() const { return m_state.smoothing; }
    void SetSmoothingMode(int mode);

    // State: painter, page unit and scale, world transform, clip, smoothing and device mode.
    // Restore drops every state saved after the one it restores.
    using State = size_t;
    State Save();
    void Restore(State state);

    // Whole-pixel device mode.
    void SetDeviceMode(bool on);
    bool IsDeviceMode() const { return m_state.deviceMode; }
    void SetWindowOrg(QPoint org);
    void SetWindowExt(QSize ext);
    void SetViewportOrg(QPoint org);
    void SetViewportExt(QSize ext);
    QPoint GetWindowOrg() const { return m_state.windowOrg; }
    QSize GetWindowExt() const { return m_state.windowExt; }
    QPoint GetViewportOrg() const { return m_state.viewportOrg; }
    QSize GetViewportExt() const { return m_state.viewportExt; }
    // Logical to device pixels and back through the origins and extents, rounded to whole pixels.
    QPoint LogicalToDevice(QPoint p) const;
    QPoint DeviceToLogical(QPoint p) const;

private:
    // What this surface knows of the clip it set: none, or a rectangle (or the part of it that
    // apart rectangles `keep` cover) with rectangles cut out of it, in world units of the device
    // transform it was set under. Unknown after a clip of any other shape, or when the
    // painter's clip was changed behind this surface's back.
    enum EClipForm : int { kClipFormUnknown, kClipFormNone, kClipFormRect };
    using CRectList = std::shared_ptr<const std::vector<SRectEdges>>;
    struct SClipShape {
        EClipForm form = kClipFormUnknown;
        QRectF base;
        CRectList keep;  // null: the whole base
        CRectList cuts;
        QTransform device;
        QRectF check;  // the painter's clip bounds when it was set
    };

    struct SState {
        int unit = kUnitPixel;
        double pageScale = 1.0;
        QTransform world;
        int smoothing = kSmoothingDefault;
        bool deviceMode = false;
        QPoint windowOrg{0, 0};
        QSize windowExt{1, 1};
        QPoint viewportOrg{0, 0};
        QSize viewportExt{1, 1};
        SClipShape clip;
    };

    // The clip as a rectangle less rectangles in the current world units, when it is one.
    bool KnownClip(QRectF& base, CRectList& keep, CRectList& cuts) const;
    void NoteRectClip(const QRectF& base, CRectList keep, CRectList cuts);
    // The known clip narrowed to `area` less the rectangles, as a path; false when rectangles
    // would not do.
    static bool BuildRectClip(const QRectF& area, const CRectList& keep,
                              std::vector<SRectEdges>& cuts, QPainterPath& path,
                              CRectList& keptOut);

    void Apply();
    double UnitToDevice(double dpi) const;
    QTransform MappingTransform() const;
    QRectF DeviceAreaInWorld() const;

    QPainter& m_painter;
    double m_dpiX;
    double m_dpiY;
    SState m_state;
    std::vector<SState> m_saved;
};

// Saves a surface's state and restores it when the scope ends.
class CGraphicsStateScope {
public:
    explicit CGraphicsStateScope(CGraphics& g) : m_g(g), m_state(g.Save()) {}
    ~CGraphicsStateScope() { m_g.Restore(m_state); }
    CGraphicsStateScope(const CGraphicsStateScope&) = delete;
    CGraphicsStateScope& operator=(const CGraphicsStateScope&) = delete;

private:
    CGraphics& m_g;
    CGraphics::State m_state;
};

}  // namespace qvplatform

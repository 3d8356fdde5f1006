/*
 * Keeps a painter's transform, antialiasing and clip in step with a surface state of page unit,
 * scale, world transform and window mapping. Transform and smoothing setters change m_state and
 * call Apply, which pushes the resulting device transform to the painter. Clips go straight to the
 * painter, with a note in m_state.clip of the rectangles they were made of. ExcludeRects and
 * IntersectRects build the next clip from that note while KnownClip finds it valid, and otherwise
 * fall back to path operations. Save and Restore move the painter's own stack and m_saved
 * together.
 */
#include "platform/graphics/CGraphics.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qvplatform {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kFallbackDpi = 96.0;

double DeviceDpi(const QPainter& painter, bool horizontal)
{
    const QPaintDevice* device = painter.device();
    if (device == nullptr) {
        return kFallbackDpi;
    }
    const int dpi = horizontal ? device->logicalDpiX() : device->logicalDpiY();
    return dpi > 0 ? dpi : kFallbackDpi;
}

// Modes outside these two, unlisted numbers included, leave antialiasing off.
bool SmoothingAntialiases(int mode)
{
    return mode == kSmoothingHighQuality || mode == kSmoothingAntiAlias;
}

}  // namespace

int RoundToPixel(double v)
{
    // NaN would pass through floor and clamp unchanged, and converting it to int is undefined.
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double kLowest = double(std::numeric_limits<int>::min());
    constexpr double kHighest = double(std::numeric_limits<int>::max());
    // The clamp comes before the cast because an out-of-range conversion is undefined too. 2.5
    // gives floor(3.0) = 3 and -2.5 gives floor(-2.0) = -2.
    return static_cast<int>(std::clamp(std::floor(v + 0.5), kLowest, kHighest));
}

CGraphics::CGraphics(QPainter& painter)
    : CGraphics(painter, DeviceDpi(painter, true), DeviceDpi(painter, false))
{
}

CGraphics::CGraphics(QPainter& painter, double dpiX, double dpiY)
    : m_painter(painter),
      m_dpiX(dpiX > 0 ? dpiX : kFallbackDpi),
      m_dpiY(dpiY > 0 ? dpiY : kFallbackDpi)
{
    m_state.smoothing =
        painter.testRenderHint(QPainter::Antialiasing) ? kSmoothingAntiAlias : kSmoothingDefault;
    // A clip the painter brought along has an unknown shape, so the first ExcludeRects on it takes
    // the path route.
    m_state.clip.form = painter.hasClipping() ? kClipFormUnknown : kClipFormNone;
    // This replaces whatever world transform the painter had: the fresh state maps one world unit
    // to one device pixel.
    Apply();
}

void CGraphics::SetPageUnit(int unit)
{
    if (unit != kUnitPixel && unit != kUnitPoint && unit != kUnitInch) {
        return;
    }
    m_state.unit = unit;
    Apply();
}

void CGraphics::SetPageScale(double scale)
{
    // Written as !(scale > 0) so that NaN is refused along with zero and negative scales; a zero
    // scale would leave no inverse for DeviceAreaInWorld.
    if (!(scale > 0) || !std::isfinite(scale)) {
        return;
    }
    m_state.pageScale = scale;
    Apply();
}

// At 96 dpi and scale 1 an inch is 96 device pixels and a point 96 / 72 = 1.33; in pixel units the
// resolution plays no part.
double CGraphics::UnitToDevice(double dpi) const
{
    switch (m_state.unit) {
        case kUnitInch:
            return dpi * m_state.pageScale;
        case kUnitPoint:
            return dpi / kPointsPerInch * m_state.pageScale;
        default:
            return m_state.pageScale;
    }
}

double CGraphics::PageToDeviceX() const
{
    return UnitToDevice(m_dpiX);
}
double CGraphics::PageToDeviceY() const
{
    return UnitToDevice(m_dpiY);
}

void CGraphics::SetTransform(const QTransform& world)
{
    m_state.world = world;
    Apply();
}

void CGraphics::TranslateTransform(double dx, double dy)
{
    // Qt applies the left factor first, so the shift is in the units of the current world: under a
    // world scale of 2, a shift of 10 moves the drawing by 20 page units.
    SetTransform(QTransform::fromTranslate(dx, dy) * m_state.world);
}

void CGraphics::ScaleTransform(double sx, double sy)
{
    SetTransform(QTransform::fromScale(sx, sy) * m_state.world);
}

// Computes (p - windowOrg) * viewportExt / windowExt + viewportOrg on each axis. With window
// origin 100 and extent 200, viewport origin 10 and extent 50, logical 300 becomes 200 * 0.25 + 10
// = 60. Extents of opposite sign flip the axis.
QTransform CGraphics::MappingTransform() const
{
    const QSize w = m_state.windowExt;
    const QSize v = m_state.viewportExt;
    const double sx = w.width() != 0 ? static_cast<double>(v.width()) / w.width() : 1.0;
    const double sy = w.height() != 0 ? static_cast<double>(v.height()) / w.height() : 1.0;
    return QTransform::fromTranslate(-m_state.windowOrg.x(), -m_state.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(m_state.viewportOrg.x(), m_state.viewportOrg.y());
}

QTransform CGraphics::GetDeviceTransform() const
{
    if (m_state.deviceMode) {
        return MappingTransform();
    }
    return m_state.world * QTransform::fromScale(PageToDeviceX(), PageToDeviceY());
}

// Needed after each change to the unit, scale, world, mapping or smoothing. The painter's clip is
// not touched: it stays where it was placed on the device.
void CGraphics::Apply()
{
    m_painter.setWorldTransform(GetDeviceTransform());
    m_painter.setRenderHint(QPainter::Antialiasing, SmoothingAntialiases(m_state.smoothing));
}

// Empty when there is no device or the transform has no inverse. Under a rotation the result is
// the bounding rectangle of the device area, so it is larger than the area itself.
QRectF CGraphics::DeviceAreaInWorld() const
{
    const QPaintDevice* device = m_painter.device();
    if (device == nullptr) {
        return {};
    }
    bool invertible = false;
    const QTransform inverse = GetDeviceTransform().inverted(&invertible);
    if (!invertible) {
        return {};
    }
    return inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
}

void CGraphics::SetClip(const QRectF& rect, EClipMode mode)
{
    if (mode == kClipExclude) {
        ExcludeRects({rect});
        return;
    }
    const bool intersect = mode == kClipIntersect && m_painter.hasClipping();
    QRectF known;
    CRectList keep;
    CRectList cuts;
    // Asked before the painter's clip changes, since KnownClip compares the note with the
    // painter's present clip bounds. Only a plain rectangle, with no kept pieces or cut-outs, can
    // be intersected as one below.
    const bool wasKnown = intersect && KnownClip(known, keep, cuts) && !keep &&
                          (!cuts || cuts->empty());
    m_painter.setClipRect(rect, intersect ? Qt::IntersectClip : Qt::ReplaceClip);
    const bool plain = rect.width() >= 0 && rect.height() >= 0;
    if (plain && !intersect) {
        NoteRectClip(rect, nullptr, nullptr);
    } else if (plain && wasKnown) {
        // Both rectangles are in the same world units, because KnownClip has checked that the
        // transform is unchanged: (0, 0, 100, 100) with (50, 50, 100, 100) leaves (50, 50, 50,
        // 50).
        NoteRectClip(known.intersected(rect), nullptr, nullptr);
    } else {
        m_state.clip = SClipShape{};
    }
}

void CGraphics::SetClip(const QPainterPath& path, EClipMode mode)
{
    // The note is dropped in every mode, as a free path cannot be described by its rectangles.
    m_state.clip = SClipShape{};
    switch (mode) {
        case kClipIntersect:
            m_painter.setClipPath(path,
                                  m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            return;
        case kClipExclude: {
            QPainterPath current;
            if (m_painter.hasClipping()) {
                current = m_painter.clipPath();
            } else {
                // With no clip set there is nothing to subtract from, so the whole device area
                // stands in for it.
                current.addRect(DeviceAreaInWorld());
            }
            m_painter.setClipPath(current.subtracted(path), Qt::ReplaceClip);
            return;
        }
        default:
            m_painter.setClipPath(path, Qt::ReplaceClip);
            return;
    }
}

bool CGraphics::KnownClip(QRectF& base, CRectList& keep, CRectList& cuts) const
{
    const SClipShape& clip = m_state.clip;
    if (clip.form == kClipFormNone) {
        // A rotated or sheared device area is not a rectangle in world units, so only shifts and
        // scales qualify.
        if (m_painter.hasClipping() || GetDeviceTransform().type() > QTransform::TxScale) {
            return false;
        }
        base = DeviceAreaInWorld();
        keep.reset();
        cuts.reset();
        return base.width() > 0 && base.height() > 0;
    }
    // The note holds only under the transform it was made with, and only while the painter reports
    // the same clip bounds as then; otherwise its numbers would describe another place or another
    // clip.
    if (clip.form != kClipFormRect || !m_painter.hasClipping() ||
        clip.device != GetDeviceTransform() || m_painter.clipBoundingRect() != clip.check) {
        return false;
    }
    base = clip.base;
    keep = clip.keep;
    cuts = clip.cuts;
    return true;
}

// Call this after the painter has taken the clip, since it records the painter's clip bounds for
// KnownClip to compare. It must be given the same rectangles the painter's clip was built from.
void CGraphics::NoteRectClip(const QRectF& base, CRectList keep, CRectList cuts)
{
    const QTransform device = GetDeviceTransform();
    if (device.type() > QTransform::TxScale || !m_painter.hasClipping()) {
        m_state.clip = SClipShape{};
        return;
    }
    m_state.clip = SClipShape{kClipFormRect,   base, std::move(keep), std::move(cuts), device,
                              m_painter.clipBoundingRect()};
}

bool CGraphics::BuildRectClip(const QRectF& area, const CRectList& keep,
                              std::vector<SRectEdges>& cuts, QPainterPath& path,
                              CRectList& keptOut)
{
    // Pieces lie apart and their cut-outs inside them, apart too: under the odd-even rule each
    // cut-out is a hole, and coverage along shared edges adds up exactly as one outline's
    // would, since every edge comes from the same numbers.
    path = QPainterPath();
    path.setFillRule(Qt::OddEvenFill);
    if (!keep) {
        auto holes = DisjointRectUnion(cuts, area);
        if (!holes) {
            return false;
        }
        path.addRect(area);
        for (const SRectEdges& h : *holes) {
            AddRectEdges(path, h);
        }
        // The caller gets the disjoint holes back in place of its own list, so the next exclusion
        // starts from these.
        cuts = std::move(*holes);
        keptOut.reset();
        return true;
    }
    // Kept pieces less the cut-outs, as apart rectangles: the cut-outs are in them already.
    auto pieces = DisjointRectDifference(*keep, cuts, area);
    if (!pieces) {
        return false;
    }
    for (const SRectEdges& p : *pieces) {
        AddRectEdges(path, p);
    }
    keptOut = std::make_shared<const std::vector<SRectEdges>>(std::move(*pieces));
    // Emptied because the kept pieces already lack these areas; the caller notes the list as it is
    // left here.
    cuts.clear();
    return true;
}

void CGraphics::ExcludeRects(const std::vector<QRectF>& rects, const QRectF* reach)
{
    if (rects.empty()) {
        return;
    }
    QRectF base;
    CRectList keep;
    CRectList cuts;
    if (KnownClip(base, keep, cuts)) {
        // A reach that covers the whole base changes nothing; a smaller one shrinks the clip
        // itself, which stays shrunk until the clip is replaced, reset or restored.
        const bool narrowed = reach != nullptr && !reach->normalized().contains(base);
        const QRectF area = narrowed ? base.intersected(reach->normalized()) : base;
        std::vector<SRectEdges> all;
        all.reserve(rects.size() + (cuts ? cuts->size() : 0));
        // Earlier cut-outs join the new ones, because the path built below replaces the painter's
        // clip instead of adding to it.
        if (cuts) {
            all.insert(all.end(), cuts->begin(), cuts->end());
        }
        for (const QRectF& r : rects) {
            all.push_back(EdgesOf(r));
        }
        QPainterPath path;
        CRectList kept;
        if (BuildRectClip(area, keep, all, path, kept)) {
            m_painter.setClipPath(path, Qt::ReplaceClip);
            NoteRectClip(area, std::move(kept),
                         std::make_shared<const std::vector<SRectEdges>>(std::move(all)));
            return;
        }
    }
    // A clip of another shape, or cut-outs too tangled for rectangles: one path subtraction.
    QPainterPath cut;
    // Normalized rectangles all run the same way round, so under the winding rule overlaps stay
    // filled; odd-even filling would turn them into holes.
    cut.setFillRule(Qt::WindingFill);
    for (const QRectF& r : rects) {
        cut.addRect(r.normalized());
    }
    SetClip(rects.size() == 1 ? cut : cut.simplified(), kClipExclude);
}

void CGraphics::IntersectRects(const std::vector<QRectF>& rects)
{
    QRectF base;
    CRectList keep;
    CRectList cuts;
    // Only a plain rectangle qualifies; a clip that already has kept pieces or cut-outs goes
    // through the path below.
    if (KnownClip(base, keep, cuts) && !keep && (!cuts || cuts->empty())) {
        std::vector<SRectEdges> edges;
        edges.reserve(rects.size());
        for (const QRectF& r : rects) {
            edges.push_back(EdgesOf(r));
        }
        if (auto pieces = DisjointRectUnion(edges, base)) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const SRectEdges& p : *pieces) {
                AddRectEdges(path, p);
            }
            m_painter.setClipPath(path, Qt::ReplaceClip);
            // The base stays the old rectangle and the pieces become the kept part, from which
            // later ExcludeRects calls subtract.
            NoteRectClip(base, std::make_shared<const std::vector<SRectEdges>>(std::move(*pieces)),
                         nullptr);
            return;
        }
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : rects) {
        path.addRect(r.normalized());
    }
    SetClip(path, kClipIntersect);
}

void CGraphics::ResetClip()
{
    m_painter.setClipping(false);
    m_state.clip = SClipShape{};
    m_state.clip.form = kClipFormNone;
}

bool CGraphics::IsClipped() const
{
    return m_painter.hasClipping();
}

QRectF CGraphics::GetClipBounds() const
{
    const QRectF device = DeviceAreaInWorld();
    if (!m_painter.hasClipping()) {
        return device;
    }
    // The painter's clip may reach past the device, and only the part on it can be seen.
    return m_painter.clipBoundingRect().intersected(device);
}

bool CGraphics::IsVisible(const QPointF& point) const
{
    if (!DeviceAreaInWorld().contains(point)) {
        return false;
    }
    return !m_painter.hasClipping() || m_painter.clipPath().contains(point);
}

bool CGraphics::IsVisible(const QRectF& rect) const
{
    const QRectF normal = rect.normalized();
    if (!DeviceAreaInWorld().intersects(normal)) {
        return false;
    }
    if (!m_painter.hasClipping()) {
        return true;
    }
    QPainterPath path;
    path.addRect(normal);
    return m_painter.clipPath().intersects(path);
}

void CGraphics::SetSmoothingMode(int mode)
{
    m_state.smoothing = mode;
    Apply();
}

CGraphics::State CGraphics::Save()
{
    // The token is the stack depth before the push, so the first Save returns 0.
    const State state = m_saved.size();
    m_painter.save();
    m_saved.push_back(m_state);
    return state;
}

void CGraphics::Restore(State state)
{
    // A token whose state is already gone is ignored: after two Saves, Restore(0) pops both, and a
    // later Restore(1) finds 1 >= 0 and does nothing.
    if (state >= m_saved.size()) {
        return;
    }
    // One painter restore goes with each popped state, so a save made directly on the painter must
    // be undone before this runs.
    while (m_saved.size() > state) {
        m_painter.restore();
        m_state = m_saved.back();
        m_saved.pop_back();
    }
    Apply();
}

void CGraphics::SetDeviceMode(bool on)
{
    // The unit and world stay in m_state and can still be set during the mode; they take effect
    // when it ends.
    m_state.deviceMode = on;
    Apply();
}

void CGraphics::SetWindowOrg(QPoint org)
{
    m_state.windowOrg = org;
    Apply();
}

void CGraphics::SetWindowExt(QSize ext)
{
    // The window extent is a divisor in MappingTransform; a zero on either axis keeps the old
    // extent.
    if (ext.width() == 0 || ext.height() == 0) {
        return;
    }
    m_state.windowExt = ext;
    Apply();
}

void CGraphics::SetViewportOrg(QPoint org)
{
    m_state.viewportOrg = org;
    Apply();
}

void CGraphics::SetViewportExt(QSize ext)
{
    // A zero here would flatten the mapping and leave DeviceToLogical without an inverse.
    if (ext.width() == 0 || ext.height() == 0) {
        return;
    }
    m_state.viewportExt = ext;
    Apply();
}

// Uses the window mapping directly, so it gives the same answer outside device mode.
QPoint CGraphics::LogicalToDevice(QPoint p) const
{
    const QPointF d = MappingTransform().map(QPointF(p));
    return {RoundToPixel(d.x()), RoundToPixel(d.y())};
}

// Rounding both ways can lose the starting point: with window extent 200 and viewport extent 50,
// logical 3 maps to 0.75, rounds to 1 and comes back as 4.
QPoint CGraphics::DeviceToLogical(QPoint p) const
{
    const QPointF l = MappingTransform().inverted().map(QPointF(p));
    return {RoundToPixel(l.x()), RoundToPixel(l.y())};
}

}  // namespace qvplatform

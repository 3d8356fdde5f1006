#include "scene/GdiLineOutput.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/DeviceLineCuts.h"
#include "scene/RectIndex.h"
#include "styles/CLineStyle.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

constexpr uint32_t kPenKindMask = 0xF;
constexpr uint32_t kPenCapMask = 0xF00;
constexpr uint32_t kPenJoinMask = 0xF000;
enum EPenKind : uint32_t {
    kKindSolid = 0,
    kKindDash = 1,
    kKindDot = 2,
    kKindDashDot = 3,
    kKindDashDotDot = 4,
    kKindNull = 5,
    kKindUser = 7,
};
enum EPenCap : uint32_t {
    kCapRound = 0,
    kCapSquare = 0x100,
    kCapFlat = 0x200,
};
enum EPenJoin : uint32_t {
    kJoinRound = 0,
    kJoinBevel = 0x1000,
    kJoinMiter = 0x2000,
};

// The alternate pattern: dash 3, gap 1, dash 3, gap 1, dash 1, gap 1.
const QVector<qreal> kAlternateDashes{3, 1, 3, 1, 1, 1};
// Excluded rectangles are grown by this on every side before they leave the clip.
constexpr int kExcludeGrowth = 2;
constexpr double kArrowHeadHalfWidth = 2.5;
constexpr double kArrowHeadLength = 5.0;
constexpr int kMinArrowWidth = 2;

// Device coordinates and widths beyond this are damage: they are held here instead of
// overflowing.
constexpr double kMaxDevice = 1 << 29;

int ToInt(double v)
{
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(v, -kMaxDevice, kMaxDevice));
}

}  // namespace

QRegion RectMinusRects(const QRect& base, const std::vector<QRect>& cuts)
{
    if (base.isEmpty()) {
        return {};
    }
    // Half-open edges throughout: a band runs from one distinct top or bottom edge to the next,
    // so inside a band every cut either covers all of it or none of it.
    struct SSpan {
        int left;
        int right;
        int top;
        int bottom;
    };
    const int x0 = base.x();
    const int x1 = base.x() + base.width();
    const int y0 = base.y();
    const int y1 = base.y() + base.height();
    std::vector<SSpan> spans;
    spans.reserve(cuts.size());
    std::vector<int> edges{y0, y1};
    for (const QRect& r : cuts) {
        const SSpan c{std::max(x0, r.x()), std::min(x1, r.x() + r.width()), std::max(y0, r.y()),
                      std::min(y1, r.y() + r.height())};
        if (c.left < c.right && c.top < c.bottom) {
            spans.push_back(c);
            edges.push_back(c.top);
            edges.push_back(c.bottom);
        }
    }
    if (spans.empty()) {
        return QRegion(base);
    }
    // By top first, as the sweep takes them; cuts that land on the same pixels count once.
    const auto key = [](const SSpan& a) { return std::tie(a.top, a.bottom, a.left, a.right); };
    std::sort(spans.begin(), spans.end(),
              [&key](const SSpan& a, const SSpan& b) { return key(a) < key(b); });
    spans.erase(std::unique(spans.begin(), spans.end(),
                            [&key](const SSpan& a, const SSpan& b) { return key(a) == key(b); }),
                spans.end());
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<QRect> rects;
    std::vector<const SSpan*> active;
    std::vector<std::pair<int, int>> covered;
    std::vector<int> depth;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> previousRuns;
    size_t previousFirst = 0;
    size_t next = 0;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e];
        const int bottom = edges[e + 1];
        while (next < spans.size() && spans[next].top <= top) {
            active.push_back(&spans[next++]);
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [top](const SSpan* c) { return c->bottom <= top; }),
                     active.end());
        runs.clear();
        const size_t width = static_cast<size_t>(x1 - x0);
        if (width <= 4 * active.size()) {
            // Many cuts over a narrow band: count their ends per pixel column instead of
            // sorting them.
            depth.assign(width + 1, 0);
            for (const SSpan* c : active) {
                ++depth[static_cast<size_t>(c->left - x0)];
                --depth[static_cast<size_t>(c->right - x0)];
            }
            int level = 0;
            int start = x0;
            for (size_t i = 0; i < width; ++i) {
                const int before = level;
                level += depth[i];
                const int x = x0 + static_cast<int>(i);
                if (before == 0 && level > 0 && x > start) {
                    runs.emplace_back(start, x);
                } else if (before > 0 && level == 0) {
                    start = x;
                }
            }
            if (level == 0 && start < x1) {
                runs.emplace_back(start, x1);
            }
        } else {
            covered.clear();
            for (const SSpan* c : active) {
                covered.emplace_back(c->left, c->right);
            }
            std::sort(covered.begin(), covered.end());
            int x = x0;
            for (const auto& [left, right] : covered) {
                if (left > x) {
                    runs.emplace_back(x, left);
                }
                x = std::max(x, right);
            }
            if (x < x1) {
                runs.emplace_back(x, x1);
            }
        }
        if (runs.empty()) {
            previousRuns.clear();
            continue;
        }
        if (runs == previousRuns) {
            // This band repeats the one above: its rectangles grow instead of a new band.
            for (size_t i = previousFirst; i < rects.size(); ++i) {
                rects[i].setBottom(bottom - 1);
            }
        } else {
            previousFirst = rects.size();
            for (const auto& [left, right] : runs) {
                rects.emplace_back(left, top, right - left, bottom - top);
            }
            previousRuns = runs;
        }
    }
    QRegion region;
    if (!rects.empty()) {
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    return region;
}

namespace {

int Round(double v)
{
    return ToInt(std::trunc(v + 0.5));
}

// Half away from zero, as arrow corners are rounded.
int RoundAway(double v)
{
    return ToInt(std::round(v));
}

// Whole-pixel device mode, one logical unit per pixel.
void EnterPixelMode(CGraphics& g)
{
    g.SetDeviceMode(true);
    g.SetWindowOrg({0, 0});
    g.SetViewportOrg({0, 0});
    g.SetWindowExt({1, 1});
    g.SetViewportExt({1, 1});
}

// Half-open, as device rectangles hold points.
bool Holds(const QRect& r, QPoint p)
{
    return r.x() <= p.x() && p.x() < r.x() + r.width() && r.y() <= p.y() &&
           p.y() < r.y() + r.height();
}

QRect FromEdges(int left, int top, int right, int bottom)
{
    return {left, top, right - left, bottom - top};
}

QRect MapRect(const CGraphics& g, const QRect& r)
{
    const QPoint a = g.LogicalToDevice(r.topLeft());
    const QPoint b = g.LogicalToDevice(QPoint(r.x() + r.width(), r.y() + r.height()));
    return FromEdges(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                     std::max(a.y(), b.y()));
}

QColor AverageColour(COLORREF a, COLORREF b)
{
    const auto channel = [&](int shift) {
        return static_cast<int>((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2);
    };
    return {channel(0), channel(8), channel(16)};
}

// ---- The device pixels a paint keeps lines out of ----
//
// A line keeps out of the rectangles near it, each grown by kExcludeGrowth device pixels. Which
// rectangles count as near only changes pixels where the line puts no ink: every rectangle that
// reaches an inked pixel is near by any measure. So one map of the device's pixels that some grown
// rectangle covers, made once for all the lines of a paint, cuts each line as its own search
// would, and a line then costs the pixels along it instead of the rectangles under them.

// Below this many rectangles a line looks them up itself.
constexpr size_t kMinRectsForMask = 64;
// Devices larger than this keep to the search per line (the map holds a byte a pixel).
constexpr int64_t kMaxMaskPixels = int64_t{1} << 25;
// Filling grown rectangles beyond this many times the device's pixels (or this many pixels,
// whichever is more) gives up the map.
constexpr int64_t kMaxMaskFillShare = 64;
constexpr int64_t kMinMaskFillLimit = int64_t{1} << 24;
// Devices up to this many pixels also keep, per pixel, how far the rectangles holding it reach.
constexpr size_t kMaxReachPixels = size_t{1} << 22;
constexpr int kNoReach = std::numeric_limits<int>::min();
// The cell of the index that finds rectangles holding a line's points, in device pixels.
constexpr double kHolderCell = 8.0;

// The surface's logical to device mapping (origins and extents) and the page mapping that
// take a line rectangle in inches to logical pixels.
struct SDeviceMapping {
    double k = 0;
    double rx = 0;
    double ry = 0;
    double dx = 0;
    double dy = 0;
    QPoint windowOrg;
    QSize windowExt;
    QPoint viewportOrg;
    QSize viewportExt;

    bool operator==(const SDeviceMapping&) const = default;
};

// The logical to device transform as the surface builds it.
QTransform MappingOf(const SDeviceMapping& m)
{
    const double sx = m.windowExt.width() != 0
                          ? static_cast<double>(m.viewportExt.width()) / m.windowExt.width()
                          : 1.0;
    const double sy = m.windowExt.height() != 0
                          ? static_cast<double>(m.viewportExt.height()) / m.windowExt.height()
                          : 1.0;
    return QTransform::fromTranslate(-m.windowOrg.x(), -m.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(m.viewportOrg.x(), m.viewportOrg.y());
}

// The device point of a logical one, rounded as the surface rounds it.
QPoint MapPoint(const QTransform& mapping, QPoint p)
{
    const QPointF d = mapping.map(QPointF(p));
    return {qvplatform::RoundToPixel(d.x()), qvplatform::RoundToPixel(d.y())};
}

// The device rectangle of a line rectangle (inches): truncated to logical pixels, then mapped.
QRect DeviceRectOf(const CDRect& r, const SDeviceMapping& m, const QTransform& mapping)
{
    const int left = ToInt(m.k * (m.rx * r.left + m.dx));
    const int top = ToInt(m.k * (m.ry * r.top + m.dy));
    const int w = ToInt(r.Width() * m.rx * m.k);
    const int h = ToInt(r.Height() * m.ry * m.k);
    const QPoint a = MapPoint(mapping, QPoint(left, top));
    const QPoint b = MapPoint(mapping, QPoint(left + w, top + h));
    return FromEdges(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                     std::max(a.y(), b.y()));
}

// Rectangles over a device's pixels: which pixels they cover, and the rectangles themselves
// for asking which of them hold a point.
class CPixelCover {
public:
    // Starts again, empty, over a device of this size.
    void Restart(QSize device)
    {
        m_rects.clear();
        m_distinct.clear();
        m_holders.Clear();
        m_filled = 0;
        if (device != m_device) {
            m_device = device;
            const size_t pixels =
                static_cast<size_t>(device.width()) * static_cast<size_t>(device.height());
            m_covered.assign(pixels, 0);
            const bool reaches = pixels <= kMaxReachPixels;
            m_right.assign(reaches ? pixels : 0, kNoReach);
            m_bottom.assign(reaches ? pixels : 0, kNoReach);
        } else if (!m_dirty.isEmpty()) {
            for (int y = m_dirty.top(); y <= m_dirty.bottom(); ++y) {
                const size_t at = Index(m_dirty.left(), y);
                std::memset(m_covered.data() + at, 0, static_cast<size_t>(m_dirty.width()));
                if (!m_right.empty()) {
                    std::fill_n(m_right.begin() + static_cast<std::ptrdiff_t>(at), m_dirty.width(),
                                kNoReach);
                    std::fill_n(m_bottom.begin() + static_cast<std::ptrdiff_t>(at), m_dirty.width(),
                                kNoReach);
                }
            }
        }
        m_dirty = QRect();
    }

    // Takes in a rectangle; its pixels grown by `growth` on every side are covered. False when
    // the rectangles filled too many pixels for the map to pay.
    bool Add(const QRect& rect, int growth)
    {
        // Drawn small, many rectangles fall on the very same pixels: one of them answers for
        // all, in the map and in the search for holders.
        if (!m_distinct.insert(SRectKey{rect.x(), rect.y(), rect.width(), rect.height()}).second) {
            return true;  // its pixels are marked already
        }
        m_rects.push_back(rect);
        const QRect whole(QPoint(0, 0), m_device);
        const QRect r = rect.adjusted(-growth, -growth, growth, growth).intersected(whole);
        if (r.isEmpty()) {
            return true;
        }
        m_dirty = m_dirty.isEmpty() ? r : m_dirty.united(r);
        Mark(r, kCoveredMark);
        const QRect held = rect.intersected(whole);
        Mark(held, kHeldMark);
        if (!m_right.empty()) {
            const int right = rect.x() + rect.width();
            const int bottom = rect.y() + rect.height();
            for (int y = held.top(); y <= held.bottom(); ++y) {
                for (int x = held.left(); x <= held.right(); ++x) {
                    const size_t at = Index(x, y);
                    m_right[at] = std::max(m_right[at], right);
                    m_bottom[at] = std::max(m_bottom[at], bottom);
                }
            }
        }
        m_filled += static_cast<int64_t>(r.width()) * r.height();
        const int64_t pixels = int64_t{m_device.width()} * m_device.height();
        return m_filled <= std::max(kMaxMaskFillShare * pixels, kMinMaskFillLimit);
    }

    // Whether one of the rectangles (not grown) holds both device points.
    bool Holds(QPoint a, QPoint b, std::vector<int>& found)
    {
        // Most points lie under no rectangle at all: the map tells without a search.
        if (!MayHold(a) || !MayHold(b)) {
            return false;
        }
        if (!m_right.empty() && OnDevice(a) && OnDevice(b)) {
            // Of the rectangles holding the segment's first pixel, the one reaching farthest
            // along it holds the segment if any does.
            if (a.y() == b.y()) {
                return m_right[Index(std::min(a.x(), b.x()), a.y())] > std::max(a.x(), b.x());
            }
            if (a.x() == b.x()) {
                return m_bottom[Index(a.x(), std::min(a.y(), b.y()))] > std::max(a.y(), b.y());
            }
        }
        m_holders.Sync(m_rects);
        const CDRect point(a.x(), a.y(), a.x(), a.y());
        m_holders.Query(a.x(), a.y(), a.x(), a.y(), found, &point);
        return std::any_of(found.begin(), found.end(), [&](int i) {
            const QRect& r = m_rects[static_cast<size_t>(i)];
            return ywx::Holds(r, a) && ywx::Holds(r, b);
        });
    }

    // The covered marks of device row y, null for a row nothing covers.
    const uint8_t* Row(int y) const
    {
        if (m_dirty.isEmpty() || y < m_dirty.top() || y > m_dirty.bottom()) {
            return nullptr;
        }
        return m_covered.data() + static_cast<size_t>(y) * static_cast<size_t>(m_device.width());
    }
    // Where the covered pixels lie.
    QRect Dirty() const { return m_dirty; }
    QSize Device() const { return m_device; }

    // Marks of a pixel: under a grown rectangle, and under a rectangle itself.
    static constexpr uint8_t kCoveredMark = 1;
    static constexpr uint8_t kHeldMark = 2;

private:
    uint8_t* RowStart(int y)
    {
        return m_covered.data() + static_cast<size_t>(y) * static_cast<size_t>(m_device.width());
    }

    void Mark(const QRect& r, uint8_t mark)
    {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* row = RowStart(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                row[x] |= mark;
            }
        }
    }

    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(m_device.width()) +
               static_cast<size_t>(x);
    }
    bool OnDevice(QPoint p) const
    {
        return p.x() >= 0 && p.y() >= 0 && p.x() < m_device.width() && p.y() < m_device.height();
    }

    // False when no rectangle holds the point; points off the device are not in the map.
    bool MayHold(QPoint p) const
    {
        return !OnDevice(p) || (m_covered[Index(p.x(), p.y())] & kHeldMark) != 0;
    }

    struct SRectKey {
        int x;
        int y;
        int w;
        int h;
        bool operator==(const SRectKey&) const = default;
    };
    struct SRectKeyHash {
        size_t operator()(const SRectKey& k) const
        {
            uint64_t h = static_cast<uint32_t>(k.x);
            h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(k.y);
            h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(k.w);
            h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(k.h);
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };

    QSize m_device;
    int64_t m_filled = 0;
    std::vector<QRect> m_rects;  // distinct, in the order first met
    std::unordered_set<SRectKey, SRectKeyHash> m_distinct;
    CRectIndex m_holders{kHolderCell};
    std::vector<uint8_t> m_covered;
    // For each pixel the right and the bottom edge (exclusive) reaching farthest among the
    // rectangles holding it; kept on devices up to kMaxReachPixels.
    std::vector<int> m_right;
    std::vector<int> m_bottom;
    QRect m_dirty;
};

// A cover that follows a growing list of rectangles as long as nothing else changes; anything
// else (a cleared list, another scale, another device) starts it again.
class CCoverFollower {
public:
    // The cover of the list, or null when the map does not pay for it.
    template <class Rect, class ToDevice>
    CPixelCover* Follow(const std::vector<Rect>& rects, const SDeviceMapping& mapping, QSize device,
                        int growth, ToDevice toDevice)
    {
        const bool same = m_state != kEmpty && mapping == m_mapping && device == m_cover.Device() &&
                          rects.size() >= m_taken &&
                          (m_taken == 0 || m_lastSource == ToRectF(rects[m_taken - 1]));
        if (same && m_state == kGaveUp) {
            return nullptr;
        }
        if (!same) {
            m_mapping = mapping;
            m_taken = 0;
            m_cover.Restart(device);
            m_state = kFollowing;
        }
        for (; m_taken < rects.size(); ++m_taken) {
            if (!m_cover.Add(toDevice(rects[m_taken]), growth)) {
                // Too many large rectangles: the lines look them up instead.
                m_state = kGaveUp;
                return nullptr;
            }
        }
        if (m_taken > 0) {
            m_lastSource = ToRectF(rects[m_taken - 1]);
        }
        return &m_cover;
    }

    void Forget() { m_state = kEmpty; }

private:
    enum EState { kEmpty, kFollowing, kGaveUp };

    static QRectF ToRectF(const CDRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    static QRectF ToRectF(const QRect& r) { return QRectF(r); }

    EState m_state = kEmpty;
    SDeviceMapping m_mapping;
    size_t m_taken = 0;
    QRectF m_lastSource;
    CPixelCover m_cover;
};

// What a paint's lines share: the covers of its line rectangles (grown) and of the rectangles
// lines in alternate mode were drawn in.
struct SDeviceCuts {
    CCoverFollower lineRects;
    CCoverFollower alternate;
};

// The chart paints under way on this thread, innermost last, each with its map once a line
// asked for one.
struct SCutScope {
    const ChartDrawContext* context = nullptr;
    std::unique_ptr<SDeviceCuts> cuts;
};
thread_local std::vector<SCutScope> t_cutScopes;

SDeviceCuts* DeviceCutsOf(const ChartDrawContext* context)
{
    for (auto it = t_cutScopes.rbegin(); it != t_cutScopes.rend(); ++it) {
        if (it->context == context) {
            if (!it->cuts) {
                it->cuts = std::make_unique<SDeviceCuts>();
            }
            return it->cuts.get();
        }
    }
    return nullptr;
}

// The device a painter paints pixels on, when it is an image in whole pixels: only there does
// a map of its pixels hold everything a line can change.
QSize ImageDeviceSize(QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image ||
        device->devicePixelRatio() != 1.0) {
        return {};
    }
    const QSize size(device->width(), device->height());
    if (size.isEmpty() || int64_t{size.width()} * size.height() > kMaxMaskPixels) {
        return {};
    }
    return size;
}

// The base less what the covers cover and what the cuts (device rectangles) hold, but only
// inside the areas (device pixels, edges half-open): elsewhere the line puts no ink. Built band
// by band; false when nothing was cut.
bool BaseLessCovers(const QRect& base, const std::vector<QRect>& areas,
                    const std::vector<const CPixelCover*>& covers, const std::vector<QRect>& cuts,
                    QRegion& region)
{
    const int x0 = base.x();
    const int x1 = base.x() + base.width();
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> spans;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> previousRuns;
    std::vector<uint8_t> marks;
    size_t previousFirst = 0;
    bool cut = false;
    for (int y = base.y(); y < base.y() + base.height(); ++y) {
        spans.clear();
        for (const QRect& a : areas) {
            if (y >= a.y() && y < a.y() + a.height()) {
                const int l = std::max(x0, a.x());
                const int r = std::min(x1, a.x() + a.width());
                if (l < r) {
                    spans.emplace_back(l, r);
                }
            }
        }
        std::sort(spans.begin(), spans.end());
        runs.clear();
        int open = x0;  // where the run not cut yet starts
        int scanned = x0;
        for (const auto& [from, to] : spans) {
            const int l = std::max(from, scanned);
            if (l >= to) {
                continue;
            }
            scanned = to;
            marks.assign(static_cast<size_t>(to - l), 0);
            for (const CPixelCover* cover : covers) {
                const uint8_t* row = cover->Row(y);
                if (row == nullptr) {
                    continue;
                }
                const QRect dirty = cover->Dirty();
                const int cl = std::max(l, dirty.left());
                const int cr = std::min(to, dirty.right() + 1);
                for (int x = cl; x < cr; ++x) {
                    marks[static_cast<size_t>(x - l)] |= row[x] & CPixelCover::kCoveredMark;
                }
            }
            for (const QRect& c : cuts) {
                if (y >= c.y() && y < c.y() + c.height()) {
                    const int cl = std::max(l, c.x());
                    const int cr = std::min(to, c.x() + c.width());
                    for (int x = cl; x < cr; ++x) {
                        marks[static_cast<size_t>(x - l)] = 1;
                    }
                }
            }
            for (int x = l; x < to; ++x) {
                if (marks[static_cast<size_t>(x - l)] == 0) {
                    continue;
                }
                cut = true;
                if (x > open) {
                    runs.emplace_back(open, x);
                }
                open = x + 1;
            }
        }
        if (open < x1) {
            runs.emplace_back(open, x1);
        }
        if (runs.empty()) {
            previousRuns.clear();
            continue;
        }
        if (runs == previousRuns) {
            // This row repeats the one above: its rectangles grow instead of a new band.
            for (size_t i = previousFirst; i < rects.size(); ++i) {
                rects[i].setBottom(y);
            }
        } else {
            previousFirst = rects.size();
            for (const auto& [left, right] : runs) {
                rects.emplace_back(left, y, right - left, 1);
            }
            previousRuns = runs;
        }
    }
    region = QRegion();
    if (!rects.empty()) {
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    return cut;
}

}  // namespace

CDeviceLineCutScope::CDeviceLineCutScope(const ChartDrawContext* context)
{
    t_cutScopes.push_back({context, nullptr});
}

CDeviceLineCutScope::~CDeviceLineCutScope()
{
    t_cutScopes.pop_back();
}

void ForgetDeviceLineCuts(const ChartDrawContext& context)
{
    for (SCutScope& scope : t_cutScopes) {
        if (scope.context == &context && scope.cuts) {
            scope.cuts->lineRects.Forget();
            scope.cuts->alternate.Forget();
        }
    }
}

QColor ColourFromRef(COLORREF colour)
{
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

COLORREF RefFromColour(const QColor& colour)
{
    return static_cast<COLORREF>(colour.red()) | (static_cast<COLORREF>(colour.green()) << 8) |
           (static_cast<COLORREF>(colour.blue()) << 16);
}

QPen MakeDevicePen(uint32_t style, int width, const QColor& colour,
                   const QVector<qreal>* userDashesInPixels)
{
    const uint32_t kind = style & kPenKindMask;
    if (kind == kKindNull) {
        return QPen(Qt::NoPen);
    }
    const bool geometric = (style & kPenGeometric) != 0 && width > 0;
    QPen pen(colour);
    pen.setWidth(geometric ? std::max(width, 1) : 0);
    if (geometric) {
        switch (style & kPenCapMask) {
            case kCapSquare:
                pen.setCapStyle(Qt::SquareCap);
                break;
            case kCapFlat:
                pen.setCapStyle(Qt::FlatCap);
                break;
            default:
                pen.setCapStyle(Qt::RoundCap);
                break;
        }
        switch (style & kPenJoinMask) {
            case kJoinBevel:
                pen.setJoinStyle(Qt::BevelJoin);
                break;
            case kJoinMiter:
                pen.setJoinStyle(Qt::MiterJoin);
                break;
            default:
                pen.setJoinStyle(Qt::RoundJoin);
                break;
        }
    } else {
        pen.setCapStyle(Qt::FlatCap);
    }
    switch (kind) {
        case kKindDash:
            pen.setStyle(Qt::DashLine);
            break;
        case kKindDot:
            pen.setStyle(Qt::DotLine);
            break;
        case kKindDashDot:
            pen.setStyle(Qt::DashDotLine);
            break;
        case kKindDashDotDot:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        case kKindUser:
            if (userDashesInPixels != nullptr && !userDashesInPixels->isEmpty()) {
                // Qt measures dashes in pen widths.
                const double unit = geometric ? std::max(width, 1) : 1;
                QVector<qreal> dashes;
                for (const qreal d : *userDashesInPixels) dashes << d / unit;
                pen.setDashPattern(dashes);
            }
            break;
        default:
            pen.setStyle(Qt::SolidLine);
            break;
    }
    return pen;
}

void DrawPolylineGdi(CGraphics& g, ChartDrawContext* context, const CLineStyle& style, double width,
                     const QPointF* points, int count, bool alternate, COLORREF secondColour)
{
    if (points == nullptr || count < 2) {
        return;
    }
    bool hasClip = false;
    QRectF clipBounds;
    if (context != nullptr && context->clipToGraphics) {
        clipBounds = g.GetClipBounds();
        hasClip = true;
    }
    CGraphicsStateScope scope(g);
    const QTransform t = g.GetTransform();
    const double dx = t.dx();
    const double dy = t.dy();
    const double k = g.GetPageScale();
    const double rx = g.GetDpiX();
    const double ry = g.GetDpiY();

    // Logical whole-pixel points, and their bounds for finding nearby rectangles.
    std::vector<QPoint> logical(static_cast<size_t>(count));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < count; ++i) {
        const double x = (points[i].x() + dx) * k;
        const double y = (points[i].y() + dy) * k;
        logical[i] = QPoint(Round(x), Round(y));
        minX = i == 0 ? x : std::min(minX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxX = i == 0 ? x : std::max(maxX, x);
        maxY = i == 0 ? y : std::max(maxY, y);
    }

    const bool hairlines = context != nullptr && context->hairlines;
    const bool alt = alternate && !hairlines;
    int n = std::max(1, Round(width));
    if (hairlines) {
        n = 1;
    }
    // Everything drawn (mitres and arrow heads included) stays within this of the points.
    const double reach = 6.0 * std::max(n, kMinArrowWidth) + kExcludeGrowth + 1;

    QRect clip;
    if (hasClip) {
        const double cx = (clipBounds.x() + dx) * k;
        const double cy = (clipBounds.y() + dy) * k;
        const double cw = clipBounds.width() * k;
        const double ch = clipBounds.height() * k;
        clip = MapRect(g, FromEdges(ToInt(cx), ToInt(cy), ToInt(cx + cw + 1), ToInt(cy + ch + 1)));
    }

    // On a picture in whole pixels the paint keeps maps of the pixels lines keep out of, so that
    // a line costs the pixels along it, not the rectangles under them: one of the line
    // rectangles when there are many, and one of the lines drawn in alternate mode (each keeps
    // out of all drawn before it). Alternate lines with heads keep to the search of their own.
    CPixelCover* lineCover = nullptr;
    CPixelCover* alternateCover = nullptr;
    const bool heads = style.startArrow.kind != CArrowFormat::kArrowNone ||
                       style.endArrow.kind != CArrowFormat::kArrowNone;
    const bool wantsLineCover = context != nullptr &&
                                context->lineRects.size() >= kMinRectsForMask && k > 0 && k <= 1 &&
                                rx > 0 && ry > 0;
    const bool wantsAlternateCover = context != nullptr && alt && !heads;
    if ((wantsLineCover || wantsAlternateCover) && !hasClip) {
        const SDeviceMapping mapping{k,
                                     rx,
                                     ry,
                                     dx,
                                     dy,
                                     g.GetWindowOrg(),
                                     g.GetWindowExt(),
                                     g.GetViewportOrg(),
                                     g.GetViewportExt()};
        const QSize deviceSize = ImageDeviceSize(g.Painter());
        SDeviceCuts* shared = deviceSize.isEmpty() ? nullptr : DeviceCutsOf(context);
        // Whole logical pixels are whole device pixels: the margins below hold on the device.
        if (shared != nullptr && wantsLineCover && mapping.windowExt == mapping.viewportExt) {
            const QTransform transform = MappingOf(mapping);
            lineCover = shared->lineRects.Follow(
                context->lineRects, mapping, deviceSize, kExcludeGrowth,
                [&](const CDRect& r) { return DeviceRectOf(r, mapping, transform); });
        }
        if (shared != nullptr && wantsAlternateCover) {
            alternateCover =
                shared->alternate.Follow(context->deviceRects, SDeviceMapping{}, deviceSize, 0,
                                         [](const QRect& r) { return r; });
        }
        if (alt && alternateCover == nullptr) {
            // Both or neither: the search over the alternate rectangles builds its own cuts.
            lineCover = nullptr;
        }
    }
    const bool covered = lineCover != nullptr || alternateCover != nullptr;

    // Rectangles to keep the line out of: only those near one of its segments can matter (an
    // L-shaped line's bounds hold much that lies nowhere near it).
    std::vector<QRect> excluded;
    std::vector<int> candidates;
    if (lineCover == nullptr && context != nullptr && !context->lineRects.empty() && k > 0 &&
        rx > 0 && ry > 0) {
        context->lineRectIndex.Sync(context->lineRects);
        std::vector<int> near;
        // Marks of the rectangles already taken, one stamp per line: no sort of what the
        // segments found (a whole chart drawn small finds thousands near each line).
        thread_local std::vector<uint32_t> seen;
        thread_local uint32_t stamp = 0;
        if (seen.size() != context->lineRects.size() || ++stamp == 0) {
            seen.assign(context->lineRects.size(), 0);
            stamp = 1;
        }
        const auto gather = [&](double x0, double y0, double x1, double y1, double margin) {
            context->lineRectIndex.Query(((std::min(x0, x1) - margin) / k - dx) / rx,
                                         ((std::min(y0, y1) - margin) / k - dy) / ry,
                                         ((std::max(x0, x1) + margin) / k - dx) / rx,
                                         ((std::max(y0, y1) + margin) / k - dy) / ry, candidates);
            for (const int i : candidates) {
                // Each rectangle once, however many segments it lies near.
                if (seen[static_cast<size_t>(i)] != stamp) {
                    seen[static_cast<size_t>(i)] = stamp;
                    near.push_back(i);
                }
            }
        };
        // Along a segment only its pen and mitres put ink; the heads lie at the two ends. A
        // rectangle farther out only trims the region where nothing is drawn.
        const double along = n + kExcludeGrowth + 2;
        for (int i = 0; i + 1 < count; ++i) {
            gather((points[i].x() + dx) * k, (points[i].y() + dy) * k, (points[i + 1].x() + dx) * k,
                   (points[i + 1].y() + dy) * k, along);
        }
        for (const int end : {0, count - 1}) {
            const double x = (points[end].x() + dx) * k;
            const double y = (points[end].y() + dy) * k;
            gather(x, y, x, y, reach);
        }
        for (const int i : near) {
            const CDRect& r = context->lineRects[static_cast<size_t>(i)];
            const int left = ToInt(k * (rx * r.left + dx));
            const int top = ToInt(k * (ry * r.top + dy));
            const int w = ToInt(r.Width() * rx * k);
            const int h = ToInt(r.Height() * ry * k);
            excluded.push_back(MapRect(g, QRect(left, top, w, h)));
        }
    }

    std::vector<QPoint> device(logical.size());
    for (size_t i = 0; i < logical.size(); ++i) {
        device[i] = g.LogicalToDevice(logical[i]);
    }
    EnterPixelMode(g);

    // The clip is cut down only near the line, so it never grows with the number of
    // rectangles and stays cheap to set: what lies beyond `reach` is never painted.
    QRect area(device[0], device[0]);
    for (const QPoint& p : device) {
        area |= QRect(p, p);
    }
    const int margin = ToInt(reach);
    area.adjust(-margin, -margin, margin, margin);
    const QRect base = hasClip ? area.intersected(clip) : area;
    bool restricted = hasClip;
    // Cut out all at once at the end: one subtraction of their union, not one per rectangle.
    std::vector<QRect> cuts;
    for (const QRect& r : excluded) {
        const QRect grown =
            r.adjusted(-kExcludeGrowth, -kExcludeGrowth, kExcludeGrowth, kExcludeGrowth);
        if (grown.intersects(area)) {
            cuts.push_back(grown);
            restricted = true;
        }
    }

    // Left out when every segment lies inside one of the rectangles.
    bool drawn = excluded.empty() && lineCover == nullptr;
    for (int i = 0; i + 1 < count && !drawn; ++i) {
        const bool inside =
            std::any_of(
                excluded.begin(), excluded.end(),
                [&](const QRect& r) { return Holds(r, device[i]) && Holds(r, device[i + 1]); }) ||
            (lineCover != nullptr && lineCover->Holds(device[i], device[i + 1], candidates));
        drawn = !inside;
    }
    if (alternateCover != nullptr && alternateCover->Holds(device[0], device[1], candidates)) {
        // A line already drawn in this mode under the first two points leaves this one out.
        drawn = false;
    }
    // Along each segment only its pen and mitres put ink, and the heads lie at the two ends:
    // the maps cut there, and what they leave elsewhere is never painted.
    QRegion coveredRegion;
    if (covered) {
        const int along = ToInt(std::ceil(n + kExcludeGrowth + 2));
        std::vector<QRect> inked;
        for (int i = 0; i + 1 < count; ++i) {
            inked.push_back(FromEdges(std::min(device[i].x(), device[i + 1].x()) - along,
                                      std::min(device[i].y(), device[i + 1].y()) - along,
                                      std::max(device[i].x(), device[i + 1].x()) + along + 1,
                                      std::max(device[i].y(), device[i + 1].y()) + along + 1));
        }
        for (const QPoint& end : {device[0], device[static_cast<size_t>(count) - 1]}) {
            inked.push_back(FromEdges(end.x() - margin, end.y() - margin, end.x() + margin + 1,
                                      end.y() + margin + 1));
        }
        std::vector<const CPixelCover*> covers;
        for (const CPixelCover* cover : {lineCover, alternateCover}) {
            if (cover != nullptr) {
                covers.push_back(cover);
            }
        }
        restricted = BaseLessCovers(base, inked, covers, cuts, coveredRegion);
    }

    const QColor colour =
        alt ? AverageColour(style.color, secondColour) : ColourFromRef(style.color);
    uint32_t penStyle = style.style;
    QVector<qreal> dashes;
    if (hairlines) {
        penStyle &= ~uint32_t{kPenGeometric};
    } else if (alt) {
        penStyle = kPenUserDashes;
        const double f = context != nullptr && !context->fixedDashes ? n : 1;
        for (const qreal d : kAlternateDashes) dashes << d * f;
    }
    const QPen pen = MakeDevicePen(penStyle, n, colour, &dashes);

    QPainter& painter = g.Painter();
    if (alt && context != nullptr && alternateCover == nullptr) {
        // A line already drawn in this mode under the first two points leaves this one out.
        const QPoint a = device[0];
        const QPoint b = device[1];
        context->deviceRectIndex.Sync(context->deviceRects);
        context->deviceRectIndex.Query(area.x(), area.y(), area.x() + area.width(),
                                       area.y() + area.height(), candidates);
        for (const int i : candidates) {
            const QRect& r = context->deviceRects[static_cast<size_t>(i)];
            if (Holds(r, a) && Holds(r, b)) {
                drawn = false;
                break;
            }
            if (r.intersects(area)) {
                cuts.push_back(r);
                restricted = true;
            }
        }
    }
    if (restricted) {
        // Built band by band in one sweep: many cuts (a whole chart drawn small puts hundreds
        // near each line) must not cost a region union each.
        const QRegion region = covered ? coveredRegion : RectMinusRects(base, cuts);
        painter.setClipRegion(region, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (drawn) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(device.data(), count);
    }
    if (alt && context != nullptr) {
        const QPoint a = device[0];
        const QPoint b = device[1];
        const int grow = n / 2;
        context->deviceRects.push_back(
            FromEdges(std::min(a.x(), b.x()) - grow, std::min(a.y(), b.y()) - grow,
                      std::max(a.x(), b.x()) + grow + 1, std::max(a.y(), b.y()) + grow + 1));
    }
    // The heads follow the page scale as the line's points do: a page drawn small (a whole
    // page in one picture) keeps them in proportion to the line instead of swelling them.
    if (style.startArrow.kind != CArrowFormat::kArrowNone) {
        DrawArrowHeadGdi(g, device[0], device[1], n, style.color,
                         style.startArrow.kind == CArrowFormat::kArrowSquare ? kSquareEndAtFrom
                                                                             : kArrowHeadAtFrom,
                         k);
    }
    if (style.endArrow.kind != CArrowFormat::kArrowNone) {
        DrawArrowHeadGdi(
            g, device[count - 2], device[count - 1], n, style.color,
            style.endArrow.kind == CArrowFormat::kArrowSquare ? kSquareEndAtTo : kArrowHeadAtTo, k);
    }
}

void DrawLineGdi(CGraphics& g, ChartDrawContext* context, const CLineStyle& style, double width,
                 const CDPoint& start, const CDPoint& end, bool alternate, COLORREF secondColour)
{
    const QPointF points[] = {{start.x, start.y}, {end.x, end.y}};
    DrawPolylineGdi(g, context, style, width, points, 2, alternate, secondColour);
}

void DrawArrowHeadGdi(CGraphics& dc, QPoint from, QPoint to, int width, COLORREF colour, int flags,
                      double scale)
{
    if (!(scale > 0) || !std::isfinite(scale)) {
        scale = 1.0;
    }
    const double w = std::max(width, kMinArrowWidth) * scale;
    double p = kArrowHeadHalfWidth * w;
    double l = kArrowHeadLength * w;
    if ((flags & (kSquareEndAtFrom | kSquareEndAtTo)) != 0) {
        p = w;
        l = std::sqrt(5.0) * w;
    }
    const double a = std::atan(p / l);
    const double theta = std::atan2(to.y() - from.y(), from.x() - to.x());
    const QPoint c1(RoundAway(l * std::cos(theta + a)), RoundAway(l * std::sin(theta + a)));
    const QPoint c2(RoundAway(l * std::cos(theta - a)), RoundAway(l * std::sin(theta - a)));
    const double quarter = std::numbers::pi / 2;
    const QPoint s1(RoundAway(p * std::cos(theta + quarter)),
                    RoundAway(p * std::sin(theta + quarter)));
    const QPoint s2(RoundAway(p * std::cos(theta - quarter)),
                    RoundAway(p * std::sin(theta - quarter)));

    QPainter& painter = dc.Painter();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColourFromRef(colour));
    // Points beyond `from` mirror x, those beyond `to` mirror y, as the angle is measured.
    const auto atFrom = [&](QPoint c) { return QPoint(from.x() - c.x(), from.y() + c.y()); };
    const auto atTo = [&](QPoint c) { return QPoint(to.x() + c.x(), to.y() - c.y()); };
    if ((flags & kArrowHeadAtFrom) != 0) {
        painter.drawPolygon(QPolygon({from, atFrom(c1), atFrom(c2)}));
    }
    if ((flags & kArrowHeadAtTo) != 0) {
        painter.drawPolygon(QPolygon({to, atTo(c1), atTo(c2)}));
    }
    if ((flags & kSquareEndAtFrom) != 0) {
        painter.drawPolygon(QPolygon({atFrom(s1), atFrom(s2), atFrom(c2), atFrom(c1)}));
    }
    if ((flags & kSquareEndAtTo) != 0) {
        painter.drawPolygon(QPolygon({atTo(s1), atTo(s2), atTo(c2), atTo(c1)}));
    }
    painter.restore();
}

namespace {

// Geometry and pen of the whole-pixel shape painters: the points in device pixels.
struct SDeviceShape {
    QPoint a;
    QPoint b;
    QPen pen;
};

SDeviceShape PrepareDeviceShape(CGraphics& g, const QPen& pen, double x1, double y1, double x2,
                                double y2, bool rectangle)
{
    const QTransform t = g.GetTransform();
    double dx = t.dx();
    double dy = t.dy();
    double pw = pen.widthF();
    if (g.GetPageUnit() == qvplatform::kUnitInch) {
        const double rx = g.GetDpiX();
        const double ry = g.GetDpiY();
        g.SetPageUnit(qvplatform::kUnitPixel);
        dx *= rx;
        dy *= ry;
        g.SetTransform(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), dx, dy));
        x1 *= rx;
        x2 *= rx;
        y1 *= ry;
        y2 *= ry;
        pw *= rx;
    }
    const double k = g.GetPageScale();
    SDeviceShape shape;
    shape.a = g.LogicalToDevice(QPoint(Round((x1 + dx) * k), Round((y1 + dy) * k)));
    shape.b = g.LogicalToDevice(QPoint(Round((x2 + dx) * k), Round((y2 + dy) * k)));
    uint32_t style = rectangle ? uint32_t{kPenSolid} : uint32_t{kPenFlatSolid};
    if (pen.style() == Qt::DashLine) {
        style = kPenFlatDashed;
    } else if (pen.style() == Qt::DotLine) {
        style = kPenFlatDotted;
    }
    shape.pen = MakeDevicePen(style, std::max(1, Round(pw)), pen.color());
    return shape;
}

}  // namespace

void DrawDeviceLine(CGraphics& g, const QPen& pen, const CDPoint& start, const CDPoint& end,
                    const QRect* clip)
{
    CGraphicsStateScope scope(g);
    SDeviceShape shape = PrepareDeviceShape(g, pen, start.x, start.y, end.x, end.y, false);
    if (clip != nullptr) {
        const auto clamp = [&](QPoint p) {
            return QPoint(std::clamp(p.x(), clip->x(), clip->x() + clip->width()),
                          std::clamp(p.y(), clip->y(), clip->y() + clip->height()));
        };
        shape.a = clamp(shape.a);
        shape.b = clamp(shape.b);
    }
    EnterPixelMode(g);
    QPainter& painter = g.Painter();
    painter.setPen(shape.pen);
    painter.drawLine(shape.a, shape.b);
}

void DrawDeviceRectangle(CGraphics& g, const QPen& pen, const CDRect& rect, const QRect* clip)
{
    CGraphicsStateScope scope(g);
    const SDeviceShape shape =
        PrepareDeviceShape(g, pen, rect.left, rect.top, rect.right, rect.bottom, true);
    int left = std::min(shape.a.x(), shape.b.x());
    int top = std::min(shape.a.y(), shape.b.y());
    int right = std::max(shape.a.x(), shape.b.x());
    int bottom = std::max(shape.a.y(), shape.b.y());
    if (clip != nullptr) {
        left = std::max(left, clip->x());
        top = std::max(top, clip->y());
        right = std::min(right, clip->x() + clip->width());
        bottom = std::min(bottom, clip->y() + clip->height());
        if (left >= right || top >= bottom) {
            return;
        }
    }
    EnterPixelMode(g);
    QPainter& painter = g.Painter();
    painter.setPen(shape.pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(left, top, right - left, bottom - top));
}

void DrawRectangleGdi(CGraphics& dc, const QRect& rect, COLORREF colour)
{
    QPainter& painter = dc.Painter();
    painter.save();
    painter.setPen(QPen(ColourFromRef(colour), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1));
    painter.restore();
}

}  // namespace ywx

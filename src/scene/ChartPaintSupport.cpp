#include "scene/ChartPaintSupport.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "layout/LayoutOptions.h"
#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "scene/LinePainter.h"
#include "scene/RectIndex.h"
#include "styles/CLineStyle.h"
#include "util/CDRect.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// How far lines keep away from an overlapped stretch: across it on screen, all round off
// screen; and how far a stretch's dashes keep off the stretch before.
constexpr double kOverlapMarginScreen = 1.0 / 144;
constexpr double kOverlapMarginOffScreen = 1.0 / 72;
constexpr double kCornerTolerance = 1e-6;
constexpr uint8_t kOverlapSecondAlpha = 128;
constexpr double kKeptClearCell = 0.5;
// The dash pattern of an overlapped stretch, in pen widths.
const QVector<qreal> kOverlapDashes{3, 1, 3, 1, 1, 1};

// Grid spacing: 1/8 in with a solid line every inch, or 5 mm with one every centimetre.
constexpr double kInchGridSpacing = 0.125;
constexpr int kInchGridMajor = 8;
constexpr float kMetricGridSpacing = 0.19685039f;
constexpr int kMetricGridMajor = 2;
constexpr double kFineZoom = 4.0;
constexpr double kCloseZoom = 2.0;
constexpr double kFarZoom = 0.5;

bool SameCorner(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) <= kCornerTolerance && std::fabs(ay - by) <= kCornerTolerance;
}

// Whether two stretches share a corner: the line turns there.
bool ShareCorner(const CDRect& p, const CDRect& r)
{
    return SameCorner(p.left, p.top, r.left, r.top) || SameCorner(p.right, p.top, r.right, r.top) ||
           SameCorner(p.left, p.bottom, r.left, r.bottom) ||
           SameCorner(p.right, p.bottom, r.right, r.bottom);
}

bool MeetsArea(const CDRect& rect, const QRectF& area)
{
    return rect.right >= area.left() && rect.left <= area.right() && rect.bottom >= area.top() &&
           rect.top <= area.bottom();
}

bool IsUsableScale(double t)
{
    return std::isfinite(t) && t > 0.0;
}

}  // namespace

SSheetCell SheetCellOf(int index, int columns, int rows, bool acrossFirst)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    index = std::max(index, 0);
    if (acrossFirst) {
        return {index / columns, index % columns};
    }
    return {index % rows, index / rows};
}

STileFit TileFitOf(const LayoutOptions& options, const CDSize& content)
{
    STileFit fit;
    fit.centreHorizontally = options.centreHorizontally;
    fit.centreVertically = options.centreVertically;
    if (options.kind != LayoutOptions::kTiledToFit) {
        fit.scale = IsUsableScale(options.scale) ? options.scale : 1.0;
        return fit;
    }
    const int columns = std::max(options.columns, 1);
    const int rows = std::max(options.rows, 1);
    const CDSize sheet = options.GetPrintableSize();
    const auto factor = [](double room, double length) {
        return length > 0.0 ? room / length : std::numeric_limits<double>::infinity();
    };
    const double across = factor(columns * sheet.cx - (columns - 1) * options.overlap, content.cx);
    const double down = factor(rows * sheet.cy - (rows - 1) * options.overlap, content.cy);
    if (across < down) {
        fit.scale = across;
        fit.centreHorizontally = false;
    } else {
        fit.scale = down;
        fit.centreVertically = false;
    }
    if (!IsUsableScale(fit.scale)) {
        fit.scale = 1.0;
    }
    return fit;
}

CDPoint TileCentringOf(const LayoutOptions& options, const STileFit& fit, const CDSize& sheet,
                       const CDSize& content)
{
    const int columns = std::max(options.columns, 1);
    const int rows = std::max(options.rows, 1);
    const double gap = options.overlap;
    const double t = fit.scale;
    return {fit.centreHorizontally
                ? std::max(0.0, (columns * sheet.cx - t * content.cx - (columns - 1) * gap) / 2)
                : 0.0,
            fit.centreVertically
                ? std::max(0.0, (rows * sheet.cy - t * content.cy - (rows - 1) * gap) / 2)
                : 0.0};
}

CDPoint DeviceMarginsOf(const LayoutOptions& options)
{
    return {options.minimumMargins.left, options.minimumMargins.top};
}

CDPoint DeviceResolutionOf(const LayoutOptions& options)
{
    const auto usable = [](int32_t dpi) {
        return dpi > 0 ? static_cast<double>(dpi) : LayoutOptions::kDefaultResolution;
    };
    return {usable(options.resolutionX), usable(options.resolutionY)};
}

SGridSpacing GridSpacingOf(bool inches, double zoom)
{
    SGridSpacing grid;
    grid.spacing = inches ? kInchGridSpacing : static_cast<double>(kMetricGridSpacing);
    grid.major = inches ? kInchGridMajor : kMetricGridMajor;
    if (zoom >= kFineZoom) {
        grid.spacing /= 4;
        grid.major *= 4;
    } else if (zoom >= kCloseZoom) {
        grid.spacing /= 2;
        grid.major *= 2;
    } else if (zoom <= kFarZoom) {
        grid.spacing *= 2;
        grid.major /= 2;
    }
    return grid;
}

void ExcludeOverlappedRects(CGraphics& g, ChartDrawContext* context,
                            const std::vector<COverlappedRect>& segments)
{
    const bool offScreen = context != nullptr && context->offScreen;
    // Stretches out of sight keep nothing out: only those in the clip are listed.
    const QRectF visible = g.GetClipBounds();
    const CUnseenCuts unseen(g, context);
    for (const COverlappedRect& segment : segments) {
        CDRect r = segment.rect;
        r.Normalize();
        const bool horizontal = r.Height() < r.Width();
        CDRect reach = r;
        reach.Inflate(kOverlapMarginOffScreen, kOverlapMarginOffScreen);
        if (!MeetsArea(reach, visible)) {
            continue;
        }
        if (offScreen) {
            r.Inflate(kOverlapMarginOffScreen, kOverlapMarginOffScreen);
        } else if (horizontal) {
            r.Inflate(0, kOverlapMarginScreen);
        } else {
            r.Inflate(kOverlapMarginScreen, 0);
        }
        if (unseen.IsUnseen(r.ToRectF())) {
            continue;
        }
        if (context != nullptr) {
            context->lineRects.push_back(r);
        } else {
            g.SetClip(r.ToRectF(), qvplatform::kClipExclude);
        }
    }
}

std::optional<CDRect> OverlapPaintArea(const CGraphics& g, double widest)
{
    const QRectF clip = g.GetClipBounds();
    // A stretch's ink, its margins kept clear and the whole-pixel output's rounding all lie
    // within twice the ink margin of a line as wide as the widest stretch, and the margins.
    const double grow = 2 * LineInkMargin(g, std::fabs(widest), true) + std::fabs(widest) +
                        2 * (kOverlapMarginOffScreen + kOverlapMarginScreen);
    CDRect area(clip.left() - grow, clip.top() - grow, clip.right() + grow, clip.bottom() + grow);
    if (!std::isfinite(area.left) || !std::isfinite(area.top) || !std::isfinite(area.right) ||
        !std::isfinite(area.bottom) || area.left > area.right || area.top > area.bottom) {
        return std::nullopt;
    }
    return area;
}

void PaintOverlappedSegments(CGraphics& g, ChartDrawContext* context,
                             const std::vector<COverlappedRect>& segments,
                             const std::function<bool(size_t)>& follows)
{
    const CGraphics::State state = g.Save();
    const bool offScreen = context != nullptr && context->offScreen;
    if (offScreen) {
        context->deviceRects.clear();
        context->deviceRectIndex.Clear();
    }
    // The stretches drawn so far, each kept clear of the next ones' dashes near it.
    std::vector<CDRect> keptClear;
    CRectIndex keptIndex(kKeptClearCell);
    std::vector<int> near;
    CDRect previous;
    bool havePrevious = false;
    bool previousHorizontal = false;
    const QRectF visible = g.GetClipBounds();
    // Far zoomed out a stretch kept clear may be too thin to show: it is then left out.
    const CUnseenCuts unseen(g, context);
    const auto keepClear = [&](CDRect grown) {
        grown.Inflate(kOverlapMarginScreen, kOverlapMarginScreen);
        if (!unseen.IsUnseen(grown.ToRectF())) {
            keptClear.push_back(grown);
        }
    };
    // On screen every stretch is drawn smoothed: set once for them all.
    std::optional<qvplatform::SmoothingScope> smoothing;
    if (!offScreen) {
        smoothing.emplace(g, qvplatform::kLineSmoothingMode);
    }
    // The pen of the last stretch, made again only for another width (the pen's own width
    // setter passes over tiny changes): made anew for each stretch, with its dash pattern, it
    // cost more than many a stretch's drawing.
    QPen pen;
    bool penMade = false;
    double penWidth = 0.0;
    for (size_t at = 0; at < segments.size(); ++at) {
        const COverlappedRect& segment = segments[at];
        CDRect r = segment.rect;
        r.Normalize();
        const bool horizontal = r.Height() < r.Width();
        const CDPoint a = horizontal ? CDPoint{r.left, (r.top + r.bottom) / 2}
                                     : CDPoint{(r.left + r.right) / 2, r.top};
        const CDPoint b = horizontal ? CDPoint{r.right, (r.top + r.bottom) / 2}
                                     : CDPoint{(r.left + r.right) / 2, r.bottom};
        const double width = horizontal ? r.Height() : r.Width();
        bool clearAfter = false;
        if (havePrevious) {
            // A stretch between them, left out here, kept the previous one clear already.
            if (horizontal == previousHorizontal || !ShareCorner(previous, r) ||
                (follows && !follows(at))) {
                keepClear(previous);
            } else {
                // The line turns here: this stretch is drawn first, the previous kept clear
                // of what follows.
                clearAfter = true;
            }
        }
        if (offScreen) {
            CLineStyle style(CLineStyle::kAllFieldsMask);
            style.style = kPenDashed;
            style.color = segment.color1;
            style.width = width;
            QPointF pa(a.x, a.y);
            QPointF pb(b.x, b.y);
            double w = width;
            const CGraphics::State pixels = g.Save();
            qvplatform::InchesToPixelsLine(g, &pa, &pb, &w);
            DrawLineGdi(g, context, style, w, {pa.x(), pa.y()}, {pb.x(), pb.y()}, true,
                        segment.color2);
            g.Restore(pixels);
        } else if (MeetsArea(r, visible)) {
            // The clip ends at the stretch's reach: a long rectangle beyond it cuts nothing.
            const double margin = LineInkMargin(g, width, false);
            const QRectF reach = r.ToRectF().adjusted(-margin, -margin, margin, margin);
            const CDRect wideArea(reach.left(), reach.top(), reach.right(), reach.bottom());
            keptIndex.Sync(keptClear);
            keptIndex.Query(r.left, r.top, r.right, r.bottom, near, &wideArea);
            std::vector<QRectF> cut;
            for (const int k : near) {
                cut.push_back(keptClear[static_cast<size_t>(k)].ToRectF().normalized());
            }
            // Labels over the lines (transparent ones included) and other exclusions keep the
            // dashes out as they keep every other line out.
            if (context != nullptr && !context->lineRects.empty()) {
                context->lineRectIndex.Sync(context->lineRects);
                context->lineRectIndex.Query(r.left, r.top, r.right, r.bottom, near, &wideArea);
                for (const int k : near) {
                    cut.push_back(
                        context->lineRects[static_cast<size_t>(k)].ToRectF().normalized());
                }
            }
            // Only a stretch with cuts near it changes the clip, and gives it back after.
            std::optional<CGraphics::State> clip;
            if (!cut.empty()) {
                // Built from rectangles, the clip costs what lies near this stretch, not a
                // path subtraction over the whole clip.
                clip = g.Save();
                g.ExcludeRects(cut, &reach);
            }
            if (!penMade || std::bit_cast<uint64_t>(penWidth) != std::bit_cast<uint64_t>(width)) {
                pen = QPen(ColourFromRef(segment.color1), width);
                pen.setDashPattern(kOverlapDashes);
                pen.setCapStyle(Qt::FlatCap);
                pen.setJoinStyle(Qt::MiterJoin);
                penMade = true;
                penWidth = width;
            } else {
                pen.setColor(ColourFromRef(segment.color1));
            }
            QPainter& painter = g.Painter();
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const QLineF line(a.x, a.y, b.x, b.y);
            painter.drawLine(line);
            QColor second = ColourFromRef(segment.color2);
            second.setAlpha(kOverlapSecondAlpha);
            pen.setColor(second);
            painter.setPen(pen);
            painter.drawLine(line);
            if (clip) {
                g.Restore(*clip);
            }
        }
        if (clearAfter) {
            keepClear(previous);
        }
        previous = r;
        havePrevious = true;
        previousHorizontal = horizontal;
    }
    smoothing.reset();
    if (offScreen) {
        context->deviceRects.clear();
        context->deviceRectIndex.Clear();
    }
    g.Restore(state);
}

}  // namespace ywx

// What the chart paints on screen around its content: page guides, the grid and the marks of
// selected elements. None of it reaches pictures or printers.

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CProject.h"
#include "layout/LayoutOptions.h"
#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/CQVShape.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPaintSupport.h"
#include "scene/GdiLineOutput.h"
#include "scene/IChartDrawView.h"
#include "scene/SelectionMark.h"
#include "scene/TextDrawing.h"
#include "styles/CProjectStyle.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// Pages wider or taller than this are outlined in chart units, not clamped device pixels.
constexpr double kLargePage = 100.0;
// The view's client area is grown by this many pixels to clamp the guides.
constexpr int kClientGrowth = 2;
constexpr QRgb kGridColour = qRgb(96, 96, 96);
// More grid lines than any screen shows: a damaged page size never loops for long.
constexpr double kMaxGridLines = 100000.0;

// The tints are translucent (alpha 80 of 255), so an element under a filled mark still shows
// through.
constexpr QRgb kPrimaryTint = qRgba(0, 255, 0, 80);
constexpr QRgb kOtherTint = qRgba(0, 0, 255, 80);
constexpr QRgb kOtherHandleFill = qRgb(230, 230, 230);
// A handle reaches this many device pixels either side of its point.
constexpr double kHandleHalf = 3.0;
// Below these device sizes an element gets no handles: either side for shapes, both for lines.
constexpr double kMinShapeForHandles = 12.0;
constexpr double kMinLineForHandles = 6.0;

// Without a project, or when the style cannot be read, the grid counts as off. The && keeps the
// setting from being judged after a failed read.
bool ProjectGridOn(CProject* project)
{
    if (project == nullptr) {
        return false;
    }
    CProjectStyle style(CProjectStyle::kMaskSetting20000);
    return project->GetProjectStyle(style) && style.setting20000 != 0;
}

// The point of handle k (1 top-left, clockwise to 8 left middle) of a rectangle.
QPointF HandlePoint(const CDRect& r, int k)
{
    // The rectangle is used as given, so on an inverted one handle 1 still sits at left, top
    // rather than at the visual top-left. For the rectangle 0, 0, 10, 4 handle 4 lands at (10, 2).
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;
    switch (k) {
        case 1:
            return {r.left, r.top};
        case 2:
            return {cx, r.top};
        case 3:
            return {r.right, r.top};
        case 4:
            return {r.right, cy};
        case 5:
            return {r.right, r.bottom};
        case 6:
            return {cx, r.bottom};
        case 7:
            return {r.left, r.bottom};
        // Handle 8 comes through here, as would any number outside 1 to 8.
        default:
            return {r.left, cy};
    }
}

}  // namespace

// Places the tiled content by adding the shift and margin to the negated extent origin, and
// returns an empty default rectangle without layout options. With a shift of 5, a left margin of
// 1, an extent left of 2 and a content width of 20, it spans 4 to 24 across.
CDRect CQVChart::GetTilingRect()
{
    if (GetLayoutOptions(false) == nullptr) {
        return {};
    }
    const LayoutOptions& options = *GetLayoutOptions(false);
    const CDSize content = GetTilingContentSize();
    const double left = m_shift.x + options.margins.left - m_extent.left;
    const double top = m_shift.y + options.margins.top - m_extent.top;
    return {left, top, left + content.cx, top + content.cy};
}

// Draws the frames and dividers around the title and headers first, then the sheet boundaries,
// which only the two tiled layout kinds have. All of it goes through the two lambdas below, which
// choose between clamped device pixels and chart units.
void CQVChart::DrawPageGuides(CGraphics& g, ChartDrawContext* context)
{
    // The flag only overrides the ShowsPageGuides test: off-screen drawing and a hidden selection
    // still suppress the guides.
    const bool frameOnly = context != nullptr && context->pageFrameOnly;
    if (!ShowsPageGuides() && !frameOnly) {
        return;
    }
    if (context != nullptr && (context->offScreen || context->hideSelection)) {
        return;
    }
    qvplatform::SmoothingScope smoothing(g, qvplatform::kLineSmoothingMode);
    // Width 0 makes a cosmetic pen, which stays one device pixel wide at any zoom.
    QPen pen(Qt::black, 0, Qt::DotLine);
    const CDRect area = GetPageAreaRect(0);
    const bool large = area.Width() > kLargePage || area.Height() > kLargePage;
    std::optional<QRect> clip;
    // A client area of 800 by 600 gives a clip from (-2, -2) that is 804 by 604, so a guide
    // clamped to it falls just outside the view. Large pages, or a missing view, leave the clip
    // unset.
    if (!large && context != nullptr && context->view != nullptr) {
        const QSize client = context->view->GetClientSize();
        clip = QRect(-kClientGrowth, -kClientGrowth, client.width() + 2 * kClientGrowth,
                     client.height() + 2 * kClientGrowth);
    }
    // Points into the local optional, so it is valid only within this call; null means no
    // clamping.
    const QRect* deviceClip = clip ? &*clip : nullptr;
    QPainter& painter = g.Painter();
    const auto rect = [&](const CDRect& r) {
        if (!large) {
            DrawDeviceRectangle(g, pen, r, deviceClip);
            return;
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.ToRectF());
    };
    const auto line = [&](double x1, double y1, double x2, double y2) {
        if (!large) {
            DrawDeviceLine(g, pen, {x1, y1}, {x2, y2}, deviceClip);
            return;
        }
        painter.setPen(pen);
        painter.drawLine(QLineF(x1, y1, x2, y2));
    };

    CDRect t;
    m_title.GetRect(t);
    rect({area.left, area.top, area.right, t.bottom});
    line(t.left, t.top, t.right, t.top);
    // Reused for headers 0, 2 and 5 in turn, so each line must be drawn before the next GetRect
    // overwrites it.
    CDRect h;
    m_headers[0].GetRect(h);
    line(h.right, h.top, h.right, h.bottom);
    m_headers[2].GetRect(h);
    line(h.left, h.top, h.left, h.bottom);
    CDRect f;
    m_headers[3].GetRect(f);
    rect({area.left, f.top, area.right, area.bottom});
    line(f.right, f.top, f.right, f.bottom);
    m_headers[5].GetRect(h);
    line(h.left, h.top, h.left, h.bottom);

    const LayoutOptions* options = GetLayoutOptions(false);
    if (options == nullptr || (options->kind != LayoutOptions::kTiledAtScale &&
                               options->kind != LayoutOptions::kTiledToFit)) {
        return;
    }
    // Counts below 1 are raised to 1, and a single column or row has no inner boundary, so its
    // loop draws nothing.
    const int columns = std::max(options->columns, 1);
    const int rows = std::max(options->rows, 1);
    const CDSize sheet = options->GetPrintableSize();
    const CDSize content = GetTilingContentSize();
    const double gap = options->overlap;
    const STileFit fit = TileFitOf(*options, content);
    const double scale = fit.scale;
    const CDPoint centring = TileCentringOf(*options, fit, sheet, content);
    const double cx = centring.x;
    const double cy = centring.y;
    const CDRect tiling = GetTilingRect();
    rect(tiling);
    // Sheet sizes and the overlap are divided by the scale to get chart units. With a sheet width
    // of 8, an overlap of 1, a scale of 0.5 and a start at 0, the lines fall at 16 and 14, then at
    // 30 and 28. Each pair bounds the strip that two neighbouring sheets share, and x ends on the
    // left edge of the next sheet.
    double x = tiling.left - cx / scale;
    for (int i = 1; i < columns; ++i) {
        x += sheet.cx / scale;
        line(x, tiling.top, x, tiling.bottom);
        // Without an overlap both lines would coincide, so only one is drawn.
        if (gap != 0.0) {
            x -= gap / scale;
            line(x, tiling.top, x, tiling.bottom);
        }
    }
    // Rows follow the same stepping as the columns, with horizontal lines across the tiled area.
    double y = tiling.top - cy / scale;
    for (int i = 1; i < rows; ++i) {
        y += sheet.cy / scale;
        line(tiling.left, y, tiling.right, y);
        if (gap != 0.0) {
            y -= gap / scale;
            line(tiling.left, y, tiling.right, y);
        }
    }
}

void CQVChart::DrawGrid(CGraphics& g, ChartDrawContext* context)
{
    if (context != nullptr && (context->offScreen || context->hideSelection)) {
        return;
    }
    if (!ProjectGridOn(GetChartData())) {
        return;
    }
    // Without a view the grid falls back to inches at a zoom of 1.
    IChartDrawView* view = context != nullptr ? context->view : nullptr;
    const bool inches = view == nullptr || view->MeasuresInInches();
    const double zoom = view != nullptr ? view->GetZoomFactor() : 1.0;
    CDRect page;
    GetPageRect(page, 0);
    page.Normalize();
    // The corner is kept before the page is cut down to the visible part, so that grid lines stay
    // anchored to the page and do not shift as the clip moves.
    const CDPoint origin{page.left, page.top};
    // Only what is in sight: a page the clip does not meet keeps its own bounds.
    const QRectF visible = g.GetClipBounds().intersected(page.ToRectF());
    if (!visible.isEmpty()) {
        page = {visible.left(), visible.top(), visible.right(), visible.bottom()};
    }
    // From here the rectangle is relative to the page corner, so line indices count from that
    // corner; the origin is added back when drawing.
    page.Offset(-origin.x, -origin.y);
    const SGridSpacing grid = GridSpacingOf(inches, zoom);
    const double s = grid.spacing;
    // Written as a negation so that a spacing that is not a number is refused along with zero and
    // negative ones, before anything is divided by it.
    if (!(s > 0) || (page.Width() / s) > kMaxGridLines || (page.Height() / s) > kMaxGridLines) {
        return;
    }
    // At least 1, because the line index is taken modulo this value.
    const int major = std::max(grid.major, 1);
    const QColor colour = QColor::fromRgb(kGridColour);
    const QPen solid(colour, 0);
    QPen dotted(QBrush(colour), 1, Qt::DotLine, Qt::FlatCap);
    const QTransform toDevice = g.GetDeviceTransform();
    const auto pixel = [&](double x, double y) {
        const QPointF d = toDevice.map(QPointF(x, y));
        // Rounds to the nearest pixel with halves going up, also left of zero, where a plain cast
        // would truncate towards zero: -1.7 becomes -2, not -1.
        return QPoint(static_cast<int>(std::floor(d.x() + 0.5)),
                      static_cast<int>(std::floor(d.y() + 0.5)));
    };
    QPainter& painter = g.Painter();
    painter.save();
    // The points are already mapped to device pixels by the lambda, so the painter must not
    // transform them again. The save and restore around the loops give the caller its transform
    // and hints back.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto draw = [&](long long i, QPoint a, QPoint b) {
        painter.setPen(i % major == 0 ? solid : dotted);
        painter.drawLine(a, b);
    };
    // Starts at the last grid line at or before the visible edge: a left of 2.6 with a spacing of
    // 0.5 gives index 5, at 2.5. Multiplying the index avoids the rounding drift of repeated
    // addition. A line exactly on the right edge is not drawn.
    for (auto i = static_cast<long long>(page.left / s); static_cast<double>(i) < page.right / s;
         ++i) {
        const double x = static_cast<double>(i) * s + origin.x;
        draw(i, pixel(x, page.top + origin.y), pixel(x, page.bottom + origin.y));
    }
    for (auto j = static_cast<long long>(page.top / s); static_cast<double>(j) < page.bottom / s;
         ++j) {
        const double y = static_cast<double>(j) * s + origin.y;
        draw(j, pixel(page.left + origin.x, y), pixel(page.right + origin.x, y));
    }
    painter.restore();
}

// Paints the tint or hatch for the mark's kind first and the handles over it. The element may be
// null: a line then runs between the corners of the mark's rectangle, and the size test for
// handles is skipped.
void CQVChart::DrawSelectionMark(CGraphics& g, ChartDrawContext* context, CQVElement* element,
                                 const SelectionMark& mark)
{
    bool handles = true;
    // A selection in another mode turns handles off; a mark without a selection keeps them.
    if (mark.selection != nullptr) {
        const int mode = mark.selection->GetMode();
        if (mode != CQVSelection::kModeElements && mode != CQVSelection::kModeEditingPicture) {
            handles = false;
        }
    }
    if (mark.handleMode == SelectionMark::kNoHandles) {
        handles = false;
    }
    const QColor handleFill = mark.primary ? QColor(Qt::white) : QColor::fromRgb(kOtherHandleFill);
    CDRect r = mark.rect;
    const double z = context != nullptr ? context->scale : 1.0;
    qvplatform::SmoothingScope smoothing(g, qvplatform::kLineSmoothingMode);
    QPainter& painter = g.Painter();
    const QColor tint = QColor::fromRgba(mark.primary ? kPrimaryTint : kOtherTint);
    const bool isLine =
        mark.kind == SelectionMark::kLine || mark.kind == SelectionMark::kOtherColourLine;
    switch (mark.kind) {
        case SelectionMark::kTintedArea:
            painter.fillRect(r.ToRectF().normalized(), tint);
            break;
        case SelectionMark::kTintedArea2:
            painter.fillRect(r.ToRectF().normalized(), QColor::fromRgba(kPrimaryTint));
            break;
        case SelectionMark::kLine:
        case SelectionMark::kOtherColourLine: {
            // A hatch over the line's own colour.
            QPen under(ColourFromRef(mark.lineColour), mark.lineWidth);
            // The hatch contrasts with the line's own colour, so the mark shows on both bright and
            // dark lines.
            const QColor hatch = IsBrightColour(mark.lineColour) ? Qt::black : Qt::white;
            QPen over(QBrush(hatch, Qt::DiagCrossPattern), mark.lineWidth);
            QPolygonF points;
            // Auxiliary lines are traced through all their points; other elements get the straight
            // line from left, top to right, bottom.
            if (auto* aux = dynamic_cast<CQVAuxLine*>(element)) {
                for (const CDPoint& p : aux->GetPoints()) {
                    points << QPointF(p.x, p.y);
                }
            } else {
                points << QPointF(r.left, r.top) << QPointF(r.right, r.bottom);
            }
            // The order matters: the hatch has to go over the solid colour to be seen.
            for (const QPen& pen : {under, over}) {
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPolyline(points);
            }
            break;
        }
        case SelectionMark::kOutline:
            // An outlined element is marked by its handles; the tint stands in for them only when
            // they are off.
            if (handles) {
                break;
            }
            // This branch needs handles turned off by the selection's mode. A mark that itself
            // asks for none gets the plain rectangle below.
            if (auto* box = dynamic_cast<CQVGroupBox*>(element);
                box != nullptr && box->GetKind() == ekBox &&
                mark.handleMode != SelectionMark::kNoHandles) {
                // Only the inside of the box's own shape is tinted.
                qvplatform::CGraphicsStateScope state(g);
                const CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*box, false);
                QPainterPath outline;
                AddShapeOutlineByKind(style.shape, r.ToRectF().normalized(), outline,
                                      g.GetPageUnit());
                // Intersecting keeps whatever clip was already in force, and the state scope above
                // undoes the change at the end of this block.
                g.SetClip(outline, qvplatform::kClipIntersect);
                painter.fillRect(r.ToRectF().normalized(), tint);
            } else {
                painter.fillRect(r.ToRectF().normalized(), tint);
            }
            break;
        default:
            break;
    }
    if (!handles) {
        return;
    }
    // Device pixels per chart unit: 96 dpi at a scale of 2 gives 192, so a handle reaches 3 / 192
    // = 0.015625 units from its point and keeps its size on screen at any zoom.
    const double dpiX = g.GetDpiX() * z;
    const double dpiY = g.GetDpiY() * z;
    if (element != nullptr) {
        CDRect e;
        element->GetRect(e);
        const double w = std::fabs(e.Width()) * dpiX;
        const double h = std::fabs(e.Height()) * dpiY;
        // A line loses its handles only when both sides are small, since a level line has no
        // height: 100 by 0 pixels keeps them. A shape loses them when either side is small, as at
        // 100 by 10.
        if (isLine ? (w < kMinLineForHandles && h < kMinLineForHandles)
                   : (w < kMinShapeForHandles || h < kMinShapeForHandles)) {
            return;
        }
    }
    const double hx = kHandleHalf / dpiX;
    const double hy = kHandleHalf / dpiY;
    const QPen outline(
        mark.kind == SelectionMark::kOtherColourLine ? QColor(255, 0, 0) : QColor(Qt::black), 0);
    for (int k = 1; k <= 8; ++k) {
        // Lines get handles only at points 1 and 5, the opposite corners where a straight line's
        // ends lie.
        if (isLine && k != 1 && k != 5) {
            continue;
        }
        const QPointF p = HandlePoint(r, k);
        const QRectF handle(p.x() - hx, p.y() - hy, 2 * hx, 2 * hy);
        painter.fillRect(handle, handleFill);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(handle);
    }
}

}  // namespace ywx

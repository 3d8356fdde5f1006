/*
 * Keeps the path, crossings and label of a line between two boxes, and draws and hit-tests it.
 * ResolveEnds looks up the two boxes and settles the sides they are left from, RebuildPath turns
 * that into points and bounds, and drawing and hit tests read the result, so the ends have to be
 * resolved before the path is rebuilt. Crossings are held as plain rectangles followed by places
 * in a shared source, and the rectangles of those places are worked out only when somebody asks
 * for them. Draw uses the crossings recorded by then to decide which stretches are faded.
 */
#include "scene/CQVAuxLine.h"

#include <QPainterPath>
#include <QRectF>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "platform/graphics/CGraphics.h"
#include "scene/AuxLineRouting.h"
#include "scene/CEdgeIndex.h"
#include "scene/CQVChart.h"
#include "scene/CQVLineLabel.h"
#include "scene/ChartDrawContext.h"
#include "scene/LinePainter.h"
#include "scene/SelectionMark.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

// Chart units are inches, so this is one point. It stands in when there is no model or the style
// brings no width.
constexpr double kDefaultLineWidth = 1.0 / 72;
// The thinnest a line is for hitting it.
constexpr double kMinHitHalfWidth = 1.0 / 72;
// Half the side of the square around an end that counts as its handle. HitHandle converts it to
// chart units.
constexpr int kHandlePixels = 3;
constexpr uint8_t kFullAlpha = 255;
constexpr uint8_t kDimmedAlpha = 128;
// Segment orientations of the hit test.
constexpr int kOrientationHorizontal = 1;
constexpr int kOrientationVertical = 2;
// The box walk that finds an end's box: hidden, collapsed and inner boxes too.
constexpr int kEndWalkFlags = kWalkHidden | kWalkCollapsed | kWalkInner;

// The normalized rectangle of two points grown by h.
CDRect SegmentArea(const CDPoint& a, const CDPoint& b, double h)
{
    // The points come in path order, which may run right to left, so the rectangle is normalized
    // before it grows. With a (3, 1), b (1, 1) and h 0.1 the area is 0.9 to 3.1 across and 0.9 to
    // 1.1 down; without the growth a straight segment would have no area to hit.
    CDRect area(a.x, a.y, b.x, b.y);
    area.Normalize();
    area.Inflate(h, h);
    return area;
}

// The line before or after this one in the chart's list, the list taken as a ring; null when the
// line is not in it.
CQVElement* CyclicNeighbour(CQVChart* chart, const CQVAuxLine* line, bool next)
{
    if (chart == nullptr) {
        return nullptr;
    }
    CQVAuxLineList& lines = chart->GetAuxLines();
    const auto it = std::find(lines.begin(), lines.end(), line);
    if (it == lines.end()) {
        return nullptr;
    }
    // The line was found, so the list is not empty here and has a head and a tail. A line alone in
    // the list is its own neighbour both ways.
    if (next) {
        const auto after = std::next(it);
        return after == lines.end() ? lines.GetHead() : *after;
    }
    return it == lines.begin() ? lines.GetTail() : *std::prev(it);
}

}  // namespace

CQVAuxLine::CQVAuxLine(XChAuxLine* model, CQVChart* chart) : CQVElement(chart), m_model(model)
{
    // Runs in the body because it reads the model pointer and the chart, which the initializers
    // set, and hands this line to the label.
    MakeLabel();
}

// The count is raised before it is returned, so the first stamp is 1 and 0 stays free for a line
// whose crossings were never touched.
uint64_t CQVAuxLine::NextCrossingsStamp()
{
    // Layout and painting run on one thread at a time, but a stamp must never repeat.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Defined here rather than in the header, where the label's class is only declared: the unique_ptr
// needs the full type to delete it.
CQVAuxLine::~CQVAuxLine() = default;

// ---- Crossings ----

void CQVAuxLine::ClearCrossings()
{
    m_crossings.clear();
    m_crossingPlaces.clear();
    m_crossingSource.reset();
    // A new stamp even when there was nothing to forget: a pass that remembers the old one must
    // not take the emptied list for its own.
    m_crossingsStamp = NextCrossingsStamp();
}

void CQVAuxLine::AddCrossingPlace(const std::shared_ptr<const SCrossingSource>& source,
                                  uint32_t place)
{
    m_crossingsStamp = NextCrossingsStamp();
    if (m_crossingSource != source) {
        // Places mean something only in the source they came from. They are spelled out while the
        // old source is still set; swapping first would look them up in the wrong pass.
        SpellOutCrossings();
        m_crossingSource = source;
    }
    // Places are neither sorted nor compared, so a place added twice yields its crossings twice.
    m_crossingPlaces.push_back(place);
}

// A cheap test that may err only towards false, which sends Draw the long way round. Listed
// rectangles are tested themselves; for places the line's own legs are tested instead, as no
// crossing is larger than its leg. A line without crossings gives true.
bool CQVAuxLine::AreAllCrossingsUnseen(const CUnseenCuts& unseen) const
{
    for (const CDRect& r : m_crossings) {
        if (!unseen.IsUnseen(r.ToRectF().normalized())) {
            return false;
        }
    }
    if (m_crossingPlaces.empty()) {
        return true;
    }
    const SCrossingSource& source = *m_crossingSource;
    const std::vector<uint32_t>& starts = source.legStart;
    for (const uint32_t place : m_crossingPlaces) {
        // A place needs its own start and the next one. With legStart {0, 5, 9}, place 1 owns legs
        // 5 to 8, while place 2 has no end entry and gives false; an empty legStart gives false
        // for every place. The cast keeps place + 1 from wrapping around at the largest 32-bit
        // value.
        if (static_cast<size_t>(place) + 1 >= starts.size() ||
            starts[place + 1] > source.legs.size()) {
            return false;
        }
        for (uint32_t leg = starts[place]; leg < starts[place + 1]; ++leg) {
            // A crossing is the common part, with an area, of the leg and another rectangle:
            // within the leg's edges when the leg has them in order (not a number fails).
            const CDRect& own = source.legs[leg];
            if (!(own.left <= own.right && own.top <= own.bottom) ||
                !unseen.IsUnseen(own.ToRectF())) {
                return false;
            }
        }
    }
    return true;
}

// Changes only the form in which the crossings are held, not the rectangles or their order. That
// is why it can be const over mutable members and leaves the stamp alone.
void CQVAuxLine::SpellOutCrossings() const
{
    if (m_crossingPlaces.empty()) {
        m_crossingSource.reset();
        return;
    }
    // ForEachCrossing walks m_crossings itself, so the rectangles are gathered aside and swapped
    // in afterwards; adding to the list during the walk would invalidate its iterators.
    std::vector<CDRect> all;
    ForEachCrossing([&all](const CDRect& r) { all.push_back(r); });
    m_crossings.swap(all);
    m_crossingPlaces.clear();
    // Clearing alone keeps the capacity, which can be large for a line that took part in many
    // places.
    m_crossingPlaces.shrink_to_fit();
    m_crossingSource.reset();
}

XObj* CQVAuxLine::GetData() const
{
    return m_model.Get();
}

// ---- Styles ----

bool CQVAuxLine::GetLineStyle(CLineStyle& style) const
{
    if (m_model.IsNull()) {
        // An empty mask tells the caller that no field was filled in.
        style.mask = 0;
        return false;
    }
    return m_model->GetLineStyle(style);
}

double CQVAuxLine::GetLineWidth() const
{
    if (m_model.IsNull()) {
        return kDefaultLineWidth;
    }
    CLineStyle style(CLineStyle::kMaskWidth);
    // The call can succeed without bringing a width, so the mask is checked again afterwards.
    if (!m_model->GetLineStyle(style) || (style.mask & CLineStyle::kMaskWidth) == 0) {
        return kDefaultLineWidth;
    }
    return style.width;
}

double CQVAuxLine::HitHalfWidth() const
{
    // A width of 1/72 has a half of 1/144, which is raised to 1/72; a width of 0.1 keeps its half
    // of 0.05.
    const double half = GetLineWidth() / 2;
    // A width that is not a number would make every hit test fail.
    return std::isfinite(half) ? std::max(half, kMinHitHalfWidth) : kMinHitHalfWidth;
}

// ---- Ends ----

bool CQVAuxLine::EndsShown() const
{
    // Looks at collapsed ancestors only and leaves a box's own hidden state to HasValidEnds.
    // ContainsPoint, IsInsideRect and HitHandle rest on this test, Draw on the stricter one.
    return m_fromBox != nullptr && m_toBox != nullptr && m_fromBox->AreAncestorsExpanded() &&
           m_toBox->AreAncestorsExpanded();
}

bool CQVAuxLine::HasValidEnds() const
{
    // EndsShown comes first because it also rules out null boxes before they are asked whether
    // they are hidden.
    return EndsShown() && !m_fromBox->IsHidden() && !m_toBox->IsHidden();
}

bool CQVAuxLine::TouchesFreeFormBranch() const
{
    return m_fromBox != nullptr && m_toBox != nullptr &&
           (m_fromBox->IsInFreeFormBranch() || m_toBox->IsInFreeFormBranch());
}

// The position is set only together with the box, so an end has either both or neither.
// DropStaleEnds relies on that when it looks the box up again by its position.
CQVBox* CQVAuxLine::ResolveEndBox(XObj* end, XChPosition* root, const XChPosition*& position) const
{
    position = nullptr;
    if (m_chart == nullptr) {
        return nullptr;
    }
    XChPosition* found = FindAuxEndPosition(root, end);
    if (found == nullptr) {
        return nullptr;
    }
    auto* box = dynamic_cast<CQVBox*>(m_chart->FindBoxByPosition(found, kEndWalkFlags));
    // The walk takes in collapsed boxes as well, so a box found may still lie under a collapsed
    // ancestor and is turned down here.
    if (box == nullptr || !box->AreAncestorsExpanded()) {
        return nullptr;
    }
    position = found;
    return box;
}

void CQVAuxLine::DropStaleEnds()
{
    const auto stale = [this](CQVBox* box, const XChPosition* position) {
        // The old box may no longer exist, so it is compared by address and not read. Without a
        // chart any box still set is stale.
        return box != nullptr &&
               (m_chart == nullptr || m_chart->FindBoxByPosition(position, kEndWalkFlags) != box);
    };
    // One stale end drops both, since the line can be neither routed nor shown with a single end.
    if (stale(m_fromBox, m_fromPosition) || stale(m_toBox, m_toPosition)) {
        m_fromBox = nullptr;
        m_toBox = nullptr;
        m_fromPosition = nullptr;
        m_toPosition = nullptr;
    }
}

bool CQVAuxLine::RunBuilder(bool build, AuxLinePath& path, int32_t routing)
{
    if (routing == kAuxRouteUnderBoxes) {
        CUnderBoxBuilder builder(*this, path);
        return build ? builder.Build() : builder.SettleSides();
    }
    // Takes every kind but the one above, including a custom route whose stored offsets led to no
    // path.
    CAroundBoxBuilder builder(*this, path);
    return build ? builder.Build() : builder.SettleSides();
}

void CQVAuxLine::ResolveEnds()
{
    if (m_model.IsNull()) {
        return;
    }
    CAuxLineStyle style(CAuxLineStyle::kAllFieldsMask);
    m_model->GetAuxLineStyle(style);
    // Both ends are looked up under the same root, which costs a search of its own.
    XChPosition* const root = m_chart != nullptr ? AuxEndRoot(*m_chart) : nullptr;
    // Both ends are looked up even when the first fails, so neither keeps a box from an earlier
    // call.
    m_fromBox = ResolveEndBox(style.positionOne.Get(), root, m_fromPosition);
    m_toBox = ResolveEndBox(style.positionTwo.Get(), root, m_toPosition);
    if (m_fromBox == nullptr || m_toBox == nullptr) {
        return;
    }
    // The router is handed the line itself, so the label is measured first and its size is current
    // whatever the router asks for.
    MeasureLabel();
    // Set before the router runs, because it receives no sides as arguments and can find them only
    // through the line.
    m_fromSide = style.edgeOne;
    m_toSide = style.edgeTwo;
    // Only the sides matter in this call; the path is scratch space and is dropped.
    AuxLinePath path{};
    RunBuilder(false, path, style.auxMode);
}

void CQVAuxLine::RebuildPath()
{
    // Emptied up front and filled again only by SetPath, so each early return leaves default
    // bounds. The points, in contrast, survive a return for missing ends.
    m_bounds = CDRect();
    if (m_fromBox == nullptr || m_toBox == nullptr) {
        return;
    }
    CAuxLineStyle style(CAuxLineStyle::kAllFieldsMask);
    if (!m_model.IsNull()) {
        m_model->GetAuxLineStyle(style);
    }
    MeasureLabel();
    AuxLinePath path{};
    bool routed = false;
    if (style.auxMode == kAuxRouteCustom) {
        const QList<double>& stored = style.auxDisplacement.Doubles();
        const std::vector<double> offsets(stored.begin(), stored.end());
        routed = CustomRoute(m_fromBox, m_fromSide, m_toBox, m_toSide, &path, &offsets);
    }
    // Reached for the other routing kinds and for a custom route that was refused; in the latter
    // case RunBuilder takes the route around the boxes.
    if (!routed) {
        routed = RunBuilder(true, path, style.auxMode);
    }
    if (!routed) {
        // No router found a path: the line shows none rather than a made-up one.
        m_points.clear();
        return;
    }
    SetPath(path);
    // Comes after SetPath because the label is placed on the points just stored.
    PlaceLabel();
}

void CQVAuxLine::SetPath(const AuxLinePath& path)
{
    m_points.assign(path.begin(), path.end());
    // Starts from the first point, so that the bounds come from the path alone.
    CDRect bounds(path[0].x, path[0].y, path[0].x, path[0].y);
    for (const CDPoint& p : path) {
        bounds.UnionWith(CDRect(p.x, p.y, p.x, p.y));
    }
    // A path from (1, 2) to (4, 3) gets the bounds 0.5 to 4.5 across and 1.5 to 3.5 down. Draw
    // skips the line when these bounds are out of view, so they must reach beyond the bare path.
    bounds.Inflate(kBoundsMargin, kBoundsMargin);
    m_bounds = bounds;
}

void CQVAuxLine::Offset(double dx, double dy)
{
    for (CDPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    if (m_label != nullptr) {
        m_label->OffsetBy(CDPoint(dx, dy));
    }
    // A shift keeps the shape, so the bounds move along without being gathered again.
    m_bounds.Offset(dx, dy);
}

bool CQVAuxLine::GetInnerSegment(int index, double& min, double& max, bool& horizontal, CDPoint& p1,
                                 CDPoint& p2) const
{
    // The first and the last segment end on a box: they are not inner.
    const int segments = static_cast<int>(m_points.size()) - 1;
    // Six points make five segments, 0 to 4, of which 1, 2 and 3 pass. An empty path counts as -1
    // segments and lets no index through.
    if (index < 1 || index >= segments - 1) {
        return false;
    }
    p1 = m_points[static_cast<size_t>(index)];
    p2 = m_points[static_cast<size_t>(index) + 1];
    // No limit is worked out here; the range handed back is in effect unbounded.
    min = -1e38;
    max = 1e38;
    horizontal = !IsMoreVertical(p1, p2);
    return true;
}

void CQVAuxLine::CollectDrawPoints(std::vector<CDPoint>& points) const
{
    points.clear();
    if (m_points.size() < std::tuple_size_v<AuxLinePath>) {
        return;
    }
    points.push_back(m_points.front());
    // Each point is compared with its direct predecessor in the path, so A A B C C D becomes A B C
    // D. The first point is kept in any case, and an empty result therefore means an unrouted
    // line.
    for (size_t i = 1; i < m_points.size(); ++i) {
        if (IsDifferentPoint(m_points[i], m_points[i - 1])) {
            points.push_back(m_points[i]);
        }
    }
}

// ---- Element operations ----

bool CQVAuxLine::GetSelectionMark(SelectionMark& mark) const
{
    if (m_points.size() < 2) {
        return false;
    }
    CLineStyle style(CLineStyle::kAllFieldsMask);
    GetLineStyle(style);
    mark.kind = kMarkKind;
    // Left and top hold the start, right and bottom the end, without normalizing, so the mark can
    // tell the two apart.
    mark.rect =
        CDRect(m_points.front().x, m_points.front().y, m_points.back().x, m_points.back().y);
    mark.lineWidth = style.width;
    mark.lineColour = style.color;
    return true;
}

bool CQVAuxLine::ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/)
{
    if (!EndsShown()) {
        return false;
    }
    const double h = HitHalfWidth();
    // Written as i + 1 < size because size - 1 would wrap around for an empty path.
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        if (SegmentArea(m_points[i], m_points[i + 1], h).PtInRect(point)) {
            return true;
        }
    }
    return false;
}

bool CQVAuxLine::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    if (!EndsShown()) {
        return false;
    }
    // The corners count as well as the ends: a line whose boxes lie in the rectangle but whose
    // route leaves it is not inside.
    return std::all_of(m_points.begin(), m_points.end(),
                       [&rect](const CDPoint& p) { return rect.PtInRect(p); });
}

int CQVAuxLine::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!EndsShown() || !m_selected || context == nullptr || context->view == nullptr ||
        m_points.size() < 2) {
        return 0;
    }
    // Converting from pixels keeps the handle the same size on the screen at any zoom; at 96
    // pixels per unit it reaches about 0.031 units.
    const double t = context->DeviceToChart(kHandlePixels, kHandlePixels).x;
    const auto near = [&](const CDPoint& handle) {
        return std::fabs(point.x - handle.x) <= t && std::fabs(point.y - handle.y) <= t;
    };
    // The start is tested first and wins when both ends are within reach.
    if (near(m_points.front())) {
        return kHandleStart;
    }
    return near(m_points.back()) ? kHandleEnd : 0;
}

// Takes the handle code that HitHandle gives as mode. For the two handles the end's index is
// returned without looking at the point; otherwise the segments are searched. The result is never
// null: pointIndex stays -1 when no segment is near.
std::unique_ptr<CElHitTestInfo> CQVAuxLine::HitTest(const CDPoint& point, int mode,
                                                    ChartDrawContext* /*context*/)
{
    auto info = std::make_unique<CAuxLineHitTestInfo>(mode == 0 ? kHitPartAuxLine : mode);
    if (mode == kHandleStart) {
        info->pointIndex = 0;
        return info;
    }
    if (mode == kHandleEnd) {
        info->pointIndex = static_cast<int>(m_points.size()) - 1;
        return info;
    }
    const double h = HitHalfWidth();
    const size_t segments = m_points.size() > 1 ? m_points.size() - 1 : 0;
    // Matches neither orientation, so the first segment counts as a turn.
    int previous = 0;
    for (size_t i = 0; i < segments; ++i) {
        const CDPoint& a = m_points[i];
        const CDPoint& b = m_points[i + 1];
        const int orientation =
            IsMoreVertical(a, b) ? kOrientationVertical : kOrientationHorizontal;
        // The areas of neighbouring segments overlap at a corner, where the earlier segment wins.
        if (SegmentArea(a, b, h).PtInRect(point)) {
            info->pointIndex = static_cast<int>(i);
            // The last segment is never inner, nor is one that runs on in the direction of the one
            // before it.
            info->inner = previous != orientation && i + 1 < segments;
            return info;
        }
        previous = orientation;
    }
    return info;
}

// Called once for each pass of the chart: the label pass draws only the label, the shadow pass
// only the shadow, and any other pass, or a null context, the line itself.
void CQVAuxLine::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (!HasValidEnds() || !g.IsVisible(m_bounds.ToRectF())) {
        return;
    }
    if (context != nullptr && context->pass == kPassAuxLineLabels) {
        if (CQVElement* label = GetLabel()) {
            label->Draw(g, context);
        }
        return;
    }
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    const bool hasShadow = !m_model.IsNull() && m_model->GetLineShadow(shadow);
    CLineStyle style(CLineStyle::kAllFieldsMask);
    GetLineStyle(style);
    std::vector<CDPoint> points;
    CollectDrawPoints(points);
    if (points.empty()) {
        return;
    }
    const CShadowStyle* shadowStyle = hasShadow ? &shadow : nullptr;
    if (context != nullptr && context->pass == kPassShadows) {
        DrawPolyline(g, context, points, style, shadowStyle, kLineDrawShadow, kFullAlpha);
        return;
    }
    // Crossings too thin to show on the screen are drawn as the rest of the line.
    const CUnseenCuts unseen(g, context);
    std::vector<QRectF> crossings;
    // Far zoomed out a long line crosses thousands of boxes and lines, all too thin to show:
    // its own legs tell so without finding them.
    if (!AreAllCrossingsUnseen(unseen)) {
        crossings.reserve(m_crossings.size());
        ForEachCrossing([&](const CDRect& r) {
            const QRectF crossing = r.ToRectF().normalized();
            if (!unseen.IsUnseen(crossing)) {
                crossings.push_back(crossing);
            }
        });
    }
    // Holds when there are no crossings and also when all of them are too thin, and saves the
    // clipping below in both cases.
    if (crossings.empty()) {
        DrawPolyline(g, context, points, style, shadowStyle, kLineDrawLine, kFullAlpha);
        return;
    }
    // The stretches inside crossings are drawn faded, the rest solid.
    qvplatform::CGraphicsStateScope state(g);
    {
        // This inner scope takes its clip off again before the crossings are cut out below; with
        // both clips in force nothing would be left to draw.
        qvplatform::CGraphicsStateScope clip(g);
        g.IntersectRects(crossings);
        DrawPolyline(g, context, points, style, shadowStyle, kLineDrawLine, kDimmedAlpha);
    }
    // Every crossing cut out at once: one clip, however many crossings there are.
    // The line draws nothing beyond its points' reach, so the clip may end there.
    CDRect extent(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CDPoint& p : points) {
        extent.UnionWith(CDRect(p.x, p.y, p.x, p.y));
    }
    // Arrowheads reach further than the stroke, so the margin has to know of them; too small a
    // margin would let the clip cut them off.
    const bool capped = style.startArrow.kind != CArrowFormat::kArrowNone ||
                        style.endArrow.kind != CArrowFormat::kArrowNone;
    const double margin = LineInkMargin(g, style.width, capped);
    extent.Inflate(margin, margin);
    const QRectF reach = extent.ToRectF().normalized();
    g.ExcludeRects(crossings, &reach);
    DrawPolyline(g, context, points, style, shadowStyle, kLineDrawLine, kFullAlpha);
}

CDRect& CQVAuxLine::GetRect(CDRect& rect) const
{
    rect = m_bounds;
    return rect;
}

CQVElement* CQVAuxLine::GetPrevious() const
{
    return CyclicNeighbour(m_chart, this, false);
}

CQVElement* CQVAuxLine::GetNext() const
{
    return CyclicNeighbour(m_chart, this, true);
}

// ---- Label ----

CQVElement* CQVAuxLine::GetLabel() const
{
    return m_label.get();
}

void CQVAuxLine::MakeLabel()
{
    if (m_model.IsNull()) {
        return;
    }
    XPtr<XIterator> drawings;
    m_model->GetDrawings(drawings);
    if (drawings.IsNull()) {
        return;
    }
    drawings->Reset();
    XPtr<XObj> item;
    XChDrawing* found = nullptr;
    while (found == nullptr && drawings->Next(item)) {
        auto* drawing = dynamic_cast<XChDrawing*>(item.Get());
        if (drawing != nullptr && drawing->GetDrawingType() == kDrawingLineLabel) {
            // Ends the loop before Next replaces item, so item goes on holding the drawing this
            // raw pointer refers to.
            found = drawing;
        }
    }
    if (found == nullptr) {
        return;
    }
    // The label is made even without a chart; only measuring it and noting its size need one.
    m_label = std::make_unique<CQVAuxLineLabel>(found, this, m_chart);
    if (m_chart == nullptr) {
        return;
    }
    m_chart->SetHasAuxLineLabels(true);
    // Has to precede GetOuterRect, whose size is passed on below.
    m_label->Measure();
    CDRect outer;
    m_label->GetOuterRect(outer);
    const CDPoint size(outer.Width(), outer.Height());
    CAuxLineStyle style(CAuxLineStyle::kAllFieldsMask);
    if (!m_model->GetAuxLineStyle(style)) {
        return;
    }
    XChPosition* position = FindAuxEndPosition(*m_chart, style.positionTwo.Get());
    if (position == nullptr) {
        return;
    }
    m_chart->NoteAuxLabelSize(false, position->GetId(), size);
    XPtr<XObj> linked;
    // The linked position gets the same size, with the flag telling it from the line's own end.
    if (position->GetLinkedPosition(0, linked) && !linked.IsNull()) {
        if (auto* other = dynamic_cast<XChPosition*>(linked.Get())) {
            m_chart->NoteAuxLabelSize(true, other->GetId(), size);
        }
    }
}

void CQVAuxLine::MeasureLabel()
{
    if (m_label != nullptr) {
        m_label->Measure();
    }
}

void CQVAuxLine::PlaceLabel()
{
    if (m_label != nullptr) {
        m_label->Recalc();
    }
}

}  // namespace ywx

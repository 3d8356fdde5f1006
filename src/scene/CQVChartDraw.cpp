// The chart's painting: the fixed order of page background, free objects, page elements, the box
// tree in its passes with lines and labels, comments, marks and guides.

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/XProjectMode.h"
#include "entities/CSubChart.h"
#include "entities/XChConnector.h"
#include "entities/XChDrawing.h"
#include "layout/ChartReadScope.h"
#include "model/ChartHelpers.h"
#include "model/ModelSupport.h"
#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/CQVSelection.h"
#include "scene/CQVShape.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPaintSupport.h"
#include "scene/DeviceLineCuts.h"
#include "scene/GdiLineOutput.h"
#include "scene/IChartDrawView.h"
#include "scene/LinePainter.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CShadowStyle.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// The view's editing flag at which nothing of the chart may paint over the edited element.
constexpr int kEditingExcludesChart = 2;
// A highlight whose coordinates sum to less than this is none.
constexpr double kHighlightNone = 1e-6;
constexpr QRgb kHighlightColour = qRgba(0, 255, 0, 80);
constexpr QRgb kPageShadowColour = qRgba(64, 64, 64, 255);
// The page shadow lies this share of the page's shorter side away.
constexpr double kPageShadowShare = 0.01;
// Scales this close to 1 (or to 0) leave page free objects unscaled.
constexpr double kScaleTolerance = 1e-6;
// Label shapes a line label keeps lines out of by their own outline.
constexpr int32_t kOutlineLabelShapes[] = {CBoxStyle::kShapeTriangle,
                                           CBoxStyle::kShapeCircleInTriangle};

bool ProjectSwitch(CProject* project, uint32_t mask, uint8_t CProjectStyle::*field)
{
    if (project == nullptr) {
        return false;
    }
    CProjectStyle style(mask);
    return project->GetProjectStyle(style) && style.*field != 0;
}

void ForgetLineRects(ChartDrawContext& context)
{
    context.lineRects.clear();
    context.lineRectIndex.Clear();
    ForgetDeviceLineCuts(context);
}

CDRect ToCDRect(const QRectF& r)
{
    return {r.left(), r.top(), r.right(), r.bottom()};
}

bool MeetsArea(const CDRect& rect, const QRectF& area)
{
    const QRectF r = rect.ToRectF().normalized();
    return r.right() >= area.left() && r.left() <= area.right() && r.bottom() >= area.top() &&
           r.top() <= area.bottom();
}

// The elements of the kinds in sight, in walk order, which is the order of their lists. False
// when the list is not in the index (nothing indexed yet, or filled since): the caller walks the
// whole list.
template <class List>
bool FindInSight(const CSceneIndex& index, const List& list, const QRectF& visible, int kinds,
                 std::vector<CQVElement*>& found)
{
    found.clear();
    if (list.IsEmpty() || !index.Contains(list.GetHead()) || !index.Contains(list.GetTail())) {
        return false;
    }
    index.Query(ToCDRect(visible), kinds, false, found);
    return true;
}

bool IsOutlineLabelShape(int32_t shape)
{
    return std::find(std::begin(kOutlineLabelShapes), std::end(kOutlineLabelShapes), shape) !=
           std::end(kOutlineLabelShapes);
}

QPainterPath ShapeOutline(int32_t shape, const CDRect& rect)
{
    QPainterPath path;
    AddShapeOutlineByKind(shape, rect.ToRectF().normalized(), path, qvplatform::kUnitInch);
    return path;
}

// The segments of connecting lines met in a paint, drawn as their connector draws them: every
// shadow first, then every line above them.
void DrawSegmentRun(CGraphics& g, ChartDrawContext& context, const std::vector<CQVElement*>& found,
                    size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        auto* segment = static_cast<CQVConnectorSegment*>(found[i]);
        if (!context.IsSamePoint(segment->GetStartPoint(), segment->GetEndPoint())) {
            segment->DrawSegment(g, &context, kLineDrawShadow, nullptr);
        }
    }
    for (size_t i = from; i < to; ++i) {
        auto* segment = static_cast<CQVConnectorSegment*>(found[i]);
        // The line painter draws nothing for a segment that ends where it starts on a page in
        // inches (DrawLineSegment's first test, repeated here): zoomed out most segments do, and
        // reading the line's style first cost more than the paint.
        if (g.GetPageUnit() == qvplatform::kUnitInch &&
            context.IsSamePoint(segment->GetStartPoint(), segment->GetEndPoint())) {
            continue;
        }
        segment->DrawSegment(g, &context, kLineDrawLine, nullptr);
    }
}

// The box tree's elements in sight, found once for all the passes of one DrawBoxTree: each
// pass asks the same index for the same area. A scope per DrawBoxTree, so that a chart drawn
// inside a box (or another thread) keeps its own.
struct SSightCache {
    const CQVChart* chart = nullptr;
    bool filled = false;
    QRectF area;
    std::vector<CQVElement*> found;
    // What each element found is to the passes (ESightRole), told once for all of them.
    std::vector<uint8_t> roles;
    // The auxiliary lines in sight, in walk order, for the passes of the lines: each asks the
    // index for the same area.
    bool auxFilled = false;
    QRectF auxArea;
    std::vector<CQVAuxLine*> auxLines;
};
thread_local SSightCache* t_sight = nullptr;

class CSightScope {
public:
    explicit CSightScope(const CQVChart* chart) : m_previous(t_sight)
    {
        m_cache.chart = chart;
        t_sight = &m_cache;
    }
    ~CSightScope() { t_sight = m_previous; }
    CSightScope(const CSightScope&) = delete;
    CSightScope& operator=(const CSightScope&) = delete;

private:
    SSightCache m_cache;
    SSightCache* m_previous;
};

bool SameArea(const QRectF& a, const QRectF& b)
{
    // QRectF's own comparison is fuzzy; the query must see the very same numbers.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The element as a box of the tree, and as a plain box when it is one; boxes and group boxes
// are told apart by their class first, as a paint meets them by the hundred thousand.
CQVGroupBox* AsTreeBox(CQVElement* element, CQVBox*& plain)
{
    const std::type_info& type = typeid(*element);
    if (type == typeid(CQVBox)) {
        plain = static_cast<CQVBox*>(element);
        return plain;
    }
    if (type == typeid(CQVGroupBox)) {
        plain = nullptr;
        return static_cast<CQVGroupBox*>(element);
    }
    auto* box = dynamic_cast<CQVGroupBox*>(element);
    plain = box != nullptr ? dynamic_cast<CQVBox*>(box) : nullptr;
    return box;
}

// What an element in sight is to the passes over the box tree.
enum ESightRole : uint8_t {
    kRoleNone,     // drawn by none of them: not a box of the tree, or an inner box
    kRoleSegment,  // a segment of a connecting line
    kRoleBox,      // a box of exactly the ordinary class, whose drawing the passes know
    kRoleTreeBox,  // any other box of the tree
};

ESightRole RoleOf(CQVElement* element)
{
    if (element->GetKind() == ekConnector && ExactCast<CQVConnectorSegment>(element) != nullptr) {
        return kRoleSegment;
    }
    CQVBox* plain = nullptr;
    if (AsTreeBox(element, plain) == nullptr) {
        return kRoleNone;
    }
    if (plain == nullptr) {
        return kRoleTreeBox;
    }
    // The walk reaches inner boxes only through their owner.
    if (plain->IsInnerBox()) {
        return kRoleNone;
    }
    return typeid(*plain) == typeid(CQVBox) ? kRoleBox : kRoleTreeBox;
}

void TellRoles(const std::vector<CQVElement*>& found, std::vector<uint8_t>& roles)
{
    roles.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        roles[i] = RoleOf(found[i]);
    }
}

// The page's free objects, sorted for searching: the objects in sight are told apart from them
// by the thousand in a paint, and the page's list is searched one entry after another.
class CPageObjectSet {
public:
    explicit CPageObjectSet(const CQVFreeObjList& list)
    {
        for (const CQVFreeObj* object : list) {
            m_objects.push_back(object);
        }
        std::sort(m_objects.begin(), m_objects.end());
    }
    bool Contains(const CQVFreeObj* object) const
    {
        return std::binary_search(m_objects.begin(), m_objects.end(), object);
    }

private:
    std::vector<const CQVFreeObj*> m_objects;
};

size_t EndOfSegmentRun(const std::vector<uint8_t>& roles, size_t from)
{
    size_t end = from;
    while (end < roles.size() && roles[end] == kRoleSegment) {
        ++end;
    }
    return end;
}

}  // namespace

bool CQVChart::IsUnboundDrawing(XObj* drawing)
{
    auto* entity = dynamic_cast<XChDrawing*>(drawing);
    if (entity == nullptr) {
        return true;
    }
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    return !entity->GetDrawingStyle(style) || (style.mask & CDrawingStyle::kMaskAnchor) == 0 ||
           style.anchor.IsNull();
}

void CQVChart::RefreshShowHiddenLines()
{
    m_showHiddenLines = ProjectSwitch(GetChartData(), CProjectStyle::kMaskShowHiddenLines,
                                      &CProjectStyle::showHiddenLines);
}

bool CQVChart::HasPageBackgroundFill()
{
    return CQVBoxStyle::ConstructFromData(this).background.kind != CBackgroundValue::kNone;
}

void CQVChart::Draw(CGraphics& g, ChartDrawContext* context)
{
    if (!IsReadyToDraw()) {
        return;
    }
    const CGraphics::State state = g.Save();
    const int pass = context != nullptr ? context->pass : kPassTreeBoxes;
    // The lines of this paint share what they learn of the rectangles they keep out of.
    const CDeviceLineCutScope cuts(context);
    // A paint changes no position: each box answers what it reads of its position (its states,
    // those of the branches above it, its shadow) as the last layout kept it while the model
    // stands still, instead of reading it again in every pass and for every line that ends at it.
    const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
    try {
        RefreshShowHiddenLines();
        DrawSteps(g, context);
    } catch (...) {
        // A paint never fails its caller: the rest of this paint is left out.
    }
    if (context != nullptr) {
        context->pass = pass;
        context->drawingPage = false;
        context->freeObjectsScaled = false;
        context->skipConnectors = false;
        ForgetLineRects(*context);
    }
    g.Restore(state);
}

void CQVChart::DrawSteps(CGraphics& g, ChartDrawContext* context)
{
    if (context != nullptr && context->clipRect != nullptr && !context->overview) {
        g.SetClip(context->clipRect->ToRectF().normalized(), qvplatform::kClipReplace);
        if (context->clipRect2 != nullptr && !context->ignoreClipRect2 &&
            context->view != nullptr &&
            context->view->GetInPlaceEditingFlag() == kEditingExcludesChart) {
            // The view paints the edited element itself, after the chart.
            g.SetClip(context->clipRect2->ToRectF().normalized(), qvplatform::kClipExclude);
        }
    }
    if (context != nullptr && context->showBackground) {
        DrawPageBackground(g, context);
    }
    if (m_attr.backgroundOnly) {
        return;
    }
    const bool guides = context != nullptr && !context->hideGuides && !context->overview;
    if (WantsGrid() && guides) {
        DrawGrid(g, context);
    }
    DrawFreeObjects(g, context);
    DrawPageElements(g, context, false);
    if (context != nullptr && m_rootGroupBox != nullptr && !context->pageFrameOnly) {
        DrawBoxTree(g, *context);
    }
    DrawComments(g, context);
    if (context != nullptr && context->selection != nullptr) {
        context->selection->DrawMarks(g, context, this);
    }
    if (guides) {
        DrawPageGuides(g, context);
    }
}

void CQVChart::DrawBoxTree(CGraphics& g, ChartDrawContext& context)
{
    const CSightScope sight(this);
    const int pass = context.pass;
    context.pass = kPassShadows;
    DrawBoxTreePass(g, context);
    if (!m_hasFreeFormBranches && !HasLineLabels() && m_auxLines.IsEmpty()) {
        // The common chart: lines and boxes in one walk.
        context.pass = kPassAll;
        DrawBoxTreePass(g, context);
    } else {
        ForgetLineRects(context);
        std::optional<CGraphics::State> saved;
        if (HasLineLabels() || m_hasAuxLineLabels) {
            saved = g.Save();
            ExcludeLabelAreas(g, &context);
        }
        if (HasOverlappedSegments()) {
            std::vector<COverlappedRect> marks;
            DrawOverlappedSegments(g, &context, marks);
            if (!saved) {
                saved = g.Save();
            }
            ExcludeOverlappedSegments(g, &context, marks);
        }
        // Still pass 0: the auxiliary lines draw their shadows.
        DrawAuxLines(g, &context);
        context.pass = kPassLines;
        DrawBoxTreePass(g, context);
        DrawAuxLines(g, &context);
        if (saved) {
            g.Restore(*saved);
        }
        // The rectangles keep lines out for as long as the clip would have.
        ForgetLineRects(context);
        if (m_hasAuxLineLabels) {
            context.pass = kPassAuxLineLabels;
            DrawAuxLines(g, &context);
            context.pass = kPassLines;
        }
        if (HasLineLabels()) {
            DrawLineLabels(g, &context);
        }
        context.pass = kPassFreeFormBoxes;
        DrawBoxTreePass(g, context);
        context.pass = kPassTreeBoxes;
        DrawBoxTreePass(g, context);
    }
    const CDRect& h = m_highlight;
    if (std::fabs(h.left) + std::fabs(h.top) + std::fabs(h.right) + std::fabs(h.bottom) >=
        kHighlightNone) {
        g.Painter().fillRect(h.ToRectF().normalized(), QColor::fromRgba(kHighlightColour));
    }
    context.pass = pass;
}

void CQVChart::DrawBoxTreePass(CGraphics& g, ChartDrawContext& context)
{
    if (m_index.GetCount() == 0) {
        // Nothing indexed yet: the whole walk.
        m_rootGroupBox->Draw(g, &context);
        return;
    }
    const QRectF visible = g.GetClipBounds();
    constexpr int kKinds = ekBox | ekGroupBox | ekConnector;
    std::vector<CQVElement*> ownFound;
    std::vector<uint8_t> ownRoles;
    const std::vector<CQVElement*>* inSight = &ownFound;
    const std::vector<uint8_t>* roleOf = &ownRoles;
    if (SSightCache* cache = t_sight; cache != nullptr && cache->chart == this) {
        if (!cache->filled || !SameArea(cache->area, visible)) {
            m_index.Query(ToCDRect(visible), kKinds, false, cache->found);
            TellRoles(cache->found, cache->roles);
            cache->area = visible;
            cache->filled = true;
        }
        inSight = &cache->found;
        roleOf = &cache->roles;
    } else {
        m_index.Query(ToCDRect(visible), kKinds, false, ownFound);
        TellRoles(ownFound, ownRoles);
    }
    const std::vector<CQVElement*>& found = *inSight;
    const std::vector<uint8_t>& roles = *roleOf;
    const bool lines = context.IsLinePass();
    // An ordinary box draws nothing of its own in the pass of the lines (its line comes from
    // the index), nor in the pass of the free-form boxes unless it is one of them: each pass
    // over a whole chart zoomed out meets a hundred thousand.
    const bool plainBoxesIdle = context.pass == kPassLines ||
                                (context.pass == kPassFreeFormBoxes && !m_hasFreeFormBranches);
    const bool skipped = context.skipConnectors;
    // Connecting lines come from the index segment by segment, so a box with many children
    // costs only what of its line is in sight.
    context.skipConnectors = true;
    size_t i = 0;
    while (i < found.size()) {
        const size_t runEnd = EndOfSegmentRun(roles, i);
        if (runEnd > i) {
            if (lines) {
                DrawSegmentRun(g, context, found, i, runEnd);
            }
            i = runEnd;
            continue;
        }
        const uint8_t role = roles[i];
        CQVElement* element = found[i];
        ++i;
        if (role == kRoleNone) {
            continue;
        }
        // The box's own line lies under it, as in the walk.
        const size_t ownEnd = EndOfSegmentRun(roles, i);
        if (lines && ownEnd > i) {
            DrawSegmentRun(g, context, found, i, ownEnd);
        }
        i = ownEnd;
        if (role == kRoleBox && plainBoxesIdle) {
            continue;
        }
        CQVBox* plain = nullptr;
        CQVGroupBox* box = AsTreeBox(element, plain);
        const bool inFreeForm = m_hasFreeFormBranches && box->IsInFreeFormBranch();
        box->DrawOwnPart(g, &context, visible, inFreeForm);
        box->DrawAfterChildren(g, &context, visible);
    }
    context.skipConnectors = skipped;
}

void CQVChart::DrawPageBackground(CGraphics& g, ChartDrawContext* context)
{
    if (m_model == nullptr) {
        return;
    }
    if (context != nullptr) {
        context->drawingPage = true;
    }
    CDRect page;
    GetPageRect(page, 0);
    CQVBoxStyle style = CQVBoxStyle::ConstructFromData(this);
    const bool frameOnly = context != nullptr && context->pageFrameOnly;
    if (!frameOnly && style.background.kind == CBackgroundValue::kNone) {
        // Without a fill of its own the page takes the chart-wide look's.
        if (XProjectMode* modes = GetChartData()) {
            ProjectModeScope wideLooks(modes, kModeChartWideLooks);
            style.background = CQVBoxStyle::ConstructFromData(this).background;
        }
    }
    std::optional<CGraphics::State> editing;
    if (context != nullptr && context->clipRect2 != nullptr && !context->ignoreClipRect2 &&
        context->view != nullptr && context->view->GetInPlaceEditingFlag() != 0) {
        editing = g.Save();
        g.SetClip(context->clipRect2->ToRectF().normalized(), qvplatform::kClipExclude);
    }
    const bool interactive = context == nullptr ||
                             (!context->hideSelection && !context->overview && !context->offScreen);
    if (m_attr.showPageShadow != 0 && interactive) {
        const double d = std::min(page.Width(), page.Height()) * kPageShadowShare;
        qvplatform::CGraphicsStateScope shadow(g);
        const QRectF p = page.ToRectF().normalized();
        g.SetClip(p, qvplatform::kClipExclude);
        g.Painter().fillRect(p.translated(d, d), QColor::fromRgba(kPageShadowColour));
    }
    if (m_attr.drawPageBackground) {
        style.parts = kPartsFillOnly;
        const int32_t shadowType = style.CShadowStyle::style;
        style.CShadowStyle::style = CShadowStyle::kShadowNone;
        style.Draw(g, context, page, false, false);
        style.CShadowStyle::style = shadowType;
    }
    if (m_attr.drawPageAreaBackground) {
        CDRect area(0, 0, m_pageSize.cx, m_pageSize.cy);
        area.Inflate(m_pageBackgroundInflation, m_pageBackgroundInflation);
        if (style.frameStyle != CBoxStyle::kFrameNone) {
            if (context != nullptr) {
                const int pass = context->pass;
                context->pass = kPassShadows;
                style.Draw(g, context, area, false, true);
                context->pass = pass;
            }
            style.parts = kPartsFrameOnly;
            style.Draw(g, context, area, true, false);
        }
    }
    if (editing) {
        g.Restore(*editing);
    }
    if (context != nullptr) {
        context->drawingPage = false;
    }
}

void CQVChart::DrawPageElements(CGraphics& g, ChartDrawContext* context, bool skipHeaders)
{
    if (m_model == nullptr) {
        return;
    }
    m_title.Draw(g, context);
    if (skipHeaders) {
        return;
    }
    for (CQVHeader& header : m_headers) {
        header.Draw(g, context);
    }
}

void CQVChart::DrawFreeObjectClipped(CGraphics& g, ChartDrawContext* context, CQVFreeObj* object)
{
    const bool offScreen = context != nullptr && context->offScreen;
    if (offScreen) {
        ForgetLineRects(*context);
    }
    std::optional<CGraphics::State> saved;
    if (CQVElement* label = object->GetAttachedLabel()) {
        const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(label->GetData(), this);
        if (style.background.kind == CBackgroundValue::kNone) {
            // A line never shows through a transparent label that sits on it.
            saved = g.Save();
            CDRect r;
            label->GetRect(r);
            if (style.shape == CBoxStyle::kShapeRect) {
                g.SetClip(r.ToRectF().normalized(), qvplatform::kClipExclude);
            } else {
                g.SetClip(ShapeOutline(style.shape, r), qvplatform::kClipExclude);
            }
            if (offScreen) {
                context->lineRects.push_back(r);
            }
        }
    }
    object->Draw(g, context);
    if (saved) {
        g.Restore(*saved);
    }
    if (offScreen) {
        // The label keeps only its own object's line out, not the lines painted later.
        ForgetLineRects(*context);
    }
}

void CQVChart::DrawFreeObjects(CGraphics& g, ChartDrawContext* context)
{
    if (!m_attr.hidePageObjects && !m_pageFreeObjects.IsEmpty()) {
        const CGraphics::State state = g.Save();
        g.SetClip(GetPageAreaRect(0).ToRectF().normalized(), qvplatform::kClipIntersect);
        const double s = m_freeObjectScale;
        if (m_freeObjectScaling && !m_freeObjectScalingForbidden && s > kScaleTolerance &&
            std::fabs(s - 1.0) > kScaleTolerance) {
            const QTransform world = g.GetTransform();
            const double ox = world.dx();
            const double oy = world.dy();
            const double k = g.GetPageScale();
            g.TranslateTransform(ox / s - ox, oy / s - oy);
            g.SetPageScale(s * k);
            if (context != nullptr) {
                context->freeObjectsScaled = true;
            }
        }
        for (CQVFreeObj* object : m_pageFreeObjects) {
            if (object->GetData() != nullptr) {
                DrawFreeObjectClipped(g, context, object);
            }
        }
        if (context != nullptr) {
            const int pass = context->pass;
            context->pass = kPassAuxLineLabels;
            for (CQVFreeObj* object : m_pageFreeObjects) {
                if (object->GetAttachedLabel() != nullptr && object->GetData() != nullptr) {
                    object->Draw(g, context);
                }
            }
            context->pass = pass;
            context->freeObjectsScaled = false;
        }
        g.Restore(state);
    }
    if (context != nullptr && context->pageFrameOnly) {
        return;
    }
    const auto drawn = [](const CQVFreeObj* object) {
        return object->GetKind() != ekComment && object->GetData() != nullptr;
    };
    // Only the objects in sight: a repaint costs what it shows.
    std::vector<CQVFreeObj*> objects;
    std::vector<CQVElement*> found;
    if (FindInSight(m_index, m_chartFreeObjects, g.GetClipBounds(), ekFreeObject, found)) {
        const CPageObjectSet pageObjects(m_pageFreeObjects);
        for (CQVElement* element : found) {
            auto* object = dynamic_cast<CQVFreeObj*>(element);
            if (object != nullptr && drawn(object) && !pageObjects.Contains(object)) {
                objects.push_back(object);
            }
        }
    } else {
        for (CQVFreeObj* object : m_chartFreeObjects) {
            if (drawn(object)) {
                objects.push_back(object);
            }
        }
    }
    for (CQVFreeObj* object : objects) {
        DrawFreeObjectClipped(g, context, object);
    }
    if (context != nullptr) {
        const int pass = context->pass;
        context->pass = kPassAuxLineLabels;
        for (CQVFreeObj* object : objects) {
            if (object->GetAttachedLabel() != nullptr) {
                object->Draw(g, context);
            }
        }
        context->pass = pass;
    }
}

void CQVChart::DrawComments(CGraphics& g, ChartDrawContext* context)
{
    if (context != nullptr && context->pageFrameOnly) {
        return;
    }
    std::vector<CQVFreeObj*> comments;
    std::vector<CQVElement*> found;
    if (FindInSight(m_index, m_chartFreeObjects, g.GetClipBounds(), ekComment, found)) {
        const CPageObjectSet pageObjects(m_pageFreeObjects);
        for (CQVElement* element : found) {
            auto* object = dynamic_cast<CQVFreeObj*>(element);
            if (object != nullptr && !pageObjects.Contains(object)) {
                comments.push_back(object);
            }
        }
    } else {
        for (CQVFreeObj* object : m_chartFreeObjects) {
            if (object->GetKind() == ekComment) {
                comments.push_back(object);
            }
        }
    }
    CQVFreeObj* selected = nullptr;
    for (CQVFreeObj* object : comments) {
        if (selected == nullptr && object->IsSelected(nullptr)) {
            // Held back, so that it lies above the other comments.
            selected = object;
            continue;
        }
        object->Draw(g, context);
    }
    if (selected != nullptr) {
        selected->Draw(g, context);
    }
}

void CQVChart::DrawLineLabels(CGraphics& g, ChartDrawContext* context)
{
    if (context != nullptr && context->pageFrameOnly) {
        return;
    }
    for (CQVLineLabel* label : m_lineLabels) {
        label->Draw(g, context);
    }
}

void CQVChart::DrawAuxLines(CGraphics& g, ChartDrawContext* context)
{
    const QRectF visible = g.GetClipBounds();
    std::vector<CQVElement*> found;
    if (SSightCache* cache = t_sight; cache != nullptr && cache->chart == this) {
        if (!cache->auxFilled || !SameArea(cache->auxArea, visible)) {
            if (!FindInSight(m_index, m_auxLines, visible, ekAuxLine, found)) {
                cache->auxFilled = false;
                found.clear();
            } else {
                cache->auxLines.clear();
                for (CQVElement* element : found) {
                    if (auto* line = dynamic_cast<CQVAuxLine*>(element)) {
                        cache->auxLines.push_back(line);
                    }
                }
                cache->auxArea = visible;
                cache->auxFilled = true;
            }
        }
        if (cache->auxFilled) {
            for (CQVAuxLine* line : cache->auxLines) {
                line->Draw(g, context);
            }
            return;
        }
    }
    if (FindInSight(m_index, m_auxLines, visible, ekAuxLine, found)) {
        for (CQVElement* element : found) {
            if (auto* line = dynamic_cast<CQVAuxLine*>(element)) {
                line->Draw(g, context);
            }
        }
        return;
    }
    for (CQVAuxLine* line : m_auxLines) {
        if (line == nullptr) {
            continue;
        }
        // A cheap test first: most lines of a large chart lie out of sight.
        CDRect bounds;
        line->GetRect(bounds);
        if (!bounds.IsNull() && !MeetsArea(bounds, visible)) {
            continue;
        }
        line->Draw(g, context);
    }
}

void CQVChart::ExcludeLabelAreas(CGraphics& g, ChartDrawContext* context)
{
    if (context != nullptr && context->pageFrameOnly) {
        return;
    }
    const QRectF visible = g.GetClipBounds();
    const auto exclude = [&](CQVElement* label) {
        if (label == nullptr) {
            return;
        }
        if (auto* lineLabel = dynamic_cast<CQVLineLabel*>(label);
            lineLabel != nullptr && lineLabel->IsHidden()) {
            return;
        }
        CDRect r;
        label->GetRect(r);
        if (!MeetsArea(r, visible)) {
            return;
        }
        const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(label->GetData(), this);
        if (style.background.kind != CBackgroundValue::kNone) {
            return;
        }
        if (IsOutlineLabelShape(style.shape)) {
            g.SetClip(ShapeOutline(style.shape, r), qvplatform::kClipExclude);
            if (context != nullptr && context->offScreen) {
                context->lineRects.push_back(r);
            }
            return;
        }
        if (context != nullptr) {
            context->lineRects.push_back(r);
        } else {
            g.SetClip(r.ToRectF().normalized(), qvplatform::kClipExclude);
        }
    };
    if (HasLineLabels()) {
        for (CQVLineLabel* label : m_lineLabels) {
            exclude(label);
        }
    }
    if (m_hasAuxLineLabels) {
        for (CQVAuxLine* line : m_auxLines) {
            if (line != nullptr) {
                exclude(line->GetLabel());
            }
        }
    }
}

void CQVChart::ExcludeOverlappedSegments(CGraphics& g, ChartDrawContext* context,
                                         const std::vector<COverlappedRect>& marks)
{
    ExcludeOverlappedRects(g, context, marks);
}

void CQVChart::DrawOverlappedSegments(CGraphics& g, ChartDrawContext* context,
                                      std::vector<COverlappedRect>& marks)
{
    // Only the marks near the painted area are found; the paint learns where others were
    // left out between them.
    const std::optional<CDRect> area = OverlapPaintArea(g, WidestLineOverlap());
    std::vector<SOverlapOrder> order;
    CollectLineOverlaps(area ? &*area : nullptr, marks, &order);
    PaintOverlappedSegments(g, context, marks, [&](size_t i) {
        return i == 0 || LineOverlapFollows(order[i - 1], order[i]);
    });
}

}  // namespace ywx

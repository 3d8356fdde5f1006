// The chart layout pass: measures and arranges the box tree, places the free objects and lines,
// and sets the content size, the page margins and the frame margins that drawing, printing and
// hit testing work from.

#include <algorithm>
#include <memory>
#include <vector>

#include <QCursor>
#include <QGuiApplication>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/MeasureAhead.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CProject.h"
#include "core/ChangeStamp.h"
#include "entities/COnnector.h"
#include "entities/XChSubChart.h"
#include "layout/CLayoutInfo.h"
#include "layout/ChartElementWalks.h"
#include "layout/ChartReadScope.h"
#include "layout/ContourRect.h"
#include "layout/IChartPageTarget.h"
#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "layout/PageTiling.h"
#include "model/SpacingReadPass.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/ChartGeometry.h"
#include "scene/LayoutInputs.h"
#include "scene/LayoutMakerRuns.h"
#include "styles/CChartStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "text/page/PageSettings.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

constexpr double kEps = 1e-6;
// The chart frame takes this multiple of its thickness at each side.
constexpr double kFrameAllowance = 1.1;
// The smallest margin at the left, right and bottom, as a share of the content size.
constexpr double kMinimumMarginRatio = 0.03;
// The outer gap around the content, and the gap around the content in minimum-margins mode.
constexpr double kOuterGapRatio = 0.02;
constexpr int kFirstArea = 1;
constexpr int kLastArea = CQVChart::kHeaderCount;

// Margins are four widths, not a rectangle: each grows outwards by its own amount.
void AddToMargins(CDRect& margins, double left, double top, double right, double bottom)
{
    margins.left += left;
    margins.top += top;
    margins.right += right;
    margins.bottom += bottom;
}

// The application's wait cursor for the time of a pass, taken away again however it ends.
class CWaitCursorScope {
public:
    explicit CWaitCursorScope(bool show) : m_shown(show && qGuiApp != nullptr)
    {
        if (m_shown) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~CWaitCursorScope()
    {
        if (m_shown && qGuiApp != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    bool m_shown;
};

// The omitted-title and omitted-headers options are cleared for the middle of the pass, so that
// the page texts are laid out, and given back afterwards, also when the pass ends early.
class COmitScope {
public:
    explicit COmitScope(CQVChart::SPageViewOptions& options)
        : m_options(options), m_headers(options.omitHeaders), m_title(options.omitTitle)
    {
        options.omitHeaders = false;
        options.omitTitle = false;
    }
    ~COmitScope() { Restore(); }
    COmitScope(const COmitScope&) = delete;
    COmitScope& operator=(const COmitScope&) = delete;
    void Restore()
    {
        m_options.omitHeaders = m_headers;
        m_options.omitTitle = m_title;
    }
    bool Any() const { return m_headers || m_title; }

private:
    CQVChart::SPageViewOptions& m_options;
    bool m_headers;
    bool m_title;
};

}  // namespace

// The owner of the chart's read scopes, which go on with the values of the last one while the
// model does not change; none (a plain scope) for a chart outside a project, whose positions
// report no changes to the model's change stamp.
const void* ReadScopeOwner(const CQVChart& chart)
{
    return chart.GetChartData() != nullptr ? &chart : nullptr;
}

// What the values boxes keep follow from besides the model: under expand-all no branch counts
// as collapsed, and a chart that is not split by a group (or whose project suspends recording)
// lists every child position.
uint64_t ReadScopeConditions(const CQVChart& chart)
{
    constexpr uint64_t kExpandAll = 0x1;
    constexpr uint64_t kRecordingSuspended = 0x2;
    constexpr uint64_t kListsAll = 0x4;
    uint64_t conditions = chart.IsExpandAll() ? kExpandAll : 0;
    if (CProject* project = chart.GetChartData();
        project != nullptr && project->IsRecordingSuspended()) {
        conditions |= kRecordingSuspended;
    }
    if (XChart* model = chart.GetModelChart(); model != nullptr && model->IsUnsplitOrSuspended()) {
        conditions |= kListsAll;
    }
    return conditions;
}

void CQVChart::Layout(const CLayoutInfo& info)
{
    // A chart whose inputs are as the last pass left them, in a scene nobody has moved since,
    // would be given the same boxes, lines and page again: the pass's results stand.
    // A publishing component gives page metrics of its own, which no input here follows.
    if (m_laidOut && m_layoutMemo != nullptr && m_layoutMemo->valid &&
        ReadScopeOwner(*this) != nullptr && GetPublishingData() == nullptr &&
        IsKeepableLayoutRequest(info)) {
        SLayoutInputs now;
        CollectLayoutInputs(info, now);
        if (now == m_layoutMemo->inputs && LayoutResultPrint() == m_layoutMemo->resultPrint) {
            m_keptLastLayout = true;
            return;
        }
    }
    LayoutFull(info);
}

void CQVChart::LayoutFull(const CLayoutInfo& info)
{
    m_keptLastLayout = false;
    if (m_layoutMemo == nullptr) {
        m_layoutMemo = std::make_shared<SLayoutMemo>();
    }
    m_layoutMemo->valid = false;
    // The pass writes its measure pass and level sizes into the request; the caller's stays.
    CLayoutInfo pass(info);
    RunLayoutPass(&pass);
    // Taken when the pass has ended: what it set itself (the drill mark size, the list
    // headings) and what it told the model (the tree's origin) are then part of its inputs.
    // A chart outside a project is left out: its positions report no changes to the model's
    // change stamp.
    if (m_laidOut && ReadScopeOwner(*this) != nullptr && IsKeepableLayoutRequest(info)) {
        CollectLayoutInputs(info, m_layoutMemo->inputs);
        m_layoutMemo->resultPrint = LayoutResultPrint();
        m_layoutMemo->valid = true;
    }
}

void CQVChart::CollectLayoutInputs(const CLayoutInfo& info, SLayoutInputs& inputs) const
{
    inputs = SLayoutInputs();
    inputs.modelStamp = GetModelChangeStamp();
    inputs.chartGeneration = m_layoutInputGeneration;
    inputs.readConditions = ReadScopeConditions(*this);
    FillLayoutRequestInputs(info, inputs);
    const SPageViewOptions& o = m_pageViewOptions;
    uint32_t bits = 0;
    int bit = 0;
    for (const bool on :
         {o.useMinimumMargins, o.addOuterGap, o.omitHeaders, o.omitTitle, o.ignoreBackgroundObjects,
          o.paginate, o.showsSingleBranch, m_expandAll, m_enlargedText, m_showHiddenLines,
          m_listSwitch, m_listSwitch2, m_outlineSuspended, m_printsDrillMarks, m_builtForBranch,
          m_shiftFolded}) {
        bits |= (on ? 1u : 0u) << bit++;
    }
    inputs.viewOptions = bits;
    inputs.attr = m_attr;
    inputs.pageTarget = m_pageTarget;
    inputs.parentChart = m_parentChart;
    const SScreenDpi dpi = GetScreenDpi();
    inputs.screenDpi = CDPoint(dpi.x, dpi.y);
    inputs.drillMarkSize = m_drillMarkSize;
    inputs.displayMode = m_displayMode;
    inputs.listHeadingHeight = m_listHeadingHeight;
    inputs.decorationGap = m_decorationGap;
}

uint64_t CQVChart::LayoutResultPrint()
{
    // A box's rectangle takes in its shadow, which it reads from its position: read in a scope,
    // the values the layout read go on while the model stays as it was, as in the layout's walks.
    const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
    uint64_t print = 0;
    // Every element of the tree, inner boxes too, straight from the lists: the walks with
    // flags ask the model of each box, which a check on every layout cannot afford.
    std::vector<const CQVGroupBox*> pending;
    if (m_rootGroupBox != nullptr) {
        pending.push_back(m_rootGroupBox);
    }
    CDRect r;
    while (!pending.empty()) {
        const CQVGroupBox* box = pending.back();
        pending.pop_back();
        print = MixLayoutPrint(print, box->GetRect(r));
        if (box->GetKind() == ekBox) {
            for (const CQVBox* inner : static_cast<const CQVBox*>(box)->GetInnerBoxes()) {
                print = MixLayoutPrint(print, inner->GetRect(r));
            }
        }
        const std::vector<CQVGroupBox*>& children = box->GetChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    for (const CQVAuxLine* line : m_auxLines) {
        for (const CDPoint& p : line->GetPoints()) {
            print = MixLayoutPrint(print, p);
        }
        print = MixLayoutPrint(print, uint64_t{0});
    }
    for (const CQVFreeObjList* list : {&m_pageFreeObjects, &m_chartFreeObjects}) {
        for (const CQVFreeObj* object : *list) {
            print = MixLayoutPrint(print, object->GetRect(r));
        }
    }
    for (const CQVLineLabel* label : m_lineLabels) {
        print = MixLayoutPrint(print, label->GetRect(r));
    }
    print = MixLayoutPrint(print, m_title.GetRect(r));
    for (const CQVHeader& header : m_headers) {
        print = MixLayoutPrint(print, header.GetRect(r));
    }
    print = MixLayoutPrint(print, m_extent);
    print = MixLayoutPrint(print, m_shift);
    print = MixLayoutPrint(print, m_frameMargins);
    print = MixLayoutPrint(print, CDPoint(m_contentSize.cx, m_contentSize.cy));
    print = MixLayoutPrint(print, m_deviceScale);
    print = MixLayoutPrint(print, m_pageInset);
    print = MixLayoutPrint(print, m_printScale);
    return print;
}

double CQVChart::ReadFrameStyle(CShadowStyle& shadow)
{
    const CQVBoxStyle style = CQVBoxStyle::ConstructFromData(this);
    shadow = *style.GetShadowPart();
    return style.GetFrameThickness();
}

void CQVChart::MoveContent(const CDPoint& delta, int selection)
{
    // Each move walks the whole tree: none without a distance.
    if (delta.x == 0.0 && delta.y == 0.0) {
        return;
    }
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->OffsetBy(delta.x, delta.y);
    }
    MoveAuxLines(delta);
    MoveFreeObjects(delta, selection);
}

double CQVChart::GetPageTextBands(double* footer) const
{
    const CQVTitle* title = GetTitleElement(0);
    const double top = (title != nullptr ? title->GetHeight() : 0.0) + GetMaxHeaderHeight(false);
    if (footer != nullptr) {
        *footer = GetMaxFooterHeight(false);
    }
    return top;
}

namespace {

// Gives the layout request the list of boxes whose arrangements wait, and takes it back.
class CDeferredArrangementsScope {
public:
    CDeferredArrangementsScope(CLayoutInfo& info, std::vector<CQVBox*>& boxes) : m_info(info)
    {
        m_info.SetDeferredArrangements(&boxes);
    }
    ~CDeferredArrangementsScope() { m_info.SetDeferredArrangements(nullptr); }
    CDeferredArrangementsScope(const CDeferredArrangementsScope&) = delete;
    CDeferredArrangementsScope& operator=(const CDeferredArrangementsScope&) = delete;

private:
    CLayoutInfo& m_info;
};

}  // namespace

void CQVChart::RunLayoutPass(CLayoutInfo* info)
{
    CWaitCursorScope wait(m_showWaitCursor);
    ForgetExpandedAncestors();
    SPageViewOptions& options = PageViewOptions();

    // Chart-wide values.
    ReadChartStyleValue();
    // The reader opens organisation charts only: no data it reads is a drawing document.
    SetDrawingChart(false);
    SetPrintScaled(false);
    const bool drawing = IsDrawingChart();
    {
        CChartStyle sizing(CChartStyle::kMaskFlagsAndRatio);
        if (ReadChartStyle(sizing)) {
            SetUniformBoxSize(sizing.flagA != 0, sizing.flagB != 0, sizing.ratio);
        }
    }
    const bool reload = (info->GetReason() & CLayoutInfo::kReasonPageSettings) != 0;
    PageSettings* page = GetPageSettings(reload, info->GetPageSettings());
    const bool hasFreeObjects = !m_pageFreeObjects.IsEmpty() || !m_chartFreeObjects.IsEmpty();
    {
        // The walks below only read the boxes' position values: each goes on with what the
        // last read, unless the model changed since.
        const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
        UpdateBoxKindFlags();
    }

    CDRect minimumMargins;
    if (page != nullptr) {
        m_extent = page->margins;
        minimumMargins = page->minimumMargins;
    }
    m_frameMargins = CDRect();
    RecalcLineLabels();

    // The box tree.
    CQVGroupBox* root = m_rootGroupBox;
    std::unique_ptr<nsLayout::ILayoutMakerRoot> maker;
    if (root != nullptr) {
        if (info->GetReason() != CLayoutInfo::kReasonShiftOnly || m_hasMultiRecordBoxes ||
            m_hasFreeFormBoxes) {
            // The box tree passes read each box's position values once: the model does not
            // change while they run. A layout of a chart whose model has not changed since the
            // last one goes on with the values that one read.
            const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
            m_levelValuesA.clear();
            m_levelValuesB.clear();
            PrepareMeasureAhead(m_elementsByObject.size());
            root->KeepOutlineReads();
            int levels = 0;
            root->CountLevels(levels, true, 0);
            m_levelCount = levels;
            info->ResetLevels(levels);
            // The threads the first measure pass may start serve the passes up to the level
            // pass, which ends them; a pass that fails in between ends them here, so that none
            // outlives the layout holding references to the model.
            struct SEndTeam {
                ~SEndTeam() { EndMeasureTeam(); }
            } endTeam;
            nsLayout::RunLayoutMaker(root, info);
            {
                // A box keeps the size of its arrangement at its own width, not the whole of it,
                // beside the one at its level's width; the measure passes take up that size, and
                // the arrangements the level pass leaves active are built once it has ended.
                std::vector<CQVBox*> deferred;
                const CDeferredArrangementsScope scope(*info, deferred);
                info->SetMeasurePass(0);
                root->MeasureTree(info);
                info->SetMeasurePass(1);
                root->ShareColumnWidths(info);
                info->SetMeasurePass(2);
                root->EqualiseLevelSizes(info, 0);
                info->SetDeferredArrangements(nullptr);
                for (CQVBox* box : deferred) {
                    box->CompleteArrangement(info);
                }
            }
            root->EqualiseLevelSizes(info, 1);
            {
                // The arranging run reads the width of every segment it makes; the siblings
                // below a box share that box's pen. It reads the spacing of every box, and the
                // boxes of a chart share the item that gives its group distance.
                const COnnector::CLineReadPass lineReads;
                const CSpacingReadPass spacingReads;
                maker = nsLayout::CreateDeferredLayoutMaker(root, info);
            }
        } else {
            const CDPoint origin = root->GetOrigin();
            root->OffsetBy(-origin.x, -origin.y);
        }
        // The makers dropped the free-form marks; the walks below ask them once per box.
        if (m_hasFreeFormBoxes) {
            root->MarkFreeFormBranches();
        }
    }

    // The content size from the tree.
    double w = 0.0;
    double h = 0.0;
    if (root != nullptr) {
        const CDRect bounds = GetContourRect(*root, true);
        w = bounds.Width();
        h = bounds.Height();
        root->OffsetBy(-bounds.left, -bounds.top);
    }
    if (drawing) {
        w = 0.0;
        h = 0.0;
    }

    // Lines, connectors, shadows and box-bound objects reaching left of or above the tree.
    CDPoint shift;
    if (!drawing) {
        RefreshBoxLinks();
        RouteAuxLines();
        RecalcAttachedObjects();
        CDRect u = GetAuxLineBounds(false);
        // The connecting lines and the box shadows in one walk of the tree (empty bounds
        // without one).
        const bool skipFreeForm = SkipsFreeFormParts(false);
        SLineAndShadowBounds tree;
        if (root != nullptr) {
            const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
            tree = GetLineAndShadowBounds(*root, skipFreeForm);
        }
        u.UnionWith(tree.connectors);
        u.UnionWith(tree.shadows);
        u.UnionWith(GetAttachedObjectBounds(false));
        if (u.left < 0) {
            shift.x -= u.left;
            w -= u.left;
        }
        if (u.top < 0) {
            shift.y -= u.top;
            h -= u.top;
        }
        w = std::max(w, u.Width());
        h = std::max(h, u.Height());
    }

    // The chart's frame.
    double reserveRight = 0.0;
    double reserveBottom = 0.0;
    CShadowStyle frameShadow(CShadowStyle::kAllFieldsMask);
    m_frameThickness = ReadFrameStyle(frameShadow);
    if (m_frameThickness > kEps) {
        const double k = kFrameAllowance * m_frameThickness;
        AddToMargins(m_extent, k, k, k, k);
        if (!IsPaged() && frameShadow.style != CShadowStyle::kShadowNone) {
            CDRect shadowed(0, 0, w, h);
            ExtendRectByShadow(shadowed, frameShadow);
            if (shadowed.left < -kEps) {
                m_extent.left -= shadowed.left;
            }
            if (shadowed.right > w + kEps) {
                m_extent.right += shadowed.right - w;
            }
            if (shadowed.top < -kEps) {
                m_extent.top -= shadowed.top;
            }
            if (shadowed.bottom > h + kEps) {
                m_extent.bottom += shadowed.bottom - h;
            }
        }
        w += 2 * k;
        h += 2 * k;
        reserveRight += k;
        reserveBottom += k;
        m_frameMargins = CDRect(k, k, k, k);
        shift.x += k;
        shift.y += k;
    }

    // Minimum margins at the left, right and bottom; an empty side has none.
    if (!drawing) {
        auto gap = [](double margin, double size) {
            return size > 0 && margin / size < kMinimumMarginRatio
                       ? kMinimumMarginRatio * size - margin
                       : 0.0;
        };
        const double a = gap(m_extent.left, w);
        const double c = gap(m_extent.right, w);
        const double b = 0.0;
        const double d = gap(m_extent.bottom, h);
        w += a + c;
        h += b + d;
        reserveRight += c;
        reserveBottom += d;
        AddToMargins(m_frameMargins, a, b, c, d);
        if (b > kEps || a > kEps) {
            shift.x += a;
            shift.y += b;
        }
    }
    MoveContent(shift, kFreeObjectsAttached);
    shift = CDPoint();

    // The smallest page.
    CDSize minimum = page != nullptr ? page->paperSize : CDSize();
    if (info->HasMinimumSize()) {
        minimum.cx = std::max(minimum.cx, info->GetMinimumSize().cx);
        minimum.cy = std::max(minimum.cy, info->GetMinimumSize().cy);
    }
    SetContentSize(CDSize(w, h));
    if (minimum.cx > GetPageExtent().cx) {
        w += minimum.cx - GetPageExtent().cx;
        SetContentSize(CDSize(w, h));
    }

    // Free objects across, then the title and the headers and footers.
    COmitScope omit(options);
    if (hasFreeObjects) {
        FitFreeObjects(true, drawing);
    }
    CSubChartStyle placement(CSubChartStyle::kMaskCenterHorizontally |
                             CSubChartStyle::kMaskCenterVertically |
                             CSubChartStyle::kMaskSubChartPair);
    if (!GetSubChartStyle(placement)) {
        placement = CSubChartStyle(0);
    }

    const double grown = LayoutPageTexts(drawing, false);
    double bandBottom = 0.0;
    const double bandTop = GetPageTextBands(&bandBottom);
    if (grown > kEps && !hasFreeObjects && root != nullptr) {
        shift.x += grown / 2;
    }
    {
        CDSize size = GetContentSize();
        size.cy += bandTop + bandBottom;
        SetContentSize(size);
    }
    reserveBottom += bandBottom;
    FitFreeObjects(false, drawing);
    if (root != nullptr) {
        shift.y += bandTop;
    }
    if (minimum.cy > GetPageExtent().cy) {
        CDSize size = GetContentSize();
        size.cy += minimum.cy - GetPageExtent().cy;
        SetContentSize(size);
    }
    MoveContent(shift, kFreeObjectsAttached);
    shift = CDPoint();
    if (hasFreeObjects) {
        ShiftFreeObjectsIntoView(drawing);
    }

    // Placement on the page.
    if (root != nullptr) {
        const bool single = options.showsSingleBranch;
        const bool centreAcross = single || placement.CenterHorizontally();
        const bool centreDown = single || placement.CenterVertically();
        bool changed = false;
        const CDPoint origin = root->GetOrigin();
        CDRect withoutComments;
        CDRect all;
        {
            const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
            all = GetContentBounds(true, false, &withoutComments);
        }
        if (centreAcross) {
            all.left -= all.Width() - withoutComments.Width();
        }
        if (centreDown) {
            all.bottom += all.Height() - withoutComments.Height();
        }
        auto growToCover = [&](bool marks) {
            CDSize size = GetContentSize();
            if (size.cy - reserveBottom < all.bottom) {
                size.cy = all.bottom + reserveBottom;
                changed = changed || marks;
            }
            if (size.cx - reserveRight < all.right) {
                size.cx = all.right + reserveRight;
                changed = changed || marks;
            }
            SetContentSize(size);
        };
        if (!drawing) {
            const CPairD& at = placement.subChartPair;
            if (at.first > kEps && !centreAcross) {
                shift.x = std::max(at.first - origin.x, 0.0);
            }
            if (at.second > kEps && !centreDown) {
                shift.y = std::max(at.second - origin.y, 0.0);
            }
            if (std::abs(shift.x) > kEps || std::abs(shift.y) > kEps) {
                MoveContent(shift, kFreeObjectsAttached);
                all.Offset(shift.x, shift.y);
                shift = CDPoint();
            }
        }
        growToCover(false);

        if (page != nullptr) {
            CDSize size = GetContentSize();
            if (TilePages(*page, m_extent, size)) {
                SetContentSize(size);
                changed = true;
            }
        }

        if (!drawing && (centreAcross || centreDown)) {
            double footer = 0.0;
            const double top = GetPageTextBands(&footer);
            const CDSize size = GetContentSize();
            shift.x =
                centreAcross ? (size.cx - withoutComments.Width()) / 2 - withoutComments.left : 0.0;
            shift.y = centreDown ? top + (size.cy - top - footer - withoutComments.Height()) / 2 -
                                       withoutComments.top
                                 : 0.0;
            if (std::abs(shift.x) > kEps || std::abs(shift.y) > kEps) {
                MoveContent(shift, kFreeObjectsAttached);
                all.Offset(shift.x, shift.y);
            }
            shift = CDPoint();
            growToCover(true);
        }
        if (changed) {
            PlacePageObjects(drawing);
        }
    }

    // After placement.
    NotifyObjectsPlaced(drawing);
    if (m_hasFreeFormBoxes && FitFreeFormBranches()) {
        PlacePageObjects(drawing);
    }
    nsLayout::FinishDeferredLayoutMaker(maker);

    // Omitted title and headers: their room goes again as far as nothing lies in it.
    omit.Restore();
    const bool omitted = omit.Any();
    if (omitted) {
        LayoutPageTexts(drawing, false);
        double spareTop = bandTop;
        double spareBottom = bandBottom;
        const double height = GetContentSize().cy;
        for (const CDRect& r : {GetAttachedObjectBounds(true), GetPageObjectBounds(drawing)}) {
            if (!r.IsNull()) {
                spareTop = std::min(spareTop, r.top);
                spareBottom = std::min(spareBottom, height - r.bottom);
            }
        }
        spareTop = std::max(spareTop, 0.0);
        spareBottom = std::max(spareBottom, 0.0);
        if (spareTop > kEps) {
            MoveContent(CDPoint(0, -spareTop), kFreeObjectsAll);
        }
        SetContentSize(CDSize(GetContentSize().cx, height - spareTop - spareBottom));
    }

    // The outer gap; without it no gap is left from an earlier pass.
    const CDSize content = GetContentSize();
    if (!options.useMinimumMargins && options.addOuterGap) {
        const double gx = kOuterGapRatio * content.cx;
        const double gy = kOuterGapRatio * content.cy;
        m_shift = CDPoint(gx, gy);
        AddToMargins(m_extent, gx, gy, gx, gy);
    } else {
        m_shift = CDPoint();
    }

    // Minimum-margins mode: the page hugs the content.
    if (options.useMinimumMargins && !drawing) {
        m_extent = minimumMargins;
        if (m_frameThickness > kEps) {
            const double k = kFrameAllowance * m_frameThickness;
            AddToMargins(m_extent, k, k, k, k);
        }
        CDRect c = GetContentBounds(true, true);
        const CDRect pageObjects = GetPageObjectBounds(drawing);
        if (!pageObjects.IsNull()) {
            c.UnionWith(pageObjects);
        }
        const double q = kOuterGapRatio * c.Width();
        c.Inflate(q, q);
        double footer = 0.0;
        const double top = GetPageTextBands(&footer);
        // The content stays as wide as the page texts need.
        double textWidth = 0.0;
        if (!options.omitHeaders) {
            for (int area = kFirstArea; area <= kLastArea; ++area) {
                if (const CQVTitle* header = GetTitleElement(area)) {
                    textWidth = std::max(textWidth, header->GetMinWidth());
                }
            }
        }
        if (!options.omitTitle) {
            if (const CQVTitle* title = GetTitleElement(0)) {
                textWidth = std::max(textWidth, title->GetMinWidth());
            }
        }
        if (c.Width() < textWidth) {
            c.left -= textWidth / 2;
            c.right += textWidth / 2;
        }
        CDSize size = GetContentSize();
        bool moved = false;
        if (c.left > 0 && size.cx > c.right) {
            const double m = std::min(c.left, size.cx - c.right);
            shift.x = -m;
            size.cx -= 2 * m;
            moved = true;
        }
        if (c.Height() + top + footer < size.cy) {
            shift.y = -(c.top - top);
            size.cy = c.Height() + top + footer;
            moved = true;
        }
        SetContentSize(size);
        if (moved) {
            MoveContent(shift, kFreeObjectsAll);
        }
        shift = CDPoint();
    }

    SetPageAreaRects(drawing);
    const SScreenDpi dpi = GetScreenDpi();
    m_deviceScale = CDPoint(dpi.x, dpi.y);
    if (page != nullptr) {
        GetLayoutOptions(true);
    }
    UpdatePrintScale();

    // Pages for the view that shows them. A publishing component that fills the page records
    // itself gives the page count and the printable page.
    if (m_pageTarget != nullptr && options.paginate) {
        IPublishingData* publishing = GetPublishingData();
        const bool fromComponent = publishing != nullptr && publishing->GetPageSourceKind() ==
                                                                IPublishingData::kSourceComponent;
        int pageCount = -1;
        if (IsPaged()) {
            FoldShiftAndMargins();
            MeasurePublishedHeaderFooter();
            RecalcBackgroundObjects(false);
            UnfoldShiftAndMargins();
        } else if (fromComponent) {
            LayoutOptions pages;
            if (publishing->FillLayoutOptions(pages)) {
                pageCount = pages.columns * pages.rows;
            }
        }
        FoldShift();
        if (pageCount < 0) {
            pageCount = GetPageCount(false);
        }
        const CDSize pageSize = fromComponent ? GetPrintablePageSize() : GetInnerPageSize();
        m_pageTarget->SetPages(pageCount, pageSize, GetBoxToPageRatio());
    }

    // The tree's origin goes back to the model, inside the caller's edit only.
    if (!omitted && !drawing && !options.showsSingleBranch) {
        ReportRootOrigin();
    }
    StorePageAnchoredRects();
    // Painting and hit tests find every element where the pass left it; the overlap marks
    // and line crossings are found through the same index.
    {
        // These walks read the boxes' position values again: they go on with those the tree
        // passes kept, unless the pass changed the model since.
        const CQVGroupBox::CReadScope reads(ReadScopeOwner(*this), ReadScopeConditions(*this));
        RebuildIndexAndLineSearches();
    }
    m_laidOut = true;
}

void CQVChart::ReportRootOrigin()
{
    XPtr<XChSubChart> holder;
    if (m_model == nullptr || !m_model->GetMainSubChart(holder) || holder.IsNull()) {
        return;
    }
    CProject* project = GetChartData();
    if (project == nullptr || project->GetCurrentDoing() == nullptr) {
        return;
    }
    const CDPoint origin = m_rootGroupBox != nullptr ? m_rootGroupBox->GetOrigin() : CDPoint();
    holder->SetOffset(CPairD{origin.x, origin.y});
}

}  // namespace ywx

#pragma once

#include <QPicture>
#include <QRectF>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/CEdgeIndex.h"
#include "scene/CHitTestGroupInfo.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChangeNotice.h"
#include "scene/CQVChartAttr.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVHeader.h"
#include "scene/CQVLineLabel.h"
#include "scene/CQVMargins.h"
#include "scene/CQVPrintElem.h"
#include "scene/CQVTitle.h"
#include "scene/ChartGeometry.h"
#include "scene/ElementLists.h"
#include "scene/SceneIndex.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

class QPaintDevice;
class QString;

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CChartStyle;
class CProject;
class CQVBox;
class CQVConnectorSegment;
class CQVGroupBox;
class CQVMRBInnerBox;
class CSubChartStyle;
class IChartDrawView;
class IChartPageTarget;
class IFreeObjectFactory;
class XChart;
class XChDrawing;
class XChPosition;
class XChSubChart;
class XProject;
struct PageSettings;
struct SLayoutInputs;
struct SLayoutMemo;
struct SLinePassMemo;

// The places of a list's elements, so that the few a query finds can be put into list order
// without walking the list. Built anew when the scene index's set of elements, or the list's
// length or ends, have changed.
struct SElementPlaces {
    uint64_t generation = UINT64_MAX;
    size_t count = SIZE_MAX;
    const void* head = nullptr;
    const void* tail = nullptr;
    std::unordered_map<const CQVElement*, size_t> place;
    std::vector<CQVElement*> items;
    // Auxiliary lines only: each label to the place of its line, the kinds of the labels, and
    // whether a label has no kind (the index then finds it only by asking for every kind).
    std::unordered_map<const CQVElement*, size_t> labelPlace;
    int labelKinds = 0;
    bool kindlessLabels = false;
};

// The displayed chart: the scene of one model chart, built from its position tree (group
// boxes, boxes and the inner boxes of multi-record boxes) and rebuilt when the model changes.
// It owns the box tree, the free objects, auxiliary lines and line labels, the title, six
// headers and footers and the page margin guides.
//
// Chart coordinates are inches; a device point is the chart point moved by the chart origin
// (the extent's left and top) and multiplied by the zoom factors. The forms that take a surface
// go on through its whole-pixel mapping to device pixels.
class CQVChart : public CQVPrintElem {
public:
    // The number of header and footer elements.
    static constexpr int kHeaderCount = 6;
    // Project options the scene reads.
    static constexpr int32_t kFitListOption = 1179;
    static constexpr int32_t kMarkedIdsOption = 1277;
    static constexpr int32_t kMarkedIdsScope = -1;

    // A scene of the model chart (may be null; not owned) with its display options (the
    // defaults when null) and, for a page of fixed size, its page rectangle.
    explicit CQVChart(XChart* model = nullptr, const CQVChartAttr* attr = nullptr,
                      const CDRect* pageRect = nullptr);
    ~CQVChart() override;

    int GetKind() const override { return ekChart; }
    XObj* GetData() const override;
    CDRect& GetRect(CDRect& rect) const override;
    int GetPageCount(bool single) const override;
    // The model chart's name on one line.
    QString GetText() const override;

    // ---- Model and rebuild ----
    XChart* GetModelChart() const { return m_model; }
    // The project that owns the model chart; null without one.
    CProject* GetChartData() const;
    // Clears the scene and builds it again from the model: the branch of root when given, else
    // the whole chart; then the current box, the marked ids, free objects and auxiliary lines,
    // the layout and the zoom.
    virtual void Rebuild(XChPosition* root = nullptr, const PageSettings* pageSettings = nullptr);
    // Applies a model change: positions incrementally, drawings alone, anything else by a
    // rebuild; then the layout the notice asks for.
    virtual void OnModelChange(CQVChangeNotice& notice);
    // Shows another model chart and rebuilds.
    void SetModelChart(XChart* model);
    // Builds the element of one position under the parent (the root when null) and, with
    // recurse, its whole branch. Answers the element made; null when none was.
    CQVGroupBox* BuildBranch(XChPosition* position, CQVGroupBox* parent, int level, bool recurse);
    // Applies added and removed positions without a rebuild; false when it cannot.
    bool UpdateIncrementally(const CQVChangeNotice& notice);
    // Deletes the box tree and the free objects and auxiliary lines.
    void ClearScene();
    int GetRebuildCount() const { return m_rebuildCount; }
    bool IsBuilt() const { return m_built; }
    bool IsBuiltForBranch() const { return m_builtForBranch; }
    XChPosition* GetRootModelObject() const { return m_rootModelObject; }
    // The deepest box level built; the root box has level 1.
    int GetMaxDepth() const { return m_maxDepth; }

    // Lays the chart out: every box gets its size and place, the free objects and lines are
    // placed, and the content size, page margins and frame margins are set.
    virtual void Layout(const CLayoutInfo& info);

    // ---- Auxiliary lines ----
    // One line element per auxiliary line of the model chart, in the model's order.
    void BuildAuxLines();
    // The routing pass, with a progress text in the status line: the edge index built, the
    // ends of every line resolved, then every path rebuilt; the index is cleared at the end.
    void RouteAuxLines();
    // The obstacles of auxiliary-line routing; filled only while lines are routed.
    CEdgeIndex& GetEdgeIndex() { return m_edgeIndex; }

    // ---- Hit test and overlap marks ----
    // The element under a point, the layer drawn on top first: handles of the selected free
    // objects, boxes, line labels, connecting lines, auxiliary lines, free objects, the page
    // margins, the title and the header and footer areas. request, when given, holds the depth
    // and the layer flags to use. False, info untouched, when the chart is not live.
    using CQVPrintElem::HitTest;
    bool HitTest(const CDPoint& point, CHitTestInfo* info, CHitTestContext* context,
                 const int* request = nullptr);
    // One selected element's handles; with anyPart every part of it counts.
    bool HitTestHandles(CQVElement* element, const CDPoint& point, CHitTestInfo* info, bool anyPart,
                        CHitTestContext* context);
    // Collects the elements inside a rectangle, layer by layer; true when any was found.
    bool HitTestRect(const CDRect& rect, CHitTestGroupInfo* group, CHitTestContext* context,
                     const int* request = nullptr);
    // The chart answers hit tests: its model is there, valid and open, and it is not suspended.
    bool IsLive() const { return IsReadyToDraw(); }
    // Whether a click can find the title and the header and footer areas (a view option).
    bool ArePageTextsHitTestable() const { return m_pageTextsHitTestable; }
    void SetPageTextsHitTestable(bool on) { m_pageTextsHitTestable = on; }
    // Finds where auxiliary lines lie along connecting lines or earlier auxiliary lines, each
    // stretch as one mark (colour1 the other line's colour, colour2 the auxiliary line's), in
    // the order of the lines.
    // The pass keeps what the marks are found from, not the marks: each paint finds those of
    // the lines that lie in the area it paints.
    void RebuildLineOverlaps();
    // Every mark of the last pass, in order.
    std::vector<COverlappedRect> GetLineOverlaps() const;
    size_t CountLineOverlaps() const;
    // The marks of the legs whose spread meets area (every mark when null), in the order of all
    // marks: every mark that meets the area is among them. order receives each one's place in
    // the order of all marks.
    void CollectLineOverlaps(const CDRect* area, std::vector<COverlappedRect>& marks,
                             std::vector<SOverlapOrder>* order) const;
    // Whether no mark comes between two marks of the last pass.
    bool LineOverlapFollows(const SOverlapOrder& previous, const SOverlapOrder& next) const;
    // The width no mark of the last pass is wider than.
    double WidestLineOverlap() const;
    // Fills each routed line's crossings: where its path runs over boxes other than its two
    // end boxes and over earlier lines.
    void CollectAuxLineCrossings();

    // ---- Box tree (walk flags are those of the box tree's walks) ----
    CQVGroupBox* GetRootGroupBox() const { return m_rootGroupBox; }
    CQVBox* GetCurrentBox() const { return m_currentBox; }
    // The first box (or group box) that shows the position, as the walk with these flags would
    // find it; null when none.
    CQVGroupBox* FindBoxByPosition(const XObj* position, int walkFlags) const;
    // The element that shows a model object: a box, a field, a connecting line, an auxiliary
    // line, a free object, a line label, the title or a header; null when none.
    virtual CQVElement* FindElement(const XObj* object, bool alsoMultiRecord) const;
    // Appends every box of the tree (and the inner boxes when asked); answers whether the list
    // is not empty afterwards.
    bool CollectBoxes(CQVBoxList& list, bool withInnerBoxes) const;

    // Draws one selection mark of an element; the page guides and marks come with the
    // chart's painting.
    virtual void DrawSelectionMark(qvplatform::CGraphics& g, ChartDrawContext* context,
                                   CQVElement* element, const SelectionMark& mark);

    // ---- Painting and picture output ----
    // Paints the whole chart in its fixed order: page background and shadow, free objects, page
    // elements, the box tree in its passes with lines and labels, comments, selection marks and
    // page guides. Never throws; the surface's state is restored whatever happens. A null
    // context paints no background, box tree, marks or guides.
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    void DrawPageBackground(qvplatform::CGraphics& g, ChartDrawContext* context);
    void DrawFreeObjects(qvplatform::CGraphics& g, ChartDrawContext* context);
    void DrawPageElements(qvplatform::CGraphics& g, ChartDrawContext* context, bool skipHeaders);
    void DrawLineLabels(qvplatform::CGraphics& g, ChartDrawContext* context);
    // The selected comment (the first with its own flag set) is painted last.
    void DrawComments(qvplatform::CGraphics& g, ChartDrawContext* context);
    // Every auxiliary line in list order with the context's current pass.
    void DrawAuxLines(qvplatform::CGraphics& g, ChartDrawContext* context);
    // Keep connecting and auxiliary lines out of transparent labels and of the stretches
    // painted as overlapped: the rectangles go to the context's line rectangles, which each
    // line consults near itself, so the cost never grows with their number.
    void ExcludeLabelAreas(qvplatform::CGraphics& g, ChartDrawContext* context);
    // Paints the overlap marks near the clip and leaves them in marks for the exclusion.
    void DrawOverlappedSegments(qvplatform::CGraphics& g, ChartDrawContext* context,
                                std::vector<COverlappedRect>& marks);
    void ExcludeOverlappedSegments(qvplatform::CGraphics& g, ChartDrawContext* context,
                                   const std::vector<COverlappedRect>& marks);
    bool HasOverlappedSegments() const;
    // Whether a free object's drawing is bound to nothing (its anchor unset): a page free
    // object.
    static bool IsUnboundDrawing(XObj* drawing);
    // Reads the project's switch for hidden connecting lines; off without project data.
    void RefreshShowHiddenLines();
    // Whether the chart's page background style has a fill.
    bool HasPageBackgroundFill();
    // Some box lies in a free-form branch; the rebuild keeps it.
    bool HasFreeFormBranches() const { return m_hasFreeFormBranches; }
    void SetHasFreeFormBranches(bool on) { m_hasFreeFormBranches = on; }
    // A rectangle tinted green over the chart; all zero for none.
    void SetHighlightRect(const CDRect& rect) { m_highlight = rect; }
    // The inflation of the page-area background beyond the page size on every side, inches.
    double GetPageBackgroundInflation() const { return m_pageBackgroundInflation; }
    void SetPageBackgroundInflation(double inches) { m_pageBackgroundInflation = inches; }
    // The print scale of the page free objects; the layout sets it.
    void SetFreeObjectPrintScale(bool on, bool forbidden, double scale)
    {
        m_freeObjectScaling = on;
        m_freeObjectScalingForbidden = forbidden;
        m_freeObjectScale = scale;
    }
    // Chart classes that paint a background grid answer true; none of this program's do.
    virtual bool WantsGrid() const { return false; }

    // Dotted guides of the page area, the title and header bands and the printed sheets; only
    // on screen.
    void DrawPageGuides(qvplatform::CGraphics& g, ChartDrawContext* context);
    // The area of the chart a tiled printout covers; empty without layout options.
    CDRect GetTilingRect();
    // The background grid: 1/8 in (5 mm in metric) refined or coarsened with the zoom.
    void DrawGrid(qvplatform::CGraphics& g, ChartDrawContext* context);

    // Puts a surface into chart units: inches, translated by the chart origin, smoothed; for a
    // printed or previewed page (a device and the context's page given) also the sheet's
    // translation, scale and clip.
    void PrepareGraphics(qvplatform::CGraphics& g, const QPaintDevice* device,
                         ChartDrawContext* context) override;
    qvplatform::CGraphics& CallPrepareGraphics(qvplatform::CGraphics& g, const QPaintDevice* device,
                                               ChartDrawContext* context)
    {
        PrepareGraphics(g, device, context);
        return g;
    }
    // Called by the view before PrepareGraphics in one of its paths; draws nothing.
    virtual void DrawPageOptionsBackground(qvplatform::CGraphics& /*g*/,
                                           ChartDrawContext* /*context*/)
    {
    }
    // The page frame of picture outputs: the scroll origin and the page extent, inches.
    QRectF GetOutputPageFrame() const;
    // The chart recorded as a picture of its whole page; the caller owns it.
    std::unique_ptr<QPicture> RenderEnhMetafile(bool showBackground, bool halfScale);
    // No Windows metafile writer exists: always null and false.
    std::unique_ptr<QPicture> RenderWindowsMetafile(bool /*showBackground*/) { return nullptr; }
    bool SaveWindowsMetafile(const QString& /*path*/, bool /*showBackground*/) { return false; }
    // Writes the chart as SVG or PDF by the path's extension; false for any other extension or
    // when the file cannot be written.
    virtual bool SaveEnhancedMetafile(const QString& path, bool showBackground, bool fixedDashes,
                                      IChartDrawView* view);

    // ---- Page text elements ----
    // 0 the title, 1 to 6 the headers and footers; null for any other index.
    CQVTitle* GetTitleElement(int index);
    const CQVTitle* GetTitleElement(int index) const;
    CQVMargins& GetMargins() { return m_margins; }
    // The title's band height on screen, or its second height when bottom is set.
    double GetTitleHeight(bool bottom) const
    {
        return bottom ? m_title.GetSecondValue() : m_title.GetHeight();
    }

    // ---- Page text ----
    // The sub-chart the scene shows (the chart's first shown sub-chart, else its main one): the
    // subtitles the page texts show and the context of their field codes. False without one.
    virtual bool GetSubChart(XPtr<XChSubChart>& out) const;
    // Whether the chart hides its title, and its headers and footers.
    bool IsTitleHidden() const { return m_pageViewOptions.omitTitle; }
    bool AreHeadersHidden() const { return m_pageViewOptions.omitHeaders; }
    // Whether the title, headers and footers are drawn at the print scale, and that scale.
    bool ScalesTitles() const { return m_printScaled; }
    double GetTitleScale() const { return m_printScale; }
    // Whether the page texts find the narrowest width that keeps their height.
    bool WantsMinimumWidths() const { return m_pageViewOptions.useMinimumMargins; }

    // ---- Free objects, lines and labels ----
    CQVFreeObjList& GetChartFreeObjects() { return m_chartFreeObjects; }
    CQVFreeObjList& GetPageFreeObjects() { return m_pageFreeObjects; }
    CQVAuxLineList& GetAuxLines() { return m_auxLines; }
    CQVLineLabelList& GetLineLabels() { return m_lineLabels; }

    // ---- Element walks and outline queries ----
    // Which free objects a move takes: all, those bound to boxes (with the line labels), or
    // those on the page (foreground page objects and the background objects).
    enum EFreeObjectSelection : int {
        kFreeObjectsAll = 0,
        kFreeObjectsAttached = 1,
        kFreeObjectsPage = 2,
    };
    // Empties the free-object lists and the line labels and makes them anew from the model
    // chart's background and foreground drawings.
    void RebuildFreeObjects();
    // Empties the auxiliary lines and their label sizes and makes one line per auxiliary line
    // of the model chart.
    void RebuildAuxLines();
    // Unions of element rectangles; all zero when nothing counts. Objects, lines and boxes in
    // free-form branches are left out unless includeFreeForm is set or the chart has no
    // free-form boxes. The content bounds cover the shown boxes with their connecting lines and
    // drill marks and, withFreeObjects, the shown box-bound foreground objects and the auxiliary
    // lines; withoutComments receives the same without the comments.
    virtual CDRect GetContentBounds(bool withFreeObjects, bool includeFreeForm,
                                    CDRect* withoutComments = nullptr) const;
    CDRect GetAttachedObjectBounds(bool includeFreeForm) const;
    // The page-bound foreground objects (not for a drawing chart) and the background objects
    // (unless they are ignored).
    CDRect GetPageObjectBounds(bool isDrawingChart) const;
    // The shown auxiliary lines: both end boxes present, expanded and not hidden.
    CDRect GetAuxLineBounds(bool includeFreeForm) const;
    CDRect GetConnectorBounds(bool includeFreeForm) const;
    // Moves free objects (an EFreeObjectSelection) and line labels, or the auxiliary lines.
    void MoveFreeObjects(const CDPoint& delta, int selection);
    void MoveAuxLines(const CDPoint& delta);
    // Recomputes the shown box-bound foreground objects and line labels.
    void RecalcAttachedObjects();
    // Recomputes the background objects (unless ignored) and, not for a drawing chart, the
    // page-bound foreground objects.
    void PlacePageObjects(bool isDrawingChart);
    // Grows the content size (across: the width, else the height) so that every page-bound
    // object fits at its anchor.
    void FitFreeObjects(bool across, bool isDrawingChart);
    // Moves page-bound objects that reach into negative coordinates onto the page and grows
    // the content size to hold them.
    void ShiftFreeObjectsIntoView(bool isDrawingChart);
    // Tells the background objects (unless ignored) and, not for a drawing chart, the
    // foreground objects that the layout has placed them.
    void NotifyObjectsPlaced(bool isDrawingChart);
    // Rewrites background objects anchored below the title and headers to a top anchor at the
    // same place, in the model, as an undoable change.
    void StorePageAnchoredRects();
    // Gives every connector its box as owner and its segments the box's chart.
    void RefreshBoxLinks();
    // Appends every connecting-line segment of the tree; true when the list is not empty.
    bool CollectConnectorSegments(std::vector<CQVConnectorSegment*>& list) const;
    // Some box of the tree is arranged free-form; the layout driver keeps it.
    bool HasFreeFormBoxes() const { return m_hasFreeFormBoxes; }
    void SetHasFreeFormBoxes(bool on) { m_hasFreeFormBoxes = on; }
    // Free objects on the page behind the chart are left out of placement and moves.
    bool IgnoresBackgroundObjects() const { return m_pageViewOptions.ignoreBackgroundObjects; }
    // The view shows one branch: only shown box-bound foreground objects are kept.
    bool ShowsSingleBranch() const { return m_pageViewOptions.showsSingleBranch; }
    // With a publishing source: whether the chart is printed on pages of the source's own.
    virtual bool IsPaged() const;
    // Measures the header and footer texts of the publishing source into the published bands.
    virtual void MeasurePublishedHeaderFooter();
    // Recomputes the background objects with placement suppressed; without force only when
    // the chart is paged by a publishing source.
    virtual void RecalcBackgroundObjects(bool force);
    // What MeasurePublishedHeaderFooter found, inches.
    struct SPublishedBands {
        double fullBand = 0.0;
        double topBand = 0.0;
        double bottomBand = 0.0;
        double fullBandOffset = 0.0;
        double topTextOffset = 0.0;
        double bottomTextOffset = 0.0;
        double leftTextInset = 0.0;
        double rightTextInset = 0.0;
        bool centreHeaderFullWidth = false;
        bool centreFooterFullWidth = false;
    };
    const SPublishedBands& GetPublishedBands() const { return m_publishedBands; }

    // ---- Spatial index ----
    // Everything that paints or is hit, by the rectangle it may paint or be hit in.
    const CSceneIndex& GetIndex() const { return m_index; }
    // Loads the index from the scene as it stands: the boxes the full walk reaches, the group
    // boxes, connecting-line segments, free objects, auxiliary lines and labels.
    void RebuildIndex();
    // Takes a moved element's new rectangle into the index.
    void UpdateIndexEntry(CQVElement* element);
    // Loads the index and finds the line overlaps and crossings, as a layout pass ends: the
    // same as the three one after another. On a large chart the index packs what it was given,
    // and each search works out what it read of the scene, on threads of their own.
    void RebuildIndexAndLineSearches();

    // ---- Page geometry (the layout driver fills it) ----
    // The page less the outer gap, in chart coordinates; a non-zero flag gives device units.
    virtual void GetPageRect(CDRect& rect, int flag) const override;
    // The page rectangle less the page settings' margins (kept for a sub-chart page or a chart
    // without page settings); a non-zero flag gives device units.
    virtual CDRect GetPageAreaRect(int flag) const;
    const CDSize& GetPageSize() const { return m_pageSize; }
    void SetPageSize(const CDSize& size) { m_pageSize = size; }
    // The content area (0, 0, W, H) that the tree, free objects and lines live in.
    const CDSize& GetContentSize() const { return m_contentSize; }
    void SetContentSize(const CDSize& size) { m_contentSize = size; }
    CDRect GetContentRect(bool toDevice) const;
    // The content size plus the page margins.
    CDSize GetPageExtent() const;
    // The page extent less twice the outer gap.
    CDSize GetInnerPageSize() const;
    // The inner page size less the page settings' margins, unless minimum margins are used.
    CDSize GetPrintablePageSize() const;
    // The page rectangle's size in hundredths of a millimetre, truncated.
    QSize GetPageSizeHimetric() const;
    // The chart origin negated, plus the outer gap.
    CDPoint GetGapOrigin(bool toDevice) const;
    // The largest box width and height over the boxes outside collapsed branches.
    CDSize GetMaxBoxSize() const;
    // The widest box over the page extent's width; 1 for an empty page.
    double GetBoxToPageRatio() const;
    // The tallest header (areas 1 to 3) or footer (areas 4 to 6) band, on screen or in print.
    double GetMaxHeaderHeight(bool print) const;
    double GetMaxFooterHeight(bool print) const;
    // Measures the title and the six areas (two sweeps unless drawing or printing); answers how
    // much the content width grew.
    double LayoutPageTexts(bool isDrawingChart, bool forPrint);
    // Places the title and the six areas on the page: their layout and hit rectangles.
    void SetPageAreaRects(bool isDrawingChart);
    // Places them for printing at the print scale.
    void SetPrintAreaRects();
    // The content width the title and the areas lay out in: the content size.
    CDSize GetTitleAreaSize() const { return m_contentSize; }
    void SetTitleAreaSize(const CDSize& size) { m_contentSize = size; }

    // ---- Page settings, page layout and print scale ----
    // The chart's cached page settings: dropped first on reload; made when missing, from given
    // when given, else loaded from the page style. Owned by the chart.
    PageSettings* GetPageSettings(bool reload, const PageSettings* given);
    // Fills settings from the chart's page style; false when the style cannot be read.
    virtual bool LoadPageSettings(PageSettings& settings);
    // The page style of the sub-chart the chart shows; false without one.
    virtual bool GetSubChartStyle(CSubChartStyle& style) const;
    // Fills a page layout from the page settings: paper, margins, scale and the page counts
    // for the content size.
    void FillPrintLayout(LayoutOptions& layout, const PageSettings& settings) const;
    // The page layout, made from the chart's page settings with the page counts for the
    // chart's content size; cached until recompute is asked.
    LayoutOptions* GetLayoutOptions(bool recompute) override;
    // The chart's page settings; false when there are none.
    bool GetPageSettings(PageSettings& out) const;
    // The chart's own page settings; the chart keeps a copy.
    void SetPageSettings(const PageSettings& settings);
    // One scale for the title, headers and footers when printed fit to pages.
    void UpdatePrintScale();
    bool IsPrintScaled() const { return m_printScaled; }
    void SetPrintScaled(bool on) { m_printScaled = on; }
    double GetPrintScale() const { return m_printScale; }
    void SetPrintScale(double scale) { m_printScale = scale; }
    // A free drawing rather than an organisation tree; the layout driver sets it.
    bool IsDrawingChart() const { return m_isDrawingChart; }
    void SetDrawingChart(bool on) { m_isDrawingChart = on; }
    // Page options of the view that the layout and the page geometry read.
    struct SPageViewOptions {
        bool useMinimumMargins = false;
        bool addOuterGap = true;
        bool omitHeaders = false;
        bool omitTitle = false;
        bool ignoreBackgroundObjects = false;
        bool paginate = true;
        bool showsSingleBranch = false;
    };
    const SPageViewOptions& GetPageViewOptions() const { return m_pageViewOptions; }
    SPageViewOptions& PageViewOptions() { return m_pageViewOptions; }

    // ---- Display options and project options ----
    const CQVChartAttr& GetAttr() const { return m_attr; }
    bool ShowsBoxMarkers() const { return m_attr.showBoxMarkers; }
    void SetShowBoxMarkers(bool on) { m_attr.showBoxMarkers = on; }
    bool IsNotSubChartPage() const { return !m_attr.subChartPage; }
    void SetHighlight(const CQVElement* element);
    const CDRect& GetHighlight() const { return m_highlight; }
    const CDRect& GetPrintArea() const { return m_printArea; }
    void SetPrintArea(const CDRect& area) { m_printArea = area; }
    bool IsOutlineSuspended() const { return m_outlineSuspended; }
    void SetOutlineSuspended(bool on) { m_outlineSuspended = on; }
    // Whether the scene can be drawn: a model chart whose project is reachable.
    virtual bool IsReadyToDraw() const;
    // The storage key of the model chart; false, key untouched, without one.
    bool GetChartKey(int64_t& key) const;
    // The length of the chart's style unit in inches.
    double GetUnitSize() const;
    // Whether hidden boxes are laid out like visible ones (the project's switch).
    bool LaysOutHiddenBoxes() const;
    // While set, no box answers that it is collapsed.
    bool IsExpandAll() const { return m_expandAll; }
    void SetExpandAll(bool on) { m_expandAll = on; }
    // The element size of a drill-marked box; nothing until the layout driver sets it.
    CDSize GetDrillMarkSize() const { return m_drillMarkSize; }
    void SetDrillMarkSize(const CDSize& size) { m_drillMarkSize = size; }
    // Whether label texts are enlarged; the chart's painting sets it.
    bool IsEnlargedText() const { return m_enlargedText; }
    void SetEnlargedText(bool on) { m_enlargedText = on; }
    // The object header and footer field codes are resolved for: the model chart.
    XObj* GetFieldCodeOwner() const { return GetData(); }
    bool ShowsSymbols() const;
    bool ShowsComments() const;
    bool ShowsPageGuides() const;

    // ---- Chart style and the outline the layout reads ----
    int GetSpacingPreset() const;
    void GetSpacingFactors(double& x, double& y) const;
    bool GetStyleFlag4096() const;
    bool GetStyleFlag4000() const;
    int GetOrientation() const;
    int GetAlignmentBits() const;
    bool GetFixedValue(double& value) const
    {
        value = -1.0;
        return false;
    }
    int GetLevelInfo(int& count) const
    {
        count = m_levelCount;
        return -1;
    }
    void SetLevelCount(int count) { m_levelCount = count; }
    int GetLevelValueA(int level) const { return LevelValue(m_levelValuesA, level); }
    int GetLevelValueB(int level) const { return LevelValue(m_levelValuesB, level); }
    void SetLevelValues(std::vector<int> a, std::vector<int> b)
    {
        m_levelValuesA = std::move(a);
        m_levelValuesB = std::move(b);
    }
    double GetLevelFactor() const { return m_levelFactor; }
    bool GetChartStyleFlag4096Off() const { return m_styleFlag4096Off; }
    bool HasFreeBoxPictures() const { return m_freeBoxPictures; }
    void SetHasFreeBoxPictures(bool on) { m_freeBoxPictures = on; }

    // ---- Automatic arrangement ----
    // Gives every branch of the laid-out tree an arrangement code in the model, by the mode of
    // the style's automatic-arrangement setting (the model chart's style when null): a fixed
    // rule per box, or, in the fit-to-paper mode, columns chosen level by level from the
    // bottom up so that the chart takes the shape of its paper. The whole run is one undoable
    // edit. False only when the fit-to-paper mode finds the shape acceptable and changes
    // nothing.
    bool AutoArrange(const CChartStyle* style);

    // ---- Marked ids and the fit list ----
    bool HasMarkedIds() const { return !m_markedIds.empty(); }
    bool IsMarkedId(int32_t id) const { return m_markedIdSet.count(id) != 0; }
    bool IsInFitList() const;
    bool RemoveFromFitList();
    static bool FitListContains(XProject* project, int64_t key);
    static bool FitListRemove(XProject* project, int64_t key);

    // How far the content reaches beyond the page frame on each side; its left and top are the
    // chart origin.
    const CDRect& GetExtent() const { return m_extent; }
    void SetExtent(const CDRect& extent) { m_extent = extent; }
    const CDPoint& GetShift() const { return m_shift; }
    // The page frame sits this far inside the page extent on each side.
    const CDPoint& GetPageOffset() const { return m_shift; }
    void SetShift(const CDPoint& shift) { m_shift = shift; }
    bool IsShiftFolded() const { return m_shiftFolded; }
    const CDPoint& GetZoom() const { return m_zoom; }
    // The origin negated.
    CDPoint GetScrollOrigin() const { return {-m_extent.left, -m_extent.top}; }

    void ToDevicePoint(CDPoint& p) const;
    void ToChartPoint(CDPoint& p) const;
    void ToDeviceRect(CDRect& r) const;
    void ToChartRect(CDRect& r) const;
    void ScaleToDevice(CDPoint& s) const;
    void ScaleToDevice(CDSize& s) const;
    void ScaleToChart(CDPoint& s) const;
    void ScaleToChart(CDSize& s) const;
    void ScaleToDeviceXY(double& x, double& y) const;
    void ToDevicePixelPoint(CDPoint& p, const qvplatform::CGraphics& dc) const;
    void ToDevicePixelRect(CDRect& r, const qvplatform::CGraphics& dc) const;
    void ScaleToDevicePixels(CDSize& s, const qvplatform::CGraphics& dc) const;
    void PixelToChartPoint(CDPoint& p, const qvplatform::CGraphics& dc) const;
    void PixelToChartRect(CDRect& r, const qvplatform::CGraphics& dc) const;
    void PixelsToChartSize(CDSize& s, const qvplatform::CGraphics& dc) const;

    // Device units: screen pixels, inches or hundredths of a millimetre.
    void SetZoomFromScreen();
    void SetZoomInches();
    void SetZoomHimetric();
    void SetZoom(const CDPoint& zoom) { m_zoom = zoom; }

    // Folding moves the shift into the extent for the time of a layout or an output; folds and
    // unfolds alternate, and an unfold without a fold does nothing.
    void FoldShift();
    void UnfoldShift();
    void FoldShiftAndMargins();
    void UnfoldShiftAndMargins();

    // The page margins that folding takes out, in inches; false when the chart has no page
    // settings.
    virtual bool GetPageMargins(CDRect& margins) const;
    bool IsSubChartPage() const { return m_attr.subChartPage; }
    void SetSubChartPage(bool on) { m_attr.subChartPage = on; }
    // The project's option to draw hidden connecting lines, refreshed at each drawing.
    bool ShowsHiddenLines() const { return m_showHiddenLines; }
    void SetShowHiddenLines(bool on) { m_showHiddenLines = on; }

    // ---- What boxes read for their outline, measuring and decorations ----
    bool GetChartStyle(CChartStyle& style) const { return ReadChartStyle(style); }
    // True once a line label (an auxiliary-line label) was created for the chart.
    bool HasLineLabels() const { return m_hasLineLabels || !m_lineLabels.IsEmpty(); }
    bool HasAuxLineLabels() const { return m_hasAuxLineLabels; }
    void SetHasLineLabels(bool on) { m_hasLineLabels = on; }
    // The first line label of the box's position, from an index by position; null when none.
    CQVLineLabel* FindLineLabelForBox(const CQVGroupBox* box) const;
    // The label list changed: the index is rebuilt on the next lookup.
    void InvalidateLineLabelIndex() { m_lineLabelIndexValid = false; }
    // The largest auxiliary-line label at a position, at the first (second) ends of lines.
    bool LookupAuxLabelSize(bool secondEnd, int32_t positionId, CDPoint* size) const;
    void NoteAuxLabelSize(bool secondEnd, int32_t positionId, const CDPoint& size);
    void ClearAuxLabelSizes();
    // Filled by the layout driver from the chart style at the start of each pass.
    bool UsesUniformBoxSize() const { return m_uniformBoxSize; }
    bool HasBoxWidthLimit() const { return m_boxWidthLimitSet; }
    double GetBoxWidthLimit() const { return m_boxWidthLimit; }
    void SetUniformBoxSize(bool uniform, bool limitSet, double limit)
    {
        m_uniformBoxSize = uniform;
        m_boxWidthLimitSet = limitSet;
        m_boxWidthLimit = limit;
    }
    // Both must be on for buttons and drill marks on screen; the first alone gates comments.
    bool GetDecorationSwitch1() const { return ShowsSymbols(); }
    bool GetDecorationSwitch2() const { return ShowsBoxMarkers(); }
    // The "Also reports to:" lists: shown in display mode 2 when a list switch is on.
    bool GetListSwitch() const { return m_listSwitch; }
    void SetListSwitch(bool on) { m_listSwitch = on; }
    bool GetListSwitch2() const { return m_listSwitch2; }
    void SetListSwitch2(bool on) { m_listSwitch2 = on; }
    int GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int mode) { m_displayMode = mode; }
    double GetListHeadingHeight() const { return m_listHeadingHeight; }
    void SetListHeadingHeight(double height) { m_listHeadingHeight = height; }
    // Room between a box's frame and its decorations.
    double GetDecorationGap() const { return m_decorationGap; }
    void SetDecorationGap(double gap) { m_decorationGap = gap; }
    bool PrintsDrillMarks() const { return m_printsDrillMarks; }
    void SetPrintsDrillMarks(bool on) { m_printsDrillMarks = on; }
    // The chart this one is a drill-down chart of; null for a top chart. Not owned.
    XObj* GetParentChart() const { return m_parentChart; }
    void SetParentChart(XObj* chart) { m_parentChart = chart; }

    // ---- Layout driver ----
    // The pass that Layout runs, on a request it may write to (the measure pass, the per-level
    // sizes). Layout hands it a copy of the caller's request.
    void RunLayoutPass(CLayoutInfo* info);
    // The part of the content area, at each side, that the pass keeps for the chart's frame and
    // the minimum gaps.
    const CDRect& GetFrameMargins() const { return m_frameMargins; }
    double GetFrameThickness() const { return m_frameThickness; }
    // Some box of the tree holds several records (HasFreeFormBoxes: some box is free-form).
    bool HasMultiRecordBoxes() const { return m_hasMultiRecordBoxes; }
    // Per level from 1: the most children of a box of the level, and the childless boxes
    // directly below the boxes of the level.
    const std::vector<int>& GetLevelMaxChildren() const { return m_levelValuesA; }
    const std::vector<int>& GetLevelLeafCounts() const { return m_levelValuesB; }
    int GetLevelCount() const { return m_levelCount; }
    // Screen pixels per inch, as the last pass read them.
    const CDPoint& GetDeviceScale() const { return m_deviceScale; }
    // Set at the end of every pass until the chart clears it.
    bool IsLaidOut() const { return m_laidOut; }
    void ClearLaidOut() { m_laidOut = false; }
    // Moves with every change of what the chart itself holds for a layout (the scene rebuilt or
    // changed in part, free objects or lines made again, page settings set); the model's own
    // changes move the model change stamp.
    uint64_t GetLayoutInputGeneration() const { return m_layoutInputGeneration; }
    void TouchLayoutInputs() { ++m_layoutInputGeneration; }
    // Runs every pass, even where the last pass's results still stand.
    void LayoutFull(const CLayoutInfo& info);
    // Whether the last Layout kept what the pass before it computed.
    bool KeptLastLayout() const { return m_keptLastLayout; }
    bool ShowsWaitCursor() const { return m_showWaitCursor; }
    void SetShowWaitCursor(bool on) { m_showWaitCursor = on; }
    // The chart style's orientation value as the last pass read it.
    int GetOrientationValue() const { return m_orientationValue; }
    void ReadChartStyleValue();
    void UpdateBoxKindFlags();
    void RecalcLineLabels();
    // The shadows of the boxes; with allBoxes false the boxes of free-form branches stay out.
    CDRect GetBoxShadowBounds(bool allBoxes) const;
    // Places the free-form boxes at their stored locations; true when the content grew.
    bool FitFreeFormBranches();
    // The chart's own frame: answers its thickness in inches and fills its shadow.
    virtual double ReadFrameStyle(class CShadowStyle& shadow);
    // The view that shows the chart's pages; null for none. Not owned.
    IChartPageTarget* GetPageTarget() const { return m_pageTarget; }
    void SetPageTarget(IChartPageTarget* target) { m_pageTarget = target; }

protected:
    // The model chart's two current objects (its current position last); false when the model
    // does not tell them.
    virtual bool GetModelCurrentObjects(XObj*& first, XObj*& second) const;
    // Measures one page text element for LayoutPageTexts.
    virtual void MeasurePageText(CQVTitle& element, double& leftExtent, double& rightExtent,
                                 bool simple, int pass);

private:
    // What the overlap search reads of the scene; answers the work left (null when the last
    // pass's results stand), which touches nothing but what was read and may run on any thread.
    std::function<void()> ReadLineOverlapInputs();
    // The same for the crossings; finish, which hands them to the lines, runs on this thread
    // after the work.
    std::function<void()> ReadAuxLineCrossingInputs(std::function<void()>& finish);
    CDRect FoldMargins() const;
    static int LevelValue(const std::vector<int>& values, int level);
    bool ReadChartStyle(CChartStyle& style) const;
    void FillMarkedIds();
    void FindCurrentBox();
    // Keeps the model-object maps in step with the tree.
    void RegisterElement(CQVGroupBox* element);
    void UnregisterBranch(CQVGroupBox* element);
    CQVGroupBox* MakeGroupBox(XChPosition* position, CQVGroupBox* parent);
    CQVBox* MakeBox(XChPosition* position, CQVGroupBox* parent, int level);
    // Whether the walk with these flags reaches the element.
    bool IsReachedBy(const CQVGroupBox* element, int walkFlags) const;

    bool m_outlineSuspended = false;
    bool m_expandAll = false;
    bool m_enlargedText = false;
    CDSize m_drillMarkSize;
    CDRect m_highlight;
    CDRect m_printArea;
    int m_rebuildCount = 0;
    XChart* m_model = nullptr;
    CQVGroupBox* m_rootGroupBox = nullptr;  // owned
    XChPosition* m_rootModelObject = nullptr;
    CQVBox* m_currentBox = nullptr;
    CQVFreeObjList m_chartFreeObjects{true};
    CQVFreeObjList m_pageFreeObjects{true};
    CQVAuxLineList m_auxLines{true};
    CQVLineLabelList m_lineLabels{true};
    CQVTitle m_title;
    std::array<CQVHeader, kHeaderCount> m_headers;
    CQVMargins m_margins;
    CDSize m_pageSize;
    CDRect m_pageRect;
    CDRect m_pageAreaRect;
    // Page geometry, page settings and print scale.
    CDSize m_contentSize;
    double m_printScale = 1.0;
    bool m_printScaled = false;
    bool m_isDrawingChart = false;
    SPageViewOptions m_pageViewOptions;
    CQVChartAttr m_attr;
    bool m_builtForBranch = false;
    int m_maxDepth = 0;
    bool m_built = false;
    std::unique_ptr<PageSettings> m_pageSettings;
    bool m_styleFlag4096Off = false;
    bool m_freeBoxPictures = false;
    double m_levelFactor = 0.625;
    int m_levelCount = 0;
    std::vector<int> m_levelValuesA;
    std::vector<int> m_levelValuesB;
    std::vector<int32_t> m_markedIds;
    std::unordered_set<int32_t> m_markedIdSet;
    // Model object to the first element made for it; inner boxes apart.
    std::unordered_map<const XObj*, CQVGroupBox*> m_elementsByObject;
    std::unordered_map<const XObj*, CQVGroupBox*> m_innerBoxesByObject;
    CSceneIndex m_index;
    // How many times the index was loaded with the whole scene.
    uint64_t m_indexLoads = 0;
    // ---- Hit test and overlap marks ----
    // What the last overlap and crossing passes read, so that a pass on an unchanged scene
    // keeps their results; made by the first of them.
    std::shared_ptr<SLinePassMemo> m_linePassMemo;
    bool m_pageTextsHitTestable = true;
    SElementPlaces m_auxLinePlaces;
    SElementPlaces m_lineLabelPlaces;
    CEdgeIndex m_edgeIndex;

    // ---- Painting and picture output ----
    void DrawSteps(qvplatform::CGraphics& g, ChartDrawContext* context);
    void DrawBoxTree(qvplatform::CGraphics& g, ChartDrawContext& context);
    // One pass over what of the box tree meets the visible area, in the full walk's order.
    void DrawBoxTreePass(qvplatform::CGraphics& g, ChartDrawContext& context);
    // Draws one free object with its label kept clear of it.
    void DrawFreeObjectClipped(qvplatform::CGraphics& g, ChartDrawContext* context,
                               CQVFreeObj* object);
    // The sizes the sheet set-up and the guides divide: the inner page size and the content
    // area size.
    CDSize GetSheetContentSize() const;
    CDSize GetTilingContentSize() const;
    bool m_hasFreeFormBranches = false;
    double m_pageBackgroundInflation = 0.0;
    bool m_freeObjectScaling = false;
    bool m_freeObjectScalingForbidden = false;
    double m_freeObjectScale = 1.0;

    CDRect m_extent;
    CDPoint m_shift;
    CDPoint m_savedShift;
    bool m_shiftFolded = false;
    CDPoint m_zoom{1.0, 1.0};
    bool m_showHiddenLines = false;

    // Element walks and outline queries.
    // Whether the walks leave free-form parts out; marks the tree's free-form branches when so.
    bool SkipsFreeFormParts(bool includeFreeForm) const;
    // The line label of a label drawing when the box it is bound to takes one; null otherwise.
    CQVLineLabel* MakeLineLabel(IFreeObjectFactory& factory, XChDrawing& drawing);
    void ForgetIndexed(const CQVElement* element);
    bool m_hasFreeFormBoxes = false;
    SPublishedBands m_publishedBands;

    bool m_hasLineLabels = false;
    bool m_hasAuxLineLabels = false;
    mutable bool m_lineLabelIndexValid = false;
    mutable size_t m_lineLabelIndexCount = 0;
    mutable std::unordered_map<const XObj*, CQVLineLabel*> m_lineLabelIndex;
    std::unordered_map<int32_t, CDPoint> m_auxLabelSizes[2];
    bool m_uniformBoxSize = false;
    bool m_boxWidthLimitSet = false;
    double m_boxWidthLimit = -1.0;
    bool m_listSwitch = false;
    bool m_listSwitch2 = false;
    int m_displayMode = 0;
    double m_listHeadingHeight = 0.0;
    double m_decorationGap = 1.0 / 72;
    bool m_printsDrillMarks = true;
    XObj* m_parentChart = nullptr;

    // ---- Layout driver ----
    // Moves the tree, the auxiliary lines and the selected free objects together.
    void MoveContent(const CDPoint& delta, int selection);
    // The title's and the tallest header's height; the tallest footer's into footer.
    double GetPageTextBands(double* footer) const;
    // Tells the model where the tree's origin lies; only inside an open edit.
    void ReportRootOrigin();
    CDRect m_frameMargins;
    double m_frameThickness = 0.0;
    bool m_hasMultiRecordBoxes = false;
    CDPoint m_deviceScale;
    bool m_laidOut = false;
    // What the last pass followed from, and a fingerprint of where it left the scene; a layout
    // that finds both unchanged keeps that pass's results. Made by the first pass.
    void CollectLayoutInputs(const CLayoutInfo& info, SLayoutInputs& inputs) const;
    uint64_t LayoutResultPrint();
    std::shared_ptr<SLayoutMemo> m_layoutMemo;
    bool m_keptLastLayout = false;
    uint64_t m_layoutInputGeneration = 0;
    bool m_showWaitCursor = true;
    int m_orientationValue = 5;
    IChartPageTarget* m_pageTarget = nullptr;

    // ---- Free objects ----
public:
    // The page-geometry pair whose first value shifts page objects kept on the page by half of
    // it; (0, 0) until the layout sets it.
    const CDPoint& GetPageInset() const { return m_pageInset; }
    void SetPageInset(const CDPoint& inset) { m_pageInset = inset; }
    // The free-object print scale when it is on and not forbidden; false otherwise.
    bool GetFreeObjectPrintScale(double& scale) const
    {
        scale = m_freeObjectScale;
        return m_freeObjectScaling && !m_freeObjectScalingForbidden;
    }
    // Free boxes fill page fields with page numbers while they draw.
    bool HasPageNumbering() const { return m_pageNumbering; }
    void SetPageNumbering(bool on) { m_pageNumbering = on; }
    // What page fields show outside a print job: the number (-1 none) and the count.
    int GetPrintPageNumber() const { return m_attr.printPageNumber; }
    int GetPrintPageCount() const { return m_attr.printPageCount; }
    // Whether no ancestor of the box is collapsed; one walk per box and layout pass, so that
    // asking for every box of a deep chain stays linear.
    bool AreAncestorsExpandedCached(const CQVGroupBox* box) const;
    // Drops what AreAncestorsExpandedCached knows; each layout pass starts with it.
    void ForgetExpandedAncestors() const { m_expandedAncestors.clear(); }

private:
    CDPoint m_pageInset;
    bool m_pageNumbering = false;
    mutable std::unordered_map<const CQVGroupBox*, bool> m_expandedAncestors;

    // ---- Line labels and free lines ----
public:
    // Set when a free line of the chart made its label, and when an auxiliary line did.
    void SetHasFreeLineLabels(bool on) { m_hasFreeLineLabels = on; }
    bool HasFreeLineLabels() const { return m_hasFreeLineLabels; }
    void SetHasAuxLineLabels(bool on) { m_hasAuxLineLabels = on; }

private:
    bool m_hasFreeLineLabels = false;
};

}  // namespace ywx

#pragma once

#include <array>
#include <cstdint>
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

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CChartStyle;
class CProject;
class CQVBox;
class CQVGroupBox;
class CQVMRBInnerBox;
class XChart;
class XChPosition;
class XProject;
struct PageSettings;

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

    // Stand-ins until the layout driver lands: they leave the scene as it is, but for the
    // layout routing the auxiliary lines between the boxes where they stand.
    virtual void Layout(const CLayoutInfo& info);
    void BuildFreeObjects();
    void RebuildFreeObjects();
    void RebuildAuxLines();
    // The bounding rectangle of the chart's elements; the layout driver computes it, until
    // then it is empty.
    virtual CDRect GetContentBounds(bool withFreeObjects, bool includeFreeForm,
                                    CDRect* withoutComments = nullptr) const;

    // ---- Auxiliary lines ----
    // One line element per auxiliary line of the model chart, in the model's order.
    void BuildAuxLines();
    // With the edge index built for the time of it: the ends of every line resolved, then
    // every path rebuilt.
    void RouteAuxLines();
    // The obstacles of auxiliary-line routing; filled only while lines are routed.
    CEdgeIndex& GetEdgeIndex() { return m_edgeIndex; }

    // ---- Hit test and overlap marks ----
    // The element under a point, the layer drawn on top first: handles of the selected free
    // objects, boxes, line labels, connecting lines, auxiliary lines, free objects, the page
    // margins, the title and the header and footer areas. request, when given, holds the depth
    // and the layer flags to use. False, info untouched, when the chart is not live.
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
    void RebuildLineOverlaps();
    const std::vector<COverlappedRect>& GetLineOverlaps() const { return m_lineOverlaps; }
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

    // ---- Free objects, lines and labels ----
    CQVFreeObjList& GetChartFreeObjects() { return m_chartFreeObjects; }
    CQVFreeObjList& GetPageFreeObjects() { return m_pageFreeObjects; }
    CQVAuxLineList& GetAuxLines() { return m_auxLines; }
    CQVLineLabelList& GetLineLabels() { return m_lineLabels; }

    // ---- Spatial index ----
    // Everything that paints or is hit, by the rectangle it may paint or be hit in.
    const CSceneIndex& GetIndex() const { return m_index; }
    // Loads the index from the scene as it stands: the boxes the full walk reaches, the group
    // boxes, connecting-line segments, free objects, auxiliary lines and labels.
    void RebuildIndex();
    // Takes a moved element's new rectangle into the index.
    void UpdateIndexEntry(CQVElement* element);

    // ---- Page geometry (the layout driver fills it) ----
    virtual void GetPageRect(CDRect& rect, int flag) const override;
    virtual CDRect GetPageAreaRect(int flag) const;
    const CDSize& GetPageSize() const { return m_pageSize; }
    void SetPageSize(const CDSize& size) { m_pageSize = size; }
    // The page layout, made from the chart's page settings with the page counts for the
    // chart's page extent; cached until recompute is asked.
    LayoutOptions* GetLayoutOptions(bool recompute) override;
    // The chart's page settings; false when there are none.
    bool GetPageSettings(PageSettings& out) const;
    // The chart's own page settings; the chart keeps a copy.
    void SetPageSettings(const PageSettings& settings);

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

protected:
    // The model chart's two current objects (its current position last); false when the model
    // does not tell them.
    virtual bool GetModelCurrentObjects(XObj*& first, XObj*& second) const;

private:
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
    // ---- Hit test and overlap marks ----
    std::vector<COverlappedRect> m_lineOverlaps;
    bool m_pageTextsHitTestable = true;
    SElementPlaces m_auxLinePlaces;
    SElementPlaces m_lineLabelPlaces;
    CEdgeIndex m_edgeIndex;

    CDRect m_extent;
    CDPoint m_shift;
    CDPoint m_savedShift;
    bool m_shiftFolded = false;
    CDPoint m_zoom{1.0, 1.0};
    bool m_showHiddenLines = false;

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
};

}  // namespace ywx

#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <QSize>
#include <QStringList>

#include "boxes/CQVGroupBox.h"
#include "boxes/content/IContentBox.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CChartStyle;
class IBoxRepaintView;
class CQVBoxElement;
class ILayoutInfo;
class CQVBoxLayoutInfo;
class CQVField;
class CQVLabel;
class CQVMRBInnerBox;
class ILayoutManager;
class XChField;
class XObj;

// Sides of a box's margins.
enum EBoxMarginSide : int {
    kMarginLeft = 0,
    kMarginTop = 1,
    kMarginRight = 2,
    kMarginBottom = 3,
};

// The smallest margin a box's content keeps from its frame, in inches.
inline constexpr double kMinimumMargin = 1.0 / 72;

// A list most boxes leave empty (the records of a multi-record box, the rows of an
// "Also reports to:" list): an empty one takes a pointer's room in the box, not a vector's.
template <class T>
class CRareList {
public:
    const std::vector<T>& Get() const { return m_items ? *m_items : Empty(); }
    bool empty() const { return Get().empty(); }
    size_t size() const { return Get().size(); }
    const T& operator[](size_t index) const { return Get()[index]; }
    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }
    auto rbegin() const { return Get().rbegin(); }
    auto rend() const { return Get().rend(); }
    void clear()
    {
        if (m_items) {
            m_items->clear();
        }
    }
    void reserve(size_t count)
    {
        if (count > 0) {
            Take().reserve(count);
        }
    }
    void push_back(const T& item) { Take().push_back(item); }
    // Removes the first item equal to the one given; false when there is none.
    bool remove(const T& item)
    {
        if (!m_items) {
            return false;
        }
        const auto it = std::find(m_items->begin(), m_items->end(), item);
        if (it == m_items->end()) {
            return false;
        }
        m_items->erase(it);
        return true;
    }

private:
    static const std::vector<T>& Empty()
    {
        static const std::vector<T> kEmpty;
        return kEmpty;
    }
    std::vector<T>& Take()
    {
        if (!m_items) {
            m_items = std::make_unique<std::vector<T>>();
        }
        return *m_items;
    }

    std::unique_ptr<std::vector<T>> m_items;
};

// An ordinary box: it shows one position's content inside its frame. Its children are the boxes
// of its branch; a multi-record box also owns one inner box per record. Its content elements see
// it as their IContentBox.
class CQVBox : public CQVGroupBox, public IContentBox {
public:
    CQVBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* position, int32_t level);
    ~CQVBox() override;

    // ---- Drawing and hit testing ----
    void DrawOwnPart(qvplatform::CGraphics& g, ChartDrawContext* context, const QRectF& visible,
                     bool inFreeForm) override;
    // A box enters its children with a context that asks for them, unless collapsed.
    bool DrawsChildren(const ChartDrawContext* context) const override;
    void DrawAfterChildren(qvplatform::CGraphics& g, ChartDrawContext* context,
                           const QRectF& visible) override;
    // Shadow, background and frame; a tiny box is one filled rectangle.
    void DrawBody(qvplatform::CGraphics& g, ChartDrawContext* context, bool tiny);
    // Whether a decoration (0 expand button, 1 "Also reports to:", 2 drill mark) shows for the
    // context: the chart shows decorations, the box has it, and the box is large enough.
    bool IsDecorationShown(const ChartDrawContext* context, int kind) const;
    void DrawExpandButton(qvplatform::CGraphics& g, ChartDrawContext* context);
    void DrawAlsoReportsTo(qvplatform::CGraphics& g, ChartDrawContext* context);
    void DrawAlsoReportsToButton(qvplatform::CGraphics& g, ChartDrawContext* context);
    void DrawCommentIndicator(qvplatform::CGraphics& g, ChartDrawContext* context);
    // The rows of the "Also reports to:" list below its heading; the content area's sides go
    // to the two out values.
    CDRect& GetAlsoReportsToRect(CDRect& out, double* areaLeft, double* areaRight);
    CDRect& GetCommentMarkRect(CDRect& out) const;
    // The first drawing bound to the position is a comment.
    bool HasComment() const;
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int part,
                                            ChartDrawContext* context) override;
    // The content element under the point into the record; answers the part code.
    int HitContent(CBoxHitTestInfo& record, int selectionMode, const CDPoint& point) const;
    // 1 to 8, the sizing handle under the point, clockwise from the top-left corner; 0 for none.
    // A field's handle writes the field to element when given.
    int HitTestSizingHandle(const CDPoint& point, ChartDrawContext* context,
                            CQVElement** element) const;
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override
    {
        return HitTestSizingHandle(point, context, nullptr);
    }
    // Half the size of a sizing handle in chart units along x and y: 3 pixels of the context's
    // view, never less than 1/36 inch; the least size without a view.
    static CDPoint SizingHandleSize(ChartDrawContext* context);

    // Creates the inner box of one record: it is not among the parent's children but is owned
    // by this box.
    CQVMRBInnerBox* AddInnerBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* record,
                                int32_t level);
    // Nothing happens for a box that is not held.
    void DeleteInnerBox(CQVMRBInnerBox* innerBox);
    const std::vector<CQVBox*>& GetInnerBoxes() const { return m_innerBoxes.Get(); }
    // Whether a multi-record box holds any record.
    bool HasMembers() const { return !m_innerBoxes.empty(); }

    // ---- Element operations ----
    int GetKind() const override { return ekBox; }
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    // The whole extent for redrawing: the box, its shadow and its drill marks.
    CDRect& GetRect(CDRect& rect) const override;
    QString GetText() const override;
    // Ordinary boxes only (link kinds 2 to 4).
    bool IsSelectable() const override;
    bool IsFreeForm() const override { return HasFreeFormRouting(); }
    // The dimmed state of the position (its ghost bit): a see-through box that selections and
    // clicks pass by.
    bool BaseFlagBit5() const { return IsGhost(); }

    // ---- Box operations ----
    bool GetOwnBoxStyle(CBoxStyle& style) const override;
    bool IsPositionLayoutFlagSet() const override;
    int32_t GetLevel() const override { return m_level; }
    CDSize GetContentSize() const override { return m_contentSize; }
    void SetContentSize(const CDSize& size) { m_contentSize = size; }
    void SetSize(const CDSize& size) override { m_size = size; }
    CDSize GetSize() const override { return m_size; }
    bool HasAlsoReportsTo() const override;
    bool IsAutoWidth() const override { return (m_layoutFlags & kLayoutAutoWidth) != 0; }
    bool IsAutoHeight() const override { return (m_layoutFlags & kLayoutAutoHeight) != 0; }
    void SetCollapsed(bool collapsed) override;
    bool PositionAutoWidth(bool effective) const;
    bool PositionAutoHeight(bool effective) const;
    // The user-set size; a dimension the layout took over from an automatic one reports 0.
    virtual CDSize GetExplicitSize(bool effective) const;
    virtual double GetExplicitWidth(bool effective) const;
    bool IsExplicitSizeFromPosition(bool effective) const;
    // Origin and size, in device units when asked.
    virtual CDRect& GetRect(CDRect& rect, bool onDevice) const;
    CDRect& GetHitRect(CDRect& rect) const { return GetRect(rect, false); }
    // The box's origin and size, and the origin and size of its content rectangle.
    virtual void GetContentGeometry(CDPoint& origin, CDSize& size, CDPoint& contentOrigin,
                                    CDSize& contentSize) const;
    CDPoint GetOriginOnDevice() const;
    CDSize GetSizeOnDevice() const;
    virtual bool IsInnerBox() const { return false; }

    // ---- Outline state ----
    bool IsGroup() const override { return false; }
    // The position's hidden bit, unless the chart lays hidden boxes out or the box is being
    // edited.
    bool IsHidden() const override;
    // The position's collapsed bit, unless the chart expands everything.
    bool IsCollapsed() const override;
    void ResetLayout() override;
    void SetRect(double l, double t, double r, double b) override;

    // ---- Margins and frame geometry ----
    // Computes the margins when they are not yet valid and answers them.
    const CDRect& ComputeMargins();
    double GetMargin(int side);
    const CDRect& GetMargins() const { return m_margins; }
    // Margins only grow; other sides are ignored.
    void SetMargin(int side, double value);
    void InvalidateMargins() { m_marginsComputed = false; }
    // The element rectangle less the label strips the arranger keeps at top and bottom.
    CDRect& GetLayoutFrameRect(CDRect& out, bool onDevice) const;
    // The content area inside the frame and margins of a frame rectangle (the layout frame
    // rectangle for null).
    CDRect& GetContentAreaRect(CDRect& out, const CDRect* frame);
    // The content area of the layout frame rectangle with the stored margins.
    CDRect& GetContentRect(CDRect& out) const;
    // The frame rectangle that holds a content area.
    CDRect& GetFrameForContent(CDRect& out, const CDRect& content);
    // Inside and outside the frame lines of a style.
    static CDRect& GetFrameInnerRect(CDRect& out, const CBoxStyle& style, const CDRect& frame);
    static CDRect& GetFrameOuterRect(CDRect& out, const CBoxStyle& style, const CDRect& inner);

    // ---- Connection points ----
    // The point of a connection code (side in the low four bits, place in 0x70); a code
    // without a side leaves out unchanged.
    void GetAttachPoint(int code, CDPoint& out) const;
    void GetTopFieldPoint(CDPoint& out) const;
    void GetBottomFieldPoint(CDPoint& out) const;

    // ---- Multi-record boxes ----
    // Where an inner box lies: on the owner's sub-box element; all zero without one.
    CDRect& GetInnerBoxRect(CDRect& out, const CQVMRBInnerBox& inner) const;
    // The rectangle of the first sub-box element; all zero without one.
    CDRect& GetSubBoxRect(CDRect& out) const;

    // ---- Content lookup ----
    // The label's rectangle in chart units.
    CDRect& GetElementRect(CDRect& out, const CQVLabel& label) const;
    CQVLabel* HitTestContent(const CDPoint& point, CDRect* outRect, bool fieldsOnly,
                             ILayoutManager* manager) const;
    CQVField* HitTestField(const CDPoint& point, CDRect* outRect) const;
    CQVField* FindFieldElement(const XChField* fieldDef, ILayoutManager* manager) const;
    CQVLabel* FindLabelById(int32_t id, ILayoutManager* manager) const;
    CQVField* FindFirstField(ILayoutManager* manager) const;
    // The label after (before) current in Tab order; passed carries "current was met".
    CQVLabel* FindNextLabel(const CQVLabel* current, bool withInner, ILayoutManager* manager,
                            bool* passed, int pass, bool fieldsOnly) const;
    CQVLabel* FindPreviousLabel(const CQVLabel* current, bool withInner, ILayoutManager* manager,
                                bool* passed, int pass, bool fieldsOnly) const;
    void CollectBoxes(CQVBoxList& list, int flags);
    bool CollectVisibleBoxes(CQVBoxList& list);

    // ---- Navigation ----
    CQVBox* FindNextBoxInChart(bool skipGhosts, bool withInner);
    CQVBox* FindPreviousBoxInChart(bool skipGhosts, bool withInner);
    CQVBox* GetNextBox(bool skipGhosts) { return FindNextBoxInChart(skipGhosts, false); }
    CQVBox* GetPreviousBox(bool skipGhosts) { return FindPreviousBoxInChart(skipGhosts, false); }
    CQVGroupBox* FindFirstNonCoBox();

    // ---- Content arrangement ----
    // The arrangement used for drawing, hit tests and lookups; null before one is built.
    ILayoutManager* GetLayoutManager() const { return m_layoutManager; }
    void SetLayoutManager(ILayoutManager* manager) { m_layoutManager = manager; }

    // The box the rebuild marked as the model's current one.
    bool IsCurrent() const { return m_current; }
    void SetCurrent(bool on) { m_current = on; }

    // ---- The box as its content elements see it ----
    CQVElement* AsElement() override { return this; }
    XChPosition* GetContentPosition() override { return GetPosition(); }
    // The options below belong to the box's drawing and decorations; until those are part of
    // the box it shows values, draws no clip and heads no selection.
    bool ShowsFieldNames() const override { return false; }
    bool ClipsContent() const override { return false; }
    bool DrawsNoFrame() const override { return IsInnerBox(); }
    void SetHasWrappedText(bool on) override { m_hasWrappedText = on; }
    void SetHasLinkFields(bool on) override { m_hasLinkFields = on; }
    bool HasWrappedText() const { return m_hasWrappedText; }
    bool HasLinkFields() const { return m_hasLinkFields; }
    CDRect GetElementRect(const CQVElement& element) const override;
    CDRect GetInnerRect() const override;
    CDRect GetFrameRect() const override;
    CDRect GetLayoutRect() const override;
    double GetLineOffset() const override { return 0; }
    XChSubChart* GetSubChartObject() const override;
    uint32_t GetGroupFlags() const override { return 0; }
    bool IsChartTextEnlarged() const override { return false; }
    XChSubChart* GetFieldCodeOwner() const override { return nullptr; }
    bool IsPrimarySelected(const ChartDrawContext* /*context*/) const override { return false; }
    int GetSelectionMode(const ChartDrawContext* /*context*/) const override { return 0; }
    void DrawCellBackground(qvplatform::CGraphics& g, ChartDrawContext* context,
                            ywxl6::ILSItem* styleSource, const CDRect& rect,
                            bool clipToOutline) override;
    void DrawPicture(qvplatform::CGraphics& g, ChartDrawContext* context, const CDRect& rect,
                     ywxpu::IPUPicture* picture, const CQvImageStyle& imageStyle,
                     const CShadowStyle& shadow) override;
    double GetImageBorderWidth(const CQvImageStyle& imageStyle) const override;
    CDRect PlacePicture(const CQvImageStyle& imageStyle, const CDPoint& naturalSize,
                        const CDRect& room) const override;
    IContentArranger* GetArranger() override;
    size_t GetRecordBoxCount() const override { return m_innerBoxes.size(); }
    IContentBox* GetRecordBox(size_t index) override
    {
        return index < m_innerBoxes.size() ? m_innerBoxes[index] : nullptr;
    }
    void SetRecordOffset(const CDPoint& offset) override { m_origin = offset; }
    bool IsDimmedRecord() const override { return IsGhost(); }
    // Arranges the layout last given again with preset column widths (none when empty); the
    // size is empty before a layout was given.
    CDPoint ArrangeContent(IElementLayoutContext* context, const CDPoint& available,
                           const std::vector<double>& columnWidths) override;
    // Arranges a content layout in the box's own arranger, which becomes the layout manager.
    CDPoint ArrangeContentLayout(IElementLayoutContext* context, ywxl6::ILSBoxLayout* layout,
                                 const CDPoint& available);

    // ---- Flags the measuring and the arranger keep ----
    uint8_t GetBoxFlag() const { return m_boxFlag; }
    void SetBoxFlag(uint8_t flag) { m_boxFlag = flag; }
    bool IsStandalone() const { return m_standalone; }
    void SetStandalone(bool on) { m_standalone = on; }
    bool IsDrillDown() const override { return m_drillDown; }
    void SetDrillDown(bool on) { m_drillDown = on; }
    bool IsDrillMarked() const override { return m_drillMarked; }
    void SetDrillMarked(bool on) { m_drillMarked = on; }
    // A box whose fields hold links answers hits on its content, so links can be followed.
    bool HasContentHit() const { return m_contentHit || m_hasLinkFields; }
    void SetContentHit(bool on) { m_contentHit = on; }
    bool HasExplicitSizeFlag() const { return m_explicitSize; }
    void SetExplicitSizeFlag(bool on) { m_explicitSize = on; }
    bool IsContentArranged() const { return m_contentArranged; }
    void SetContentArranged(bool on) { m_contentArranged = on; }
    // What the box shows changed: its content is arranged again at the next layout.
    void ClearHighlight() { m_contentArranged = false; }
    bool HasCellBorders() const { return m_cellBorders; }
    void SetCellBorders(bool on) { m_cellBorders = on; }
    bool IsWidthCapped() const { return m_widthCapped; }
    void SetWidthCapped(bool on) { m_widthCapped = on; }
    double GetDrillMarkExtent() const { return m_drillMarkExtent; }
    void SetDrillMarkExtent(double extent) { m_drillMarkExtent = extent; }
    const CDSize& GetMeasuredSize() const { return m_measuredSize; }
    void SetMeasuredSize(const CDSize& size) { m_measuredSize = size; }
    const CDSize& GetAvailableSize() const { return m_availableSize; }
    void SetAvailableSize(const CDSize& size) { m_availableSize = size; }
    const CDSize& GetAlsoReportsToSize() const { return m_alsoReportsToSize; }
    void SetAlsoReportsToSize(const CDSize& size) { m_alsoReportsToSize = size; }

    // ---- Outline and measuring ----
    // Outline operations with box behaviour.
    using CQVGroupBox::GetFrameRect;
    using CQVGroupBox::GetRect;
    using CQVGroupBox::GetSize;
    void GetSize(double* width, double* height) const override;
    bool GetDrillMarkSpace(double* extent, int* placement) const override;
    void GetHorizontalSpan(double bandHeight, double y, double* left, double* right) const override;
    void GetVerticalSpan(double bandWidth, double x, double* top, double* bottom) const override;
    void GetFrameRect(double* l, double* t, double* r, double* b) const override;
    void GetTopAttachOffset(double* out) const override;
    void GetBottomAttachOffset(double* out) const override;
    void SetWidth(double width, ILayoutInfo* context) override;
    void SetHeight(double height, ILayoutInfo* context) override;
    bool GetFreeFormRouting(int* routing) const override;
    bool GetWidthAllowance(bool second, double* out) const override;
    bool GetHeightAllowance(bool second, double* out) const override;
    bool IsMultiRecord() const override;

    // Measuring: the content is arranged for the room the box gets and the box's size derived
    // from it. The last two arrangements (for two widths) are kept.
    void Measure(ILayoutInfo* info);
    // The available size is in/out; record gives the layout to fill the content from.
    void ArrangeContent(ILayoutInfo* info, CDSize& available, ywxl6::ILSBoxLayout* record,
                        const std::vector<double>* defaultColumnWidths);
    void CapContentWidth(double width, bool inherit);
    bool IsWidthLimited() const;
    // Arranges the content again for the width or height the layout fixed.
    void RearrangeForSize(ILayoutInfo* info);
    // The chart gives every box one size, and limits the box width to this (-1 without).
    bool UsesUniformChartSize() const;
    bool HasChartWidthLimit() const;
    double GetChartWidthLimit() const;
    // Re-measures the box alone around an edit of its content and repaints it in the view
    // (none: no repaint). The first call of an edit remembers the content size and origin that
    // the later ones return to.
    void RemeasureAndRepaint(IBoxRepaintView* view, bool first);
    // The same for an in-place editor: the requester reports its rectangle and the box follows
    // the editor's target rectangle.
    void RemeasureInView(IBoxRepaintView* view, CQVElement* requester, const CDRect& target,
                         bool first, ywxl6::ILSBoxLayout* record);
    // The two cached arrangements (slot 0 or 1); null when empty. Of the one not active only
    // its size is kept when a build makes it again as it was (CQVBoxLayoutInfo::Summarise).
    CQVBoxLayoutInfo* GetCachedLayout(int slot) const;
    // Builds the active arrangement when the box took up one of which only the size was kept,
    // in a layout that let it wait (CLayoutInfo::SetDeferredArrangements).
    void CompleteArrangement(ILayoutInfo* info);
    CQVBoxLayoutInfo* GetActiveLayout() const { return m_activeLayout; }

    // ---- Measuring ahead of the walk ----
    // The first measure pass may measure boxes on other threads before the walk reaches them,
    // each at the width its level is expected to have by then; a box whose level turns out
    // another width is put back as it was and measured again in the walk.
    // Whether the box can be measured so: it was never arranged and shows one record.
    bool CanMeasureAhead() const;
    // The width of the box's level (or the chart's uniform width) a measure in this request
    // widens the box to; 0 when none.
    double MeasureLevelWidth(ILayoutInfo* info) const;
    // What a measure changes in a box that was never arranged, to put it back.
    struct SMeasureStart {
        CDRect layoutRect;
        CDRect margins;
        CDSize size;
        CDSize contentSize;
        CDSize measuredSize;
        CDSize availableSize;
        CDSize alsoReportsToSize;
        double drillMarkExtent = 0.0;
        double alsoReportsToHeading = 0.0;
        double cachedWidths[2] = {-1.0, -1.0};
        uint8_t boxFlag = 0;
        bool drillDown = false;
        bool drillMarked = false;
        bool explicitSize = false;
        bool contentArranged = false;
        bool marginsComputed = false;
        bool cellBorders = false;
        bool widthCapped = false;
        bool hasWrappedText = false;
        bool hasLinkFields = false;
    };
    SMeasureStart SaveMeasureStart() const;
    // The design the box is arranged from, read now and kept for the read scope; null for none.
    // Only its identity is for the caller.
    const void* ReadDesignForMeasure() const;
    // Drops the arrangements a measure made and puts back what it changed. The box's next
    // measure on this thread finds the texts of the dropped arrangement measured.
    void RestoreMeasureStart(const SMeasureStart& start);

    // Decorations along the bottom edge: 0 the expand/collapse button, 1 the also-reports-to
    // button, 2 a drill mark in a bottom corner.
    enum EDecoration : int {
        kDecorationExpand = 0,
        kDecorationAlsoReportsTo = 1,
        kDecorationDrill = 2
    };
    bool HasDecoration(int kind) const;
    bool NeedsRoomBelow(bool buttonOnly) const;
    // The button unit alone, or the room the decorations and the list take below the content.
    double GetRoomBelow(bool unitOnly) const;
    // The height of an expand button at zoom 1, in inches.
    static double GetButtonUnit();
    // Pixels for a drawing context (zoom 1 without one), and inches.
    void GetButtonSizeOnDevice(QSize* out, const ChartDrawContext* context, int kind) const;
    void GetButtonSize(CDPoint* out, int kind) const;
    // The bottom-right corner of the decoration.
    void GetDecorationPoint(CDPoint* out, bool onDevice, int kind) const;
    void GetDecorationRect(CDRect* out, const ChartDrawContext* context, int kind) const;

    // The also-reports-to list: the other members of the position's ring of linked positions.
    // The n-th shown ring member (its partner when it lies in another chart); null past the end.
    XPtr<XChPosition> GetLinkedPosition(int n) const;
    int CountAlsoReportsTo() const;
    // One text per entry, in ring order.
    void BuildAlsoReportsToTexts(QStringList* out) const;
    // The ring index of the i-th text in alphabetical order; i when not below the count.
    int GetSortedAlsoReportsTo(int i) const;
    void MeasureAlsoReportsTo();
    // Heights of the list's heading and of each row, as measured.
    double GetAlsoReportsToHeadingHeight() const { return m_alsoReportsToHeading; }
    const std::vector<double>& GetAlsoReportsToRowHeights() const
    {
        return m_alsoReportsToRows.Get();
    }

    // Drill marks: side 0 is the drill-down mark, 1 the drill-marked mark.
    CDRect& GetDrillMarkRect(CDRect& out, int side, const ChartDrawContext* context) const;
    CDRect& GetDrillTextRect(CDRect& out, int side, const ChartDrawContext* context,
                             const CChartStyle& style, bool second) const;
    // Whether the point lies on the drill mark of the side or, with texts, on its texts.
    bool HitsDrillSide(const CDPoint& point, int side, const ChartDrawContext* context,
                       const CChartStyle& style, bool texts) const;
    double GetDrillStubLength(int direction) const;
    void GetDrillTexts(int side, const CChartStyle& style, QString& first, QString& second) const;
    void DrawDrillTexts(qvplatform::CGraphics& g, ChartDrawContext* context,
                        const CChartStyle& style, int side);
    void DrawDrillMarks(qvplatform::CGraphics& g, ChartDrawContext* context);

    // Marks a box whose position the chart lists among its drill positions: drill-down under a
    // superior box, drill-marked at the top. Never clears a flag.
    void UpdateDrillFlags();

    // The sub-chart the position's branch continues on; null when none.
    XPtr<XObj> GetDrillDownTarget() const;

protected:
    const std::vector<CQVBox*>* GetInnerBoxList() const override { return &m_innerBoxes.Get(); }
    // Measuring: the measured size from the content size and the strips.
    void UpdateMeasuredSize();
    // The level (or uniform) width of the request as the first measure passes read it.
    double ReadLevelWidth(const CLayoutInfo* request) const;
    // The arrangement used from now on; the layout manager follows it.
    void SetActiveLayout(CQVBoxLayoutInfo* layout);
    void ReleaseCachedLayouts();
    // Moves the box so that its origin (as the element reports it) is at the point.
    void MoveOriginTo(const CDPoint& origin);
    // Makes the cached arrangement of this width active; false when none was made for it.
    bool ReuseCachedLayout(double width, ILayoutInfo* info);
    // Makes a cached arrangement active; one of which only the size was kept is built again,
    // now or, when the layout lets it wait, once the layout knows it is still wanted.
    void TakeUpCachedLayout(CQVBoxLayoutInfo* cached, ILayoutInfo* info);
    // Keeps only the size of the cached arrangement that is not active (see GetCachedLayout).
    void SummariseInactiveLayout();
    // Makes a kept arrangement active that was built from what arranging the design in the
    // available size would read now (see CQVBoxLayoutInfo::ReuseBuild); false when none was.
    bool ReuseArrangement(ILayoutInfo* info, ywxl6::ILSBoxLayout* design, const CDSize& available);
    // The shape, frame type and single-inset switch the content area is measured with.
    void ReadFrameStyle(CBoxStyle& style, bool forLayout) const;

private:
    CDRect ReadMarginsFromModel() const;
    // The position's content design (its own one for a multi-record position); the ordinary
    // design is kept for the read scope, for the margins and the arranging both read it.
    XPtr<ywxl6::ILSBoxLayout> ReadPositionDesign(bool multiRecord) const;
    // The ordinary design as ReadPositionDesign(false) reads it, lent: the box keeps it until it
    // reads its design again, which only another model or position makes it do. Every box of
    // a style shares the design, and threads measure boxes side by side: a count taken and
    // dropped on it at each read only makes them fight over its cache line.
    ywxl6::ILSBoxLayout* KeptPositionDesign() const;

    // A chart holds a box for every person: the members are ordered to leave no holes.
    int32_t m_level;
    uint8_t m_boxFlag = 1;
    bool m_standalone = false;
    bool m_drillDown = false;
    bool m_drillMarked = false;
    bool m_contentHit = false;
    bool m_explicitSize = false;
    bool m_contentArranged = false;
    bool m_marginsComputed = false;
    bool m_cellBorders = false;
    bool m_widthCapped = false;
    bool m_current = false;
    bool m_hasWrappedText = false;
    bool m_hasLinkFields = false;
    // Whether m_keptDesign was read (see below).
    mutable bool m_keptDesignRead = false;
    CDSize m_size;
    CDSize m_contentSize;
    CDSize m_measuredSize;
    ILayoutManager* m_layoutManager = nullptr;
    CDSize m_availableSize;
    CRareList<CQVBox*> m_innerBoxes;
    CDRect m_margins;
    double m_drillMarkExtent = 0.0;
    CDSize m_alsoReportsToSize;
    // The two cached arrangements; the active one is one of them (or null).
    std::unique_ptr<CQVBoxLayoutInfo> m_cachedLayouts[2];
    CQVBoxLayoutInfo* m_activeLayout = nullptr;
    // The available width each cached arrangement was made for.
    double m_cachedWidths[2] = {-1.0, -1.0};
    // The position's content design, kept for the read scope (see IsKept): a box is arranged
    // again at its level's width in the same pass. Measure passes also take it while the model
    // and the position are the ones it was read from.
    mutable XPtr<ywxl6::ILSBoxLayout> m_keptDesign;
    mutable uint64_t m_keptDesignStamp = 0;
    mutable const XChPosition* m_keptDesignPosition = nullptr;
    double m_alsoReportsToHeading = 0.0;
    CRareList<double> m_alsoReportsToRows;

    // ---- The frame style read once for the measure passes of one model ----
    // What the own box style gave for the frame fields, and the model and position it was
    // read from (read: whether anything was).
    struct SFrameFields {
        const XChPosition* position = nullptr;
        uint64_t modelStamp = 0;
        uint32_t mask = 0;
        int32_t shape = 0;
        int32_t frameStyle = 0;
        uint8_t pixelFrame = 0;
        bool found = false;
        bool read = false;
    };
    mutable SFrameFields m_frameRead;

public:
    // The own box style's shape, frame style and pixel frame, as GetOwnBoxStyle fills them
    // for a record asking for those fields; in measure passes, kept until the model or the
    // position changes.
    bool ReadOwnFrameFields(CBoxStyle& style) const;
};

}  // namespace ywx

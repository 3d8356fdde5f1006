#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QRectF>

#include "core/XPtr.h"
#include "layout/IContour.h"
#include "model/PositionCodes.h"
#include "scene/CQVConnector.h"
#include "scene/CQVElement.h"
#include "scene/ElementLists.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class CBoxStyle;
class CLayoutInfo;
class CShadowStyle;
class CQVBox;
class XChPosition;

// Bits of the position state word that boxes test.
enum EBoxStateBit : uint32_t {
    kStateGhost = kStateRefGroupMark2,           // drawn faint, skipped by box navigation
    kStateNoContent = kStateRefGroupMark3,       // no content drawn
    kStateAlsoReportsTo = kStateInRing,          // reports to other positions too
    kStateLevelShifted = kStateGroupSlot,        // one level further down
    kStateFreeFormBranch = kStateBit20,          // the branch is routed free-form
    kStateMultiRecordPosition = kStateCombined,  // one inner box per record
    kStateExplicitSize = kStateLayoutBit24,      // the user set the box's size
};

// Flags of the branch walks.
enum EBoxWalkFlag : int {
    kWalkHidden = 0x1,      // hidden boxes count too
    kWalkCollapsed = 0x2,   // go on below collapsed boxes
    kWalkInner = 0x4,       // walk the inner boxes of multi-record boxes
    kWalkSkipGhosts = 0x8,  // leave out ghost boxes (ForEachBox only)
};

// Layout flags of a box (reset value kLayoutShapeSwitch).
enum EBoxLayoutFlag : uint32_t {
    kLayoutRightSide = 0x1,
    kLayoutLeftSide = 0x2,
    kLayoutShapeSwitch = 0x4,
    kLayoutAutoWidth = 0x10,
    kLayoutAutoHeight = 0x20,
    kLayoutWidthPlaced = 0x40,
    kLayoutHeightPlaced = 0x80,
};

// Sources of the frame drawn around a group of boxes.
enum EGroupFrameSource : int32_t {
    kGroupFrameNone = 0,
    kGroupFrameParent = 1,
    kGroupFrameFirstChild = 2,
};

// A node of the box tree. A plain group box stands for a group position (a department, a set of
// co-managers or assistants): it has no content and no size of its own. CQVBox derives from it.
// A box owns its children, and deleting a box deletes its whole branch.
class CQVGroupBox : public CQVElement, public nsLayout::IContour {
public:
    using VisitFn = void (*)(CQVGroupBox* box, void* context);
    using TestFn = bool (*)(CQVGroupBox* box, void* context);

    // Appends itself to the parent's children when a parent is given.
    explicit CQVGroupBox(CQVChart* chart, CQVGroupBox* parent = nullptr,
                         XChPosition* position = nullptr);
    ~CQVGroupBox() override;

    // ---- Drawing and hit testing ----
    // Paints the branch for the context's pass: connectors, bodies, content and marks, the
    // children, then group frames. The walk keeps its own stack, so a chain of any depth paints.
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    // The chart's element of the first comment drawing bound to the position; null when none.
    CQVElement* FindFirstCommentElement() const;
    // What one box of the walk paints before its children (the visible area in world units;
    // whether the box lies in a free-form branch, which the walk carries down), whether the walk
    // enters its children, and what it paints after them.
    virtual void DrawOwnPart(qvplatform::CGraphics& g, ChartDrawContext* context,
                             const QRectF& visible, bool inFreeForm);
    virtual bool DrawsChildren(const ChartDrawContext* /*context*/) const { return true; }
    virtual void DrawAfterChildren(qvplatform::CGraphics& g, ChartDrawContext* context,
                                   const QRectF& visible);
    // The frame around the group, in its rectangle, when the rectangle is visible.
    void DrawGroupFrame(qvplatform::CGraphics& g, ChartDrawContext* context, const QRectF& visible);

    // ---- Element operations ----
    int GetKind() const override { return ekGroupBox; }
    XObj* GetData() const override;
    // A group box has no extent of its own: all zero.
    CDRect& GetRect(CDRect& rect) const override;

    // While a scope is open, a box reads each value of its position that the layout asks for
    // many times (its state words, arrangement code, child counts and branch spacing) once and
    // answers the kept value after that. The chart opens one around the box tree passes of a
    // layout, in which the model does not change; scopes nest, the outermost decides.
    class CReadScope {
    public:
        CReadScope();
        // A scope that goes on with the values kept in the last scope opened for the same owner
        // and conditions, when the model is as that scope left it (its change stamp unchanged
        // from that scope's start to this one's). A layout of an unchanged chart then reads
        // nothing of its positions again. The conditions hold whatever outside the model the
        // kept values follow from (the chart's expand-all switch, the project's suspended
        // recording); a null owner opens a plain scope.
        CReadScope(const void* owner, uint64_t conditions);
        ~CReadScope();
        CReadScope(const CReadScope&) = delete;
        CReadScope& operator=(const CReadScope&) = delete;

    private:
        bool m_outermost;
        const void* m_owner = nullptr;
        uint64_t m_conditions = 0;
        uint64_t m_modelStamp = 0;
    };

    // ---- The position ----
    XChPosition* GetPosition() const { return m_position.Get(); }
    void SetPosition(XChPosition* position);
    // The position's link kind; kLinkUnbound without a position. The walks ask it of every
    // child, and the box tree passes of every box many times: a kept answer comes inline.
    int32_t GetPositionKind() const { return IsKept(kKeptKind) ? m_keptKind : ReadPositionKind(); }
    // The position's state word; 0 without a position.
    uint32_t GetPositionState(bool effective) const
    {
        if (effective) {
            return IsKept(kKeptEffectiveState) ? m_keptEffectiveState : ReadPositionState(true);
        }
        return IsKept(kKeptState) ? m_keptState : ReadPositionState(false);
    }
    // The position's box shadow as far as it places the shadow: its kind, offsets and direction
    // (the colours are not read). False, with the kind kShadowNone, when the position gives none
    // or there is no position. Kept like the state.
    bool GetBoxShadowPlacement(CShadowStyle& shadow) const;
    bool IsCoBox() const;
    bool IsGhost() const;
    // Never reused within the process; the first box made gets 1.
    int32_t GetSerialNumber() const { return m_serial; }

    // ---- Children ----
    CQVGroupBox* GetParent() const { return m_parent; }
    // Sets the parent without joining its children (the inner boxes of a multi-record box).
    void SetParentField(CQVGroupBox* parent) { m_parent = parent; }
    void AddChild(CQVGroupBox* child);
    // Deletes the children when the list owns them, then empties it.
    void DeleteAllChildren();
    // Takes the first entry equal to the element out and deletes it when the list owns its
    // children (true). A list that does not own them removes every equal entry (false).
    virtual bool RemoveChild(CQVElement* element);
    bool OwnsChildren() const { return m_ownsChildren; }
    void SetOwnsChildren(bool owning) { m_ownsChildren = owning; }
    const std::vector<CQVGroupBox*>& GetChildren() const { return m_children; }
    int GetChildCount() const override { return static_cast<int>(m_children.size()); }
    // Null out of range.
    CQVGroupBox* GetChildAt(int index) const;
    // The child after (before) the given one; the first (last) for null; null past the end or
    // for a box that is no child.
    CQVGroupBox* GetChildAfter(const CQVGroupBox* child) const;
    CQVGroupBox* GetChildBefore(const CQVGroupBox* child) const;
    bool HasSingleChild() const { return m_children.size() == 1; }
    // Brings the children into the order of the position's child positions; children that show
    // no child position follow in their old order.
    void SyncChildOrder();
    // The arrangement applied to the parent's branch; 0 without a parent.
    int32_t GetParentArrangement() const;

    // ---- Walks (explicit stacks: a branch may be as deep as the chart) ----
    // Visits the branch in tree order: each box, its inner boxes (kWalkInner), then its
    // children, co-box children after the others.
    void ForEachBox(VisitFn visit, int flags, void* context);
    // The first (last) box of the branch that passes the test.
    CQVGroupBox* FindFirstBox(TestFn test, int flags, void* context);
    CQVGroupBox* FindLastBox(TestFn test, int flags, void* context);
    // The nearest ordinary box above, passing over groups and standing in the box after a
    // co-box for it; with skipGhosts ghost boxes do not qualify.
    CQVBox* FindSuperiorBox(bool skipGhosts) const;
    bool AreAncestorsExpanded() const;
    // Whether this box or an ancestor routes its branch free-form. Answered from the marks of
    // MarkFreeFormBranches while they are current, else by walking up.
    virtual bool IsInFreeFormBranch() const;
    // One pass over the branch that marks every box's answer to IsInFreeFormBranch; ResetLayout
    // drops the mark.
    void MarkFreeFormBranches();

    // ---- Model changes: undoable commands on the position ----
    // 256 leaves its field out of the command, keeping the stored value.
    void SetBranchLayout(int32_t arrangement, int32_t value);
    virtual void SetCollapsed(bool /*collapsed*/) {}

    // ---- Box operations with group behaviour ----
    virtual bool GetBranchLayoutValue(int32_t& value) const;
    virtual bool HasOwnBoxStyle() const { return false; }
    virtual bool GetOwnBoxStyle(CBoxStyle& /*style*/) const { return false; }
    virtual bool IsPositionLayoutFlagSet() const { return false; }
    virtual int32_t GetLevel() const;
    virtual CDPoint GetOrigin() const { return m_origin; }
    virtual CDSize GetContentSize() const { return {}; }
    // Moves the branch: every box's rectangles, origin and connector.
    virtual void OffsetBy(double dx, double dy);
    virtual void SetSize(const CDSize& /*size*/) {}
    virtual CDSize GetSize() const { return {}; }
    virtual bool HasAlsoReportsTo() const { return false; }
    virtual bool IsAutoWidth() const { return false; }
    virtual bool IsAutoHeight() const { return false; }

    // ---- Outline state the box tree itself reads ----
    bool IsGroup() const override { return true; }
    bool IsHidden() const override { return false; }
    bool IsCollapsed() const override { return false; }
    // The position's free-form branch bit; false without a position.
    bool HasFreeFormRouting() const;
    void ResetLayout() override;
    // Origin and size; a group keeps no size.
    void SetRect(double l, double t, double r, double b) override;
    const CDRect& GetLayoutRect() const { return m_layoutRect; }
    const CDRect& GetAlternateRect() const { return m_alternateRect; }
    void SetAlternateRect(const CDRect& rect) { m_alternateRect = rect; }
    const CDRect& GetGroupFrameRect() const { return m_groupFrameRect; }
    void SetOuterRect(const CDRect& rect) { m_groupFrameRect = rect; }
    uint32_t GetLayoutFlags() const { return m_layoutFlags; }
    void SetShapeSwitch(bool on) override;
    void MarkHorizontalPlaced() override;
    void MarkVerticalPlaced() override;
    int32_t GetLinkMode() const { return m_linkMode; }
    void SetLinkMode(int32_t mode) override { m_linkMode = mode; }
    int32_t GetGroupFrameSource() const { return m_groupFrameSource; }
    void SetGroupFrameSource(int32_t source) override { m_groupFrameSource = source; }
    int32_t GetAppliedArrangement() const { return m_appliedArrangement; }
    void SetLayoutOrder(int32_t code, int32_t /*index*/) override { m_appliedArrangement = code; }
    const CDPoint& GetStemOffset() const { return m_stemOffset; }
    void SetStemOffset(double dx, double dy) override { m_stemOffset = {dx, dy}; }
    int32_t GetLevelCount() const { return m_levelCount; }
    void SetLevelCount(int32_t n) override { m_levelCount = n; }

    // The branch's extent in box cells (columns, rows) that the automatic arrangement stored.
    std::pair<int, int> GetCellExtent() const { return m_cellExtent; }
    void SetCellExtent(std::pair<int, int> extent) { m_cellExtent = extent; }

    // The connecting-line segments of the branch.
    CQVConnector& GetConnector() { return m_connector; }
    const CQVConnector& GetConnector() const { return m_connector; }

    // ---- Outline and measuring ----
    // The outline operations not declared above; a plain group box has no size, frame or
    // content and takes its spacing and arrangement from its position.
    void GetSize(double* width, double* height) const override;
    bool GetDrillMarkSpace(double* extent, int* placement) const override;
    void GetHorizontalSpan(double bandHeight, double y, double* left, double* right) const override;
    void GetVerticalSpan(double bandWidth, double x, double* top, double* bottom) const override;
    void GetRect(double* l, double* t, double* r, double* b, bool alternate) const override;
    void SetOuterRect(double l, double t, double r, double b) override;
    void SetAlternateRect(double l, double t, double r, double b) override;
    void GetFrameRect(double* l, double* t, double* r, double* b) const override;
    void GetTopAttachOffset(double* out) const override;
    void GetBottomAttachOffset(double* out) const override;
    void SetWidth(double width, ILayoutInfo* context) override;
    void SetHeight(double height, ILayoutInfo* context) override;
    bool IsLevelShifted() const override;
    bool IsDrillDown() const override { return false; }
    bool IsDrillMarked() const override { return false; }
    bool GetFreeFormRouting(int* routing) const override;
    bool GetWidthAllowance(bool second, double* out) const override;
    bool GetHeightAllowance(bool second, double* out) const override;
    bool IsMultiRecord() const override { return false; }
    int GetOffsetDepth() const override;
    void GetChildCounts(int* regular, int* assistants) const override;
    void GetArrangementCode(int* code) const override;
    void GetBranchSpacing(nsLayout::BranchSpacing* out) const override;
    int GetBandIndex(int* out) const override;
    nsLayout::IContour* GetChild(int index) const override;
    nsLayout::ISegment* AddSegment(nsLayout::IContour* target, int kind) override;
    void SetSegmentFlagA(int kind, bool on) override;
    void SetSegmentFlagB(int kind, bool on) override;
    int GetSegmentCount() const override;
    nsLayout::ISegment* GetSegment(int index) const override;
    void SetLeftSide(bool on) override;
    void SetRightSide(bool on) override;
    void GetFrameThickness(double* out, bool groupFrame) const override;
    void GetFrameType(int* out, bool groupFrame) const override;
    void GetLineWidth(double* out) const override;
    CQVGroupBox* AsGroupBox() override { return this; }

    // ---- Box tree passes of the layout (explicit stacks, collapsed branches not entered) ----
    // Counts the boxes below this one into the chart's per-level child counts; maximum takes
    // the deepest box level met. Answers the number of boxes counted.
    int CountLevels(int& maximum, bool skipCollapsed, int level);
    void MeasureTree(CLayoutInfo* info);
    // Boxes whose content shares column widths with their siblings take the widest of each
    // column and are measured again.
    void ShareColumnWidths(CLayoutInfo* info);
    // Pass 0 gives boxes their level's (or the uniform) width, pass 1 its height.
    void EqualiseLevelSizes(CLayoutInfo* info, int pass);
    // Reads, while a read scope is open, what the layout makers and the bounds walks after them
    // ask of every box's position (its state words, link kind, arrangement code, child counts,
    // branch spacing, shape and shadow), on several threads for a large tree, so that those
    // walks find the values kept. Changes no answer.
    void KeepOutlineReads();
    // Moves each box to which place() gives a target origin there, its branch with it, in one
    // walk: the same as moving each such branch in tree order. place() sees every box that the
    // walk of kWalkHidden reaches, with the origin it has by then.
    using PlaceFn = bool (*)(CQVGroupBox* box, const CDPoint& origin, CDPoint& target,
                             void* context);
    void MoveBoxesTo(PlaceFn place, void* context);

protected:
    // Moves this box alone; OffsetBy calls it for every box of the branch.
    virtual void MoveOwnBy(double dx, double dy);
    // Inner boxes walked with the box; none for a group.
    virtual const std::vector<CQVBox*>* GetInnerBoxList() const { return nullptr; }
    // The shape of the box's own box style, 0 without one; kept like the position's values
    // while a read scope is open (the layout asks for it at every connection point).
    int32_t KeptOwnShape() const;

    // Values kept for the read scope of stamp m_readStamp; a bit of m_readKept per value.
    enum EReadKept : uint16_t {
        kKeptState = 0x1,
        kKeptEffectiveState = 0x2,
        kKeptCode = 0x4,
        kKeptCounts = 0x8,
        kKeptShape = 0x10,
        kKeptDesign = 0x20,
        kKeptSpacing = 0x40,
        kKeptKind = 0x80,
        kKeptShadow = 0x100,
    };
    // Whether the value is kept for the open scope; false, and nothing kept, outside one.
    // MarkKept answers whether a scope is open: only then is the value read written to be kept
    // (a scope may go on with it in a later layout).
    bool IsKept(EReadKept which) const
    {
        return s_readStamp != 0 && m_readStamp == s_readStamp && (m_readKept & which) != 0;
    }
    bool MarkKept(EReadKept which) const;

    // A chart holds a box for every person: the members are ordered to leave no holes.
    CDPoint m_origin;
    CDRect m_layoutRect;
    uint32_t m_layoutFlags = kLayoutShapeSwitch;

private:
    // Fills the room after the layout flags.
    int32_t m_serial;
    // Deletes every box below this one without recursion.
    void DeleteBranchBelow();
    void Reindex(size_t from);
    // The first box passing the test in tree order, or with fromLast in the reverse order.
    CQVGroupBox* FindBoxInOrder(TestFn test, int flags, void* context, bool fromLast);

    XPtr<XChPosition> m_position;
    CQVGroupBox* m_parent = nullptr;
    std::vector<CQVGroupBox*> m_children;
    // Where this box stands in its parent's children.
    size_t m_indexInParent = 0;
    // Held in the box: every box has one, and the walks that move or measure a branch visit it
    // with the box.
    CQVConnector m_connector;
    int32_t m_linkMode = 1;
    int32_t m_groupFrameSource = kGroupFrameNone;
    int32_t m_appliedArrangement = 0;
    int32_t m_levelCount = 0;
    std::pair<int, int> m_cellExtent{0, 0};
    CDRect m_alternateRect;
    CDRect m_groupFrameRect;
    CDPoint m_stemOffset;
    bool m_ownsChildren = true;
    // Set by MarkFreeFormBranches, dropped by ResetLayout.
    bool m_freeFormKnown = false;
    bool m_inFreeFormBranch = false;

    // The stamp of the open read scope, 0 when none is open.
    static uint32_t s_readStamp;
    // The reads behind the kept answers of GetPositionKind and GetPositionState.
    int32_t ReadPositionKind() const;
    uint32_t ReadPositionState(bool effective) const;
    // The position's arrangement code, kept like the values above.
    int32_t KeptArrangementCode() const;
    // The position's part of the branch spacing, kept like the values above.
    nsLayout::BranchSpacing KeptPositionSpacing() const;
    // Counts the shown child positions, the assistants' group apart, keeping nothing of this
    // box. A child box's arrangement code is taken through the box, which keeps it, when
    // keepCodes is set, else from the box only when kept already and otherwise from its
    // position, so that no other box is written to.
    void CountShownChildren(int& regular, int& assistants, bool keepCodes) const;
    void KeepChildCounts(int regular, int assistants) const;
    // Whether the position gave a box shadow (the rest of it below).
    mutable bool m_keptShadowFound = false;
    mutable uint16_t m_readKept = 0;
    mutable uint32_t m_readStamp = 0;
    // The position's link kind as read in the model state of m_kindStamp: the walks ask it of
    // every child to hold co-boxes back, in and outside the layout.
    mutable int32_t m_keptKind = 0;
    mutable int32_t m_keptShadowKind = 0;
    mutable uint32_t m_keptState = 0;
    mutable uint32_t m_keptEffectiveState = 0;
    mutable int32_t m_keptCode = 0;
    mutable int32_t m_keptRegular = 0;
    mutable int32_t m_keptAssistants = 0;
    mutable int32_t m_keptShape = 0;
    // What else places the box shadow: its direction and offsets.
    mutable int32_t m_keptShadowDirection = 0;
    mutable uint64_t m_kindStamp = ~uint64_t{0};
    // What the position gives of the branch spacing, before the room for line labels.
    mutable nsLayout::BranchSpacing m_keptSpacing;
    mutable double m_keptShadowX = 0.0;
    mutable double m_keptShadowY = 0.0;
};

}  // namespace ywx

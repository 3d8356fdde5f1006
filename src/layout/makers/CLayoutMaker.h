#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "layout/LayoutUnits.h"
#include "layout/makers/CLayoutRects.h"
#include "layout/makers/MakerList.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {
class CLayoutInfo;
}

namespace nsLayout {

class IContour;
class IOutline;
class ISegment;
class CFreeFormMaker;
class CLayoutMaker;
class CVTreeCoManMaker;

// Codes of arrangements that the makers treat apart.
enum EArrangementCode : int {
    kCodeTree = 0,
    kCodeTreeRight = 1,
    kCodeTreeLeft = 2,
    kCodeStagger = 3,
    kCodeStaggerRight = 4,
    kCodeStaggerLeft = 5,
    kCodeBoxListCenter = 16,
    kCodeBoxListSuperior = 19,
    kCodeCoManagers = 20,
    kCodeAssistants = 21,
    kCodeAssistRightColumn = 53,
    kCodeColumnFamily = 22,
    kCodeNotSet = 256,
    kCodeKindMask = 0x1F,
};

// Kinds of connector segments: the box's connector record each one belongs to.
enum ESegmentKind : int {
    kSegStem = 0,
    kSegDrop = 1,
    kSegBar = 2,
    kSegLowerDrop = 4,
    kSegLowerBar = 5,
    kSegThrough = 6,
};

// What one layout run reads from the chart, shared by all makers of the run.
struct CLayoutPassInfo {
    int orientation = 0;
    int alignment = 1;  // 1 near the parent, 2 centred, 3 far
    ywx::CDSize drillMarkSize;
    bool annotateOnly = false;
    int autoLayout = -1;
    int levelCount = 0;
    std::vector<int> maxChildren;   // per level from 1
    std::vector<int> leafChildren;  // per level from 1
    int levelOffset = 0;
    ywx::CLayoutInfo* layoutInfo = nullptr;  // handed to the arrange pass unchanged
    // Set when the tree holds a maker with work for the release walk (a free-form branch);
    // without one the walk is skipped.
    bool releaseWork = false;
    // Set by a full run: branches whose makers keep their arrangement to themselves are
    // arranged as soon as they are built, while their makers and boxes are still in the
    // cache, and the arrange pass that follows leaves them out. The pass clears it.
    bool arrangeInBuild = false;
    // Set by a full run that places about no axis (every orientation but bottom up): such
    // branches are placed as soon as the maker above them has connected them, and the
    // placement pass leaves them out. The pass clears it.
    bool placeInConnect = false;
};

// The alignment of a run from the chart's alignment flags and orientation.
int AlignmentFromFlags(int orientation, int flags);

// The maker of one branch: it arranges the direct children of its box. Makers mirror the box
// tree; they compute in whole units of 1/144 inch in a frame where depth grows downwards and
// turn the result into the chart's orientation when they place. Every walk over the maker tree
// uses an explicit stack, so the depth of a chart never limits the layout.
class CLayoutMaker {
public:
    CLayoutMaker(IContour* box, int code);
    virtual ~CLayoutMaker();
    CLayoutMaker(const CLayoutMaker&) = delete;
    CLayoutMaker& operator=(const CLayoutMaker&) = delete;
    // Makers made during a run come from the run's pool (every subclass included); others from
    // the general heap. The delete is sized: the pool learns each maker's size from it.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;
    // The pool aligns makers to CMakerPool::kObjectAlign only.
    static void* operator new(std::size_t bytes, std::align_val_t alignment) = delete;

    // The passes of a full run, each over the whole subtree.
    bool BuildBranch(CLayoutPassInfo* pass);
    void ArrangePass(ywx::CLayoutInfo* info);
    void ConnectPass();
    void Place(int orientation, LUnit axis);
    void ReleasePass();

    virtual void ApplyOrder();
    // Placement of this maker's own box; the walk places the subtree first.
    virtual void PlaceTopDown();
    virtual void PlaceLeftToRight();
    virtual void PlaceRightToLeft();
    virtual void PlaceBottomUp(LUnit axis);
    virtual void OnTreeBuilt() {}
    virtual bool AnnotateContour();
    virtual void ReadSpacing();
    virtual void Arrange() {}
    virtual void ArrangeAsCompanion(ywx::CLayoutInfo* /*info*/) {}
    virtual void ComputeConnectionPoints();
    virtual void Connect() {}
    virtual void ConnectAsCompanion() {}
    virtual bool IsLeftSideBranch() const { return false; }
    virtual bool IsRightSideBranch() const { return false; }
    virtual CFreeFormMaker* AsFreeFormMaker() { return nullptr; }
    virtual CVTreeCoManMaker* AsCoManagerMaker() { return nullptr; }
    virtual void GetExtraRect(ywx::CDRect* out) const { *out = ywx::CDRect(); }
    virtual int HasExtraRect() const { return 0; }
    virtual int GetLinkMode() const;
    virtual bool GetLinkFlag() const;
    virtual bool LinksChildren() const { return true; }
    virtual bool FlagsChildren() const { return true; }
    virtual bool IsCompanion() const { return false; }
    virtual int GetCompanionSide() const { return 0; }
    virtual bool IsLeaf() const { return false; }
    // Whether reading the spacing (ReadSpacing), arranging (ArrangeOwn) and placing (the
    // placement walk's steps) read and write nothing outside this maker's branch and its boxes,
    // and depend on nothing that the build of other branches, the arrangement of the makers
    // above or the connection of other branches sets: then the branch may be arranged as soon
    // as it is built, and placed as soon as the maker above has connected it.
    virtual bool KeepsToOwnBranch() const { return false; }
    // Whether the child may be arranged before this maker reads its spacing and before the
    // build finishes this maker's tree: neither this maker's tree-built hook nor its spacing
    // read touches the child, and nothing arranged before the child (a companion) moves it.
    virtual bool LetsChildArrangeEarly(const CLayoutMaker& child) const;
    virtual void SetAttachFromTop(LUnit d);
    virtual void OnAttachFromTop(LUnit /*d*/) {}
    virtual void SetAttachFromBottom(LUnit d);
    virtual void OnAttachFromBottom(LUnit /*d*/) {}
    virtual void ExtendStem(LUnit depth);
    virtual void OnExtendStem(LUnit depth, LUnit delta);
    virtual void InsertBelowBox(CLayoutRects* block, bool release);
    virtual void MoveBy(LUnit dx, LUnit dy, bool recursive);
    // The first maker met on each level of a depth-first walk, levels up to maxLevel.
    void CollectLevel(int maxLevel, int level, std::vector<CLayoutMaker*>& out, bool grouped);
    virtual LUnit GapToLevel(CLayoutMaker* ref, CLayoutMaker* root, bool last);
    virtual int GetGroupSize() const { return 1; }
    // Run when the placement (release) walk enters the maker, before the makers below it.
    virtual void OnEnterPlace(int /*orientation*/, LUnit /*axis*/) {}
    virtual void OnEnterRelease() {}

    int AddChild(std::unique_ptr<CLayoutMaker> child);
    int SetCompanion(std::unique_ptr<CLayoutMaker> companion);

    // Pass accessors.
    int GetOrientation() const;
    int GetAlignment() const;
    bool IsAnnotateOnly() const;
    ywx::CDSize GetDrillMarkSize() const;
    const CLayoutPassInfo* GetPass() const { return m_pPass; }

    // Extents of the branch.
    LUnit GetBranchTop(bool withLower) const;
    LUnit GetBranchLeft(bool withLower) const;
    LUnit GetBranchRight(bool withLower) const;
    LUnit GetBranchBottom(bool withLower) const;
    bool HasLowerBounds() const { return !m_branchBounds.IsEmpty(); }
    void GetBranchExtent(ywx::CDRect* out) const;

    // Packing of sibling branches along x.
    void GapAfterUpper(CLayoutMaker* left, LUnit* gap);
    void GapBeforeUpper(LUnit* gap, CLayoutMaker* right);
    void GapAfterLower(CLayoutMaker* left, LUnit* gap);
    void GapBeforeLower(LUnit* gap, CLayoutMaker* right);
    void PackAgainst(CLayoutRects* acc, LUnit* gap, bool release);
    void MergeInto(CLayoutRects* acc, LUnit dx, LUnit dy, bool release);
    void AbsorbIntoLower(CLayoutMaker* child, bool release);
    void AbsorbIntoUpper(CLayoutMaker* child, bool release);
    void AppendToLower(CLayoutRects* rects, bool release);
    void AppendToUpper(CLayoutRects* rects, bool release);
    void AddRectToLower(const CRect& r) { m_branchBounds.AddRect(r); }
    void AddRectToUpper(const CRect& r) { m_boxBounds.AddRect(r); }

    // Connector segments.
    ISegment* ExchangeSegment(ISegment* s);
    ISegment* TakeSegment() { return ExchangeSegment(nullptr); }
    bool HasLine() const { return m_lineMode == 0 || m_pSegment != nullptr; }
    static ISegment* NewSegment(CLayoutMaker* owner, ISegment* previous, int kind,
                                CLayoutMaker* target);
    ISegment* AcquireSegment(int kind, CLayoutMaker* target);
    ISegment* AcquireSegmentFor(CLayoutMaker* child, int kind);
    static void ClearPendingMarks(ISegment* first);
    static void ApplyLineStyle(CLayoutMaker* m, ISegment* s);
    ISegment* ConnectToParent(const ywx::CDPoint& from, const ywx::CDPoint& to);
    void FinishOwnLines(bool stub);
    void SetSegmentFlagA(int index, bool on);
    void SetSegmentFlagB(int index, bool on);

    // Read access for the factory, the driver and tests.
    IContour* GetContour() const { return m_pContour; }
    int GetCode() const { return m_code; }
    int GetIndex() const { return m_index; }
    int GetLevel() const { return m_level; }
    CLayoutMaker* GetParent() const { return m_pParent; }
    CLayoutMaker* GetOwner() const { return m_pOwner; }
    CLayoutMaker* GetCompanion() const { return m_pCompanion.get(); }
    int GetChildCount() const { return int(m_children.size()); }
    CLayoutMaker* GetChild(int i) const { return m_children[size_t(i)].get(); }
    const CRect& GetBoxRect() const { return m_boxRect; }
    const CPoint& GetAnchor() const { return m_anchor; }
    const CPoint& GetStem() const { return m_stem; }
    const CLayoutRects& GetBoxBounds() const { return m_boxBounds; }
    const CLayoutRects& GetBranchBounds() const { return m_branchBounds; }
    void SetRelations(CLayoutMaker* parent, CLayoutMaker* owner, int level);
    void SetIndex(int index) { m_index = index; }
    // Takes over a pass info that lives as long as the tree (the root of a run keeps it).
    void KeepPass(std::unique_ptr<CLayoutPassInfo> pass);

    // One call of a collect walk: the maker is asked on the same level (kSame) or appended as
    // the next level's first maker and then asked one level deeper (kChild).
    struct CCollectStep {
        enum EKind { kSame, kChild } kind;
        CLayoutMaker* maker;
    };
    // A maker of a pass walk; subtreeOnly: the walk runs the maker's subtree only and leaves
    // its own steps to the maker that holds it.
    struct CPassItem {
        CLayoutMaker* maker;
        bool subtreeOnly;
    };
    enum EPass { kPassArrange, kPassConnect, kPassPlace, kPassRelease };

    virtual void GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps);
    // The makers a pass walks below this one, in order. The base: companion, then children.
    // A maker that answers otherwise calls WalksOwnItems() in its constructor; the walks take
    // the base's order straight from the members for every other maker.
    virtual void GetPassItems(EPass pass, std::vector<CPassItem>& items);
    bool HasOwnPassItems() const { return m_ownPassItems; }
    // Own arrange steps: Arrange, then the companion's.
    void ArrangeOwn();
    // Hands a pending move on to the makers below, so that their geometry is current.
    void Flush();
    // The move pending above this maker, up to (not including) the maker stop.
    CPoint PendingFrom(const CLayoutMaker* stop) const;
    // Holds an extra maker that a subclass owns beside its children. One held before the tree
    // is built has its branch built after the children's.
    void HoldExtra(std::unique_ptr<CLayoutMaker> maker);
    CLayoutMaker* GetExtra() const { return m_rare ? m_rare->extra.get() : nullptr; }
    std::unique_ptr<CLayoutMaker> ReleaseChildAt(int index);

    CRect ToCanonical(double l, double t, double r, double b) const;
    void MoveOwn(LUnit dx, LUnit dy);
    void PlaceSegments(int orientation, LUnit axis);

public:
    // The members each pass reads for every maker come first, so that a walk touches few cache
    // lines of each; the small fields are packed together. The child list lives in the run's
    // pool beside the makers.
    IContour* m_pContour = nullptr;
    CMakerList m_children;
    std::unique_ptr<CLayoutMaker> m_pCompanion;
    CLayoutMaker* m_pParent = nullptr;
    CLayoutMaker* m_pOwner = nullptr;
    CLayoutPassInfo* m_pPass = nullptr;
    ISegment* m_pSegment = nullptr;
    int m_index = 0;
    int m_code = 0;
    int m_level = 0;
    int m_markedChild = -1;
    int m_rootInList = 0;
    int8_t m_lineMode = 0;  // 0 to 3
    bool m_pointsValid = false;

protected:
    void WalksOwnItems() { m_ownPassItems = true; }

public:
    // When the build arranged finished branches (arrangeInBuild): whether it arranged this
    // maker (subtreeOnly: everything the arrange pass would walk below this maker).
    bool ArrangedInBuild(bool subtreeOnly) const
    {
        return subtreeOnly ? m_branchArranged : m_arranged;
    }

private:
    // Reads the box's rectangles (placed at the origin) into the maker's own geometry.
    void ReadBoxGeometry();
    // Places the maker's own box and rectangles in the orientation, the walk's steps for it.
    void PlaceOwn(int orientation, LUnit axis);
    // After the maker connected its branch (placeInConnect): places the makers the placement
    // pass would walk below it that may be placed now; items is room for a list of pass items.
    void PlaceConnectedBranches(std::vector<CPassItem>& items, int orientation);

    // Arranges the maker when the build has finished its branch and that may be done now
    // (arrangeInBuild); items is room for a list of pass items.
    void ArrangeBuiltBranch(std::vector<CPassItem>& items);

    // One byte for the walks' flags: with the small fields above they fill one word.
    bool m_ownPassItems : 1 = false;
    bool m_arranged : 1 = false;
    bool m_branchArranged : 1 = false;
    bool m_placed : 1 = false;
    bool m_branchPlaced : 1 = false;
    // A move of everything below this maker not yet handed on.
    CPoint m_pending;

public:
    CRect m_boxRect;
    CRect m_frameRect;
    CPoint m_anchor;
    LUnit m_stemLeft = 0;
    LUnit m_stemRight = 0;
    CPoint m_stem;
    CLayoutRects m_boxBounds;
    CLayoutRects m_branchBounds;
    CPoint m_extraRoom;
    CPoint m_displacement;
    LUnit m_gapHoriz = 0;
    LUnit m_gapVert = 0;
    LUnit m_gapBottom = 0;
    LUnit m_gapTop = 0;
    LUnit m_gapGroup = 0;
    ywx::CDPoint m_ptTop;
    ywx::CDPoint m_ptLeft;
    ywx::CDPoint m_ptRight;
    ywx::CDPoint m_ptBottom;
    ywx::CDPoint m_ptCentre;

private:
    // What few makers hold (an extra maker, the run's pass info at the root), apart: every
    // other maker is a word smaller.
    struct CRareParts {
        std::unique_ptr<CLayoutMaker> extra;
        std::unique_ptr<CLayoutPassInfo> ownedPass;
    };
    CRareParts& RareParts();
    std::unique_ptr<CRareParts> m_rare;
};

// Builds the maker tree of the chart's root box and, in the full run, arranges, connects and
// places it. The annotation run (full false) only builds the tree and annotates the boxes.
// Null when the chart has no root box. The caller owns the tree.
std::unique_ptr<CLayoutMaker> RunLayout(IOutline* outline, bool full, ywx::CLayoutInfo* info);

}  // namespace nsLayout

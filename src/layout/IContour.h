#pragma once

#include <cstdint>

#include "util/CDSize.h"

namespace ywx {
class CQVGroupBox;
class ILayoutInfo;
}

namespace nsLayout {

class ISegment;

// Layout flags of a box (reset value kFlagShapeSwitch).
enum ELayoutFlag : uint32_t {
    kFlagRightSide = 0x1,      // the branch hangs on the right side of its parent's stem
    kFlagLeftSide = 0x2,       // the branch hangs on the left side
    kFlagShapeSwitch = 0x4,    // clear: the box is measured and drawn as a plain rectangle
    kFlagAutoWidth = 0x10,     // the box takes its width from its content
    kFlagAutoHeight = 0x20,    // the box takes its height from its content
    kFlagWidthPlaced = 0x40,   // the layout has taken over the box's width
    kFlagHeightPlaced = 0x80,  // the layout has taken over the box's height
};

inline constexpr uint32_t kLayoutFlagsReset = kFlagShapeSwitch;

// The spacing of a branch, in inches, after widening for line labels.
struct BranchSpacing {
    struct Pair {
        double x = 0.0;
        double y = 0.0;
    };
    double topSpacing = 0.0;
    double bottomSpacing = 0.0;
    double horizSpacing = 0.0;
    double vertSpacing = 0.0;
    double grpDistance = 0.0;
    Pair extraRoom;
    Pair displacement;
};

// The outline of a node of the box tree as the tree layout sees it. Group boxes (invisible
// nodes) and boxes implement it; the layout makers never touch box elements otherwise. The
// operations are listed in their fixed order. Rectangles are (left, top, right, bottom) in
// inches.
class IContour {
public:
    virtual ~IContour() = default;

    // 1. Width and height; a group has none.
    virtual void GetSize(double* width, double* height) const = 0;
    // 2. Room the drill texts take beside the box and where (0 left half, 1 right half, 2 the
    // whole box); false when no drill texts are shown.
    virtual bool GetDrillMarkSpace(double* extent, int* placement) const = 0;
    // 3, 4. Narrow an extent to the box's outline shape at height y (position x) inside a band.
    virtual void GetHorizontalSpan(double bandHeight, double y, double* left,
                                   double* right) const = 0;
    virtual void GetVerticalSpan(double bandWidth, double x, double* top, double* bottom) const = 0;
    // 5. Places the box: origin and size.
    virtual void SetRect(double l, double t, double r, double b) = 0;
    // 6. The layout rectangle, or the alternate (whole-branch) rectangle.
    virtual void GetRect(double* l, double* t, double* r, double* b, bool alternate) const = 0;
    // 7. The rectangle of the frame drawn around a group of boxes.
    virtual void SetOuterRect(double l, double t, double r, double b) = 0;
    // 8. The bounds of the whole branch.
    virtual void SetAlternateRect(double l, double t, double r, double b) = 0;
    // 9. The layout rectangle less the label strips above and below the content grid.
    virtual void GetFrameRect(double* l, double* t, double* r, double* b) const = 0;
    // 10, 11. Where the first (last) field line sits below the box's top.
    virtual void GetTopAttachOffset(double* out) const = 0;
    virtual void GetBottomAttachOffset(double* out) const = 0;
    // 12, 13. Fix the width (height) and re-arrange the content for it.
    virtual void SetWidth(double width, ywx::ILayoutInfo* context) = 0;
    virtual void SetHeight(double height, ywx::ILayoutInfo* context) = 0;
    // 14 to 19.
    virtual bool IsGroup() const = 0;
    virtual bool IsLevelShifted() const = 0;
    virtual bool IsCollapsed() const = 0;
    virtual bool IsDrillDown() const = 0;
    virtual bool IsDrillMarked() const = 0;
    virtual bool IsHidden() const = 0;
    // 20. The free-form routing bits of a free-form branch; false otherwise.
    virtual bool GetFreeFormRouting(int* routing) const = 0;
    // 21, 22. The empty run of the left (right when second) half of the bottom (top) label
    // strip; true when it is the whole strip.
    virtual bool GetWidthAllowance(bool second, double* out) const = 0;
    virtual bool GetHeightAllowance(bool second, double* out) const = 0;
    // 23. One inner box per record.
    virtual bool IsMultiRecord() const = 0;
    // 24.
    virtual void SetLevelCount(int32_t count) = 0;
    // 25. -1 when the position has none; 0 without a position.
    virtual int GetOffsetDepth() const = 0;
    // 26. Regular children and the children of the (last) assistant group.
    virtual void GetChildCounts(int* regular, int* assistants) const = 0;
    // 27. The arrangement code of the branch.
    virtual void GetArrangementCode(int* code) const = 0;
    // 28.
    virtual void GetBranchSpacing(BranchSpacing* out) const = 0;
    // 29. -1 when the position has none; written to out and answered.
    virtual int GetBandIndex(int* out) const = 0;
    // 30, 31. Child outlines; null out of range.
    virtual int GetChildCount() const = 0;
    virtual IContour* GetChild(int index) const = 0;
    // 32. A new connector segment for the target's connecting line (this box's without one).
    virtual ISegment* AddSegment(IContour* target, int kind) = 0;
    // 33, 34. The first and second flag of the position's connector record of that kind.
    virtual void SetSegmentFlagA(int kind, bool on) = 0;
    virtual void SetSegmentFlagB(int kind, bool on) = 0;
    // 35, 36. Null out of range.
    virtual int GetSegmentCount() const = 0;
    virtual ISegment* GetSegment(int index) const = 0;
    // 37. Back to the state before a layout; segments are destroyed.
    virtual void ResetLayout() = 0;
    // 38. The applied arrangement; the index is not kept.
    virtual void SetLayoutOrder(int32_t code, int32_t index) = 0;
    // 39, 40. Each clears the other side flag.
    virtual void SetLeftSide(bool on) = 0;
    virtual void SetRightSide(bool on) = 0;
    // 41 to 43.
    virtual void SetLinkMode(int32_t mode) = 0;
    virtual void SetShapeSwitch(bool on) = 0;
    virtual void SetGroupFrameSource(int32_t source) = 0;
    // 44, 45. Of the effective style (of the group frame when groupFrame).
    virtual void GetFrameThickness(double* out, bool groupFrame) const = 0;
    virtual void GetFrameType(int* out, bool groupFrame) const = 0;
    // 46. The line width of the position's line style.
    virtual void GetLineWidth(double* out) const = 0;
    // 47, 48. The layout took over the width (height).
    virtual void MarkHorizontalPlaced() = 0;
    virtual void MarkVerticalPlaced() = 0;
    // 49.
    virtual void SetStemOffset(double dx, double dy) = 0;

    // The chart's box behind the outline; null for outlines of another kind. A virtual cast:
    // a dynamic_cast across the box's bases costs a hierarchy search per segment.
    virtual ywx::CQVGroupBox* AsGroupBox() { return nullptr; }

protected:
    IContour() = default;
    IContour(const IContour&) = default;
    IContour& operator=(const IContour&) = default;
};

// The contour's size as one value.
inline ywx::CDSize GetContourSize(const IContour& contour)
{
    double w = 0.0;
    double h = 0.0;
    contour.GetSize(&w, &h);
    return ywx::CDSize(w, h);
}

}  // namespace nsLayout

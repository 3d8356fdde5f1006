#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVElement.h"

namespace ywx {

class CLineStyle;
class CQVAuxLineLabel;
class CQVBox;
class CUnseenCuts;
class XChAuxLine;
class XChPosition;

// The six points of a routed auxiliary line, in chart units: the attach point on the first
// box, four corners, the attach point on the second box.
using AuxLinePath = std::array<CDPoint, 6>;

// Side codes of an auxiliary line's ends: the side in the low four bits, and in bits 0x70 a
// shift of the attach point a quarter of the side along it.
enum EAuxLineSide : uint8_t {
    kAuxSideLeft = 1,
    kAuxSideTop = 2,
    kAuxSideRight = 3,
    kAuxSideBottom = 4,
    kAuxSideAny = 5,  // the router chooses
    kAuxSideMask = 0x0F,
    kAuxSideShiftMask = 0x70,
};

// Routing kinds of an auxiliary line's style.
enum EAuxLineRouting : int32_t {
    kAuxRouteUnderBoxes = 1,
    kAuxRouteCustom = 2,
};

// What a hit on an auxiliary line found: the part (the mode asked, the line itself for 0), the
// segment or end point hit, and whether that segment turns away from the one before.
class CAuxLineHitTestInfo : public CElHitTestInfo {
public:
    explicit CAuxLineHitTestInfo(int part) : CElHitTestInfo(part) {}

    int pointIndex = -1;
    bool inner = false;
};

// An auxiliary line of a chart: a user-drawn line between two boxes, routed as six orthogonal
// points over the chart's edge index, drawn with its line and shadow styles and dimmed where it
// crosses boxes or earlier lines.
class CQVAuxLine : public CQVElement {
public:
    // The handles of the two ends.
    static constexpr int kHandleStart = 21;
    static constexpr int kHandleEnd = 22;
    // The selection mark's kind.
    static constexpr int kMarkKind = 5;
    // How far the drawing bounds reach beyond the path.
    static constexpr double kBoundsMargin = 0.5;

    class CBaseBuilder;
    class CAroundBoxBuilder;
    class CUnderBoxBuilder;

    // The chart's line for the model line, which it holds while it lives.
    CQVAuxLine(XChAuxLine* model, CQVChart* chart);
    ~CQVAuxLine() override;

    // ---- Element operations ----
    int GetKind() const override { return ekAuxLine; }
    XObj* GetData() const override;
    bool GetSelectionMark(SelectionMark& mark) const override;
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override;
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    CDRect& GetRect(CDRect& rect) const override;
    // The neighbours in the chart's list of auxiliary lines, cyclic; null when the line is not
    // in it.
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // ---- Routing ----
    // Finds the two end boxes in the chart and lets the router choose their sides.
    void ResolveEnds();
    // Routes the line anew between its end boxes; without both ends the old path stays.
    virtual void RebuildPath();
    // Moves the path, the label and the bounds.
    void Offset(double dx, double dy);
    // The segment from point index to index + 1, for an inner segment only (neither the first
    // nor the last).
    bool GetInnerSegment(int index, double& min, double& max, bool& horizontal, CDPoint& p1,
                         CDPoint& p2) const;

    // ---- State ----
    // Both end boxes set and shown, and neither hidden.
    bool HasValidEnds() const;
    // Both end boxes set and at least one of them in a free-form branch.
    bool TouchesFreeFormBranch() const;
    double GetLineWidth() const;
    bool GetLineStyle(CLineStyle& style) const;
    // The path without repeated points; nothing unless the line is routed.
    void CollectDrawPoints(std::vector<CDPoint>& points) const;
    // The line's label, null for none.
    virtual CQVElement* GetLabel() const;

    XChAuxLine* GetModel() const { return m_model.Get(); }
    CQVBox* GetFromBox() const { return m_fromBox; }
    CQVBox* GetToBox() const { return m_toBox; }
    // The positions the end boxes were resolved for: the keys of the ends in the edge index.
    const XChPosition* GetFromPosition() const { return m_fromPosition; }
    const XChPosition* GetToPosition() const { return m_toPosition; }
    uint8_t GetFromSide() const { return m_fromSide; }
    uint8_t GetToSide() const { return m_toSide; }
    void SetSides(uint8_t fromSide, uint8_t toSide)
    {
        m_fromSide = fromSide;
        m_toSide = toSide;
    }
    const std::vector<CDPoint>& GetPoints() const { return m_points; }
    // Takes a routed path; the bounds follow it.
    void SetPath(const AuxLinePath& path);

    // ---- Crossings ----
    // The rectangles a pass over the lines took its crossings from: the boxes as it read them
    // and the legs of every line widened by the line's half width, with what the pass searched
    // them by. A line keeps no crossing of its own from a pass, only its place in the pass: its
    // crossings are found again from the source whenever they are asked for. Charts of many
    // long lines cross each line with thousands of others, and the crossings of them all grow
    // with the square of the lines; what the search reads grows with the lines and boxes.
    struct SCrossingSource {
        virtual ~SCrossingSource() = default;
        // Appends the crossings of the line at a place of the pass to refs, one value each
        // (see kCrossOwnLeg), in the order the pass finds them.
        virtual void FindRefs(uint32_t place, std::vector<uint32_t>& refs) const = 0;

        std::vector<CDRect> boxes;
        std::vector<CDRect> legs;
        // Each place's first own leg in legs, and one entry more at the end; empty when the
        // source does not tell. A crossing is the common part of one of these and another
        // rectangle, so it is never wider or taller than that leg.
        std::vector<uint32_t> legStart;
    };
    // How a line refers to its crossings in a source, one value each: a leg of its own (the one
    // the crossings that follow are of, until the next), a box, or another line's leg; the
    // index in the low bits.
    static constexpr uint32_t kCrossOwnLeg = 0x80000000u;
    static constexpr uint32_t kCrossOtherLeg = 0x40000000u;
    static constexpr uint32_t kCrossKindMask = kCrossOwnLeg | kCrossOtherLeg;
    // Sources with an index beyond this are kept as rectangles.
    static constexpr uint32_t kCrossMaxIndex = ~kCrossKindMask;

    // The stretches where the line crosses boxes or earlier lines. Whoever may change them gets
    // a new stamp on them, so that a pass that kept them knows they are no longer its own.
    std::vector<CDRect>& GetCrossings()
    {
        SpellOutCrossings();
        m_crossingsStamp = NextCrossingsStamp();
        return m_crossings;
    }
    const std::vector<CDRect>& GetCrossings() const
    {
        SpellOutCrossings();
        return m_crossings;
    }
    // Forgets every crossing.
    void ClearCrossings();
    // Appends the crossings that the source finds for the line at a place of its pass; every
    // place of a line is in one source, so a line given another one spells out what it had.
    void AddCrossingPlace(const std::shared_ptr<const SCrossingSource>& source, uint32_t place);
    // Calls take(rect) for every crossing in order, without spelling them out as a list.
    template <class F>
    void ForEachCrossing(F&& take) const;
    // Whether every crossing is too thin to show, told from the line's own legs without
    // finding the crossings; false when that cannot be told.
    bool AreAllCrossingsUnseen(const CUnseenCuts& unseen) const;
    // Changes whenever the crossings may have changed: 0 until they are first reached.
    uint64_t GetCrossingsStamp() const { return m_crossingsStamp; }
    // Forgets the end boxes when the chart no longer holds them as the boxes of their
    // positions, so that no box taken out of the tree is reached through the line.
    void DropStaleEnds();

private:
    // A stamp no line has had before.
    static uint64_t NextCrossingsStamp();
    // Turns the references into rectangles at the end of the list, for a caller that wants
    // the list itself.
    void SpellOutCrossings() const;
    // The half width within which a point hits the line.
    double HitHalfWidth() const;
    // The box that shows an end object in the chart, shown and not collapsed away; null when
    // none. root is the chart's root for line ends (AuxEndRoot).
    CQVBox* ResolveEndBox(XObj* end, XChPosition* root, const XChPosition*& position) const;
    bool EndsShown() const;
    // Runs a router of the routing kind on the path: ChooseSides, or Build when build is set.
    bool RunBuilder(bool build, AuxLinePath& path, int32_t routing);

    XPtr<XChAuxLine> m_model;
    CDRect m_bounds;
    CQVBox* m_fromBox = nullptr;
    CQVBox* m_toBox = nullptr;
    // The positions the end boxes showed when they were resolved: the keys the boxes are
    // checked against, never read through.
    const XChPosition* m_fromPosition = nullptr;
    const XChPosition* m_toPosition = nullptr;
    uint8_t m_fromSide = 0;
    uint8_t m_toSide = 0;
    std::vector<CDPoint> m_points;
    // The crossings are those listed, then those referred to in the source.
    mutable std::vector<CDRect> m_crossings;
    mutable std::vector<uint32_t> m_crossingPlaces;
    mutable std::shared_ptr<const SCrossingSource> m_crossingSource;
    uint64_t m_crossingsStamp = 0;

    // ---- Label ----
public:
    // The label element, null for none.
    CQVAuxLineLabel* GetLineLabel() const { return m_label.get(); }

private:
    // Makes the label of the line's first bound label drawing, tells the chart, and notes the
    // label's size at the position of the line's second end (and at its linked position), where
    // the layout makes room for it.
    void MakeLabel();
    void MeasureLabel();
    // Puts the label on the routed path.
    void PlaceLabel();

    std::unique_ptr<CQVAuxLineLabel> m_label;
};

template <class F>
void CQVAuxLine::ForEachCrossing(F&& take) const
{
    for (const CDRect& r : m_crossings) {
        take(r);
    }
    if (m_crossingPlaces.empty()) {
        return;
    }
    const SCrossingSource& source = *m_crossingSource;
    std::vector<uint32_t> refs;
    for (const uint32_t place : m_crossingPlaces) {
        refs.clear();
        source.FindRefs(place, refs);
        const CDRect* own = nullptr;
        for (const uint32_t ref : refs) {
            const uint32_t at = ref & kCrossMaxIndex;
            if ((ref & kCrossOwnLeg) != 0) {
                own = &source.legs[at];
                continue;
            }
            const CDRect& other = (ref & kCrossOtherLeg) != 0 ? source.legs[at] : source.boxes[at];
            // The common part, as the pass found it: the own leg first.
            take(CDRect(std::max(own->left, other.left), std::max(own->top, other.top),
                        std::min(own->right, other.right), std::min(own->bottom, other.bottom)));
        }
    }
}

}  // namespace ywx

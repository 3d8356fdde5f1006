#pragma once

#include <cstdint>
#include <vector>

#include "layout/makers/CDrillMaker.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace nsLayout {

// Sides and directions of a free-form route, as bits.
enum EFreeFormSide : int {
    kSideTop = 1,
    kSideLeft = 2,
    kSideRight = 4,
    kSideBottom = 8,
    kSideAll = 15,
};

// What a free-form box keeps of its incoming connector until the route is built: the parent's
// drop, the through segment of a hidden box, the keep-out region (relative to the box's top-left
// corner, inches) and the routing settings.
struct CFreeFormLink {
    ISegment* incoming = nullptr;
    ISegment* through = nullptr;
    double standOffX = 0.0;
    double standOffY = 0.0;
    ywx::CDRect region;
    // Bits 0-3 open directions, 4-7 line end A, 8-11 entry sides, 12-15 line end B, 16-19 the
    // preferred entry side, 20 reversed.
    uint32_t settings = 0;

    int OpenDirections() const { return int(settings & 0xF); }
    int EntrySides() const { return int((settings >> 8) & 0xF); }
    int PreferredSide() const { return int((settings >> 16) & 0xF); }
    bool IsReversed() const { return (settings & (1u << 20)) != 0; }
    int LineEndA() const { return int((settings >> 4) & 0xF); }
    int LineEndB() const { return int((settings >> 12) & 0xF); }
};

// The maker of a free-form box: the box is placed by its parent's arrangement like any other,
// an inner maker of the same box arranges its children, and the incoming connector is routed
// with bends from the parent's end to one side of the box once every box has its final place.
class CFreeFormMaker : public CDrillMaker {
public:
    CFreeFormMaker(IContour* box, int routing);
    ~CFreeFormMaker() override;

    void ApplyOrder() override {}
    void PlaceTopDown() override {}
    void PlaceLeftToRight() override;
    void PlaceRightToLeft() override;
    void PlaceBottomUp(LUnit axis) override;
    bool AnnotateContour() override { return false; }
    void Arrange() override;
    void ComputeConnectionPoints() override;
    void Connect() override;
    CFreeFormMaker* AsFreeFormMaker() override { return this; }
    void SetAttachFromTop(LUnit d) override;
    bool IsLeaf() const override { return true; }
    // Its extra maker and its routes reach past its branch.
    bool KeepsToOwnBranch() const override { return false; }
    void OnEnterPlace(int orientation, LUnit axis) override;
    void OnEnterRelease() override;

    // Set by the parent's connect step before the drop is made.
    void SetOpenDirections(int bits, bool on);
    void SetLineEnds(int a, int b);
    void SetEntrySides(int bits, bool on);
    // The drop from the parent, kept for the route; replaces ConnectToParent.
    ISegment* ConnectToParentFreeForm(const ywx::CDPoint& from, const ywx::CDPoint& to);
    // Keeps a connector that the parent made itself as the one to route.
    void KeepIncoming(ISegment* s);

    CLayoutMaker* GetInner() const { return GetExtra(); }
    const CFreeFormLink& GetLink() const { return m_link; }
    bool IsRouted() const { return m_routed; }

protected:
    void GetPassItems(EPass pass, std::vector<CPassItem>& items) override;

private:
    void RefreshLinkGeometry();
    void ToChartFrame(int orientation);
    void PermuteSides(const int map[4]);
    void BuildRoute();

    ywx::CDRect m_boxArea;
    ywx::CDRect m_region;
    ywx::CDPoint m_ptStart;
    ywx::CDPoint m_boxCentre;
    ywx::CDPoint m_ptLeftRel;
    ywx::CDPoint m_ptRightRel;
    ywx::CDPoint m_ptTopRel;
    ywx::CDPoint m_ptBottomRel;
    double m_cornerX = 0.0;
    double m_cornerY = 0.0;
    bool m_routed = false;
    CFreeFormLink m_link;
    std::vector<ywx::CDPoint> m_bends;
};

}  // namespace nsLayout

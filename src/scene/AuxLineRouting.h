#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/CEdgeIndex.h"
#include "scene/CQVAuxLine.h"

namespace ywx {

class CQVBox;
class CQVChart;
class XChPosition;
class XObj;

// Direction codes of a route between two attach points.
enum EAuxDirection : int {
    kAuxDirectionAcross = 0x1000,  // both ends leave sideways (neither side is top or bottom)
    kAuxDirectionUpDown = 0x2000,  // an end leaves through a top or bottom side
    kAuxDirectionForward = 0x100,  // the second point lies further right (or down)
    kAuxDirectionBack = 0x200,
};

// The clearance between a box and the first bend of a route, with and without a label.
constexpr double kLabelStep = 7.0 / 72 + 1.0 / 36;
constexpr double kPlainStep = 0.1;

// A left or right side: a route leaves it along x.
constexpr bool IsSideways(int side)
{
    return side == kAuxSideLeft || side == kAuxSideRight;
}

// The position that shows an auxiliary line's end object in the chart: the end's record asked
// for its position in the sub-chart the chart shows. A hierarchy end, or anything else that is
// no record, answers null.
XChPosition* FindAuxEndPosition(const CQVChart& chart, XObj* end);
// The same with the chart's root position (AuxEndRoot) looked up once for many ends.
XChPosition* FindAuxEndPosition(XChPosition* root, XObj* end);
// The root position of the chart that ends are looked up under; null for none.
XChPosition* AuxEndRoot(const CQVChart& chart);

// 0x2000-based when either side is top or bottom, with 0x100 when B lies right of A, else
// 0x200; otherwise 0x1000-based with 0x100 when B lies below A, else 0x200.
int DirectionCode(int sideA, int sideB, const CDPoint& a, const CDPoint& b);
// The unit vector out of a side; other sides leave the vector as it is.
void SideDirection(int side, int direction[2]);
// Moves a point by d out of a side; other sides leave it.
void MovePointBySide(CDPoint& point, int side, double d);
// The route that follows three user offsets: out of A by the first, across by the second, into
// B by the third. Declines (false) without both boxes, a path or usable offsets: exactly three
// finite values, not all 0.
bool CustomRoute(const CQVBox* boxA, uint8_t sideA, const CQVBox* boxB, uint8_t sideB,
                 AuxLinePath* path, const std::vector<double>* offsets);

// ---- Route costs over a six-point path ----

// How segment a-b lies to segment c-d.
enum ESegmentRelation : int {
    kSegmentsParallel = 0,
    kSegmentsOnOneLine = 1,
    kSegmentsTouching = 2,  // they meet at an end of one of them
    kSegmentsCrossing = 3,
    kSegmentsApart = 4,
};
// The relation of segment a-b to segment c-d; out, when given and the segments are not
// parallel, gets the point where the line through a-b meets the line through c-d.
int SegmentRelation(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d,
                    CDPoint* out = nullptr);
// min(a, b) <= v < max(a, b).
bool IsInHalfOpenRange(double v, double a, double b);
// 50 for each bend and 100 for each reversal on one line; repeated points count once.
int BendCost(const AuxLinePath& points);
// 200 for each pair of a path segment and an edge of the list that touch or cross.
int CountEdgeCrossings(const AuxLinePath& points, const CDPoint (*edges)[2], size_t count);
// The same over the four sides of a rectangle.
int RectCrossCost(const AuxLinePath& points, const CDRect& rect);
// The summed lengths of the five segments.
double PathLength(const AuxLinePath& points);

// One routing job of a line: its ends, sides, chart and width, and the path it fills. Made on
// the stack for one job.
class CQVAuxLine::CBaseBuilder {
public:
    // What Route answers when it finds no route; any negative cost means the same.
    static constexpr int kNoRoute = -1;
    // Route costs of the side choice.
    static constexpr int kFullSideCost = 2000;
    static constexpr int kSlotCost = 25;

    // Takes the side a line end settled on back into the chart's edge index.
    class IEdgeOccupant {
    public:
        virtual ~IEdgeOccupant() = default;
        virtual void SetSide(uint8_t side) = 0;
    };
    // Writes through to one side byte of the edge index; nothing without one.
    class CEdgeOccupant final : public IEdgeOccupant {
    public:
        explicit CEdgeOccupant(uint8_t* side) : m_side(side) {}
        void SetSide(uint8_t side) override
        {
            if (m_side != nullptr) {
                *m_side = side;
            }
        }

    private:
        uint8_t* m_side;
    };
    // Over the ends on one box: which slots of each side the other lines hold, and the entry
    // the line being routed settled on.
    class CEdgeFinder final : public CEdgeIndex::IOccupantVisitor {
    public:
        explicit CEdgeFinder(const XChAuxLine* line) : m_line(line) {}
        bool Test(XChAuxLine* line, uint8_t* side) override;
        // The side codes to try for the own end, in order; the occupant writes the chosen
        // one back into the own entry.
        std::shared_ptr<IEdgeOccupant> MakeCandidates(std::vector<uint8_t>& candidates) const;

    private:
        uint8_t m_slots[4] = {0, 0, 0, 0};
        int m_middleCount[4] = {0, 0, 0, 0};
        uint8_t* m_own = nullptr;
        const XChAuxLine* m_line;
    };
    // Over the ends on one box: whether one side already carries three lines or slots.
    class CSideFinder final : public CEdgeIndex::IOccupantVisitor {
    public:
        explicit CSideFinder(int side) : m_side(side) {}
        bool Test(XChAuxLine* line, uint8_t* side) override;
        bool IsFull() const;

    private:
        int m_side;
        uint8_t m_slots = 0;
        int m_middleCount = 0;
    };

    CBaseBuilder(CQVAuxLine& line, AuxLinePath& path);
    virtual ~CBaseBuilder();
    CBaseBuilder(const CBaseBuilder&) = delete;
    CBaseBuilder& operator=(const CBaseBuilder&) = delete;

    // Routes between the two side codes into points and answers the route's cost, lower being
    // better; negative when there is no route.
    virtual int Route(AuxLinePath& points, uint8_t side0, uint8_t side1) = 0;
    // Chooses the side of each box for the line and records it in the chart's edge index.
    bool SettleSides();
    // Fills the path with the cheapest route over the candidate slots of both ends, gives the
    // line the side codes chosen and writes them into the edge index; false when no route was
    // found.
    bool Build();

    CQVBox* GetBox(int end) const { return end != 0 ? m_toBox : m_fromBox; }
    uint8_t GetSide(int end) const { return end != 0 ? m_toSide : m_fromSide; }
    double GetLineWidth() const { return m_lineWidth; }
    // The side codes to try for one end; the occupant takes the chosen one back.
    std::shared_ptr<IEdgeOccupant> CollectCandidates(int end, std::vector<uint8_t>& candidates);
    // Folds a run of repeated points where the path turns back onto the point before it.
    static void RemoveSpikes(AuxLinePath& points);

protected:
    // The key an end's box is known by in the edge index.
    CEdgeIndex::AnchorKey GetKey(int end) const;
    CEdgeIndex* GetEdgeIndex() const;
    // The line's label rectangle; null rectangle and false without a label.
    bool GetLabelRect(CDRect& rect) const;

    CQVAuxLine& m_line;
    CQVBox* m_fromBox;
    CQVBox* m_toBox;
    uint8_t m_fromSide;
    uint8_t m_toSide;
    CQVChart* m_chart;
    double m_lineWidth = 0.0;
    AuxLinePath& m_path;
};

// Routes through a channel swept across the boxes and lines in the way.
class CQVAuxLine::CAroundBoxBuilder final : public CQVAuxLine::CBaseBuilder {
public:
    using CBaseBuilder::CBaseBuilder;
    int Route(AuxLinePath& points, uint8_t side0, uint8_t side1) override;
    // The attach points and the points stepped out of both boxes (P0, P1, P4, P5), with the
    // label rectangle placed beside box 1 and the bounds grown by the clearance.
    void MakeEndPoints(AuxLinePath& points, uint8_t side0, uint8_t side1, CDRect& label,
                       CDRect& bounds) const;
    // Places P2 and P3 in the cheapest lane of the sweep over the bounds; answers its cost,
    // negative without an edge index.
    int SweepChannel(AuxLinePath& points, int direction, const CDRect& label,
                     const CDRect& bounds) const;
    // The best lane in the gap between previous and p2, and its cost.
    int ChooseLane(AuxLinePath& points, const CDPoint& p2, const CDPoint& p3, bool vertical,
                   double limit, const CDPoint& previous, const CDRect& label, CDPoint& lane) const;
};

// Routes as a bracket, a step or an L beside and under the boxes.
class CQVAuxLine::CUnderBoxBuilder final : public CQVAuxLine::CBaseBuilder {
public:
    using CBaseBuilder::CBaseBuilder;
    int Route(AuxLinePath& points, uint8_t side0, uint8_t side1) override;
    // 200 for each pair of a path segment and a side of either box that touch or cross.
    int TwoBoxCrossCost(const AuxLinePath& points) const;
};

}  // namespace ywx

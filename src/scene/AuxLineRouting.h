#pragma once

#include <cstdint>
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

// The position that shows an auxiliary line's end object in the chart: the end's record asked
// for its position in the sub-chart the chart shows. A hierarchy end, or anything else that is
// no record, answers null.
XChPosition* FindAuxEndPosition(const CQVChart& chart, XObj* end);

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

// One routing job of a line: its ends, sides, chart and width, and the path it fills. Made on
// the stack for one job.
class CQVAuxLine::CBaseBuilder {
public:
    // What Route answers when it finds no route.
    static constexpr int kNoRoute = -1;
    using IEdgeOccupant = CEdgeIndex::IOccupantVisitor;

    CBaseBuilder(CQVAuxLine& line, AuxLinePath& path);
    virtual ~CBaseBuilder();
    CBaseBuilder(const CBaseBuilder&) = delete;
    CBaseBuilder& operator=(const CBaseBuilder&) = delete;

    // Routes between the two sides into the path and answers its cost, kNoRoute for none.
    virtual int Route(XChAuxLine* model, uint8_t fromSide, uint8_t toSide) = 0;
    // Chooses the sides of both ends and records them in the chart's edge index.
    virtual bool ChooseSides();
    // Fills the path over the sides recorded for the line and gives the line the sides chosen;
    // false when no path was written.
    bool Build();

    double GetLineWidth() const { return m_lineWidth; }

protected:
    CQVAuxLine& m_line;
    CQVBox* m_fromBox;
    CQVBox* m_toBox;
    uint8_t m_fromSide;
    uint8_t m_toSide;
    CQVChart* m_chart;
    double m_lineWidth = 0.0;
    AuxLinePath& m_path;
};

// Routes around the boxes.
class CQVAuxLine::CAroundBoxBuilder final : public CQVAuxLine::CBaseBuilder {
public:
    using CBaseBuilder::CBaseBuilder;
    int Route(XChAuxLine* model, uint8_t fromSide, uint8_t toSide) override;
};

// Routes under the boxes.
class CQVAuxLine::CUnderBoxBuilder final : public CQVAuxLine::CBaseBuilder {
public:
    using CBaseBuilder::CBaseBuilder;
    int Route(XChAuxLine* model, uint8_t fromSide, uint8_t toSide) override;
};

}  // namespace ywx

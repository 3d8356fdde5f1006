#pragma once

namespace ywx {
class CQVConnectorSegment;
}

namespace nsLayout {

class IContour;

// Join codes of a segment end.
enum ESegmentJoin : int {
    kJoinLine = 256,  // continues a line: drawn half a line width longer
    kJoinBox = 512,   // ends on a box: stops exactly at its point
};

// One straight segment of a connecting line, as the tree layout places it: its end points,
// join codes, activity and arrows, a link to the segment before it on the same line, and where
// its line style comes from.
class ISegment {
public:
    virtual ~ISegment() = default;

    virtual ISegment* GetLinked() = 0;
    virtual void SetLinked(ISegment* segment) = 0;
    virtual void SetPoints(double x1, double y1, double x2, double y2) = 0;
    virtual void GetStart(double& x, double& y) = 0;
    virtual void GetEnd(double& x, double& y) = 0;
    virtual void SetStartJoin(int join) = 0;
    virtual void SetEndJoin(int join) = 0;
    virtual void SetActive(bool on) = 0;
    virtual bool IsActive() = 0;
    virtual void SetStartArrow(bool on) = 0;
    virtual void SetEndArrow(bool on) = 0;
    virtual void SetFlag(int mask, bool on) = 0;
    // The style source: the line style of a box's position, or a copy of another segment's own
    // style.
    virtual void TakeStyle(IContour* box, ISegment* segment) = 0;
    // Drops the segment's own style when it differs from what TakeStyle would take.
    virtual void ClearStyleIfDifferent(IContour* box, ISegment* segment) = 0;
    // The chart's segment behind this one; null for segments of another kind (a virtual cast,
    // cheaper than a dynamic_cast across bases).
    virtual ywx::CQVConnectorSegment* AsConnectorSegment() { return nullptr; }

protected:
    ISegment() = default;
    ISegment(const ISegment&) = default;
    ISegment& operator=(const ISegment&) = default;
};

}  // namespace nsLayout

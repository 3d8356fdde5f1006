#pragma once

#include <memory>
#include <vector>

#include "scene/CQVConnectorSegment.h"

namespace nsLayout {
class IContour;
class ISegment;
}  // namespace nsLayout

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CQVGroupBox;
struct ChartDrawContext;

// The connecting-line segments of one group box, in the order the layout made them. The group
// box forwards its outline's segment operations here; the connector owns the segments.
class CQVConnector {
public:
    explicit CQVConnector(CQVGroupBox* owner) : m_owner(owner) {}
    ~CQVConnector();
    CQVConnector(const CQVConnector&) = delete;
    CQVConnector& operator=(const CQVConnector&) = delete;

    CQVGroupBox* GetOwner() const { return m_owner; }
    // Makes the box the owner and its chart the chart of every segment.
    void Relink(CQVGroupBox* owner);

    // A new segment on the connector with this key of the child's position (the owner's
    // without a child); the lookup may find none.
    nsLayout::ISegment* CreateSegment(nsLayout::IContour* child, int key);
    nsLayout::ISegment* GetSegment(int index) const;
    int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
    CQVConnectorSegment* GetConnectorSegment(int index) const;

    // Shows or hides an arrow of the owner's connector with this key.
    void SetStartArrow(int key, bool on);
    void SetEndArrow(int key, bool on);

    // The union of the segments' bounds, those left out of the bounds only with includeAll;
    // all zero when no segment counts.
    void GetBounds(CDRect& rect, bool includeAll) const;
    void Offset(double dx, double dy);
    void DeleteAll();
    // All shadows first, then all lines above them.
    void DrawSegments(qvplatform::CGraphics& g, ChartDrawContext* context);

private:
    XChConnector* FindOwnerConnector(int key, XPtr<XChConnector>& holder) const;

    CQVGroupBox* m_owner;
    std::vector<std::unique_ptr<CQVConnectorSegment>> m_segments;
};

}  // namespace ywx

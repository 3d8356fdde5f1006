#pragma once

#include <memory>
#include <unordered_map>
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
class XChPosition;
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
    // The segment a line label of the position sits on: the first whose connector (the line
    // into a box, id 1 or 4) the position owns; null when none. Indexed on first use after a
    // change of the segments, so that a group of many labelled children costs no scan each.
    CQVConnectorSegment* FindLabelSegment(const XChPosition* position) const;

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
    // Storage of segments deleted by DeleteAll, each block sized for one segment and holding no
    // object: every layout deletes the segments and makes about as many again, so the next ones
    // are built in place instead of each going through the general heap.
    std::vector<void*> m_spare;
    // Position to the index of its label segment; valid until the segments change.
    mutable std::unordered_map<const XChPosition*, int> m_labelSegments;
    mutable bool m_labelSegmentsValid = false;
};

}  // namespace ywx

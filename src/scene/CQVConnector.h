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
    int GetSegmentCount() const { return static_cast<int>(m_live); }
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
    // A segment of this connector moved, or came into or left the bounds.
    void ForgetBounds() { m_boundsState = kBoundsUnknown; }
    void Offset(double dx, double dy);
    void DeleteAll();
    // All shadows first, then all lines above them.
    void DrawSegments(qvplatform::CGraphics& g, ChartDrawContext* context);

private:
    XChConnector* FindOwnerConnector(int key, XPtr<XChConnector>& holder) const;
    // The lookups of the live segments happened in this model state.
    void NoteLookup(uint64_t stamp);
    // Destroys the retired segments; their blocks stay as spare storage.
    void DropRetired();
    // Destroys the segment in a block, which stays as storage (poisoned for the address
    // sanitizer, so that a pointer kept to the segment still fails).
    static void Retire(CQVConnectorSegment* segment);

    CQVGroupBox* m_owner;
    // One block per segment, in the order made: [0, m_live) hold the live segments. Every layout
    // deletes the segments and makes about as many again, so DeleteAll keeps the blocks: the
    // next segments are built in them instead of each going through the general heap, and the
    // n-th one of the next layout in the block of the n-th one of this. The blocks
    // [m_live, m_retiredEnd) hold segments deleted by the last DeleteAll, still constructed: a
    // layout of an unchanged chart makes the same segments in the same order, and takes the
    // connector and its width from the one before it instead of looking them up again. The
    // blocks after both hold no segment.
    std::vector<CQVConnectorSegment*> m_blocks;
    uint32_t m_live = 0;
    uint32_t m_retiredEnd = 0;
    // The model state in which the retired segments' connectors were looked up.
    uint64_t m_retiredStamp = 0;
    // The model state of the live segments' lookups; kMixedStamps when they differ.
    uint64_t m_lookupStamp = 0;
    bool m_lookedUp = false;
    mutable bool m_labelSegmentsValid = false;
    // What m_keptBounds holds: the bounds without the segments left out of them, which every
    // walk over the chart's lines asks for (several times a layout) and which change only
    // when a segment does.
    enum EBoundsState : uint8_t {
        kBoundsUnknown,
        kBoundsNone,  // no segment counts
        kBoundsKept,
    };
    mutable EBoundsState m_boundsState = kBoundsUnknown;
    mutable CDRect m_keptBounds;
    // Position to the index of its label segment; valid until the segments change. Made on
    // first use: most boxes are never asked.
    mutable std::unique_ptr<std::unordered_map<const XChPosition*, int>> m_labelSegments;
};

}  // namespace ywx

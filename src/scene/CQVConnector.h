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
    // A segment and what it was made for: the position whose connector of this key it shows,
    // null when the lookup may not be carried to the next layout.
    struct SMade {
        std::unique_ptr<CQVConnectorSegment> segment;
        const XChPosition* madeFor;
        int32_t key;
    };
    // What a deleted segment leaves in its block for the next layout; defined with the code.
    struct SRetired;
    static SRetired* RecordIn(void* block);

    XChConnector* FindOwnerConnector(int key, XPtr<XChConnector>& holder) const;
    // The lookups of the live segments happened in this model state.
    void NoteLookup(uint64_t stamp);
    // Releases what the retired blocks still hold; they stay as spare storage.
    void DropRetired();

    CQVGroupBox* m_owner;
    std::vector<SMade> m_segments;
    // Storage of segments deleted by DeleteAll, each block sized for one segment and holding no
    // segment: every layout deletes the segments and makes about as many again, so the next ones
    // are built in place instead of each going through the general heap. The last m_retired
    // blocks, the first deleted segment's at the back, hold what their segments were made for:
    // a layout of an unchanged chart makes the same segments in the same order, and takes the
    // connector and its width from there instead of looking them up again.
    std::vector<void*> m_spare;
    size_t m_retired = 0;
    // The model state in which the retired segments' connectors were looked up.
    uint64_t m_retiredStamp = 0;
    // The model state of the live segments' lookups; kMixedStamps when they differ.
    uint64_t m_lookupStamp = 0;
    bool m_lookedUp = false;
    // Position to the index of its label segment; valid until the segments change. Made on
    // first use: most boxes are never asked.
    mutable std::unique_ptr<std::unordered_map<const XChPosition*, int>> m_labelSegments;
    mutable bool m_labelSegmentsValid = false;
};

}  // namespace ywx

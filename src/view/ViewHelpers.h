#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;
class CQVBox;
class CQVConnectorSegment;
class XChDrawing;
class XChSubChart;

// The view invalidates rectangles inflated by twice this many pixels, so that selection marks
// drawn around them go too.
constexpr int ReturnThree()
{
    return 3;
}

// The smallest and largest zoom a view allows.
class ZoomLimitPair {
public:
    ZoomLimitPair() = default;
    ZoomLimitPair(float minimum, float maximum) : m_minimum(minimum), m_maximum(maximum) {}

    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }

private:
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
};

// The zoom limits a view starts with: 0.0002 and 20.0 until start-up sets them.
inline constexpr float kDefaultMinimumZoom = 0.0002f;
inline constexpr float kDefaultMaximumZoom = 20.0f;
ZoomLimitPair GetDefaultZoomLimits();
void SetDefaultZoomLimits(const ZoomLimitPair& limits);

// Bit 0x200 of an object's state word; false for no object.
bool TestStateBit9(const CDataUnknown* object);

// Whether the drawing is a picture.
bool IsObjectKind6(XChDrawing* drawing);

// Whether the segment's connecting line is hidden; false for a segment without a connector.
bool IsConnectorHidden(const CQVConnectorSegment* segment);

// The sub-chart the box's position continues on; null for no box or position.
XChSubChart* GetBoxSubChart(const CQVBox* box);

// Whether the user can select the box: an ordinary box of the hierarchy (not a co-box or a
// group).
bool IsSelectableBox(const CQVBox* box);

}  // namespace ywx

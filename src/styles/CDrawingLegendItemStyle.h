#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/CStyle.h"

namespace ywx {

// One entry of a drawing legend (kind 47): its number and the restriction item it stands for.
// The mask bits do not follow the member order.
class CDrawingLegendItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskClampingItem = 0x01,
        kMaskItemValue = 0x02,
    };
    static constexpr uint32_t kAllFieldsMask = 0x03;

    explicit CDrawingLegendItemStyle(uint32_t initialMask);
    CDrawingLegendItemStyle(const CDrawingLegendItemStyle&) = default;
    CDrawingLegendItemStyle& operator=(const CDrawingLegendItemStyle&) = default;
    ~CDrawingLegendItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Takes the other mask as it is, so that a widened mask travels through Assign.
    CDrawingLegendItemStyle& CopyFrom(const CDrawingLegendItemStyle& src);
    CDrawingLegendItemStyle& FillFrom(const CDrawingLegendItemStyle& src);
    CDrawingLegendItemStyle& IntersectWith(const CDrawingLegendItemStyle& src);
    bool IsEqual(const CDrawingLegendItemStyle& src) const;

    uint32_t mask;
    int32_t itemValue = 0;
    // The restriction item, held by its root; compared as the same object.
    XPtr<XObj> clampingItem;
};

// Registers the property of the legend item kind.
void RegisterDrawingLegendItemStyleKinds();

}  // namespace ywx

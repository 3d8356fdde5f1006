#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"

namespace ywx {

// The look and caption of one summary item (kind 58). The mask bits do not follow the member
// order.
class CSummaryItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskBackground1 = 0x1,
        kMaskBackground2 = 0x2,
        kMaskItemFlag = 0x4,
        kMaskCaption = 0x8,
    };
    static constexpr uint32_t kAllFieldsMask = 0xF;

    explicit CSummaryItemStyle(uint32_t initialMask);
    CSummaryItemStyle(const CSummaryItemStyle&) = default;
    CSummaryItemStyle& operator=(const CSummaryItemStyle&) = default;
    ~CSummaryItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSummaryItemStyle& CopyFrom(const CSummaryItemStyle& src);
    CSummaryItemStyle& FillFrom(const CSummaryItemStyle& src);
    CSummaryItemStyle& IntersectWith(const CSummaryItemStyle& src);
    bool IsEqual(const CSummaryItemStyle& src) const;

    uint32_t mask;
    uint8_t itemFlag = 0;  // 0 or 1
    CBackgroundValue background1;
    CBackgroundValue background2;
    XVariant caption;  // a string; a variant without one stands for an empty text
};

// Registers the property of the summary item kind.
void RegisterSummaryItemStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The two settings of an item parked in the staging area (kind 62).
class CStagingAreaItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskStagingValue1 = 0x1,
        kMaskStagingValue2 = 0x2,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3;

    explicit CStagingAreaItemStyle(uint32_t initialMask);
    CStagingAreaItemStyle(const CStagingAreaItemStyle&) = default;
    CStagingAreaItemStyle& operator=(const CStagingAreaItemStyle&) = default;
    ~CStagingAreaItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CStagingAreaItemStyle& CopyFrom(const CStagingAreaItemStyle& src);
    CStagingAreaItemStyle& FillFrom(const CStagingAreaItemStyle& src);
    CStagingAreaItemStyle& IntersectWith(const CStagingAreaItemStyle& src);
    bool IsEqual(const CStagingAreaItemStyle& src) const;

    uint32_t mask;
    int32_t stagingValue1 = 0;
    int32_t stagingValue2 = 0;
};

// Registers the property of the staging-area item kind.
void RegisterStagingAreaItemStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The distances between the boxes of a branch (kind 17, "Branch Spacing"), in inches.
class CSpacingStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskTopSpacing = 0x01,
        kMaskBottomSpacing = 0x02,
        kMaskHorizSpacing = 0x04,
        kMaskVertSpacing = 0x08,
        kMaskGrpDistance = 0x10,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1F;

    explicit CSpacingStyle(uint32_t initialMask);
    CSpacingStyle(const CSpacingStyle&) = default;
    CSpacingStyle& operator=(const CSpacingStyle&) = default;
    ~CSpacingStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSpacingStyle& CopyFrom(const CSpacingStyle& src);
    CSpacingStyle& FillFrom(const CSpacingStyle& src);
    CSpacingStyle& IntersectWith(const CSpacingStyle& src);
    bool IsEqual(const CSpacingStyle& src) const;

    uint32_t mask;
    double topSpacing = 0.0;
    double bottomSpacing = 0.0;
    double horizSpacing = 0.0;
    double vertSpacing = 0.0;
    double grpDistance = 0.0;
};

// Registers the property of the branch spacing kind.
void RegisterSpacingStyleKinds();

}  // namespace ywx

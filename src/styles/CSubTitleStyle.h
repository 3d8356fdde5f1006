#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The value a sub-chart title keeps and hands to its chart's title design (kind 8).
class CSubTitleStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskTitleValue = 0x01,
    };
    static constexpr uint32_t kAllFieldsMask = 0x01;

    explicit CSubTitleStyle(uint32_t initialMask);
    CSubTitleStyle(const CSubTitleStyle&) = default;
    CSubTitleStyle& operator=(const CSubTitleStyle&) = default;
    ~CSubTitleStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSubTitleStyle& CopyFrom(const CSubTitleStyle& src);
    CSubTitleStyle& FillFrom(const CSubTitleStyle& src);
    CSubTitleStyle& IntersectWith(const CSubTitleStyle& src);
    bool IsEqual(const CSubTitleStyle& src) const;

    uint32_t mask;
    double titleValue = 0.0;
};

// Registers the property of the sub-chart title kind.
void RegisterSubTitleStyleKinds();

}  // namespace ywx

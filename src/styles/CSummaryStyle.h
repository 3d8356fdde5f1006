#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The option of a summary definition (kind 57): bit 0 of the summary's option byte.
class CSummaryStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskSummaryFlag = 0x1,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1;

    explicit CSummaryStyle(uint32_t initialMask);
    CSummaryStyle(const CSummaryStyle&) = default;
    CSummaryStyle& operator=(const CSummaryStyle&) = default;
    ~CSummaryStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSummaryStyle& CopyFrom(const CSummaryStyle& src);
    CSummaryStyle& FillFrom(const CSummaryStyle& src);
    CSummaryStyle& IntersectWith(const CSummaryStyle& src);
    bool IsEqual(const CSummaryStyle& src) const;

    uint32_t mask;
    uint8_t summaryFlag = 0;  // 0 or 1
};

// Registers the property of the summary kind.
void RegisterSummaryStyleKinds();

}  // namespace ywx

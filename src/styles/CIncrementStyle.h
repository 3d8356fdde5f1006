#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The increment of an amount field (kind 61): two options kept as bits of one flag word, the
// first value, the step and the highest value.
class CIncrementStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskFirstOption = 0x01,
        kMaskSecondOption = 0x02,
        kMaskStart = 0x04,
        kMaskStep = 0x08,
        kMaskLimit = 0x10,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1F;

    // The bits of incrementFlags that the two option fields own; other bits belong to no field.
    enum : uint32_t {
        kFlagFirstOption = 0x1,
        kFlagSecondOption = 0x2,
    };

    explicit CIncrementStyle(uint32_t initialMask);
    CIncrementStyle(const CIncrementStyle&) = default;
    CIncrementStyle& operator=(const CIncrementStyle&) = default;
    ~CIncrementStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Copies the whole flag word.
    CIncrementStyle& CopyFrom(const CIncrementStyle& src);
    // An option field taken sets or clears only its own bit of the flag word.
    CIncrementStyle& FillFrom(const CIncrementStyle& src);
    CIncrementStyle& IntersectWith(const CIncrementStyle& src);
    bool IsEqual(const CIncrementStyle& src) const;

    uint32_t mask;
    uint32_t incrementFlags = 0;
    int32_t incrementStart = 0;
    int32_t incrementStep = 0;
    int32_t incrementLimit = 0;
};

// Registers the property of the increment kind.
void RegisterIncrementStyleKinds();

}  // namespace ywx

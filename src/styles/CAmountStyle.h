#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The number format of amount fields (kind 12), member for member the system's number format
// description; the mask bits of the last three members do not follow their order.
class CAmountStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskGrouping = 0x01,
        kMaskThousandSep = 0x02,
        kMaskNumDigits = 0x04,
        kMaskDecimalSep = 0x08,
        kMaskLeadingZero = 0x10,
        kMaskTrailingZeros = 0x20,
        kMaskNegativeOrder = 0x40,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7F;

    static constexpr int kSeparatorSize = 4;  // three characters and the terminator

    // How trailing zeros of the decimals are treated.
    enum ETrailingZeros : int16_t {
        kTrailingZerosKeep = 0,
        kTrailingZerosDropKeepOneDigit = 1,
        kTrailingZerosDropAll = 2,
    };

    // A leading zero before the separator; a positive value pads to that many digits instead.
    static constexpr int16_t kLeadingZeroShown = -1;

    explicit CAmountStyle(uint32_t initialMask);
    CAmountStyle(const CAmountStyle&) = default;
    CAmountStyle& operator=(const CAmountStyle&) = default;
    ~CAmountStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CAmountStyle& CopyFrom(const CAmountStyle& src);
    CAmountStyle& FillFrom(const CAmountStyle& src);
    CAmountStyle& IntersectWith(const CAmountStyle& src);
    bool IsEqual(const CAmountStyle& src) const;

    uint32_t mask;
    int16_t grouping = 0;
    char16_t thousandSep[kSeparatorSize];
    int16_t numDigits = 0;
    char16_t decimalSep[kSeparatorSize];
    int16_t trailingZeros = kTrailingZerosKeep;  // ETrailingZeros
    int16_t negativeOrder = 0;
    int16_t leadingZero = 0;
};

// Registers the property of the amount format kind.
void RegisterAmountStyleKinds();

}  // namespace ywx

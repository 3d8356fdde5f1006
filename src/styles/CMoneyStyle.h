#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The currency format of money fields (kind 13), member for member the system's currency format
// description; the leading-zero member comes last although its mask bit is 0x10.
class CMoneyStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskGrouping = 0x01,
        kMaskThousandSep = 0x02,
        kMaskNumDigits = 0x04,
        kMaskDecimalSep = 0x08,
        kMaskLeadingZero = 0x10,
        kMaskTrailingZeros = 0x20,
        kMaskNegativeOrder = 0x40,
        kMaskPositiveOrder = 0x80,
        kMaskCurrency = 0x100,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1FF;

    static constexpr int kSeparatorSize = 4;  // three characters and the terminator
    static constexpr int kCurrencySize = 7;   // six characters and the terminator

    // Where the currency symbol stands in a positive amount.
    enum EPositiveOrder : int16_t {
        kSymbolBefore = 0,
        kSymbolAfter = 1,
    };

    static constexpr int16_t kLeadingZeroShown = -1;

    explicit CMoneyStyle(uint32_t initialMask);
    CMoneyStyle(const CMoneyStyle&) = default;
    CMoneyStyle& operator=(const CMoneyStyle&) = default;
    ~CMoneyStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CMoneyStyle& CopyFrom(const CMoneyStyle& src);
    CMoneyStyle& FillFrom(const CMoneyStyle& src);
    CMoneyStyle& IntersectWith(const CMoneyStyle& src);
    bool IsEqual(const CMoneyStyle& src) const;

    uint32_t mask;
    int16_t grouping = 0;
    char16_t thousandSep[kSeparatorSize];
    int16_t numDigits = 0;
    char16_t decimalSep[kSeparatorSize];
    int16_t trailingZeros = 0;  // CAmountStyle::ETrailingZeros
    int16_t negativeOrder = 0;
    int16_t positiveOrder = kSymbolBefore;
    char16_t currency[kCurrencySize];
    int16_t leadingZero = 0;
};

// Registers the property of the money format kind.
void RegisterMoneyStyleKinds();

}  // namespace ywx

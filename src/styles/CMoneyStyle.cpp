/*
 * Builds, merges and compares currency formats in which a mask says which fields are set. One
 * table pairs each mask bit with its member, and filling, intersecting and comparing hand that
 * table to StyleOps, so a new field must be entered there to take part. Copying passes no table.
 */
#include "styles/CMoneyStyle.h"

#include <algorithm>

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The texts are copied and compared as whole buffers, characters after the terminator included.
const CStyleFieldList kMoneyFields{
    CStyleField{CMoneyStyle::kMaskGrouping, &CMoneyStyle::grouping},
    CStyleField{CMoneyStyle::kMaskThousandSep, &CMoneyStyle::thousandSep},
    CStyleField{CMoneyStyle::kMaskNumDigits, &CMoneyStyle::numDigits},
    CStyleField{CMoneyStyle::kMaskDecimalSep, &CMoneyStyle::decimalSep},
    CStyleField{CMoneyStyle::kMaskTrailingZeros, &CMoneyStyle::trailingZeros},
    CStyleField{CMoneyStyle::kMaskNegativeOrder, &CMoneyStyle::negativeOrder},
    CStyleField{CMoneyStyle::kMaskPositiveOrder, &CMoneyStyle::positiveOrder},
    CStyleField{CMoneyStyle::kMaskCurrency, &CMoneyStyle::currency},
    CStyleField{CMoneyStyle::kMaskLeadingZero, &CMoneyStyle::leadingZero},
};

}  // namespace

// Bits outside 0x1FF are cut off, so 0x3FF becomes 0x1FF.
CMoneyStyle::CMoneyStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    // The class gives these three arrays no initial value. As whole buffers are compared, leftover
    // characters behind a terminator would make equal texts differ.
    std::fill(std::begin(thousandSep), std::end(thousandSep), u'\0');
    std::fill(std::begin(decimalSep), std::end(decimalSep), u'\0');
    std::fill(std::begin(currency), std::end(currency), u'\0');
}

CMoneyStyle& CMoneyStyle::CopyFrom(const CMoneyStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CMoneyStyle& CMoneyStyle::FillFrom(const CMoneyStyle& src)
{
    StyleOps::FillFrom(*this, src, kMoneyFields);
    return *this;
}

CMoneyStyle& CMoneyStyle::IntersectWith(const CMoneyStyle& src)
{
    StyleOps::IntersectWith(*this, src, kMoneyFields);
    return *this;
}

bool CMoneyStyle::IsEqual(const CMoneyStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kMoneyFields);
}

void RegisterMoneyStyleKinds()
{
    RegisterPropertyKinds<CMoneyStyle, kPropMoneyFormat>();
}

}  // namespace ywx

/*
 * Implements copying, filling, intersecting and comparing of amount styles by passing the records
 * to the shared StyleOps helpers. The table kAmountFields ties mask bits to members and drives all
 * of these but the plain copy, so a new member also needs its entry there.
 */
#include "styles/CAmountStyle.h"

#include <algorithm>

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The separators are copied and compared as whole buffers, characters after the terminator
// included.
const CStyleFieldList kAmountFields{
    CStyleField{CAmountStyle::kMaskGrouping, &CAmountStyle::grouping},
    CStyleField{CAmountStyle::kMaskThousandSep, &CAmountStyle::thousandSep},
    CStyleField{CAmountStyle::kMaskNumDigits, &CAmountStyle::numDigits},
    CStyleField{CAmountStyle::kMaskDecimalSep, &CAmountStyle::decimalSep},
    CStyleField{CAmountStyle::kMaskTrailingZeros, &CAmountStyle::trailingZeros},
    CStyleField{CAmountStyle::kMaskNegativeOrder, &CAmountStyle::negativeOrder},
    CStyleField{CAmountStyle::kMaskLeadingZero, &CAmountStyle::leadingZero},
};

}  // namespace

// Bits outside 0x7F are dropped: an initial mask of 0xFF becomes 0x7F.
CAmountStyle::CAmountStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    // The class gives the separators no initial value. As comparison covers the characters after
    // the terminator, leftover memory there would make equal separators differ.
    std::fill(std::begin(thousandSep), std::end(thousandSep), u'\0');
    std::fill(std::begin(decimalSep), std::end(decimalSep), u'\0');
}

CAmountStyle& CAmountStyle::CopyFrom(const CAmountStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CAmountStyle& CAmountStyle::FillFrom(const CAmountStyle& src)
{
    StyleOps::FillFrom(*this, src, kAmountFields);
    return *this;
}

CAmountStyle& CAmountStyle::IntersectWith(const CAmountStyle& src)
{
    StyleOps::IntersectWith(*this, src, kAmountFields);
    return *this;
}

bool CAmountStyle::IsEqual(const CAmountStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kAmountFields);
}

void RegisterAmountStyleKinds()
{
    RegisterPropertyKinds<CAmountStyle, kPropAmountFormat>();
}

}  // namespace ywx

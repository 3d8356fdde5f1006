/*
 * Implements the record that holds one date and time format under one mask bit. Copying hands the
 * two records to StyleOps, while filling, intersecting and comparing also pass the one-entry table
 * that ties the bit to format.
 */
#include "styles/CDateTimeStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kDateTimeFields{
    CStyleField{CDateTimeStyle::kMaskFormat, &CDateTimeStyle::format},
};

}  // namespace

// Only bit 0x01 survives: 0x03 becomes 0x01 and 0x02 becomes 0. A set bit marks format as present
// even while the variant is still default-constructed.
CDateTimeStyle::CDateTimeStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CDateTimeStyle& CDateTimeStyle::CopyFrom(const CDateTimeStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CDateTimeStyle& CDateTimeStyle::FillFrom(const CDateTimeStyle& src)
{
    StyleOps::FillFrom(*this, src, kDateTimeFields);
    return *this;
}

CDateTimeStyle& CDateTimeStyle::IntersectWith(const CDateTimeStyle& src)
{
    StyleOps::IntersectWith(*this, src, kDateTimeFields);
    return *this;
}

bool CDateTimeStyle::IsEqual(const CDateTimeStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kDateTimeFields);
}

void RegisterDateTimeStyleKinds()
{
    RegisterPropertyKinds<CDateTimeStyle, kPropDateTimeFormat>();
}

}  // namespace ywx

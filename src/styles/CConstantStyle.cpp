/*
 * Implements the record of an expression constant, where a mask bit tells whether its member
 * counts. One table of bit and member pairs drives filling, intersecting and comparing through
 * StyleOps, so the three work on the same fields.
 */
#include "styles/CConstantStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// constantKind is a single entry, so its packed parts are handled as one value: option byte 2 with
// value kind 3 is 2 * 16 + 3 = 35.
const CStyleFieldList kConstantFields{
    CStyleField{CConstantStyle::kMaskConstantName, &CConstantStyle::constantName},
    CStyleField{CConstantStyle::kMaskConstantKind, &CConstantStyle::constantKind},
};

}  // namespace

// Bits that own no field are dropped, so 0x7 becomes 0x3.
CConstantStyle::CConstantStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CConstantStyle& CConstantStyle::CopyFrom(const CConstantStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CConstantStyle& CConstantStyle::FillFrom(const CConstantStyle& src)
{
    StyleOps::FillFrom(*this, src, kConstantFields);
    return *this;
}

CConstantStyle& CConstantStyle::IntersectWith(const CConstantStyle& src)
{
    StyleOps::IntersectWith(*this, src, kConstantFields);
    return *this;
}

bool CConstantStyle::IsEqual(const CConstantStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kConstantFields);
}

void RegisterConstantStyleKinds()
{
    RegisterPropertyKinds<CConstantStyle, kPropConstantStyle>();
}

}  // namespace ywx

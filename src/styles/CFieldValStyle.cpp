/*
 * Implements the record of a displayed field value together with the mode and value it is derived
 * from. Nothing is derived here: the four members are stored side by side, and one table ties each
 * to its mask bit for filling, intersecting and comparing through StyleOps.
 */
#include "styles/CFieldValStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// value and sourceValue have separate bits, so a record can carry a source without a shown value:
// mask 0x0C holds sourceMode and sourceValue only.
const CStyleFieldList kFieldValFields{
    CStyleField{CFieldValStyle::kMaskValue, &CFieldValStyle::value},
    CStyleField{CFieldValStyle::kMaskFlag, &CFieldValStyle::flag},
    CStyleField{CFieldValStyle::kMaskSourceMode, &CFieldValStyle::sourceMode},
    CStyleField{CFieldValStyle::kMaskSourceValue, &CFieldValStyle::sourceValue},
};

}  // namespace

// A sourceMode of 0 is both the default and a real mode, so only bit 0x04 tells a chosen first
// mode from an unset one.
CFieldValStyle::CFieldValStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CFieldValStyle& CFieldValStyle::CopyFrom(const CFieldValStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CFieldValStyle& CFieldValStyle::FillFrom(const CFieldValStyle& src)
{
    StyleOps::FillFrom(*this, src, kFieldValFields);
    return *this;
}

CFieldValStyle& CFieldValStyle::IntersectWith(const CFieldValStyle& src)
{
    StyleOps::IntersectWith(*this, src, kFieldValFields);
    return *this;
}

bool CFieldValStyle::IsEqual(const CFieldValStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kFieldValFields);
}

void RegisterFieldValStyleKinds()
{
    RegisterPropertyKinds<CFieldValStyle, kPropFieldValStyle>();
}

}  // namespace ywx

/*
 * Implements the record of a report group by handing its mask and field list to the shared
 * StyleOps templates. Each bit covers exactly one field and no field needs a comparison of its
 * own, so the list is enough.
 */
#include "styles/CRepGroupStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// A field missing from this list would be passed over by filling, intersecting and comparing.
const CStyleFieldList kRepGroupFields{
    CStyleField{CRepGroupStyle::kMaskFlags, &CRepGroupStyle::flags},
    CStyleField{CRepGroupStyle::kMaskType, &CRepGroupStyle::type},
    CStyleField{CRepGroupStyle::kMaskOptions, &CRepGroupStyle::options},
    CStyleField{CRepGroupStyle::kMaskWidth, &CRepGroupStyle::width},
};

}  // namespace

// Bits outside the record are dropped, so 0x1F becomes 0xF.
CRepGroupStyle::CRepGroupStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CRepGroupStyle& CRepGroupStyle::CopyFrom(const CRepGroupStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CRepGroupStyle& CRepGroupStyle::FillFrom(const CRepGroupStyle& src)
{
    StyleOps::FillFrom(*this, src, kRepGroupFields);
    return *this;
}

CRepGroupStyle& CRepGroupStyle::IntersectWith(const CRepGroupStyle& src)
{
    StyleOps::IntersectWith(*this, src, kRepGroupFields);
    return *this;
}

bool CRepGroupStyle::IsEqual(const CRepGroupStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kRepGroupFields);
}

void RegisterRepGroupStyleKinds()
{
    RegisterPropertyKinds<CRepGroupStyle, kPropRepGroupStyle>();
}

}  // namespace ywx

/*
 * Gives a style with one maskable field, the name format code, its copy, fill, intersect and
 * compare operations by passing a field list with a single entry to StyleOps.
 */
#include "styles/CNameStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kNameFields{
    CStyleField{CNameStyle::kMaskNameFormat, &CNameStyle::nameFormat},
};

}  // namespace

// Only bit 0x01 is kept, so an initial mask of 0x07 becomes 0x01.
CNameStyle::CNameStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CNameStyle& CNameStyle::CopyFrom(const CNameStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CNameStyle& CNameStyle::FillFrom(const CNameStyle& src)
{
    StyleOps::FillFrom(*this, src, kNameFields);
    return *this;
}

CNameStyle& CNameStyle::IntersectWith(const CNameStyle& src)
{
    StyleOps::IntersectWith(*this, src, kNameFields);
    return *this;
}

bool CNameStyle::IsEqual(const CNameStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kNameFields);
}

void RegisterNameStyleKinds()
{
    RegisterPropertyKinds<CNameStyle, kPropNameFormat>();
}

}  // namespace ywx

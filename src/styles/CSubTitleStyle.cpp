/*
 * Implements the record operations of a style with one maskable field, a double. Each operation
 * hands the record to StyleOps and returns the record itself, so calls can be chained; IsEqual
 * returns the verdict instead. Registration ties the class to its property kind.
 */
#include "styles/CSubTitleStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Pairs the mask bit with its member; FillFrom, IntersectWith and IsEqual pass this list to
// StyleOps, while CopyFrom needs none.
const CStyleFieldList kSubTitleFields{
    CStyleField{CSubTitleStyle::kMaskTitleValue, &CSubTitleStyle::titleValue},
};

}  // namespace

// Bits outside kAllFieldsMask are dropped: 0x03 becomes 0x01.
CSubTitleStyle::CSubTitleStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CSubTitleStyle& CSubTitleStyle::CopyFrom(const CSubTitleStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CSubTitleStyle& CSubTitleStyle::FillFrom(const CSubTitleStyle& src)
{
    StyleOps::FillFrom(*this, src, kSubTitleFields);
    return *this;
}

CSubTitleStyle& CSubTitleStyle::IntersectWith(const CSubTitleStyle& src)
{
    StyleOps::IntersectWith(*this, src, kSubTitleFields);
    return *this;
}

bool CSubTitleStyle::IsEqual(const CSubTitleStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kSubTitleFields);
}

void RegisterSubTitleStyleKinds()
{
    RegisterPropertyKinds<CSubTitleStyle, kPropSubTitleStyle>();
}

}  // namespace ywx

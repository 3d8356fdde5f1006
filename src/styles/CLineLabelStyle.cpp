/*
 * Pairs the label flag and the text with their mask bits in one field list and passes it to
 * StyleOps to fill, intersect and compare; CopyFrom passes no list.
 */
#include "styles/CLineLabelStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kLineLabelFields{
    CStyleField{CLineLabelStyle::kMaskHasLabel, &CLineLabelStyle::hasLabel},
    CStyleField{CLineLabelStyle::kMaskLabelText, &CLineLabelStyle::labelText},
};

}  // namespace

// Bits beyond the two fields are cut off, so 0x7 becomes 0x3. A set bit may still cover a default
// value, such as a hasLabel of 0.
CLineLabelStyle::CLineLabelStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CLineLabelStyle& CLineLabelStyle::CopyFrom(const CLineLabelStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CLineLabelStyle& CLineLabelStyle::FillFrom(const CLineLabelStyle& src)
{
    StyleOps::FillFrom(*this, src, kLineLabelFields);
    return *this;
}

CLineLabelStyle& CLineLabelStyle::IntersectWith(const CLineLabelStyle& src)
{
    StyleOps::IntersectWith(*this, src, kLineLabelFields);
    return *this;
}

bool CLineLabelStyle::IsEqual(const CLineLabelStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kLineLabelFields);
}

void RegisterLineLabelStyleKinds()
{
    RegisterPropertyKinds<CLineLabelStyle, kPropLineLabelStyle>();
}

}  // namespace ywx

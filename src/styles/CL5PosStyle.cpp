/*
 * Runs the operations of a masked record with a single field, a counted reference to a box layout,
 * through StyleOps. The one-entry field table is shared by filling, intersecting and comparing.
 */
#include "styles/CL5PosStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Counted references compare by the identity of their objects.
const CStyleFieldList kL5PosFields{
    CStyleField{CL5PosStyle::kMaskBoxLayout, &CL5PosStyle::boxLayout},
};

}  // namespace

// Only bit 0x1 survives. Setting it without assigning a layout marks the field as set with an
// empty reference.
CL5PosStyle::CL5PosStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CL5PosStyle& CL5PosStyle::CopyFrom(const CL5PosStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CL5PosStyle& CL5PosStyle::FillFrom(const CL5PosStyle& src)
{
    StyleOps::FillFrom(*this, src, kL5PosFields);
    return *this;
}

CL5PosStyle& CL5PosStyle::IntersectWith(const CL5PosStyle& src)
{
    StyleOps::IntersectWith(*this, src, kL5PosFields);
    return *this;
}

bool CL5PosStyle::IsEqual(const CL5PosStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kL5PosFields);
}

void RegisterL5PosStyleKinds()
{
    RegisterPropertyKinds<CL5PosStyle, kPropL5PositionStyle>();
}

}  // namespace ywx

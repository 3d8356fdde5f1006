/*
 * Supplies the operations of a masked record with a flag, a number and two backgrounds. The work
 * is done by StyleOps, which receives the same field table for filling, intersecting and
 * comparing.
 */
#include "styles/CIndexItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Entries are tied to their bits by name, so their order here need not follow the bit values: the
// flag comes first but owns 0x08.
const CStyleFieldList kIndexItemFields{
    CStyleField{CIndexItemStyle::kMaskIndexItemFlag, &CIndexItemStyle::indexItemFlag},
    CStyleField{CIndexItemStyle::kMaskIndexItemValue, &CIndexItemStyle::indexItemValue},
    CStyleField{CIndexItemStyle::kMaskItemBackground1, &CIndexItemStyle::itemBackground1},
    CStyleField{CIndexItemStyle::kMaskItemBackground2, &CIndexItemStyle::itemBackground2},
};

}  // namespace

// Bits above 0xF are dropped. A bit given here marks its field as set while the member still has
// its default value.
CIndexItemStyle::CIndexItemStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CIndexItemStyle& CIndexItemStyle::CopyFrom(const CIndexItemStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CIndexItemStyle& CIndexItemStyle::FillFrom(const CIndexItemStyle& src)
{
    StyleOps::FillFrom(*this, src, kIndexItemFields);
    return *this;
}

CIndexItemStyle& CIndexItemStyle::IntersectWith(const CIndexItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kIndexItemFields);
    return *this;
}

bool CIndexItemStyle::IsEqual(const CIndexItemStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kIndexItemFields);
}

void RegisterIndexItemStyleKinds()
{
    RegisterPropertyKinds<CIndexItemStyle, kPropIndexItemStyle>();
}

}  // namespace ywx

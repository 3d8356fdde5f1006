/*
 * Implements the record that pairs a style kind with a field mask inside that kind. The kind bit
 * decides for both fields when filling and comparing, because a field mask means nothing without
 * its kind. Intersection alone goes through the field table.
 */
#include "styles/CDesignItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kDesignItemFields{
    CStyleField{CDesignItemStyle::kMaskPropKind, &CDesignItemStyle::propKind},
    CStyleField{CDesignItemStyle::kMaskPropFields, &CDesignItemStyle::propFields},
};

}  // namespace

CDesignItemStyle::CDesignItemStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CDesignItemStyle& CDesignItemStyle::CopyFrom(const CDesignItemStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CDesignItemStyle& CDesignItemStyle::FillFrom(const CDesignItemStyle& src)
{
    // A source without a kind gives nothing, even if its propFields bit is set. When the copy does
    // happen, it also replaces a propFields value this record already had.
    if ((mask & kMaskPropKind) == 0 && (src.mask & kMaskPropKind) != 0) {
        CopyFrom(src);
    }
    return *this;
}

CDesignItemStyle& CDesignItemStyle::IntersectWith(const CDesignItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kDesignItemFields);
    return *this;
}

bool CDesignItemStyle::IsEqual(const CDesignItemStyle& src) const
{
    if (mask != src.mask) {
        return false;
    }
    // With the kind bit set both members must match, whether or not bit 0x02 is set. Two records
    // with mask 0x02 are equal even if propFields is 1 in one and 5 in the other.
    return (mask & kMaskPropKind) == 0 ||
           (propKind == src.propKind && propFields == src.propFields);
}

void RegisterDesignItemStyleKinds()
{
    RegisterPropertyKinds<CDesignItemStyle, kPropDesignItemStyle>();
}

}  // namespace ywx

/*
 * Implements the record of a group definition without the shared field table, because its criteria
 * are owned and have to be cloned. Copy construction runs through assignment and assignment
 * through CopyFrom, so the cloning is written in one place. Filling and intersecting act on the
 * record as a whole.
 */
#include "styles/CExpGroupStyle.h"

#include "styles/StylePropertyKinds.h"

namespace ywx {

CExpGroupStyle::CExpGroupStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CExpGroupStyle::CExpGroupStyle(const CExpGroupStyle& other) : CExpGroupStyle(0)
{
    *this = other;
}

CExpGroupStyle& CExpGroupStyle::operator=(const CExpGroupStyle& other)
{
    CopyFrom(other);
    // CopyFrom has just trimmed the mask, so this must come after it to bring over bits of another
    // record that lie outside kAllFieldsMask.
    mask = other.mask;
    return *this;
}

CExpGroupStyle& CExpGroupStyle::CopyFrom(const CExpGroupStyle& src)
{
    // Copying a record onto itself keeps the criteria object instead of replacing it with a clone;
    // the mask is still trimmed below.
    if (this != &src) {
        criteria = src.criteria ? src.criteria->Clone() : nullptr;
        groupOptions = src.groupOptions;
        groupFlag = src.groupFlag;
    }
    mask = src.mask & kAllFieldsMask;
    return *this;
}

CExpGroupStyle& CExpGroupStyle::FillFrom(const CExpGroupStyle& src)
{
    // One set bit is enough to refuse the source: with mask 0x04, missing criteria are not filled
    // in.
    if (mask == 0) {
        CopyFrom(src);
    }
    return *this;
}

CExpGroupStyle& CExpGroupStyle::IntersectWith(const CExpGroupStyle& /*src*/)
{
    // The members keep their values, but with no bit set IsEqual no longer looks at them.
    mask = 0;
    return *this;
}

bool CExpGroupStyle::IsEqual(const CExpGroupStyle& src) const
{
    if (mask != src.mask) {
        return false;
    }
    // A copy holds a clone, so it differs from its source while this bit is set, unless both
    // criteria are null.
    if ((mask & kMaskCriteria) && criteria != src.criteria) {
        return false;
    }
    if ((mask & kMaskGroupOptions) && groupOptions != src.groupOptions) {
        return false;
    }
    return (mask & kMaskGroupFlag) == 0 || groupFlag == src.groupFlag;
}

void RegisterExpGroupStyleKinds()
{
    RegisterPropertyKinds<CExpGroupStyle, kPropExpGroupStyle>();
}

}  // namespace ywx

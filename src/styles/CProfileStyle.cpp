/*
 * Merges and compares profile layout records, with the profile kind as the gate: only when both
 * records have a kind, and the same one, are their options and fields looked at one by one.
 * Otherwise filling copies everything or nothing, intersecting leaves an empty mask, and comparing
 * gives false. The kind has no row in the tables, since SameKind settles it first.
 */
#include "styles/CProfileStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

struct COptionBit {
    uint32_t maskBit;
    uint32_t option;
};
// Pairs each option's mask bit with its bit in profileOptions. The two must not be swapped: mask
// bit 0x04 stands for option 0x08, and mask bit 0x10 for option 0x04.
constexpr COptionBit kOptionBits[] = {
    {CProfileStyle::kMaskOption1, CProfileStyle::kOption1},
    {CProfileStyle::kMaskOption2, CProfileStyle::kOptionHidden},
    {CProfileStyle::kMaskOption8, CProfileStyle::kOptionSingleColumn},
    {CProfileStyle::kMaskOption10, CProfileStyle::kOptionRelativeWidths},
    {CProfileStyle::kMaskOption4, CProfileStyle::kOptionFollowSelection},
    {CProfileStyle::kMaskOption20, CProfileStyle::kOption20},
    {CProfileStyle::kMaskOption40, CProfileStyle::kOption40},
};

// The fields besides the kind and the options.
const CStyleFieldList kProfileFields{
    CStyleField{CProfileStyle::kMaskLayoutData, &CProfileStyle::layoutData},
    CStyleField{CProfileStyle::kMaskProfileValue, &CProfileStyle::profileValue},
    CStyleField{CProfileStyle::kMaskProfileSet, &CProfileStyle::profileSet},
};

bool SameKind(const CProfileStyle& a, const CProfileStyle& b)
{
    // The mask bits are tested too, so two records without a kind do not match although both hold
    // 0 in profileKind.
    return (a.mask & CProfileStyle::kMaskProfileKind) != 0 &&
           (b.mask & CProfileStyle::kMaskProfileKind) != 0 && a.profileKind == b.profileKind;
}

// The bits, among bits, of the options and fields that differ.
uint32_t DifferingBits(const CProfileStyle& a, const CProfileStyle& b, uint32_t bits)
{
    uint32_t result = kProfileFields.Differing(a, b, bits);
    for (const COptionBit& o : kOptionBits) {
        if ((bits & o.maskBit) != 0 &&
            (a.profileOptions & o.option) != (b.profileOptions & o.option)) {
            result |= o.maskBit;
        }
    }
    return result;
}

}  // namespace

uint32_t CProfileStyle::OptionOfMaskBit(uint32_t maskBit)
{
    for (const COptionBit& o : kOptionBits) {
        // The match is exact, so a combination such as 0x03 gives 0, just as the kind's bit 0x20
        // does.
        if (o.maskBit == maskBit) {
            return o.option;
        }
    }
    return 0;
}

CProfileStyle::CProfileStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CProfileStyle& CProfileStyle::CopyFrom(const CProfileStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CProfileStyle& CProfileStyle::FillFrom(const CProfileStyle& src)
{
    if (SameKind(*this, src)) {
        const uint32_t add = src.mask & ~mask;
        kProfileFields.Copy(*this, src, add);
        for (const COptionBit& o : kOptionBits) {
            if (add & o.maskBit) {
                // The old bit is cleared first so that an option switched off in src also comes
                // over: filling option 0x08 into 0x0A from a source word of 0x10 gives 0x02.
                profileOptions = (profileOptions & ~o.option) | (src.profileOptions & o.option);
            }
        }
        mask |= add & kAllFieldsMask;
    } else if ((mask & kMaskProfileKind) == 0) {
        // This replaces the whole record, including fields it already had set, because without a
        // kind they cannot be matched to those of src.
        CopyFrom(src);
    }
    return *this;
}

CProfileStyle& CProfileStyle::IntersectWith(const CProfileStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    if (!SameKind(*this, src)) {
        mask = 0;
        return *this;
    }
    // The kind's bit is never among the differing ones, so records of the same kind keep at least
    // that bit.
    mask &= ~DifferingBits(*this, src, mask);
    return *this;
}

bool CProfileStyle::IsEqual(const CProfileStyle& src) const
{
    // Through SameKind, a record without a kind is not even equal to itself.
    return SameKind(*this, src) && mask == src.mask && DifferingBits(*this, src, mask) == 0;
}

void RegisterProfileStyleKinds()
{
    RegisterPropertyKinds<CProfileStyle, kPropProfileStyle>();
}

}  // namespace ywx

/*
 * Manages a masked record in which two options live as single bits of a shared flag word and three
 * numbers are ordinary members. The numbers go through the field table; the options go through a
 * small table pairing mask bits with flag bits, so that filling and comparing touch one option at
 * a time. CopyFrom alone takes the flag word as a whole.
 */
#include "styles/CIncrementStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kIncrementFields{
    CStyleField{CIncrementStyle::kMaskStart, &CIncrementStyle::incrementStart},
    CStyleField{CIncrementStyle::kMaskStep, &CIncrementStyle::incrementStep},
    CStyleField{CIncrementStyle::kMaskLimit, &CIncrementStyle::incrementLimit},
};

// The option fields: their mask bit and the bit of the flag word they own.
struct COptionBit {
    uint32_t maskBit;
    uint32_t flagBit;
};
constexpr COptionBit kOptionBits[] = {
    {CIncrementStyle::kMaskFirstOption, CIncrementStyle::kFlagFirstOption},
    {CIncrementStyle::kMaskSecondOption, CIncrementStyle::kFlagSecondOption},
};

// The mask bits, among bits, of the options whose flag bits differ.
uint32_t DifferingOptions(uint32_t a, uint32_t b, uint32_t bits)
{
    uint32_t result = 0;
    for (const COptionBit& o : kOptionBits) {
        // The XOR leaves the flag bits that disagree: 0x1 against 0x3 gives 0x2, so only the
        // second option is reported, and only if bits asks for it.
        if ((bits & o.maskBit) != 0 && ((a ^ b) & o.flagBit) != 0) {
            result |= o.maskBit;
        }
    }
    return result;
}

}  // namespace

CIncrementStyle::CIncrementStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CIncrementStyle& CIncrementStyle::CopyFrom(const CIncrementStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CIncrementStyle& CIncrementStyle::FillFrom(const CIncrementStyle& src)
{
    const uint32_t add = src.mask & ~mask;
    for (const COptionBit& o : kOptionBits) {
        if ((add & o.maskBit) != 0) {
            // Replaces one bit and keeps the rest: flags 0x5 taking a set second option become
            // 0x7, with 0x4 untouched.
            incrementFlags = (incrementFlags & ~o.flagBit) | (src.incrementFlags & o.flagBit);
        }
    }
    kIncrementFields.Copy(*this, src, add);
    mask |= add & kAllFieldsMask;
    return *this;
}

CIncrementStyle& CIncrementStyle::IntersectWith(const CIncrementStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    // Both comparisons read the mask already cut to the shared fields, before this assignment
    // changes it.
    mask &= ~(DifferingOptions(incrementFlags, src.incrementFlags, mask) |
              kIncrementFields.Differing(*this, src, mask));
    return *this;
}

bool CIncrementStyle::IsEqual(const CIncrementStyle& src) const
{
    // Flag bits that belong to neither option do not affect equality.
    return mask == src.mask && DifferingOptions(incrementFlags, src.incrementFlags, mask) == 0 &&
           kIncrementFields.Differing(*this, src, mask) == 0;
}

void RegisterIncrementStyleKinds()
{
    RegisterPropertyKinds<CIncrementStyle, kPropIncrementStyle>();
}

}  // namespace ywx

/*
 * Merges and compares item records whose fields take two forms: three object references, named in
 * a field list, and five options, each one bit of itemFlags. The options table links a field's
 * mask bit to its flag bit, and GetOption and SetOption go through it, so callers deal in plain on
 * and off. FillFrom, IntersectWith and IsEqual handle the two forms separately and bring the
 * results together in the one mask.
 */
#include "styles/CL6ItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kL6ItemReferences{
    CStyleField{CL6ItemStyle::kMaskItemFormat, &CL6ItemStyle::itemFormat},
    CStyleField{CL6ItemStyle::kMaskItemObject1, &CL6ItemStyle::itemObject1},
    CStyleField{CL6ItemStyle::kMaskItemObject2, &CL6ItemStyle::itemObject2},
};

struct COption {
    uint32_t fieldBit;
    uint32_t flagBit;
    bool inverted;
};
constexpr COption kOptions[] = {
    {CL6ItemStyle::kMaskShowLabel, CL6ItemStyle::kFlagShowLabel, false},
    {CL6ItemStyle::kMaskOption2000, CL6ItemStyle::kFlagOption2000, false},
    {CL6ItemStyle::kMaskOption1000, CL6ItemStyle::kFlagOption1000, false},
    {CL6ItemStyle::kMaskOption8000, CL6ItemStyle::kFlagOption8000, false},
    {CL6ItemStyle::kMaskOption10000, CL6ItemStyle::kFlagOption10000Off, true},
};

const COption* FindOption(uint32_t fieldBit)
{
    for (const COption& o : kOptions) {
        if (o.fieldBit == fieldBit) {
            return &o;
        }
    }
    return nullptr;
}

// The bits, among bits, of the fields whose values differ.
uint32_t Differing(const CL6ItemStyle& a, const CL6ItemStyle& b, uint32_t bits)
{
    uint32_t result = kL6ItemReferences.Differing(a, b, bits);
    for (const COption& o : kOptions) {
        if ((bits & o.fieldBit) != 0 && a.GetOption(o.fieldBit) != b.GetOption(o.fieldBit)) {
            result |= o.fieldBit;
        }
    }
    return result;
}

}  // namespace

CL6ItemStyle::CL6ItemStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

bool CL6ItemStyle::GetOption(uint32_t fieldBit) const
{
    const COption* o = FindOption(fieldBit);
    if (!o) {
        return false;
    }
    // Comparing with inverted flips the stored bit for option 10000 alone: a flag word of 0 gives
    // false != true, so that option reads on while the other four read off.
    return ((itemFlags & o->flagBit) != 0) != o->inverted;
}

void CL6ItemStyle::SetOption(uint32_t fieldBit, bool on)
{
    const COption* o = FindOption(fieldBit);
    if (!o) {
        return;
    }
    if (on != o->inverted) {
        itemFlags |= o->flagBit;
    } else {
        itemFlags &= ~o->flagBit;
    }
}

CL6ItemStyle& CL6ItemStyle::CopyFrom(const CL6ItemStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CL6ItemStyle& CL6ItemStyle::FillFrom(const CL6ItemStyle& src)
{
    // Only fields set in src and missing here are taken: with mask 0x03 and src.mask 0x06, add is
    // 0x04.
    const uint32_t add = src.mask & ~mask;
    for (const COption& o : kOptions) {
        if ((add & o.fieldBit) != 0) {
            SetOption(o.fieldBit, src.GetOption(o.fieldBit));
        }
    }
    kL6ItemReferences.Copy(*this, src, add);
    mask |= add & kAllFieldsMask;
    return *this;
}

CL6ItemStyle& CL6ItemStyle::IntersectWith(const CL6ItemStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    // Works on the mask already narrowed to the fields set on both sides. A differing field loses
    // its bit but its value stays in place.
    mask &= ~Differing(*this, src, mask);
    return *this;
}

bool CL6ItemStyle::IsEqual(const CL6ItemStyle& src) const
{
    return mask == src.mask && Differing(*this, src, mask) == 0;
}

void RegisterL6ItemStyleKinds()
{
    RegisterPropertyKinds<CL6ItemStyle, kPropL6ItemStyle>();
}

}  // namespace ywx

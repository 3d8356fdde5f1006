/*
 * Implements the record of a field definition, whose one-bit properties share a single flags word.
 * Whole members and single flag bits are listed in two tables, which are joined so that filling,
 * intersecting and comparing handle both in one StyleOps call. Flags missing from the list take no
 * part in filling or comparing.
 */
#include "styles/CFieldDefStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"
#include "styles/StyleValues.h"

namespace ywx {

namespace {

using F = CFieldDefStyle;

const CStyleFieldList kFieldDefFields{
    CStyleField{F::kMaskType, &F::type},
    CStyleField{F::kMaskFieldClass, &F::fieldClass},
};

// The flags that are filled and compared; the computed third-linked flag and the flags 0x20
// and 0x200 are left out on purpose.
constexpr CStyleWordPart<F, uint32_t> kFlagPartList[] = {
    {F::kMaskFlagLinked, &F::flags, F::kFlagLinked}, {F::kMaskFlag0002, &F::flags, F::kFlag0002},
    {F::kMaskFlag0004, &F::flags, F::kFlag0004},     {F::kMaskFlagLink, &F::flags, F::kFlagLink},
    {F::kMaskFlag0040, &F::flags, F::kFlag0040},     {F::kMaskFlag0080, &F::flags, F::kFlag0080},
    {F::kMaskFlag0100, &F::flags, F::kFlag0100},     {F::kMaskFlag0400, &F::flags, F::kFlag0400},
    {F::kMaskFlag0800, &F::flags, F::kFlag0800},
};
// Each part pairs a mask bit with one bit of flags, and the two differ: the mask bit is the flag
// bit shifted left by 2, so flag 0x40 is governed by mask bit 0x100.
const CStyleWordParts kFlagParts{kFlagPartList};
// The join names both tables, so it has to be defined after them.
const CStyleFieldsJoin kFieldDefAll{kFieldDefFields, kFlagParts};

}  // namespace

// All sixteen low bits pass, including 0x4000 and 0x8000: 0x1C001 becomes 0xC001.
CFieldDefStyle::CFieldDefStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CFieldDefStyle& CFieldDefStyle::CopyFrom(const CFieldDefStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CFieldDefStyle& CFieldDefStyle::FillFrom(const CFieldDefStyle& src)
{
    StyleOps::FillFrom(*this, src, kFieldDefAll);
    return *this;
}

CFieldDefStyle& CFieldDefStyle::IntersectWith(const CFieldDefStyle& src)
{
    StyleOps::IntersectWith(*this, src, kFieldDefAll);
    return *this;
}

bool CFieldDefStyle::IsEqual(const CFieldDefStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kFieldDefAll);
}

void RegisterFieldDefStyleKinds()
{
    RegisterPropertyKinds<CFieldDefStyle, kPropFieldDefStyle>();
}

}  // namespace ywx

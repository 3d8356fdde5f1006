/*
 * Carries out the operations of a three-field masked record by handing them to StyleOps, and
 * translates arrangement codes into position flags. Filling, intersecting and comparing share one
 * field table.
 */
#include "styles/CGroupLayout.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// A new member has to be listed here, or the operations that take this table will not see its
// value.
const CStyleFieldList kGroupFields{
    CStyleField{CGroupLayout::kMaskGroupValue, &CGroupLayout::groupValue},
    CStyleField{CGroupLayout::kMaskArrangement, &CGroupLayout::arrangement},
    CStyleField{CGroupLayout::kMaskGroupSpacing, &CGroupLayout::groupSpacing},
};

}  // namespace

CGroupLayout::CGroupLayout(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CGroupLayout& CGroupLayout::CopyFrom(const CGroupLayout& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CGroupLayout& CGroupLayout::FillFrom(const CGroupLayout& src)
{
    StyleOps::FillFrom(*this, src, kGroupFields);
    return *this;
}

CGroupLayout& CGroupLayout::IntersectWith(const CGroupLayout& src)
{
    StyleOps::IntersectWith(*this, src, kGroupFields);
    return *this;
}

bool CGroupLayout::IsEqual(const CGroupLayout& src) const
{
    return StyleOps::IsEqual(*this, src, kGroupFields);
}

uint32_t CGroupLayout::ArrangementFlags(int32_t arrangement)
{
    // Codes 3 and 4 are codes 1 and 2 with 0x4000 added, so 3 gives 0x24000. ApplyArrangement
    // turns the word 0x14001 with code 1 into 0x20001.
    switch (arrangement) {
        case kArrangement1:
            return kPositionFlag20000;
        case kArrangement2:
            return kPositionFlag10000;
        case kArrangement3:
            return kPositionFlag4000 | kPositionFlag20000;
        case kArrangement4:
            return kPositionFlag4000 | kPositionFlag10000;
        // ApplyArrangement then just clears the three arrangement bits.
        default:
            return 0;
    }
}

void RegisterGroupLayoutKinds()
{
    RegisterPropertyKinds<CGroupLayout, kPropGroupLayout>();
}

}  // namespace ywx

/*
 * Ties the mask bits of the branch spacing record to its distances in one table, which filling,
 * intersecting and comparing all pass to the shared style operations, so the three work on the
 * same fields.
 */
#include "styles/CSpacingStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using S = CSpacingStyle;

// A new distance needs its bit in kAllFieldsMask as well as a row here, since the constructor
// strips bits outside 0x1F.
const CStyleFieldList kSpacingFields{
    CStyleField{S::kMaskTopSpacing, &S::topSpacing},
    CStyleField{S::kMaskBottomSpacing, &S::bottomSpacing},
    CStyleField{S::kMaskHorizSpacing, &S::horizSpacing},
    CStyleField{S::kMaskVertSpacing, &S::vertSpacing},
    CStyleField{S::kMaskGrpDistance, &S::grpDistance},
};

}  // namespace

CSpacingStyle::CSpacingStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CSpacingStyle& CSpacingStyle::CopyFrom(const CSpacingStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CSpacingStyle& CSpacingStyle::FillFrom(const CSpacingStyle& src)
{
    StyleOps::FillFrom(*this, src, kSpacingFields);
    return *this;
}

CSpacingStyle& CSpacingStyle::IntersectWith(const CSpacingStyle& src)
{
    StyleOps::IntersectWith(*this, src, kSpacingFields);
    return *this;
}

bool CSpacingStyle::IsEqual(const CSpacingStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kSpacingFields);
}

void RegisterSpacingStyleKinds()
{
    RegisterPropertyKinds<CSpacingStyle, kPropBranchSpacing>();
}

}  // namespace ywx

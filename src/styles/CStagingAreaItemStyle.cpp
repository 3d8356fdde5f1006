/*
 * Fills, intersects and compares the two staging values through one table given to the shared
 * style operations.
 */
#include "styles/CStagingAreaItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Each row pairs a bit with the member it guards. Both members are int32_t, so swapped rows would
// still compile, but each bit would then stand for the other value.
const CStyleFieldList kStagingAreaItemFields{
    CStyleField{CStagingAreaItemStyle::kMaskStagingValue1, &CStagingAreaItemStyle::stagingValue1},
    CStyleField{CStagingAreaItemStyle::kMaskStagingValue2, &CStagingAreaItemStyle::stagingValue2},
};

}  // namespace

// Bits outside kAllFieldsMask are dropped, so 0x7 starts as 0x3 and no bit is set without a field
// behind it.
CStagingAreaItemStyle::CStagingAreaItemStyle(uint32_t initialMask)
    : mask(initialMask & kAllFieldsMask)
{
}

CStagingAreaItemStyle& CStagingAreaItemStyle::CopyFrom(const CStagingAreaItemStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CStagingAreaItemStyle& CStagingAreaItemStyle::FillFrom(const CStagingAreaItemStyle& src)
{
    StyleOps::FillFrom(*this, src, kStagingAreaItemFields);
    return *this;
}

CStagingAreaItemStyle& CStagingAreaItemStyle::IntersectWith(const CStagingAreaItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kStagingAreaItemFields);
    return *this;
}

bool CStagingAreaItemStyle::IsEqual(const CStagingAreaItemStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kStagingAreaItemFields);
}

void RegisterStagingAreaItemStyleKinds()
{
    RegisterPropertyKinds<CStagingAreaItemStyle, kPropStagingAreaItemStyle>();
}

}  // namespace ywx

/*
 * Implements a four-field style record whose fields are a flag, two backgrounds and a caption
 * variant. The field list ties each member to its mask bit, and the fill, intersect and equality
 * operations give it to StyleOps; a plain copy goes without it. Registration binds the class to a
 * single property kind.
 */
#include "styles/CSummaryItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Entries follow the member order, not the bit order: itemFlag comes first yet owns 0x4. A new
// member needs an entry here as well as its bit in kAllFieldsMask.
const CStyleFieldList kSummaryItemFields{
    CStyleField{CSummaryItemStyle::kMaskItemFlag, &CSummaryItemStyle::itemFlag},
    CStyleField{CSummaryItemStyle::kMaskBackground1, &CSummaryItemStyle::background1},
    CStyleField{CSummaryItemStyle::kMaskBackground2, &CSummaryItemStyle::background2},
    CStyleField{CSummaryItemStyle::kMaskCaption, &CSummaryItemStyle::caption},
};

}  // namespace

// Unknown bits are cut off: 0x1F becomes 0xF.
CSummaryItemStyle::CSummaryItemStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CSummaryItemStyle& CSummaryItemStyle::CopyFrom(const CSummaryItemStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CSummaryItemStyle& CSummaryItemStyle::FillFrom(const CSummaryItemStyle& src)
{
    StyleOps::FillFrom(*this, src, kSummaryItemFields);
    return *this;
}

CSummaryItemStyle& CSummaryItemStyle::IntersectWith(const CSummaryItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kSummaryItemFields);
    return *this;
}

bool CSummaryItemStyle::IsEqual(const CSummaryItemStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kSummaryItemFields);
}

void RegisterSummaryItemStyleKinds()
{
    RegisterPropertyKinds<CSummaryItemStyle, kPropSummaryItemStyle>();
}

}  // namespace ywx

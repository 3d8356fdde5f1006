/*
 * Implements a style record that carries one flag byte and the mask bit saying whether it is set.
 * The mutating operations delegate to StyleOps and return the record for chaining, and the
 * registration function connects the class with its property kind.
 */
#include "styles/CSummaryStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Shared by FillFrom, IntersectWith and IsEqual, so the three agree on which member belongs to the
// bit.
const CStyleFieldList kSummaryFields{
    CStyleField{CSummaryStyle::kMaskSummaryFlag, &CSummaryStyle::summaryFlag},
};

}  // namespace

// The mask keeps bit 0 alone, so 0x2 gives an empty mask.
CSummaryStyle::CSummaryStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CSummaryStyle& CSummaryStyle::CopyFrom(const CSummaryStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CSummaryStyle& CSummaryStyle::FillFrom(const CSummaryStyle& src)
{
    StyleOps::FillFrom(*this, src, kSummaryFields);
    return *this;
}

CSummaryStyle& CSummaryStyle::IntersectWith(const CSummaryStyle& src)
{
    StyleOps::IntersectWith(*this, src, kSummaryFields);
    return *this;
}

bool CSummaryStyle::IsEqual(const CSummaryStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kSummaryFields);
}

void RegisterSummaryStyleKinds()
{
    RegisterPropertyKinds<CSummaryStyle, kPropSummaryStyle>();
}

}  // namespace ywx

/*
 * Merges and compares split rules through one table of mask bits and members, handed to the shared
 * style operations; only CopyFrom goes without the table.
 */
#include "styles/CSplitStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Kind and value have separate bits, so a mask can hold one without the other. The type inside
// splitValue follows from splitKind, so read the value only when both bits are set.
const CStyleFieldList kSplitFields{
    CStyleField{CSplitStyle::kMaskSplitKind, &CSplitStyle::splitKind},
    CStyleField{CSplitStyle::kMaskSplitValue, &CSplitStyle::splitValue},
    CStyleField{CSplitStyle::kMaskSplitFieldDef, &CSplitStyle::splitFieldDef},
    CStyleField{CSplitStyle::kMaskSplitOption, &CSplitStyle::splitOption},
};

}  // namespace

CSplitStyle::CSplitStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CSplitStyle& CSplitStyle::CopyFrom(const CSplitStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CSplitStyle& CSplitStyle::FillFrom(const CSplitStyle& src)
{
    StyleOps::FillFrom(*this, src, kSplitFields);
    return *this;
}

CSplitStyle& CSplitStyle::IntersectWith(const CSplitStyle& src)
{
    StyleOps::IntersectWith(*this, src, kSplitFields);
    return *this;
}

bool CSplitStyle::IsEqual(const CSplitStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kSplitFields);
}

void RegisterSplitStyleKinds()
{
    RegisterPropertyKinds<CSplitStyle, kPropSplitStyle>();
}

}  // namespace ywx

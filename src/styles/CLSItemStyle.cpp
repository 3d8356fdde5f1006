/*
 * Handles item records in which five of the eight mask bits name parts of one word and the other
 * three name whole fields. Parts and fields are described in separate tables and joined in
 * kItemAll, which FillFrom, IntersectWith and IsEqual hand to StyleOps.
 */
#include "styles/CLSItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using I = CLSItemStyle;

const CStyleFieldList kItemFields{
    CStyleField{I::kMaskItemInt, &I::itemInt},
    CStyleField{I::kMaskItemPair, &I::itemPair},
    CStyleField{I::kMaskItemValue, &I::itemValue},
};

// The parts don't overlap: the word 0x9005 has bits 0x8000 and 0x1000 set and the value 0x005.
constexpr CStyleWordPart<I, uint32_t> kWordPartList[] = {
    {I::kMaskWord8000, &I::itemWord, I::kWordBit8000},
    {I::kMaskWord4000, &I::itemWord, I::kWordBit4000},
    {I::kMaskWord2000, &I::itemWord, I::kWordBit2000},
    {I::kMaskWord1000, &I::itemWord, I::kWordBit1000},
    {I::kMaskWordValue, &I::itemWord, I::kWordValueMask},
};
const CStyleWordParts kWordParts{kWordPartList};
// Has to stay below both lists, because objects in one file are constructed in the order they are
// defined.
const CStyleFieldsJoin kItemAll{kItemFields, kWordParts};

}  // namespace

CLSItemStyle::CLSItemStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CLSItemStyle& CLSItemStyle::CopyFrom(const CLSItemStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CLSItemStyle& CLSItemStyle::FillFrom(const CLSItemStyle& src)
{
    StyleOps::FillFrom(*this, src, kItemAll);
    return *this;
}

CLSItemStyle& CLSItemStyle::IntersectWith(const CLSItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kItemAll);
    return *this;
}

bool CLSItemStyle::IsEqual(const CLSItemStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kItemAll);
}

void RegisterLSItemStyleKinds()
{
    RegisterPropertyKinds<CLSItemStyle, kPropLSItemStyle>();
}

}  // namespace ywx

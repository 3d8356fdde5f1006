/*
 * Implements the record of one legend entry. Filling, intersecting and comparing share a table of
 * mask bits and members through StyleOps, while copying is a plain assignment of the whole record,
 * mask included.
 */
#include "styles/CDrawingLegendItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Each entry names its own bit, so the order of the entries need not follow the bit values:
// itemValue comes first here but owns 0x02.
const CStyleFieldList kLegendItemFields{
    CStyleField{CDrawingLegendItemStyle::kMaskItemValue, &CDrawingLegendItemStyle::itemValue},
    CStyleField{CDrawingLegendItemStyle::kMaskClampingItem, &CDrawingLegendItemStyle::clampingItem},
};

}  // namespace

// The constructor trims the mask, so 0x13 becomes 0x03. A wider mask has to be set on the member
// afterwards.
CDrawingLegendItemStyle::CDrawingLegendItemStyle(uint32_t initialMask)
    : mask(initialMask & kAllFieldsMask)
{
}

CDrawingLegendItemStyle& CDrawingLegendItemStyle::CopyFrom(const CDrawingLegendItemStyle& src)
{
    // Assignment keeps mask bits outside kAllFieldsMask: a source mask of 0x13 arrives as 0x13.
    if (this != &src) {
        *this = src;
    }
    return *this;
}

CDrawingLegendItemStyle& CDrawingLegendItemStyle::FillFrom(const CDrawingLegendItemStyle& src)
{
    StyleOps::FillFrom(*this, src, kLegendItemFields);
    return *this;
}

CDrawingLegendItemStyle& CDrawingLegendItemStyle::IntersectWith(const CDrawingLegendItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kLegendItemFields);
    return *this;
}

bool CDrawingLegendItemStyle::IsEqual(const CDrawingLegendItemStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kLegendItemFields);
}

void RegisterDrawingLegendItemStyleKinds()
{
    RegisterPropertyKinds<CDrawingLegendItemStyle, kPropDrawingLegendItemStyle>();
}

}  // namespace ywx

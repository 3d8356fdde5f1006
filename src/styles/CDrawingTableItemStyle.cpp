/*
 * Implements the record of one drawing table cell. Copying assigns the whole record with its mask,
 * while filling, intersecting and comparing go through StyleOps with one table that ties each bit
 * to its member.
 */
#include "styles/CDrawingTableItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The background is a single entry, so it is handled as one value under bit 0x08 and its parts
// have no bits in this record.
const CStyleFieldList kDrawingTableItemFields{
    CStyleField{CDrawingTableItemStyle::kMaskContentKind, &CDrawingTableItemStyle::contentKind},
    CStyleField{CDrawingTableItemStyle::kMaskText, &CDrawingTableItemStyle::text},
    CStyleField{CDrawingTableItemStyle::kMaskFieldDef, &CDrawingTableItemStyle::fieldDef},
    CStyleField{CDrawingTableItemStyle::kMaskBackground, &CDrawingTableItemStyle::background},
};

}  // namespace

// The members keep their defaults whatever the mask says. A contentKind of 0 means a text cell
// only when bit 0x01 is set; otherwise it is just the initial value.
CDrawingTableItemStyle::CDrawingTableItemStyle(uint32_t initialMask)
    : mask(initialMask & kAllFieldsMask)
{
}

CDrawingTableItemStyle& CDrawingTableItemStyle::CopyFrom(const CDrawingTableItemStyle& src)
{
    // Assignment brings the mask over untrimmed, so 0x1F stays 0x1F here while the constructor
    // would cut it to 0x0F.
    if (this != &src) {
        *this = src;
    }
    return *this;
}

CDrawingTableItemStyle& CDrawingTableItemStyle::FillFrom(const CDrawingTableItemStyle& src)
{
    StyleOps::FillFrom(*this, src, kDrawingTableItemFields);
    return *this;
}

CDrawingTableItemStyle& CDrawingTableItemStyle::IntersectWith(const CDrawingTableItemStyle& src)
{
    StyleOps::IntersectWith(*this, src, kDrawingTableItemFields);
    return *this;
}

bool CDrawingTableItemStyle::IsEqual(const CDrawingTableItemStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kDrawingTableItemFields);
}

void RegisterDrawingTableItemStyleKinds()
{
    RegisterPropertyKinds<CDrawingTableItemStyle, kPropDrawingTableItemStyle>();
}

}  // namespace ywx

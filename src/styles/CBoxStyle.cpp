/*
 * Implements the box style's copy, fill, intersect and compare operations by handing them to
 * StyleOps, with one table that ties mask bits to members.
 */
#include "styles/CBoxStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// A new field needs a row here as well as a mask bit, because filling, intersecting and comparing
// work from this table.
const CStyleFieldList kBoxFields{
    CStyleField{CBoxStyle::kMaskShape, &CBoxStyle::shape},
    CStyleField{CBoxStyle::kMaskBackground, &CBoxStyle::background},
    CStyleField{CBoxStyle::kMaskFrameStyle, &CBoxStyle::frameStyle},
    CStyleField{CBoxStyle::kMaskLineColor, &CBoxStyle::lineColor},
    CStyleField{CBoxStyle::kMaskLineStyle, &CBoxStyle::lineStyle},
    CStyleField{CBoxStyle::kMaskPixelFrame, &CBoxStyle::pixelFrame},
};

}  // namespace

// Bits without a field are cut off, so an initial mask of 0xFF becomes 0x3F.
CBoxStyle::CBoxStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CBoxStyle& CBoxStyle::CopyFrom(const CBoxStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CBoxStyle& CBoxStyle::FillFrom(const CBoxStyle& src)
{
    StyleOps::FillFrom(*this, src, kBoxFields);
    return *this;
}

CBoxStyle& CBoxStyle::IntersectWith(const CBoxStyle& src)
{
    StyleOps::IntersectWith(*this, src, kBoxFields);
    return *this;
}

bool CBoxStyle::IsEqual(const CBoxStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kBoxFields);
}

void RegisterBoxStyleKinds()
{
    RegisterPropertyKinds<CBoxStyle, kPropBoxStyle>();
}

}  // namespace ywx

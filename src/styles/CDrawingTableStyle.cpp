/*
 * Implements the record of a drawing table's grid. Copying assigns everything at once, so counts,
 * sizes and mask stay together. Filling, intersecting and comparing work from a table of single
 * fields through StyleOps.
 */
#include "styles/CDrawingTableStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// A count and its size array have separate bits, so a mask of 0x01 carries columnCount without
// columnWidths, and 0x03 carries both.
const CStyleFieldList kDrawingTableFields{
    CStyleField{CDrawingTableStyle::kMaskColumnCount, &CDrawingTableStyle::columnCount},
    CStyleField{CDrawingTableStyle::kMaskColumnWidths, &CDrawingTableStyle::columnWidths},
    CStyleField{CDrawingTableStyle::kMaskRowCount, &CDrawingTableStyle::rowCount},
    CStyleField{CDrawingTableStyle::kMaskRowHeights, &CDrawingTableStyle::rowHeights},
    CStyleField{CDrawingTableStyle::kMaskTableFlag, &CDrawingTableStyle::tableFlag},
};

}  // namespace

// Bits above 0x1F are dropped: 0x3F becomes 0x1F. The counts start at 0 whichever bits are set.
CDrawingTableStyle::CDrawingTableStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CDrawingTableStyle& CDrawingTableStyle::CopyFrom(const CDrawingTableStyle& src)
{
    // Assignment takes members whose bits are clear as well, and keeps mask bits that the
    // constructor would drop.
    if (this != &src) {
        *this = src;
    }
    return *this;
}

CDrawingTableStyle& CDrawingTableStyle::FillFrom(const CDrawingTableStyle& src)
{
    StyleOps::FillFrom(*this, src, kDrawingTableFields);
    return *this;
}

CDrawingTableStyle& CDrawingTableStyle::IntersectWith(const CDrawingTableStyle& src)
{
    StyleOps::IntersectWith(*this, src, kDrawingTableFields);
    return *this;
}

bool CDrawingTableStyle::IsEqual(const CDrawingTableStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kDrawingTableFields);
}

void RegisterDrawingTableStyleKinds()
{
    RegisterPropertyKinds<CDrawingTableStyle, kPropDrawingTableStyle>();
}

}  // namespace ywx

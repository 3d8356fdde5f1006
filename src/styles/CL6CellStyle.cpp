/*
 * Ties the three numbers of a cell record to their mask bits in one field list, which FillFrom,
 * IntersectWith and IsEqual hand to the shared StyleOps functions; CopyFrom passes no list.
 */
#include "styles/CL6CellStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kL6CellFields{
    CStyleField{CL6CellStyle::kMaskItemCount, &CL6CellStyle::itemCount},
    CStyleField{CL6CellStyle::kMaskFirstExtent, &CL6CellStyle::firstExtent},
    CStyleField{CL6CellStyle::kMaskSecondExtent, &CL6CellStyle::secondExtent},
};

}  // namespace

// Bits beyond the three fields are dropped, so 0xF is kept as 0x7. A set bit may cover a number
// that is still zero.
CL6CellStyle::CL6CellStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CL6CellStyle& CL6CellStyle::CopyFrom(const CL6CellStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CL6CellStyle& CL6CellStyle::FillFrom(const CL6CellStyle& src)
{
    StyleOps::FillFrom(*this, src, kL6CellFields);
    return *this;
}

CL6CellStyle& CL6CellStyle::IntersectWith(const CL6CellStyle& src)
{
    StyleOps::IntersectWith(*this, src, kL6CellFields);
    return *this;
}

bool CL6CellStyle::IsEqual(const CL6CellStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kL6CellFields);
}

void RegisterL6CellStyleKinds()
{
    RegisterPropertyKinds<CL6CellStyle, kPropL6CellStyle>();
}

}  // namespace ywx

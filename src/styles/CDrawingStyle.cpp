/*
 * Implements the record of a free drawing object. A shared table ties mask bits to members and
 * drives filling, intersecting and comparing through StyleOps, so a new member needs an entry
 * there to take part in all three. The anchor's kind and object have separate entries under the
 * same bit, since neither describes the anchor alone.
 */
#include "styles/CDrawingStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using D = CDrawingStyle;

// The anchor compares by identity (XPtr equality), together with its kind.
const CStyleFieldList kDrawingFields{
    CStyleField{D::kMaskDrawingKind, &D::drawingKind},
    CStyleField{D::kMaskFlagsLow, &D::flagsLow},
    CStyleField{D::kMaskFlagsHigh, &D::flagsHigh},
    CStyleField{D::kMaskAnchor, &D::anchorKind},
    CStyleField{D::kMaskAnchor, &D::anchor},
    CStyleField{D::kMaskLeft, &D::left},
    CStyleField{D::kMaskTop, &D::top},
    CStyleField{D::kMaskRight, &D::right},
    CStyleField{D::kMaskBottom, &D::bottom},
    CStyleField{D::kMaskFlag10, &D::flag10},
    CStyleField{D::kMaskFlag11, &D::flag11},
    CStyleField{D::kMaskText1, &D::text1},
    CStyleField{D::kMaskText2, &D::text2},
};

}  // namespace

// Bit 0x1000 passes the trim although no table entry uses it: 0x3FFF becomes 0x1FFF, not 0x0FFF.
CDrawingStyle::CDrawingStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CDrawingStyle& CDrawingStyle::CopyFrom(const CDrawingStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CDrawingStyle& CDrawingStyle::FillFrom(const CDrawingStyle& src)
{
    StyleOps::FillFrom(*this, src, kDrawingFields);
    return *this;
}

// The two anchor entries share bit 0x08, so a difference in either the kind or the object concerns
// the anchor as a whole.
CDrawingStyle& CDrawingStyle::IntersectWith(const CDrawingStyle& src)
{
    StyleOps::IntersectWith(*this, src, kDrawingFields);
    return *this;
}

bool CDrawingStyle::IsEqual(const CDrawingStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kDrawingFields);
}

void RegisterDrawingStyleKinds()
{
    RegisterPropertyKinds<CDrawingStyle, kPropDrawingStyle>();
}

}  // namespace ywx

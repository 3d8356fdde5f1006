/*
 * Implements the record operations of auxiliary line styles through the shared StyleOps helpers.
 * Filling, intersecting and comparing walk the table kAuxLineFields, which ties a mask bit to its
 * member, while the plain copy does without it.
 */
#include "styles/CAuxLineStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Positions compare by identity, the displacement as a variant.
const CStyleFieldList kAuxLineFields{
    CStyleField{CAuxLineStyle::kMaskAuxSwitch, &CAuxLineStyle::auxSwitch},
    CStyleField{CAuxLineStyle::kMaskDisplacement, &CAuxLineStyle::auxDisplacement},
    CStyleField{CAuxLineStyle::kMaskEdgeOne, &CAuxLineStyle::edgeOne},
    CStyleField{CAuxLineStyle::kMaskPositionOne, &CAuxLineStyle::positionOne},
    CStyleField{CAuxLineStyle::kMaskEdgeTwo, &CAuxLineStyle::edgeTwo},
    CStyleField{CAuxLineStyle::kMaskPositionTwo, &CAuxLineStyle::positionTwo},
    CStyleField{CAuxLineStyle::kMaskAuxMode, &CAuxLineStyle::auxMode},
};

}  // namespace

// The allowed bits, 0x3F81, include kMaskReserved. That bit can therefore be set in a mask
// although no entry of the table stands behind it.
CAuxLineStyle::CAuxLineStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    // The displacement starts as an array of zero doubles, so it already has its array type before
    // a value is set.
    auxDisplacement.SetDoubleArray(0, nullptr);
}

CAuxLineStyle& CAuxLineStyle::CopyFrom(const CAuxLineStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CAuxLineStyle& CAuxLineStyle::FillFrom(const CAuxLineStyle& src)
{
    StyleOps::FillFrom(*this, src, kAuxLineFields);
    return *this;
}

CAuxLineStyle& CAuxLineStyle::IntersectWith(const CAuxLineStyle& src)
{
    StyleOps::IntersectWith(*this, src, kAuxLineFields);
    return *this;
}

bool CAuxLineStyle::IsEqual(const CAuxLineStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kAuxLineFields);
}

void RegisterAuxLineStyleKinds()
{
    RegisterPropertyKinds<CAuxLineStyle, kPropAuxLineStyle>();
}

}  // namespace ywx

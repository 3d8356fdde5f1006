/*
 * Implements a style record of one flag, three field ids and a tracking value, each with its own
 * mask bit. The operations pass the record to StyleOps, with the field list wherever single fields
 * matter, and the mutating ones return the record for chaining. Registration binds the class to
 * one property kind.
 */
#include "styles/CTrackingStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The bits jump from 0x01 to 0x10, so each entry names its bit instead of relying on position.
const CStyleFieldList kTrackingFields{
    CStyleField{CTrackingStyle::kMaskTrackingOn, &CTrackingStyle::trackingOn},
    CStyleField{CTrackingStyle::kMaskFirstIdentifyingField, &CTrackingStyle::firstIdentifyingField},
    CStyleField{CTrackingStyle::kMaskSecondIdentifyingField,
                &CTrackingStyle::secondIdentifyingField},
    CStyleField{CTrackingStyle::kMaskThirdIdentifyingField, &CTrackingStyle::thirdIdentifyingField},
    CStyleField{CTrackingStyle::kMaskTrackingValue, &CTrackingStyle::trackingValue},
};

}  // namespace

// Cuts off the unused bits 0x02 to 0x08: 0xFF becomes 0xF1. The members keep their defaults
// whatever the mask says.
CTrackingStyle::CTrackingStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CTrackingStyle& CTrackingStyle::CopyFrom(const CTrackingStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CTrackingStyle& CTrackingStyle::FillFrom(const CTrackingStyle& src)
{
    StyleOps::FillFrom(*this, src, kTrackingFields);
    return *this;
}

CTrackingStyle& CTrackingStyle::IntersectWith(const CTrackingStyle& src)
{
    StyleOps::IntersectWith(*this, src, kTrackingFields);
    return *this;
}

bool CTrackingStyle::IsEqual(const CTrackingStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kTrackingFields);
}

void RegisterTrackingStyleKinds()
{
    RegisterPropertyKinds<CTrackingStyle, kPropTrackingStyle>();
}

}  // namespace ywx

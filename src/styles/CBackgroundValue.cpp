/*
 * Compares two fills by their kind, looking only at the members that count for it, so leftovers
 * from another kind do not matter.
 */
#include "styles/CBackgroundValue.h"

#include "styles/CStyle.h"

namespace ywx {

bool CBackgroundValue::IsEqual(const CBackgroundValue& other) const
{
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
        case kNone:
            return true;
        case kSimpleColor:
            return color == other.color;
        case kGradient:
            return flags == other.flags && color == other.color && gradStyle == other.gradStyle &&
                   gradType == other.gradType && gradVar == other.gradVar &&
                   gradColor2 == other.gradColor2;
        case kTexture:
        case kPicture:
            // Only bits 0xC0 of the flags count here: 0x80 equals 0x81 but not 0x40. A gradient
            // compares its flags whole.
            if ((flags & kComparedFlags) != (other.flags & kComparedFlags) ||
                color != other.color ||
                (placement & kComparedPlacement) != (other.placement & kComparedPlacement) ||
                !IsNearlyEqual(size.width, other.size.width) ||
                !IsNearlyEqual(size.height, other.size.height) ||
                picture.Root() != other.picture.Root() || rectFlags != other.rectFlags) {
                return false;
            }
            // Both rectFlags are equal by now, so testing one side is enough; an unused rectangle
            // may differ.
            return (rectFlags & kRectInUse) == 0 || rect == other.rect;
        default:
            // An unknown fill kind is never taken for equal.
            return false;
    }
}

}  // namespace ywx

/*
 * Combines and compares records of how a picture is placed, framed and filled, and turns an
 * alignment byte into an offset. The mask of a record says which fields hold a value: filling,
 * intersecting and comparing work on its bits, while copying takes the whole record. Plain fields
 * go through kImageFields; the placement group is handled beside it, because its doubles match
 * within a tolerance. For an offset, PlaceAcross or PlaceDown decodes the byte and PlaceOffset
 * then does the arithmetic.
 */
#include "styles/CQvImageStyle.h"

#include <cmath>

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The fields with the plain rules; the placement group has its own tolerance.
const CStyleFieldList kImageFields{
    CStyleField{CQvImageStyle::kMaskImageSwitch1, &CQvImageStyle::imageSwitch1},
    CStyleField{CQvImageStyle::kMaskImageSwitch2, &CQvImageStyle::imageSwitch2},
    CStyleField{CQvImageStyle::kMaskFrameStyle, &CQvImageStyle::frameStyle},
    CStyleField{CQvImageStyle::kMaskLineColor, &CQvImageStyle::lineColor},
    CStyleField{CQvImageStyle::kMaskLineStyle, &CQvImageStyle::lineStyle},
    CStyleField{CQvImageStyle::kMaskBackground, &CQvImageStyle::background},
    CStyleField{CQvImageStyle::kMaskAlign, &CQvImageStyle::align},
};

bool Close(double a, double b)
{
    return std::fabs(a - b) <= CQvImageStyle::kPlacementTolerance;
}

bool SamePlacement(const CQvImageStyle& a, const CQvImageStyle& b)
{
    return a.sizeMode == b.sizeMode && Close(a.scaleX, b.scaleX) && Close(a.scaleY, b.scaleY) &&
           Close(a.frame.left, b.frame.left) && Close(a.frame.top, b.frame.top) &&
           Close(a.frame.right, b.frame.right) && Close(a.frame.bottom, b.frame.bottom);
}

// One placement bit stands for seven values, so a difference in a single one reports the whole
// group.
uint32_t DifferingBits(const CQvImageStyle& a, const CQvImageStyle& b, uint32_t bits)
{
    uint32_t result = kImageFields.Differing(a, b, bits);
    if ((bits & CQvImageStyle::kMaskPlacement) && !SamePlacement(a, b)) {
        result |= CQvImageStyle::kMaskPlacement;
    }
    return result;
}

}  // namespace

// Right is 0x02 and centre is 0x06, so the two bits are compared together; testing 0x02 alone
// would take centre for right.
CQvImageStyle::EPlace CQvImageStyle::PlaceAcross(uint8_t align)
{
    switch (align & kAlignAcrossMask) {
        case kAlignRight:
            return kPlaceEnd;
        case kAlignCenterAcross:
            return kPlaceCenter;
        default:
            return kPlaceStart;
    }
}

CQvImageStyle::EPlace CQvImageStyle::PlaceDown(uint8_t align)
{
    switch (align & kAlignDownMask) {
        case kAlignBottom:
            return kPlaceEnd;
        case kAlignCenterDown:
            return kPlaceCenter;
        default:
            return kPlaceStart;
    }
}

// With room 10 and extent 4 the end gives 6 and the centre 3. A picture larger than its room gets
// a negative offset in both cases.
double CQvImageStyle::PlaceOffset(EPlace place, double room, double extent)
{
    switch (place) {
        case kPlaceEnd:
            return room - extent;
        case kPlaceCenter:
            return (room - extent) / 2;
        case kPlaceStart:
            break;
    }
    return 0;
}

CQvImageStyle::CQvImageStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CQvImageStyle& CQvImageStyle::CopyFrom(const CQvImageStyle& src)
{
    if (this != &src) {
        *this = src;
    }
    return *this;
}

CQvImageStyle& CQvImageStyle::FillFrom(const CQvImageStyle& src)
{
    // Fields already set here win: mask 0x02 with src.mask 0x0A leaves 0x08 to add, so align is
    // taken and the placement stays.
    const uint32_t add = src.mask & ~mask;
    kImageFields.Copy(*this, src, add);
    if (add & kMaskPlacement) {
        sizeMode = src.sizeMode;
        scaleX = src.scaleX;
        scaleY = src.scaleY;
        frame = src.frame;
    }
    mask |= add & kAllFieldsMask;
    return *this;
}

CQvImageStyle& CQvImageStyle::IntersectWith(const CQvImageStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    // Clears bits but leaves the field values behind them as they were.
    mask &= ~DifferingBits(*this, src, mask);
    return *this;
}

bool CQvImageStyle::IsEqual(const CQvImageStyle& src) const
{
    return mask == src.mask && DifferingBits(*this, src, mask) == 0;
}

void RegisterQvImageStyleKinds()
{
    RegisterPropertyKinds<CQvImageStyle, kPropImageStyle>();
}

}  // namespace ywx

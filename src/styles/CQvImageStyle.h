#pragma once

#include <cstdint>

#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"
#include "styles/StyleValues.h"
#include "styles/Win32Values.h"

namespace ywx {

// How a picture sits in the element that shows it, with its frame and background (kind 6).
class CQvImageStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskPlacement = 0x02,  // sizeMode, the scale pair and frame
        kMaskImageSwitch1 = 0x04,
        kMaskAlign = 0x08,
        kMaskFrameStyle = 0x10,
        kMaskLineColor = 0x20,
        kMaskLineStyle = 0x40,
        kMaskBackground = 0x80,
        kMaskImageSwitch2 = 0x100,
    };
    // Bit 0x1 has no field.
    static constexpr uint32_t kAllFieldsMask = 0x1FE;
    // What objects that keep shared format records put into each of them.
    static constexpr uint32_t kPictureFormatMask = 0x10E;
    static constexpr uint32_t kBoxFormatMask = 0x70;
    static constexpr uint32_t kBackgroundFormatMask = 0x80;

    enum ESizeMode : int32_t {
        kSizeStandard = 1,  // without a picture of its own the element takes the standard size
    };
    // The standard size of a picture element: 20 × 25 points.
    static constexpr double kStandardWidth = 20.0 / 72;
    static constexpr double kStandardHeight = 25.0 / 72;

    // Doubles of the placement closer than this are the same.
    static constexpr double kPlacementTolerance = 1e-6;

    // The alignment byte: bits 0x6 across, bits 0x18 down.
    enum : uint8_t {
        kAlignAcrossMask = 0x06,
        kAlignRight = 0x02,
        kAlignCenterAcross = 0x06,
        kAlignDownMask = 0x18,
        kAlignBottom = 0x08,
        kAlignCenterDown = 0x18,
        kAlignCenter = 30,
    };
    enum EPlace {
        kPlaceStart,  // left or top
        kPlaceEnd,    // right or bottom
        kPlaceCenter,
    };
    static EPlace PlaceAcross(uint8_t align);
    static EPlace PlaceDown(uint8_t align);
    // The offset of a picture of the given extent in a room of the given extent.
    static double PlaceOffset(EPlace place, double room, double extent);

    explicit CQvImageStyle(uint32_t initialMask);
    CQvImageStyle(const CQvImageStyle&) = default;
    CQvImageStyle& operator=(const CQvImageStyle&) = default;
    ~CQvImageStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Copies the mask as it is, bits outside the record included.
    CQvImageStyle& CopyFrom(const CQvImageStyle& src);
    CQvImageStyle& FillFrom(const CQvImageStyle& src);
    CQvImageStyle& IntersectWith(const CQvImageStyle& src);
    bool IsEqual(const CQvImageStyle& src) const;

    uint32_t mask;
    int32_t sizeMode = kSizeStandard;  // ESizeMode
    double scaleX = 0;
    double scaleY = 0;
    CQuadD frame;
    uint8_t imageSwitch1 = 0;
    uint8_t imageSwitch2 = 0;
    int32_t frameStyle = 0;  // coded as the frame style of a box style
    COLORREF lineColor = 0;
    uint32_t lineStyle = 0;  // a pen style word
    CBackgroundValue background;
    uint8_t align = 0;
};

// Registers the property of the image style kind.
void RegisterQvImageStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/Win32Values.h"

namespace ywx {

// Width and height in inches.
struct CSizeD {
    double width = 0;
    double height = 0;
};

// The fill of a box, a report area, a profile, index or summary item: none, a simple colour, a
// gradient, a texture or a picture. A plain value embedded in style records; copies share the
// picture.
class CBackgroundValue {
public:
    enum EKind : uint32_t {
        kNone = 0,
        kSimpleColor = 1,
        kGradient = 2,
        kTexture = 3,
        kPicture = 4,
    };

    enum : uint32_t {
        kFlagBoxAligned = 0x80,      // the fill is aligned to the box
        kComparedFlags = 0xC0,       // the flag bits that count for textures and pictures
        kRectInUse = 0x01,           // in rectFlags
        kPlacementAlignMask = 0xFF,  // alignment code of a picture or texture:
        kPlacementLeft = 24,
        kPlacementRight = 26,
        kPlacementCenter = 30,
        kPlacementKeepAspect = 0x100,
        kPlacementTile = 0x200,  // set for textures, clear for pictures
        kComparedPlacement = 0x7FF,
    };

    enum EGradientStyle : int32_t {
        kGradientHorizontal = 0,
        kGradientVertical = 256,
        kGradientDiagonalUp = 512,
        kGradientDiagonalDown = 768,
        kGradientFromCorner = 1024,
        kGradientFromCenter = 1280,
    };

    enum EGradientType : int32_t {
        kGradientSingle = 0,
        kGradientDouble = 0x8000,
    };

    // Two values are equal by the rules of their fill kind: only what the kind shows counts,
    // and pictures count as equal only when they are the same picture object.
    bool IsEqual(const CBackgroundValue& other) const;

    uint32_t kind = kNone;
    uint32_t flags = 0;
    COLORREF color = kNoColor;
    int32_t gradStyle = kGradientHorizontal;
    int32_t gradType = kGradientSingle;
    uint8_t gradVar = 0;
    COLORREF gradColor2 = 0;
    uint32_t placement = 0;
    uint32_t rectFlags = 0;
    RECT rect{};
    CSizeD size;
    // The shared picture value (a cached picture record); held by its root so that the fill
    // needs nothing of the picture code. Never copied, only shared.
    XPtr<XObj> picture;
};

// Equality inside the record comparisons.
inline bool StyleValueEqual(const CBackgroundValue& a, const CBackgroundValue& b)
{
    return a.IsEqual(b);
}

}  // namespace ywx

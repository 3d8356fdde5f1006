#pragma once

#include <cstdint>

#include "styles/CStyle.h"
#include "styles/Win32Values.h"

namespace ywx {

// Shadow of a box, line, text or picture (kinds 1, 3, 5, 55 and 56).
class CShadowStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskStyle = 0x01,
        kMaskOffsetX = 0x02,
        kMaskOffsetY = 0x04,
        kMaskDirection = 0x08,
        kMaskShadowColor = 0x10,
        kMaskHiliteColor = 0x20,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3F;
    // Fields meaningful for the one-coloured styles: all but the highlight colour.
    static constexpr uint32_t kOneColourFieldsMask = kAllFieldsMask & ~kMaskHiliteColor;

    enum EShadowKind : int32_t {
        kShadowNone = 0,
        kShadowDrop = 1,
        kShadowCont = 2,
        kShadowDiff = 3,
        kShadowPoint = 4,
        kShadowRLine = 5,
        kShadowSLine = 6,
        kShadowRaised = 7,
        kShadowSunken = 8,
        kShadowLine = 9,
    };

    // The side to which the shadow falls, by the signs given to the two offsets.
    enum EShadowDirection : int32_t {
        kDirectionBothPositive = 0,
        kDirectionXNegated = 1,
        kDirectionBothNegated = 2,
        kDirectionYNegated = 3,
    };

    explicit CShadowStyle(uint32_t initialMask);
    CShadowStyle(const CShadowStyle&) = default;
    CShadowStyle& operator=(const CShadowStyle&) = default;
    ~CShadowStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }
    uint32_t GetUsedFieldsMask() const override;

    CShadowStyle& CopyFrom(const CShadowStyle& src);
    CShadowStyle& FillFrom(const CShadowStyle& src);
    CShadowStyle& IntersectWith(const CShadowStyle& src);
    bool IsEqual(const CShadowStyle& src) const;

    uint32_t mask;
    int32_t style = kShadowNone;
    double offsetX = 0;  // magnitudes; the direction gives the signs
    double offsetY = 0;
    int32_t direction = kDirectionBothPositive;
    COLORREF shadowColor = 0;
    COLORREF hiliteColor = 0;
};

// Registers the properties of the shadow kinds.
void RegisterShadowStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// An auxiliary line of a chart (kind 33): the two positions it joins, where it meets them and the
// displacement of its course. The end fields go to the line's anchor.
class CAuxLineStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskAuxSwitch = 0x01,
        kMaskDisplacement = 0x80,
        kMaskEdgeOne = 0x100,
        kMaskPositionOne = 0x200,
        kMaskEdgeTwo = 0x400,
        kMaskPositionTwo = 0x800,
        kMaskAuxMode = 0x1000,
        kMaskReserved = 0x2000,  // has no field
    };
    static constexpr uint32_t kAllFieldsMask = 0x3F81;
    // The bits whose fields the anchor keeps.
    static constexpr uint32_t kAnchorFieldsMask = 0x1F00;

    // An edge byte: the edge code in the low four bits, a second code in bits 0x70.
    enum : uint8_t {
        kEdgeCodeMask = 0x0F,
        kSecondCodeMask = 0x70,
        kSecondCodeShift = 4,
    };
    static constexpr uint8_t EdgeCode(uint8_t edge) { return edge & kEdgeCodeMask; }
    static constexpr uint8_t SecondCode(uint8_t edge)
    {
        return static_cast<uint8_t>((edge & kSecondCodeMask) >> kSecondCodeShift);
    }
    // The anchor's byte of both second codes: the first end's in the low nibble, the second
    // end's as it stands in the high nibble.
    static constexpr uint8_t PackSecondCodes(uint8_t edgeOne, uint8_t edgeTwo)
    {
        return static_cast<uint8_t>(SecondCode(edgeOne) | (edgeTwo & kSecondCodeMask));
    }
    // The part of auxMode that the anchor keeps.
    static constexpr int32_t kAuxModeMask = 0x3;

    explicit CAuxLineStyle(uint32_t initialMask);
    CAuxLineStyle(const CAuxLineStyle&) = default;
    CAuxLineStyle& operator=(const CAuxLineStyle&) = default;
    ~CAuxLineStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CAuxLineStyle& CopyFrom(const CAuxLineStyle& src);
    CAuxLineStyle& FillFrom(const CAuxLineStyle& src);
    CAuxLineStyle& IntersectWith(const CAuxLineStyle& src);
    bool IsEqual(const CAuxLineStyle& src) const;

    uint32_t mask;
    uint8_t auxSwitch = 0;
    XVariant auxDisplacement;  // an array of doubles
    uint8_t edgeOne = 0;
    XPtr<XObj> positionOne;
    uint8_t edgeTwo = 0;
    XPtr<XObj> positionTwo;
    int32_t auxMode = 0;
};

// Registers the property of the auxiliary line kind.
void RegisterAuxLineStyleKinds();

}  // namespace ywx

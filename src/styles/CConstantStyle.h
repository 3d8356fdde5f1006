#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The name and value kind of an expression constant (kind 44).
class CConstantStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskConstantName = 0x1,
        kMaskConstantKind = 0x2,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3;

    // constantKind packs the variant kind of the constant's value in bits 0 to 3 and the
    // constant's option byte, signed, in the bits above.
    static constexpr int32_t kValueKindBits = 0xF;
    static constexpr int kOptionShift = 4;

    static constexpr int32_t PackKind(int8_t optionByte, int32_t valueKind)
    {
        return static_cast<int32_t>(optionByte) * (kValueKindBits + 1) +
               (valueKind & kValueKindBits);
    }
    static constexpr int32_t ValueKindOf(int32_t constantKind)
    {
        return constantKind & kValueKindBits;
    }
    // Arithmetic shift: a negative option byte stays negative.
    static constexpr int32_t OptionByteOf(int32_t constantKind)
    {
        return constantKind >> kOptionShift;
    }

    explicit CConstantStyle(uint32_t initialMask);
    CConstantStyle(const CConstantStyle&) = default;
    CConstantStyle& operator=(const CConstantStyle&) = default;
    ~CConstantStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CConstantStyle& CopyFrom(const CConstantStyle& src);
    CConstantStyle& FillFrom(const CConstantStyle& src);
    CConstantStyle& IntersectWith(const CConstantStyle& src);
    bool IsEqual(const CConstantStyle& src) const;

    uint32_t mask;
    XVariant constantName;  // a string; a variant without one stands for an empty name
    int32_t constantKind = 0;
};

// Registers the property of the constant kind.
void RegisterConstantStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The displayed value of a field value or field format (kind 14).
class CFieldValStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskValue = 0x01,
        kMaskFlag = 0x02,
        kMaskSourceMode = 0x04,
        kMaskSourceValue = 0x08,
    };
    static constexpr uint32_t kAllFieldsMask = 0x0F;

    // The two derivations of a shown value that the field-value service offers.
    enum ESourceMode : int32_t {
        kSourceModeFirst = 0,
        kSourceModeSecond = 1,
    };

    explicit CFieldValStyle(uint32_t initialMask);
    CFieldValStyle(const CFieldValStyle&) = default;
    CFieldValStyle& operator=(const CFieldValStyle&) = default;
    ~CFieldValStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CFieldValStyle& CopyFrom(const CFieldValStyle& src);
    CFieldValStyle& FillFrom(const CFieldValStyle& src);
    CFieldValStyle& IntersectWith(const CFieldValStyle& src);
    bool IsEqual(const CFieldValStyle& src) const;

    uint32_t mask;
    XVariant value;
    uint8_t flag = 0;
    int32_t sourceMode = kSourceModeFirst;  // ESourceMode
    XVariant sourceValue;
};

// Registers the property of the field value kind.
void RegisterFieldValStyleKinds();

}  // namespace ywx

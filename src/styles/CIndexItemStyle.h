/*
 * Declares a masked record of four fields, where the mask tells which of the values are set. It
 * can be copied, filled from another record, cut down to what two records share, and compared.
 */
#pragma once

#include <cstdint>

#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"

namespace ywx {

// One column of the directory grid (kind 42).
class CIndexItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskIndexItemValue = 0x01,
        kMaskItemBackground1 = 0x02,
        kMaskItemBackground2 = 0x04,
        kMaskIndexItemFlag = 0x08,
    };
    // The union of the four bits above. A new field's bit must be added here too, or the
    // constructor will strip it.
    static constexpr uint32_t kAllFieldsMask = 0xF;

    explicit CIndexItemStyle(uint32_t initialMask);
    CIndexItemStyle(const CIndexItemStyle&) = default;
    CIndexItemStyle& operator=(const CIndexItemStyle&) = default;
    ~CIndexItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CIndexItemStyle& CopyFrom(const CIndexItemStyle& src);
    CIndexItemStyle& FillFrom(const CIndexItemStyle& src);
    CIndexItemStyle& IntersectWith(const CIndexItemStyle& src);
    bool IsEqual(const CIndexItemStyle& src) const;

    // Has no default value, so a constructor must set it.
    uint32_t mask;
    uint8_t indexItemFlag = 0;
    int32_t indexItemValue = 0;
    CBackgroundValue itemBackground1;
    CBackgroundValue itemBackground2;
};

// Registers the property of the index item kind.
void RegisterIndexItemStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

// The settings of one item (label or field) of the older box content layout (kind 22). Four
// single bits and an eleven-bit value of the item's word each have a mask bit; the word's bit
// 0x800 and its bits above 0xFFFF are carried by a whole copy and never compared.
class CLSItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskWord8000 = 0x01,
        kMaskWord4000 = 0x02,
        kMaskWord2000 = 0x04,
        kMaskWord1000 = 0x08,
        kMaskItemInt = 0x10,
        kMaskWordValue = 0x20,
        kMaskItemPair = 0x40,
        kMaskItemValue = 0x80,
    };
    static constexpr uint32_t kAllFieldsMask = 0xFF;

    // Parts of itemWord.
    enum : uint32_t {
        kWordBit8000 = 0x8000,  // for a field item, taken from the field it shows
        kWordBit4000 = 0x4000,
        kWordBit2000 = 0x2000,
        kWordBit1000 = 0x1000,
        kWordValueMask = 0x7FF,
    };

    explicit CLSItemStyle(uint32_t initialMask);
    CLSItemStyle(const CLSItemStyle&) = default;
    CLSItemStyle& operator=(const CLSItemStyle&) = default;
    ~CLSItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CLSItemStyle& CopyFrom(const CLSItemStyle& src);
    CLSItemStyle& FillFrom(const CLSItemStyle& src);
    CLSItemStyle& IntersectWith(const CLSItemStyle& src);
    bool IsEqual(const CLSItemStyle& src) const;

    uint32_t mask;
    uint32_t itemWord = 0;
    int32_t itemInt = 0;
    CPairD itemPair;
    XVariant itemValue;
};

// Registers the property of the older layout item kind.
void RegisterLSItemStyleKinds();

}  // namespace ywx

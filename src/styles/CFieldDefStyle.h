#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The definition of a field (kind 10): its type code, its class and twelve one-bit properties.
// Each flag bit has a mask bit of its own; three of them (the third linked field, flag 0x20 and
// flag 0x200) are carried in the mask but neither filled nor compared.
class CFieldDefStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskType = 0x01,
        kMaskFieldClass = 0x02,
        kMaskFlagLinked = 0x04,
        kMaskFlag0002 = 0x08,
        kMaskFlag0004 = 0x10,
        kMaskFlagLink = 0x20,
        kMaskFlagThirdLinked = 0x40,
        kMaskFlag0020 = 0x80,
        kMaskFlag0040 = 0x100,
        kMaskFlag0080 = 0x200,
        kMaskFlag0100 = 0x400,
        kMaskFlag0200 = 0x800,
        kMaskFlag0400 = 0x1000,
        kMaskFlag0800 = 0x2000,
    };
    // Sixteen bits; 0x4000 and 0x8000 own no field.
    static constexpr uint32_t kAllFieldsMask = 0xFFFF;

    // Bits of flags.
    enum : uint32_t {
        kFlagLinked = 0x0001,  // the project's first or second linked field definition
        kFlag0002 = 0x0002,
        kFlag0004 = 0x0004,
        kFlagLink = 0x0008,         // a link field ("link" and "mail" in XML charts)
        kFlagThirdLinked = 0x0010,  // the project's third linked field definition
        kFlag0020 = 0x0020,
        kFlag0040 = 0x0040,
        kFlag0080 = 0x0080,
        kFlag0100 = 0x0100,
        kFlag0200 = 0x0200,
        kFlag0400 = 0x0400,
        kFlag0800 = 0x0800,
    };

    // Field type codes: the value kind in the low byte, the field type in the second byte.
    enum EFieldTypeCode : int32_t {
        kFieldTypeText = 0x101,
        kFieldTypeZip = 0x201,
        kFieldTypePhone = 0x401,
        kFieldTypeSsn = 0x501,
        kFieldTypeTitle = 0x601,
        kFieldTypeName = 0x702,
        kFieldTypeAmount = 0x904,
        kFieldTypeMoney = 0xA03,
        kFieldTypePhoto = 0xC05,
    };

    enum EFieldClass : int32_t {
        kFieldClassStored = 1,
        kFieldClassStored2 = 2,
        kFieldClassFormula = 3,
    };

    explicit CFieldDefStyle(uint32_t initialMask);
    CFieldDefStyle(const CFieldDefStyle&) = default;
    CFieldDefStyle& operator=(const CFieldDefStyle&) = default;
    ~CFieldDefStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CFieldDefStyle& CopyFrom(const CFieldDefStyle& src);
    CFieldDefStyle& FillFrom(const CFieldDefStyle& src);
    CFieldDefStyle& IntersectWith(const CFieldDefStyle& src);
    bool IsEqual(const CFieldDefStyle& src) const;

    uint32_t mask;
    int32_t type = 0;        // EFieldTypeCode, possibly with higher bits
    int32_t fieldClass = 0;  // EFieldClass
    uint32_t flags = 0;
};

// Registers the property of the field definition kind.
void RegisterFieldDefStyleKinds();

}  // namespace ywx

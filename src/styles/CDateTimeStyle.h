#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The date and time format of date fields and date drawings (kind 11), in the form the
// application's date-format service reads and writes.
class CDateTimeStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskFormat = 0x01,
    };
    static constexpr uint32_t kAllFieldsMask = 0x01;

    explicit CDateTimeStyle(uint32_t initialMask);
    CDateTimeStyle(const CDateTimeStyle&) = default;
    CDateTimeStyle& operator=(const CDateTimeStyle&) = default;
    ~CDateTimeStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CDateTimeStyle& CopyFrom(const CDateTimeStyle& src);
    CDateTimeStyle& FillFrom(const CDateTimeStyle& src);
    CDateTimeStyle& IntersectWith(const CDateTimeStyle& src);
    bool IsEqual(const CDateTimeStyle& src) const;

    uint32_t mask;
    XVariant format;
};

// Registers the property of the date and time format kind.
void RegisterDateTimeStyleKinds();

}  // namespace ywx

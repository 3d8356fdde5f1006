#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The format in which name fields show a person's name (kind 15): a person-name format code
// for the locale service's name formatting.
class CNameStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskNameFormat = 0x01,
    };
    static constexpr uint32_t kAllFieldsMask = 0x01;

    explicit CNameStyle(uint32_t initialMask);
    CNameStyle(const CNameStyle&) = default;
    CNameStyle& operator=(const CNameStyle&) = default;
    ~CNameStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CNameStyle& CopyFrom(const CNameStyle& src);
    CNameStyle& FillFrom(const CNameStyle& src);
    CNameStyle& IntersectWith(const CNameStyle& src);
    bool IsEqual(const CNameStyle& src) const;

    uint32_t mask;
    int32_t nameFormat = 0;
};

// Registers the property of the name format kind.
void RegisterNameStyleKinds();

}  // namespace ywx

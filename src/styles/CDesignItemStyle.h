#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// Which style kind a box design item shows and which fields of it the item governs (kind 26). The
// two fields travel as one unit.
class CDesignItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskPropKind = 0x01,
        kMaskPropFields = 0x02,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3;

    static constexpr int32_t kNoKind = -1;

    explicit CDesignItemStyle(uint32_t initialMask);
    CDesignItemStyle(const CDesignItemStyle&) = default;
    CDesignItemStyle& operator=(const CDesignItemStyle&) = default;
    ~CDesignItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CDesignItemStyle& CopyFrom(const CDesignItemStyle& src);
    // Without a kind of its own the record becomes a copy of one that has a kind; otherwise it
    // stays as it is.
    CDesignItemStyle& FillFrom(const CDesignItemStyle& src);
    CDesignItemStyle& IntersectWith(const CDesignItemStyle& src);
    // Without the kind bit only the masks are compared.
    bool IsEqual(const CDesignItemStyle& src) const;

    uint32_t mask;
    int32_t propKind = kNoKind;  // a style kind, 0 to 62
    int32_t propFields = 0;      // a field mask within that kind
};

// Registers the property of the design item kind.
void RegisterDesignItemStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/IL6BoxLayout.h"
#include "core/XPtr.h"
#include "styles/CStyle.h"

namespace ywx {

// The box content layouts of a position (kind 51): the layout it uses and its second layout,
// its own or one derived from the layouts of its chart.
class CL6PosStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskBoxLayout = 0x1,
        kMaskOwnBoxLayout = 0x2,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3;

    explicit CL6PosStyle(uint32_t initialMask);
    CL6PosStyle(const CL6PosStyle&) = default;
    CL6PosStyle& operator=(const CL6PosStyle&) = default;
    ~CL6PosStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CL6PosStyle& CopyFrom(const CL6PosStyle& src);
    CL6PosStyle& FillFrom(const CL6PosStyle& src);
    // Keeps a layout only when both hold the very same layout object.
    CL6PosStyle& IntersectWith(const CL6PosStyle& src);
    // Layouts compare by content, through the layout's own equality; a set field without a
    // layout on this side is unequal.
    bool IsEqual(const CL6PosStyle& src) const;

    uint32_t mask;
    XPtr<ywxl6::ILSBoxLayout> boxLayout;
    XPtr<ywxl6::ILSBoxLayout> ownBoxLayout;
};

// Registers the property of the position layout kind.
void RegisterL6PosStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/ILSBoxLayout.h"
#include "core/XPtr.h"
#include "styles/CStyle.h"

namespace ywx {

// The older box layout that a position uses (kind 24). Layouts are shared values, so two records
// agree only when they hold the very same layout object.
class CL5PosStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskBoxLayout = 0x01,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1;

    explicit CL5PosStyle(uint32_t initialMask);
    CL5PosStyle(const CL5PosStyle&) = default;
    CL5PosStyle& operator=(const CL5PosStyle&) = default;
    ~CL5PosStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CL5PosStyle& CopyFrom(const CL5PosStyle& src);
    CL5PosStyle& FillFrom(const CL5PosStyle& src);
    CL5PosStyle& IntersectWith(const CL5PosStyle& src);
    bool IsEqual(const CL5PosStyle& src) const;

    uint32_t mask;
    XPtr<ywxls::ILSBoxLayout> boxLayout;
};

// Registers the property of the older position style kind.
void RegisterL5PosStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// One cell of a box content layout grid (kind 49): how many items it holds and how many grid
// units it covers along each grid coordinate. The mask bits run from the last member to the
// first.
class CL6CellStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskSecondExtent = 0x1,
        kMaskFirstExtent = 0x2,
        kMaskItemCount = 0x4,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7;

    explicit CL6CellStyle(uint32_t initialMask);
    CL6CellStyle(const CL6CellStyle&) = default;
    CL6CellStyle& operator=(const CL6CellStyle&) = default;
    ~CL6CellStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CL6CellStyle& CopyFrom(const CL6CellStyle& src);
    CL6CellStyle& FillFrom(const CL6CellStyle& src);
    CL6CellStyle& IntersectWith(const CL6CellStyle& src);
    bool IsEqual(const CL6CellStyle& src) const;

    uint32_t mask;
    int32_t itemCount = 0;  // filled by the cell, never applied
    int32_t firstExtent = 0;
    int32_t secondExtent = 0;
};

// Registers the property of the layout cell kind.
void RegisterL6CellStyleKinds();

}  // namespace ywx

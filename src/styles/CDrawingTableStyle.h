#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The grid of a drawing table (kind 45): its row and column counts with one height per row and
// one width per column. Cells lie in row-major order: row r, column c is cell r * columnCount + c.
class CDrawingTableStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskColumnCount = 0x01,
        kMaskColumnWidths = 0x02,
        kMaskRowCount = 0x04,
        kMaskRowHeights = 0x08,
        kMaskTableFlag = 0x10,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1F;

    explicit CDrawingTableStyle(uint32_t initialMask);
    CDrawingTableStyle(const CDrawingTableStyle&) = default;
    CDrawingTableStyle& operator=(const CDrawingTableStyle&) = default;
    ~CDrawingTableStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Takes the other mask as it is, so that a widened mask travels through Assign.
    CDrawingTableStyle& CopyFrom(const CDrawingTableStyle& src);
    CDrawingTableStyle& FillFrom(const CDrawingTableStyle& src);
    CDrawingTableStyle& IntersectWith(const CDrawingTableStyle& src);
    bool IsEqual(const CDrawingTableStyle& src) const;

    uint32_t mask;
    int16_t columnCount = 0;
    XVariant columnWidths;  // a number array, one width per column
    int16_t rowCount = 0;
    XVariant rowHeights;    // a number array, one height per row
    uint8_t tableFlag = 0;  // bit 0 of the table's option byte
};

// Registers the property of the drawing table kind.
void RegisterDrawingTableStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The grid of a box content layout (kind 48): four margins in inches, the numbers of header,
// footer and box rows and of columns, the column sizing with the column widths, and two settings
// of the layout root.
class CL6BoxLayoutStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskLeftMargin = 0x001,
        kMaskTopMargin = 0x002,
        kMaskRightMargin = 0x004,
        kMaskBottomMargin = 0x008,
        kMaskHeaderRowCount = 0x010,
        kMaskFooterRowCount = 0x020,
        kMaskRowCount = 0x040,
        kMaskColumnCount = 0x080,
        kMaskColumns = 0x100,  // columnSizing and columnWidths, always together
        kMaskLayoutSetting1 = 0x200,
        kMaskLayoutSetting2 = 0x400,
        kMaskUnused = 0x800,  // names no field
    };
    static constexpr uint32_t kAllFieldsMask = 0xFFF;

    static constexpr int32_t kDefaultLayoutSetting1 = 24;
    static constexpr int32_t kDefaultLayoutSetting2 = 1;

    // Margins, counts and sizing are zero, the widths an empty number array.
    explicit CL6BoxLayoutStyle(uint32_t initialMask);
    CL6BoxLayoutStyle(const CL6BoxLayoutStyle&) = default;
    CL6BoxLayoutStyle& operator=(const CL6BoxLayoutStyle&) = default;
    ~CL6BoxLayoutStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CL6BoxLayoutStyle& CopyFrom(const CL6BoxLayoutStyle& src);
    CL6BoxLayoutStyle& FillFrom(const CL6BoxLayoutStyle& src);
    // Margins are the same within a hundredth of a millimetre.
    CL6BoxLayoutStyle& IntersectWith(const CL6BoxLayoutStyle& src);
    bool IsEqual(const CL6BoxLayoutStyle& src) const;

    uint32_t mask;
    double leftMargin = 0;
    double topMargin = 0;
    double rightMargin = 0;
    double bottomMargin = 0;
    int32_t headerRowCount = 0;
    int32_t footerRowCount = 0;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    int32_t columnSizing = 0;
    XVariant columnWidths;  // a number array, one width per column
    int32_t layoutSetting1 = kDefaultLayoutSetting1;
    int32_t layoutSetting2 = kDefaultLayoutSetting2;
};

// Registers the property of the box content layout kind.
void RegisterL6BoxLayoutStyleKinds();

}  // namespace ywx

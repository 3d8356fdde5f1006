#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The grid of the older box content layout (kind 19): margins, rows, columns and the settings the
// box layout keeps with its cell and grid-line lists.
class CLSBoxLayoutStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskLeftMargin = 0x01,
        kMaskTopMargin = 0x02,
        kMaskRightMargin = 0x04,
        kMaskBottomMargin = 0x08,
        kMaskRowCount = 0x10,
        kMaskColumnCount = 0x20,
        kMaskGridSetting1 = 0x40,
        kMaskGridSetting2 = 0x80,
        kMaskGridSetting3 = 0x100,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1FF;

    // Two typographic points.
    static constexpr double kDefaultMargin = 1.0 / 36;
    static constexpr int16_t kMinGridCount = 1;
    static constexpr int16_t kMaxGridCount = 32767;

    explicit CLSBoxLayoutStyle(uint32_t initialMask);
    CLSBoxLayoutStyle(const CLSBoxLayoutStyle&) = default;
    CLSBoxLayoutStyle& operator=(const CLSBoxLayoutStyle&) = default;
    ~CLSBoxLayoutStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CLSBoxLayoutStyle& CopyFrom(const CLSBoxLayoutStyle& src);
    CLSBoxLayoutStyle& FillFrom(const CLSBoxLayoutStyle& src);
    // Margins must match to the tight tolerance of the style records.
    CLSBoxLayoutStyle& IntersectWith(const CLSBoxLayoutStyle& src);
    // Margins count as equal when they are the same length to 0.01 mm.
    bool IsEqual(const CLSBoxLayoutStyle& src) const;

    // A row or column count as the box layout takes it: at least one, and within 16 bits.
    static int16_t ClampGridCount(int32_t count);
    // A grid setting as the box layout keeps it: its low byte.
    static uint8_t GridSettingByte(int32_t setting) { return static_cast<uint8_t>(setting & 0xFF); }

    uint32_t mask;
    // The margins form one rectangle, in inches: left, top, right, bottom.
    double leftMargin = 0;
    double topMargin = 0;
    double rightMargin = 0;
    double bottomMargin = 0;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    int32_t gridSetting1 = 0;
    int32_t gridSetting2 = 0;
    int32_t gridSetting3 = 0;
};

// Registers the property of the older box layout kind.
void RegisterLSBoxLayoutStyleKinds();

}  // namespace ywx

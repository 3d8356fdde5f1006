#pragma once

#include <QColor>
#include <cstdint>

namespace nmQVUI {

// A colour hook's answer that leaves the colour to the control.
inline constexpr uint32_t kDefaultColor = 0xFF000000u;

// Item states as the hooks see them.
enum EItemState : uint32_t {
    kStateFocused = 0x1,
    kStateSelected = 0x2,
};

// A colour word 0x00BBGGRR as a colour; invalid for kDefaultColor.
inline QColor ColorOfRef(uint32_t color)
{
    if (color == kDefaultColor) {
        return {};
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline uint32_t RefOfColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

}  // namespace nmQVUI

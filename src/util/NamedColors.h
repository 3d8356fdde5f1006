#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace ywx {

// One named colour: its key name, the string id of its display name (-1 for none) and its
// colour (0x00BBGGRR).
struct SNamedColor {
    const char* name;
    int32_t stringId;
    uint32_t color;
};

// The 40 named colours, in their fixed order.
std::span<const SNamedColor> NamedColorTable();

// The colour's name when the table has it (the display name when translated), true; else the
// colour as six hex digits "RRGGBB", false.
bool ColourToName(uint32_t color, QString& name, bool translated);
// A key name or display name (spaces and case ignored) or six hex digits "RRGGBB".
bool NameToColour(const QString& text, uint32_t& color);

}  // namespace ywx

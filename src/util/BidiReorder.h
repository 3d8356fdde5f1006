#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace ywx {

// Whether the text holds a character that plain left-to-right drawing shows wrongly: one of a
// script that needs shaping, or a right-to-left letter or Arabic number.
bool IsComplexText(const QString& text);

// Rewrites a text that mixes left-to-right and right-to-left runs from logical into display
// order, for code that draws characters one after the other from the left. Right-to-left runs
// are reversed with their brackets mirrored; a surrogate pair stays one character. The values,
// when given, hold one entry per UTF-16 unit and move with their units. False, with text and
// values unchanged, for an empty text, a text that is not complex, values of another length or a
// failure of the bidirectional analysis. The text keeps its length.
bool ReorderTextToVisual(QString& text, std::span<uint32_t> values = {});

}  // namespace ywx

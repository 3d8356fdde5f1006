#pragma once

#include "core/XVariant.h"

namespace ywx {

class XLocaleInfo;

// Converts a typed constant in place to text (3), a number (7) or a date (8), parsing and
// formatting with the user's locale; fieldKind (3, 7 or 8) decides which reading of a text is
// tried first. False, with the value emptied, when the value cannot be read as the target.
// A number read from a date text is the count of whole days since the zero date less one:
// stored constants were written that way.
bool ConvertConstantValue(XLocaleInfo& locale, XVariant& value, int targetKind, int fieldKind);

}  // namespace ywx

#pragma once

#include <cstddef>

namespace qvtest {

// Styles keep their separators and symbols in fixed, zero-ended character arrays; tests fill
// them from a literal, cut to fit as the program would store them.
template <size_t N>
void SetChars(char16_t (&chars)[N], const char16_t* text)
{
    size_t i = 0;
    for (; text[i] != 0 && i + 1 < N; ++i) {
        chars[i] = text[i];
    }
    chars[i] = 0;
}

}  // namespace qvtest

#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ywx {

// One step of a text measure's hash: the two parts, each spread by a constant, multiplied into
// 128 bits whose halves are folded together, so that every bit of either part moves every bit of
// the result.
inline uint64_t TextHashMix(uint64_t state, uint64_t a, uint64_t b)
{
    constexpr uint64_t kSpreadA = 0xA0761D6478BD642Full;
    constexpr uint64_t kSpreadB = 0xE7037ED1A0B428DBull;
    const unsigned __int128 product =
        static_cast<unsigned __int128>(state ^ a ^ kSpreadA) * (b ^ kSpreadB);
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// Mixes a text's units into the state eight at a time. A layout hashes every text it looks up,
// and most are short words: a general-purpose hash (one call per text) cost more than the rest of
// a lookup.
inline uint64_t TextHashUnits(uint64_t state, QStringView text)
{
    const char16_t* units = text.utf16();
    auto left = static_cast<size_t>(text.size());
    for (; left >= 8; left -= 8, units += 8) {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, units, sizeof a);
        std::memcpy(&b, units + 4, sizeof b);
        state = TextHashMix(state, a, b);
    }
    if (left > 0) {
        uint64_t tail[2] = {0, 0};
        std::memcpy(tail, units, left * sizeof(char16_t));
        state = TextHashMix(state, tail[0], tail[1]);
    }
    return state;
}

}  // namespace ywx

/*
 * Makes byte input for filter tests: repeatable noise, the bytes of a text, and a gzip member
 * built with the platform's raw deflate and CRC functions.
 */
#pragma once

#include <random>
#include <string_view>
#include <vector>

#include "platform/io/Deflate.h"
#include "platform/io/MemoryByteStream.h"

namespace qvtest {

inline std::vector<uint8_t> RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    for (auto& b : out) {
        // Keeps the low 8 bits of each draw; the same seed gives the same bytes on each run.
        b = static_cast<uint8_t>(rng());
    }
    return out;
}

inline std::vector<uint8_t> ToBytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A complete standard gzip member: header, deflate data with a final block, CRC and length.
inline std::vector<uint8_t> StandardGzip(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 0x03, 'n', '\0'};
    qvplatform::RawDeflate(data.data(), data.size(), out, true);
    const uint32_t crc = qvplatform::Crc32(0, data.data(), data.size());
    const uint32_t len = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) {
        // Gzip stores both trailer words low byte first.
        out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(len >> (8 * i)));
    }
    return out;
}

}  // namespace qvtest

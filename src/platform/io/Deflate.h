#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvplatform {

// Raw deflate (no zlib or gzip wrapper): window 2^15, memory level 8, default level and
// strategy. The output ends at a sync flush (an empty stored block, 00 00 FF FF) without a final
// block, unless finalBlock asks for one. False when zlib fails or memory runs out.
bool RawDeflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                bool finalBlock = false);

enum class InflateStatus {
    FinalBlock,  // the final block was read; 'consumed' tells where it ended
    InputEnd,    // every input byte was used without a final block (a sync-flushed stream)
    DataError,   // the data are not valid deflate data
    TooLarge,    // the output would pass the cap
    NoMemory,
};

// Expands raw deflate data, appending to out without letting it grow past outputCap bytes.
// A large output is measured before its buffer is sized, so that the memory held stays near
// what is kept: a stream past the cap is refused (TooLarge, with out holding only what came
// before the measure) without being expanded. peakBytes, when given, receives the most bytes
// the output's buffers held at one time, counting a buffer and its replacement together.
InflateStatus RawInflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                         size_t outputCap, size_t* consumed = nullptr, size_t* peakBytes = nullptr);

// CRC-32 as gzip uses it; start with 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace qvplatform

#pragma once

#include <cstddef>
#include <cstdint>

namespace QVX {

// Framing of the project-file record stream. All integers are little-endian.
inline constexpr char kSignature[] = "UOCF";
inline constexpr size_t kSignatureSize = 4;
inline constexpr char kProtectedSignature[] = "protected.";
inline constexpr size_t kProtectedSignatureSize = 10;
// A stream may sit behind four bytes that are not part of it.
inline constexpr size_t kSkippablePrefixSize = 4;

// Tag word bits.
inline constexpr uint16_t kTagMarkBit = 0x4000;      // a group mark, not a record
inline constexpr uint16_t kTagCloseBit = 0x2000;     // on a mark: closes a group
inline constexpr uint16_t kTrailerTagMask = 0x0FFF;  // every low bit set on a trailer tag

// Group marks of the framing.
inline constexpr uint16_t kGroupChart = 0x4001;         // outermost group of the chart body
inline constexpr uint16_t kGroupBody = 0x4002;          // body group inside it
inline constexpr uint16_t kGroupObjectStream = 0x4023;  // embedded object stream
inline constexpr uint16_t kGroupLenient = 0x4016;       // tolerates the stray end mark below
inline constexpr uint16_t kStrayEndMark = 0x6020;

inline constexpr uint16_t CloseMarkOf(uint16_t openMark)
{
    return static_cast<uint16_t>(openMark | kTagCloseBit);
}

// Records of the framing.
inline constexpr uint16_t kRecordObjectChunk = 0x00AA;
inline constexpr uint16_t kRecordSignatureText = 0x0D0B;
inline constexpr uint16_t kRecordTrailer = 0x0FFF;

inline constexpr size_t kMarkSize = 2;
inline constexpr size_t kRecordHeaderSize = 4;
inline constexpr size_t kMaxRecordData = 0xFFFF;
inline constexpr size_t kObjectChunkSize = 0xFF00;
inline constexpr uint16_t kTrailerDataSize = 10;
inline constexpr size_t kTrailerSize = kRecordHeaderSize + kTrailerDataSize;
// Shorter streams cannot hold a project.
inline constexpr size_t kMinStreamSize = 18;

inline uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Byte count, byte sum and rotating XOR value of the checksum trailer.
class CFrameChecksum {
public:
    void Add(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            m_sum = static_cast<uint16_t>(m_sum + data[i]);
            const uint16_t x = static_cast<uint16_t>(m_xor ^ data[i]);
            m_xor = static_cast<uint16_t>((x << 1) | (x >> 15));
        }
        m_count += static_cast<uint32_t>(size);
    }
    uint32_t Count() const { return m_count; }
    uint16_t Sum() const { return m_sum; }
    uint16_t Xor() const { return m_xor; }

private:
    uint32_t m_count = 0;
    uint16_t m_sum = 0;
    uint16_t m_xor = 0;
};

}  // namespace QVX

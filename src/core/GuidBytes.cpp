/*
 * Converts a QUuid to and from its 16 stored bytes by shifting values, so the layout does not
 * depend on the machine's byte order. Both directions use the same offsets (0, 4, 6 and 8), which
 * must change together or a round trip breaks.
 */
#include "core/GuidBytes.h"

namespace ywx {

namespace {

constexpr int kByteBits = 8;
constexpr int kData1Bytes = 4;
constexpr int kData2Bytes = 2;
constexpr int kData4Offset = 8;

template <class T>
void PutLittleEndian(GuidBytes& bytes, int offset, T value, int count)
{
    for (int i = 0; i < count; ++i) {
        // The lowest byte goes first: 0x11223344 is stored as 44 33 22 11.
        bytes[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (i * kByteBits));
    }
}

template <class T>
T GetLittleEndian(const GuidBytes& bytes, int offset, int count)
{
    T value = 0;
    for (int i = 0; i < count; ++i) {
        // Widening to T before the shift keeps a top byte of 0x80 or more out of the sign bit of
        // int.
        value |= static_cast<T>(static_cast<T>(bytes[static_cast<size_t>(offset + i)])
                                << (i * kByteBits));
    }
    return value;
}

}  // namespace

GuidBytes GuidToStoredBytes(const QUuid& guid)
{
    GuidBytes bytes{};
    PutLittleEndian(bytes, 0, guid.data1, kData1Bytes);
    PutLittleEndian(bytes, kData1Bytes, guid.data2, kData2Bytes);
    PutLittleEndian(bytes, kData1Bytes + kData2Bytes, guid.data3, kData2Bytes);
    // data4 is an array of single bytes, so it has no byte order to convert and fills bytes 8 to
    // 15.
    for (size_t i = 0; i < sizeof(guid.data4); ++i) {
        bytes[kData4Offset + i] = guid.data4[i];
    }
    return bytes;
}

QUuid GuidFromStoredBytes(const GuidBytes& bytes)
{
    QUuid guid;
    guid.data1 = GetLittleEndian<uint32_t>(bytes, 0, kData1Bytes);
    guid.data2 = GetLittleEndian<uint16_t>(bytes, kData1Bytes, kData2Bytes);
    guid.data3 = GetLittleEndian<uint16_t>(bytes, kData1Bytes + kData2Bytes, kData2Bytes);
    for (size_t i = 0; i < sizeof(guid.data4); ++i) {
        guid.data4[i] = bytes[kData4Offset + i];
    }
    return guid;
}

}  // namespace ywx

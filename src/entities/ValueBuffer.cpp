/*
 * Packs numbers and text into little-endian bytes and reads them back, whatever the byte order of
 * the host. The writers all end in PutLittleEndian and return the same size with or without a
 * cursor, so one routine can first measure and then fill a buffer. The readers check the remaining
 * bytes before they touch any.
 */
#include "entities/ValueBuffer.h"

#include <cstring>

namespace nsField {

namespace {

constexpr int kInt32Size = 4;
constexpr int kByteSize = 1;
constexpr int kQwordSize = 8;
constexpr int kCodeUnitSize = 2;

int PutLittleEndian(uint8_t** cursor, uint64_t value, int size)
{
    // The caller must provide room for size bytes, since only the start is known here. With size
    // 4, 0x01020304 is stored as 04 03 02 01.
    if (cursor && *cursor) {
        for (int i = 0; i < size; ++i) {
            (*cursor)[i] = static_cast<uint8_t>(value >> (8 * i));
        }
        *cursor += size;
    }
    return size;
}

uint64_t GetLittleEndian(const uint8_t* bytes, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

}  // namespace

bool CBufCursor::Take(void* out, size_t count)
{
    // Damage sticks: after one short read even a request that would fit fails, so the position
    // cannot drift into the middle of a value.
    if (damaged || Remaining() < count) {
        damaged = true;
        return false;
    }
    if (count != 0) {
        std::memcpy(out, pos, count);
        pos += count;
    }
    return true;
}

int BufPutInt32(uint8_t** cursor, int32_t value)
{
    return PutLittleEndian(cursor, static_cast<uint32_t>(value), kInt32Size);
}

int BufPutByte(uint8_t** cursor, uint8_t value)
{
    return PutLittleEndian(cursor, value, kByteSize);
}

int BufPutQword(uint8_t** cursor, uint64_t value)
{
    return PutLittleEndian(cursor, value, kQwordSize);
}

int BufPutDouble(uint8_t** cursor, double value)
{
    uint64_t bits = 0;
    // Copying the bits keeps the exact value without reading a double through an integer pointer,
    // which is undefined behaviour.
    std::memcpy(&bits, &value, sizeof bits);
    return BufPutQword(cursor, bits);
}

int BufPutText(uint8_t** cursor, const QString& text)
{
    const auto count = static_cast<int32_t>(text.size());
    int size = BufPutInt32(cursor, count);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    // Text of two code units takes 4 + 2 * 2 = 8 bytes.
    for (int32_t i = 0; i < count; ++i) {
        size += PutLittleEndian(cursor, units[i], kCodeUnitSize);
    }
    return size;
}

bool BufGetInt32(CBufCursor& cursor, int32_t& out)
{
    uint8_t bytes[kInt32Size];
    if (!cursor.Take(bytes, sizeof bytes)) {
        return false;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(GetLittleEndian(bytes, kInt32Size)));
    return true;
}

bool BufGetByte(CBufCursor& cursor, uint8_t& out)
{
    return cursor.Take(&out, kByteSize);
}

bool BufGetQword(CBufCursor& cursor, uint64_t& out)
{
    uint8_t bytes[kQwordSize];
    if (!cursor.Take(bytes, sizeof bytes)) {
        return false;
    }
    out = GetLittleEndian(bytes, kQwordSize);
    return true;
}

bool BufGetDouble(CBufCursor& cursor, double& out)
{
    uint64_t bits = 0;
    if (!BufGetQword(cursor, bits)) {
        return false;
    }
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool BufGetText(CBufCursor& cursor, QString& out)
{
    out.clear();
    int32_t count = 0;
    if (!BufGetInt32(cursor, count) || count < 0) {
        return false;
    }
    // The count is checked against what remains before anything is allocated.
    if (cursor.Remaining() / kCodeUnitSize < static_cast<size_t>(count)) {
        // With 5 bytes left, 5 / 2 = 2, so a count of 3 ends here.
        cursor.damaged = true;
        return false;
    }
    out.resize(count);
    char16_t* units = reinterpret_cast<char16_t*>(out.data());
    for (int32_t i = 0; i < count; ++i) {
        units[i] = static_cast<char16_t>(GetLittleEndian(cursor.pos, kCodeUnitSize));
        cursor.pos += kCodeUnitSize;
    }
    return true;
}

}  // namespace nsField

#pragma once

#include <cstdint>
#include <cstring>

namespace ywx {

// The failure of every step of packing or unpacking a report: a report that cannot be written,
// or bytes that do not read as one. It carries nothing; the caller drops the report at hand.
class CConvertReportError {};

// Sizes that measuring adds up.
constexpr int32_t PackSizeOfByte = 1;
constexpr int32_t PackSizeOfInt16 = 2;
constexpr int32_t PackSizeOfInt32 = 4;
constexpr int32_t PackSizeOfDouble = 8;

// Writes little-endian values into a region measured before. Writing past its end is a fault
// of the measuring; it throws rather than write outside the region.
class CPackWriter {
public:
    CPackWriter(uint8_t* begin, uint8_t* end) : m_pos(begin), m_end(end) {}

    void PackPutByte(uint8_t value) { Put(&value, 1); }
    void PackPutBool(bool value) { PackPutByte(value ? 1 : 0); }
    void PackPutInt16(int16_t value) { PutLittle(static_cast<uint16_t>(value), 2); }
    void PackPutInt32(int32_t value) { PutLittle(static_cast<uint32_t>(value), 4); }
    void PackPutDouble(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        PutLittle(bits, 8);
    }
    void PackPutBytes(const void* bytes, int64_t size) { Put(bytes, size); }
    // Moves on over bytes left as they are.
    void Skip(int64_t size)
    {
        if (size < 0 || size > m_end - m_pos) {
            throw CConvertReportError();
        }
        m_pos += size;
    }
    uint8_t* Position() const { return m_pos; }

private:
    void PutLittle(uint64_t value, int size)
    {
        uint8_t bytes[8];
        for (int i = 0; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        }
        Put(bytes, size);
    }
    void Put(const void* bytes, int64_t size)
    {
        if (size < 0 || size > m_end - m_pos) {
            throw CConvertReportError();
        }
        if (size > 0) {
            std::memcpy(m_pos, bytes, static_cast<size_t>(size));
        }
        m_pos += size;
    }

    uint8_t* m_pos;
    uint8_t* m_end;
};

// Reads little-endian values against a count of the bytes that remain. A read that does not
// fit throws before it consumes anything.
class CPackReader {
public:
    CPackReader(const uint8_t* data, int64_t count)
        : m_pos(data), m_remaining(count > 0 ? count : 0)
    {
    }

    int64_t Remaining() const { return m_remaining; }
    const uint8_t* Position() const { return m_pos; }

    uint8_t PackGetByte() { return static_cast<uint8_t>(GetLittle(1)); }
    int16_t PackGetInt16() { return static_cast<int16_t>(GetLittle(2)); }
    int32_t PackGetInt32() { return static_cast<int32_t>(GetLittle(4)); }
    int64_t PackGetInt64() { return static_cast<int64_t>(GetLittle(8)); }
    double PackGetDouble()
    {
        const uint64_t bits = GetLittle(8);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Takes size bytes; the answer points into the data.
    const uint8_t* Take(int64_t size)
    {
        Require(size);
        const uint8_t* at = m_pos;
        m_pos += size;
        m_remaining -= size;
        return at;
    }
    void Require(int64_t size) const
    {
        if (size < 0 || size > m_remaining) {
            throw CConvertReportError();
        }
    }

private:
    uint64_t GetLittle(int size)
    {
        const uint8_t* at = Take(size);
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i) {
            value = (value << 8) | at[i];
        }
        return value;
    }

    const uint8_t* m_pos;
    int64_t m_remaining;
};

}  // namespace ywx

/*
 * Turns integers, doubles and UTF-16 text into little-endian bytes and back, whatever byte order
 * the machine itself uses. The reader walks a range it does not own, and its damage flag stays set
 * once a read has failed, so a caller may make several reads and test the flag once at the end.
 * The writer appends to a vector of its own. The bytes carry no type marks, so reading must follow
 * the same order of fields as writing.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ywx {

// Reads little-endian values from (position, end). Every read checks the bytes that remain; a
// read that does not fit fails, marks the reader damaged and moves nothing.
class CPackedReader {
public:
    // A null pointer or a count of zero or less gives an empty range. The bytes are not copied, so
    // they must outlive the reader.
    CPackedReader(const uint8_t* data, int64_t count)
        : m_pos(data), m_end(data && count > 0 ? data + count : data)
    {
    }

    int64_t Remaining() const { return m_end - m_pos; }
    bool IsDamaged() const { return m_damaged; }
    const uint8_t* Position() const { return m_pos; }

    bool ReadBytes(void* out, int64_t size)
    {
        // The size is compared with the bytes left, not added to the position, so a huge size
        // cannot form a pointer past the end.
        if (m_damaged || size < 0 || size > Remaining()) {
            m_damaged = true;
            return false;
        }
        if (size > 0) {
            std::memcpy(out, m_pos, static_cast<size_t>(size));
        }
        m_pos += size;
        return true;
    }
    bool ReadInt32(int32_t& out)
    {
        uint8_t b[4];
        if (!ReadBytes(b, sizeof b)) {
            return false;
        }
        // Each byte is widened to unsigned first, as shifting a promoted int by 24 could run into
        // the sign bit. Bytes 01 02 00 00 give 0x0201, which is 513.
        out = static_cast<int32_t>(
            static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
            (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
        return true;
    }
    bool ReadUInt8(uint8_t& out) { return ReadBytes(&out, 1); }
    bool ReadDouble(double& out)
    {
        uint8_t b[8];
        if (!ReadBytes(b, sizeof b)) {
            return false;
        }
        uint64_t bits = 0;
        // Going from the last byte down leaves b[0] in the lowest eight bits.
        for (int i = 7; i >= 0; --i) {
            bits = (bits << 8) | b[i];
        }
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }
    // A character count, then that many UTF-16 units; the count is checked against the bytes
    // that remain before anything is taken.
    bool ReadText(QString& out)
    {
        int32_t count = 0;
        if (!ReadInt32(count)) {
            return false;
        }
        // The count is widened to 64 bits before doubling, so a count near the int32 limit cannot
        // overflow.
        if (count < 0 || static_cast<int64_t>(count) * 2 > Remaining()) {
            m_damaged = true;
            return false;
        }
        out.resize(count);
        for (int32_t i = 0; i < count; ++i) {
            out[i] = QChar(static_cast<char16_t>(m_pos[0] | (m_pos[1] << 8)));
            m_pos += 2;
        }
        return true;
    }
    void MarkDamaged() { m_damaged = true; }

private:
    const uint8_t* m_pos;
    const uint8_t* m_end;
    bool m_damaged = false;
};

// Appends little-endian values; the packers count with it too.
class CPackedWriter {
public:
    std::vector<uint8_t>& Bytes() { return m_bytes; }

    void WriteInt32(int32_t value)
    {
        const auto word = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            m_bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    void WriteUInt8(uint8_t value) { m_bytes.push_back(value); }
    void WriteDouble(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 64; shift += 8) {
            m_bytes.push_back(static_cast<uint8_t>(bits >> shift));
        }
    }
    void WriteText(const QString& text)
    {
        // The length counts UTF-16 units, so a surrogate pair counts as two, just as ReadText
        // expects.
        WriteInt32(static_cast<int32_t>(text.size()));
        for (QChar c : text) {
            const char16_t unit = c.unicode();
            m_bytes.push_back(static_cast<uint8_t>(unit));
            m_bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace ywx

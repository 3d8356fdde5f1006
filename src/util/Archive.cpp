/*
 * Stores numbers, strings, class records and counts as a flat run of bytes and loads them again.
 * Wider numbers are split down to WriteUInt8 and rebuilt from ReadUInt8, low half first. Plain
 * numbers carry no mark of their type, so a loader must read in exactly the order and widths of
 * the storing code. Reads pass through Need, which latches m_failed, so a caller may read a group
 * of values and test Failed once at the end.
 */
#include "util/Archive.h"

#include <algorithm>
#include <cstring>

#include "platform/text/CodePages.h"

namespace ywx {

namespace {
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kWideMark = 0xFFFE;
// A count that does not fit in 16 bits follows this mark in 32 bits.
constexpr uint16_t kLongCountMark = 0xFFFF;
// Class names of archives are short; a longer one is damage.
constexpr uint16_t kMaxClassName = 64;
}  // namespace

void CArchive::WriteUInt8(uint8_t v)
{
    m_out.append(static_cast<char>(v));
}

void CArchive::WriteUInt16(uint16_t v)
{
    WriteUInt8(static_cast<uint8_t>(v & 0xFF));
    WriteUInt8(static_cast<uint8_t>(v >> 8));
}

void CArchive::WriteUInt32(uint32_t v)
{
    WriteUInt16(static_cast<uint16_t>(v & 0xFFFF));
    WriteUInt16(static_cast<uint16_t>(v >> 16));
}

// The length counts UTF-16 units, not bytes. "AB" is stored as FF FE FF 02 41 00 42 00.
void CArchive::WriteString(const QString& text)
{
    WriteUInt8(0xFF);
    WriteUInt16(kWideMark);
    const auto length = static_cast<uint32_t>(text.size());
    // Lengths up to 254 take one byte and lengths up to 65533 take FF and 16 bits, so 300 becomes
    // FF 2C 01. 0xFFFE is left to the 32-bit form because ReadString knows that value as the wide
    // mark.
    if (length < 0xFF) {
        WriteUInt8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteUInt8(0xFF);
        WriteUInt16(static_cast<uint16_t>(length));
    } else {
        WriteUInt8(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(length);
    }
    for (const QChar c : text) {
        WriteUInt16(c.unicode());
    }
}

void CArchive::WriteClass(const char* name, uint16_t schema)
{
    // ReadClass refuses names longer than kMaxClassName, so a stored name must keep within 64
    // bytes to be loadable.
    const auto length = static_cast<uint16_t>(std::strlen(name));
    WriteUInt16(kNewClassTag);
    WriteUInt16(schema);
    WriteUInt16(length);
    m_out.append(name, length);
}

void CArchive::WriteCount(uint32_t count)
{
    // 65534 is the largest short count; 65535 equals the mark and is stored as FF FF FF FF 00 00.
    if (count < kLongCountMark) {
        WriteUInt16(static_cast<uint16_t>(count));
        return;
    }
    WriteUInt16(kLongCountMark);
    WriteUInt32(count);
}

uint32_t CArchive::ReadCount(qsizetype elementSize)
{
    uint32_t count = ReadUInt16();
    if (count == kLongCountMark) {
        count = ReadUInt32();
    }
    if (m_failed) {
        return 0;
    }
    const qsizetype size = std::max<qsizetype>(elementSize, 0);
    // Dividing the bytes left avoids an overflow that multiplying the count could cause. With 10
    // bytes left and elements of 4 bytes, a count of 2 passes and 3 fails. An element size of zero
    // or less turns this test off.
    if (size > 0 && static_cast<qsizetype>(count) > Remaining() / size) {
        m_failed = true;
        return 0;
    }
    return count;
}

bool CArchive::Need(qsizetype count)
{
    // A read on a storing archive fails here too. The count is compared with what is left instead
    // of being added to m_pos, so a huge count cannot overflow.
    if (m_failed || !m_loading || count < 0 || count > m_in.size() - m_pos) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t CArchive::ReadUInt8()
{
    if (!Need(1)) {
        return 0;
    }
    return static_cast<uint8_t>(m_in[m_pos++]);
}

uint16_t CArchive::ReadUInt16()
{
    // Two statements fix the order of the reads; within one expression the compiler could fetch
    // the high byte first.
    const uint16_t lo = ReadUInt8();
    const uint16_t hi = ReadUInt8();
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t CArchive::ReadUInt32()
{
    const uint32_t lo = ReadUInt16();
    const uint32_t hi = ReadUInt16();
    return lo | (hi << 16);
}

QString CArchive::ReadString()
{
    bool wide = false;
    uint32_t length = ReadUInt8();
    if (length == 0xFF) {
        length = ReadUInt16();
        if (length == kWideMark) {
            wide = true;
            length = ReadUInt8();
            if (length == 0xFF) {
                length = ReadUInt16();
            }
        }
        // Shared by both forms: a wide or a narrow string reaches this point with 0xFFFF when its
        // length follows in 32 bits.
        if (length == 0xFFFF) {
            length = ReadUInt32();
        }
    }
    const qsizetype bytes = static_cast<qsizetype>(length) * (wide ? 2 : 1);
    // Checked before the resize, so a damaged length allocates nothing. After a failed read of the
    // prefix this returns the empty text as well.
    if (!Need(bytes)) {
        return {};
    }
    QString text;
    if (wide) {
        text.resize(length);
        for (uint32_t i = 0; i < length; ++i) {
            text[i] = QChar(ReadUInt16());
        }
    } else {
        text = qvplatform::BytesToText(m_in.sliced(m_pos, bytes), qvplatform::kCodePageWestern);
        m_pos += bytes;
    }
    return text;
}

bool CArchive::ReadClass(const char* name, uint16_t schema)
{
    if (ReadUInt16() != kNewClassTag) {
        m_failed = true;
        return false;
    }
    const uint16_t readSchema = ReadUInt16();
    const uint16_t length = ReadUInt16();
    if (length > kMaxClassName || !Need(length)) {
        m_failed = true;
        return false;
    }
    const QByteArrayView readName = m_in.sliced(m_pos, length);
    m_pos += length;
    if (readSchema != schema || readName != QByteArrayView(name)) {
        m_failed = true;
        return false;
    }
    return true;
}

}  // namespace ywx

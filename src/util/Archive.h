#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace ywx {

// The byte form of the class library's archives: little-endian numbers, strings with a length
// prefix that marks wide text, and objects after a class record. A loading archive checks every
// length against the bytes that remain; the first failure sticks and later reads give zeros.
class CArchive {
public:
    // A storing archive that appends to its own bytes.
    CArchive() = default;
    // A loading archive over bytes that outlive it.
    explicit CArchive(QByteArrayView bytes) : m_in(bytes), m_loading(true) {}

    bool IsStoring() const { return !m_loading; }
    bool IsLoading() const { return m_loading; }
    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }
    const QByteArray& Bytes() const { return m_out; }
    qsizetype Position() const { return m_pos; }

    void WriteUInt8(uint8_t v);
    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    // Always the wide form.
    void WriteString(const QString& text);
    // A new class record: tag 0xFFFF, schema, name length and the name's bytes.
    void WriteClass(const char* name, uint16_t schema);
    // An element count: 16 bits below 0xFFFF, else 0xFFFF and the count in 32 bits.
    void WriteCount(uint32_t count);

    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    // Wide or narrow (windows-1252) strings.
    QString ReadString();
    // A new class record of that name and schema; false (and failed) for anything else.
    bool ReadClass(const char* name, uint16_t schema);
    // An element count written by WriteCount. A count whose elements of elementSize bytes would
    // not fit in the bytes left fails the archive and reads as 0, so nothing is allocated for it.
    uint32_t ReadCount(qsizetype elementSize);
    qsizetype Remaining() const { return m_loading ? m_in.size() - m_pos : 0; }

private:
    bool Need(qsizetype count);

    QByteArray m_out;
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_loading = false;
    bool m_failed = false;
};

}  // namespace ywx

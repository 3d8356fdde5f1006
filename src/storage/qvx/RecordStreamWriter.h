#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "storage/XSaveBytes.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/SignatureText.h"
#include "storage/qvx/XEmbeddedProject.h"

namespace QVX {

// The embedded object stream as it goes into the file: compressed and, for a project with a key,
// enciphered.
struct SEmbeddedStream {
    std::vector<uint8_t> bytes;
    int templateKind = -1;
    bool compressed = false;
    bool enciphered = false;
};

// Produces the embedded object stream of the project; false when it cannot be produced.
bool PrepareEmbeddedObjectStream(XEmbeddedProject& project, int objectStreamFormatId,
                                 SEmbeddedStream& out);

// Writes the framing of a project file: signature, records and group marks, the embedded
// object-stream group, the signature text and the checksum trailer. Every byte but the
// trailer's is folded into the checksum.
class CRecordStreamWriter {
public:
    explicit CRecordStreamWriter(ywx::XSaveBytes* sink) : m_sink(sink) {}

    // Writes "UOCF" and starts the checksum.
    bool WriteSignature();
    bool WriteBytes(const void* data, size_t length);
    bool WriteMark(uint16_t tag);
    // Writes a record; length 0 makes data a NUL-terminated text (null: the empty text) whose
    // record counts the NUL. Data above 65535 bytes cannot be framed and fail.
    bool WriteRecord(uint16_t tag, const void* data, size_t length);
    // The embedded object stream of the project as group 0x4023 of chunk records; false, with
    // nothing written and the signature phrases unchanged, when it cannot be produced.
    bool WriteEmbeddedObjectStream(XEmbeddedProject& project, int objectStreamFormatId);
    // The same with a stream produced before.
    bool WriteEmbeddedObjectStream(const SEmbeddedStream& stream);
    // Group 0x4023 holding the bytes in chunk records of at most 65280 bytes.
    bool WriteObjectStreamGroup(const uint8_t* data, size_t size);
    // The summary record; the phrases of the embedded stream come from the step above.
    bool WriteSignatureText(CSignatureInfo info);
    // The 14-byte trailer, straight to the sink and outside the checksum.
    bool WriteTrailer();

    const CFrameChecksum& Checksum() const { return m_checksum; }
    // Phrases the embedded-stream step recorded.
    bool Embedded() const { return m_embedded; }
    bool Compressed() const { return m_compressed; }
    bool Protected() const { return m_protected; }
    int TemplateKind() const { return m_templateKind; }

private:
    bool Emit(const void* data, size_t length);

    ywx::XSaveBytes* m_sink;
    CFrameChecksum m_checksum;
    bool m_embedded = false;
    bool m_compressed = false;
    bool m_protected = false;
    int m_templateKind = -1;
};

}  // namespace QVX

/*
 * Builds the framed byte stream of a project file on a sink while keeping a running checksum.
 * Marks, records and the signature pass through WriteBytes, which sends the bytes and then folds
 * them in; the trailer goes to Emit directly. The signature must come first because it resets the
 * checksum, and the trailer last because it holds the sums. The embedded stream has to precede the
 * signature text, which reports the flags that step leaves in members.
 */
#include "storage/qvx/RecordStreamWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "storage/FileResult.h"
#include "storage/filters/StreamFilters.h"

namespace QVX {

namespace {
constexpr int kContainerModulus = 4;
constexpr int kContainerObjectStream = 3;

// Takes positive ids that leave 3 when divided by 4, such as 3, 7 and 11; 18 leaves 2 and is
// refused.
bool IsObjectStreamFormat(int formatId)
{
    return formatId > 0 && formatId % kContainerModulus == kContainerObjectStream;
}
}  // namespace

bool CRecordStreamWriter::Emit(const void* data, size_t length)
{
    // The sink counts in int, so a longer block is refused before the cast could change its
    // length.
    return m_sink && length <= static_cast<size_t>(std::numeric_limits<int>::max()) &&
           m_sink->Write(static_cast<int>(length), data);
}

bool CRecordStreamWriter::WriteSignature()
{
    m_checksum = CFrameChecksum();
    return WriteBytes(kSignature, kSignatureSize);
}

bool CRecordStreamWriter::WriteBytes(const void* data, size_t length)
{
    if (length == 0) {
        return true;
    }
    if (!data || !Emit(data, length)) {
        return false;
    }
    // Folded in only after the sink took the bytes, so a refused write leaves the sums as they
    // were.
    m_checksum.Add(static_cast<const uint8_t*>(data), length);
    return true;
}

bool CRecordStreamWriter::WriteMark(uint16_t tag)
{
    std::array<uint8_t, kMarkSize> bytes{};
    PutU16(bytes.data(), tag);
    return WriteBytes(bytes.data(), bytes.size());
}

bool CRecordStreamWriter::WriteRecord(uint16_t tag, const void* data, size_t length)
{
    if (length == 0) {
        const char* text = data ? static_cast<const char*>(data) : "";
        length = std::strlen(text) + 1;
        data = text;
    }
    // Tested after a text has been measured, so a long text fails here too and the 16-bit length
    // field below cannot wrap.
    if (length > kMaxRecordData) {
        return false;
    }
    std::array<uint8_t, kRecordHeaderSize> header{};
    PutU16(header.data(), tag);
    PutU16(header.data() + 2, static_cast<uint16_t>(length));
    return WriteBytes(header.data(), header.size()) && WriteBytes(data, length);
}

bool PrepareEmbeddedObjectStream(XEmbeddedProject& project, int objectStreamFormatId,
                                 SEmbeddedStream& out)
{
    out = SEmbeddedStream();
    if (!IsObjectStreamFormat(objectStreamFormatId)) {
        return false;
    }
    qvplatform::CMemoryByteStream stream;
    if (project.SaveObjectStream(stream, objectStreamFormatId) != ywx::kFileOk) {
        return false;
    }
    const int templateKind = project.TemplateKind();
    // An empty stream has nothing to compress and gives a group without chunks.
    const bool empty = stream.Bytes().empty();
    // Compression has to come before enciphering, because enciphered bytes hardly shrink.
    if (!empty && ywx::GzipStream(stream, ywx::kFilterEncode) != ywx::kFileOk) {
        return false;
    }
    bool enciphered = false;
    {
        const qvplatform::CSecretBytes key = project.ProtectionKey();
        if (!key.Empty() && !empty) {
            if (key.Size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
                ywx::CryptStream(stream, ywx::kFilterEncode, key.Data(),
                                 static_cast<int32_t>(key.Size())) != ywx::kFileOk) {
                return false;
            }
            enciphered = true;
        }
    }
    out.bytes = stream.Take();
    out.templateKind = templateKind;
    out.compressed = !empty;
    out.enciphered = enciphered;
    return true;
}

bool CRecordStreamWriter::WriteEmbeddedObjectStream(XEmbeddedProject& project,
                                                    int objectStreamFormatId)
{
    SEmbeddedStream stream;
    return PrepareEmbeddedObjectStream(project, objectStreamFormatId, stream) &&
           WriteEmbeddedObjectStream(stream);
}

bool CRecordStreamWriter::WriteEmbeddedObjectStream(const SEmbeddedStream& stream)
{
    if (!WriteObjectStreamGroup(stream.bytes.data(), stream.bytes.size())) {
        return false;
    }
    // Set only once the closing mark is out, so a group that failed does not change what
    // WriteSignatureText reports.
    m_embedded = true;
    m_templateKind = stream.templateKind;
    m_compressed = stream.compressed;
    m_protected = stream.enciphered;
    return true;
}

bool CRecordStreamWriter::WriteObjectStreamGroup(const uint8_t* data, size_t size)
{
    if (size && !data) {
        return false;
    }
    if (!WriteMark(kGroupObjectStream)) {
        return false;
    }
    // 70000 bytes become records of 65280 and 4720. No chunk has length 0, which WriteRecord would
    // read as text; without data the two marks stand alone.
    for (size_t pos = 0; pos < size; pos += kObjectChunkSize) {
        if (!WriteRecord(kRecordObjectChunk, data + pos, std::min(kObjectChunkSize, size - pos))) {
            return false;
        }
    }
    return WriteMark(CloseMarkOf(kGroupObjectStream));
}

bool CRecordStreamWriter::WriteSignatureText(CSignatureInfo info)
{
    info.embedded = m_embedded;
    info.templateKind = m_templateKind;
    info.compressed = m_compressed;
    info.protectedStream = m_protected;
    const QByteArray text = BuildSignatureText(info);
    // Length 0 makes WriteRecord measure the text and count its NUL.
    return WriteRecord(kRecordSignatureText, text.constData(), 0);
}

bool CRecordStreamWriter::WriteTrailer()
{
    std::array<uint8_t, kTrailerSize> trailer{};
    // Tag at 0, data size at 2 and again at 4, sum at 6, xor at 8 and the 32-bit count at 10,
    // which makes 14 bytes.
    PutU16(trailer.data(), kRecordTrailer);
    PutU16(trailer.data() + 2, kTrailerDataSize);
    PutU16(trailer.data() + 4, kTrailerDataSize);
    PutU16(trailer.data() + 6, m_checksum.Sum());
    PutU16(trailer.data() + 8, m_checksum.Xor());
    PutU32(trailer.data() + 10, m_checksum.Count());
    return Emit(trailer.data(), trailer.size());
}

}  // namespace QVX

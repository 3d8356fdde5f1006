/*
 * Recognises a project file, strips what surrounds its record stream, and walks that stream for a
 * visitor. PrepareProjectStream edits the image in place and reports through walkEnd the end
 * offset that WalkRecordStream takes; the walk then starts just past the signature. The walk holds
 * a stack of open group marks and hands it to the visitor with each record. CEmbeddedStreamReader
 * is separate: AddChunk calls gather the embedded object stream, then Finish deciphers,
 * decompresses and rewinds it.
 */
#include "storage/qvx/FrameReader.h"

#include <cstring>

#include "storage/FileResult.h"
#include "storage/filters/Cryptor.h"
#include "storage/filters/StreamFilters.h"

namespace QVX {

namespace {
// The size test comes before the compare, so a source shorter than offset + length gives false and
// is never read past its end.
bool HasAt(const uint8_t* data, size_t size, size_t offset, const char* text, size_t length)
{
    return data && size >= offset + length && std::memcmp(data + offset, text, length) == 0;
}

bool StartsProtected(const std::vector<uint8_t>& image)
{
    return HasAt(image.data(), image.size(), 0, kProtectedSignature, kProtectedSignatureSize);
}
}  // namespace

ESignatureMatch RecogniseProjectFile(const uint8_t* data, size_t size)
{
    // Offset 0 is tried before offset 4, so a signature at the very start wins whatever the bytes
    // at 4 hold.
    if (HasAt(data, size, 0, kSignature, kSignatureSize)) {
        return ESignatureMatch::PlainAtStart;
    }
    if (HasAt(data, size, 0, kProtectedSignature, kProtectedSignatureSize)) {
        return ESignatureMatch::ProtectedAtStart;
    }
    if (HasAt(data, size, kSkippablePrefixSize, kSignature, kSignatureSize)) {
        return ESignatureMatch::PlainAfterPrefix;
    }
    if (HasAt(data, size, kSkippablePrefixSize, kProtectedSignature, kProtectedSignatureSize)) {
        return ESignatureMatch::ProtectedAfterPrefix;
    }
    return ESignatureMatch::None;
}

int PrepareProjectStream(std::vector<uint8_t>& image, const CUnlockOptions& options,
                         size_t* walkEnd, CFrameTrailer* trailer)
{
    if (walkEnd) {
        *walkEnd = 0;
    }
    if (trailer) {
        *trailer = CFrameTrailer();
    }
    const ESignatureMatch match = RecogniseProjectFile(image.data(), image.size());
    if (match == ESignatureMatch::None) {
        return ywx::kFileNoReaderOrWriter;
    }
    if (match == ESignatureMatch::PlainAfterPrefix ||
        match == ESignatureMatch::ProtectedAfterPrefix) {
        // With the prefix gone the signature sits at offset 0, which the protected test below and
        // WalkRecordStream both rely on.
        image.erase(image.begin(), image.begin() + kSkippablePrefixSize);
    }
    if (StartsProtected(image)) {
        if (options.decipher) {
            // Nothing is returned here; whether deciphering worked is judged by testing the image
            // again for the protected signature.
            ywx::DecryptProjectBuffer(options.prompt, image, options.password);
        }
        // Still enciphered: no password, a wrong one, or the prompt was cancelled.
        if (StartsProtected(image)) {
            return ywx::kFileProtected;
        }
    }
    // 18 is the signature (4) plus a whole trailer (14), so the trailer looked for below can't
    // reach back into the signature.
    if (image.size() < kMinStreamSize) {
        return ywx::kFileTooShort;
    }
    size_t end = image.size();
    const uint8_t* last = image.data() + end - kTrailerSize;
    // Only the low twelve tag bits must be set, so 0x0FFF and 0xFFFF both pass; the length word
    // must also be 10. A stream without a trailer is accepted and walked to its full size.
    if ((ReadU16(last) & kTrailerTagMask) == kTrailerTagMask &&
        ReadU16(last + 2) == kTrailerDataSize) {
        end -= kTrailerSize;
        if (trailer) {
            trailer->present = true;
            // The ten data bytes begin at last + 4 and the first two are skipped. The values are
            // only handed to the caller; nothing is compared with them here.
            trailer->sum = ReadU16(last + 6);
            trailer->xorValue = ReadU16(last + 8);
            trailer->count = ReadU32(last + 10);
        }
    }
    if (walkEnd) {
        *walkEnd = end;
    }
    return ywx::kFileOk;
}

int WalkRecordStream(const uint8_t* data, size_t end, XFrameVisitor& visitor)
{
    if (!data || end < kSignatureSize) {
        return ywx::kFileTooShort;
    }
    std::vector<uint16_t> open;
    // Zero means no outer group has been seen yet; no mark can be zero because bit 0x4000 is set
    // in each.
    uint16_t firstOuterGroup = 0;
    size_t pos = kSignatureSize;
    while (pos < end) {
        if (end - pos < kMarkSize) {
            return ywx::kFileBadFraming;
        }
        const uint16_t tag = ReadU16(data + pos);
        if (tag & kTagMarkBit) {
            pos += kMarkSize;
            if (!(tag & kTagCloseBit)) {
                if (open.empty() && firstOuterGroup == 0) {
                    firstOuterGroup = tag;
                }
                open.push_back(tag);
                // Depth counts the group itself: the outermost opens at 1, a group inside it at 2.
                // The close call adds 1 after the pop, so both calls give the same depth.
                if (const int rc = visitor.OnGroupOpen(tag, open.size()); rc != 0) {
                    return rc;
                }
                continue;
            }
            // Inside group 0x4016 the mark 0x6020 is passed over without closing anything or
            // telling the visitor; the group's own end mark is 0x6016.
            if (!open.empty() && open.back() == kGroupLenient && tag == kStrayEndMark) {
                continue;
            }
            // Groups must nest strictly: an end mark has to match the innermost open group, so
            // 0x6002 is accepted only while 0x4002 is on top.
            if (open.empty() || CloseMarkOf(open.back()) != tag) {
                return ywx::kFileBadFraming;
            }
            const uint16_t closed = open.back();
            open.pop_back();
            if (const int rc = visitor.OnGroupClose(closed, open.size() + 1); rc != 0) {
                return rc;
            }
            if (open.empty() && firstOuterGroup == kGroupChart) {
                break;  // what follows the chart body is never read
            }
            continue;
        }
        if (end - pos < kRecordHeaderSize) {
            return ywx::kFileBadFraming;
        }
        const size_t length = ReadU16(data + pos + 2);
        // Written as a subtraction from the bytes left, which the header test above keeps from
        // going below zero.
        if (end - pos - kRecordHeaderSize < length) {
            return ywx::kFileBadFraming;
        }
        if (const int rc = visitor.OnRecord(tag, data + pos + kRecordHeaderSize, length, open);
            rc != 0) {
            return rc;
        }
        pos += kRecordHeaderSize + length;
    }
    return ywx::kFileOk;
}

bool CEmbeddedStreamReader::AddChunk(const uint8_t* data, size_t length)
{
    if (length == 0) {
        return true;
    }
    const int64_t size = static_cast<int64_t>(m_stream.Bytes().size());
    // The sum is taken in 64 bits so that it can't wrap before it is compared with the cap.
    if (!data || static_cast<uint64_t>(size) + length > kMaxJoinedSize) {
        return false;
    }
    // Stream() lets callers move the position, so each chunk seeks to the end first.
    m_stream.Seek(0, qvplatform::SeekOrigin::End);
    return m_stream.Write(data, static_cast<int64_t>(length)) == static_cast<int64_t>(length);
}

int CEmbeddedStreamReader::Finish(bool isProtected, bool isCompressed,
                                  const CUnlockOptions& options)
{
    if (isProtected) {
        // Starts as a failure, so the stream counts as protected unless the call stores another
        // result.
        int result = ywx::kFileProtected;
        ywx::DecryptProjectStream(options.prompt, m_stream, &result, options.password,
                                  ywx::kProtectionDefault, QString());
        if (result != ywx::kFileOk) {
            return result;
        }
    }
    if (isCompressed) {
        // Decompression must follow deciphering, as the filter needs the plain gzip bytes.
        if (const int rc = ywx::GzipStream(m_stream, ywx::kFilterDecode); rc != ywx::kFileOk) {
            return rc;
        }
    }
    m_stream.Seek(0, qvplatform::SeekOrigin::Begin);
    return ywx::kFileOk;
}

}  // namespace QVX

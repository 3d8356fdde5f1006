/*
 * Saves a project as a header followed by a payload, both sent to the save filter. CWriter::Write
 * first points m_payload at a memory sink, so that the records CSaveStorage sends through
 * WriteBytes gather in a stream. It then clears m_payload, compresses and perhaps enciphers the
 * stream, and sends header and payload through the same WriteBytes, which now reaches the filter.
 * The payload has to be finished before the header, because the header ends with its size.
 */
#include "storage/zdx/CWriter.h"

#include <QByteArray>
#include <cstring>
#include <vector>

#include "core/CProject.h"
#include "platform/io/MemoryByteStream.h"
#include "platform/io/SecretBytes.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileBytesError.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProducerName.h"
#include "storage/XSaveFilter.h"
#include "storage/filters/Cryptor.h"
#include "storage/filters/KeyBlob.h"
#include "storage/filters/StreamFilters.h"
#include "storage/xml/CAscii85.h"
#include "storage/zdx/CBufferSaveBytes.h"
#include "storage/zdx/CSaveStorage.h"
#include "storage/zdx/CStdMarkedOverseer.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace ZD5 {

namespace {

// What the writer asks the project's information for: build, hierarchy, person count, title.
constexpr uint32_t kInfoRequest = 71;
constexpr uint32_t kFormatIdBits = 0xFFFF;
constexpr uint32_t kTemplateKindBits = 0xFFFF0000;
constexpr int64_t kLargestPayload = 0x7FFFFFFF;

// Slots of the id array that ProducerNameFromVersion fills; the writer uses three of the four.
enum EVersionIds { kProjectId = 0, kTemplateId = 1, kObjectStreamId = 2, kVersionIdCount = 4 };

// Lowest byte first, as ReadInt32 of the format code expects: 0x710F2 becomes F2 10 07 00.
void AppendInt(std::vector<uint8_t>& out, int32_t value)
{
    const auto word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(word >> shift));
    }
}

// The protection a save gives the stream: the access list that a protected stream was opened
// with, else the project's key; the key bytes that encipher the payload in key.
uint32_t ProtectionOf(ywx::CProject& project, qvplatform::CSecretBytes& key)
{
    const qvplatform::CSecretBytes& text = project.GetProtectionText();
    if (!text.Empty()) {
        std::vector<char16_t> units(text.Size() / sizeof(char16_t));
        std::memcpy(units.data(), text.Data(), units.size() * sizeof(char16_t));
        QString list = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
        // The plain text passes through two temporary copies, units and list, and each is wiped
        // once it has been used.
        qvplatform::WipeMemory(units.data(), units.size() * sizeof(char16_t));
        key = ywx::MakeKeyBlob(list);
        // Gives list a buffer of its own, so that the wipe cannot change a string sharing the
        // data.
        list.detach();
        qvplatform::WipeMemory(list.data(), static_cast<size_t>(list.size()) * sizeof(char16_t));
        return ywx::kProtectionAccessList;
    }
    const qvplatform::CSecretBytes& stored = project.GetProtectionKey();
    if (!stored.Empty()) {
        key = qvplatform::CSecretBytes(stored.Bytes());
        return ywx::kProtectionPassword;
    }
    // Zero means no protection, and key stays as the caller passed it.
    return 0;
}

}  // namespace

// The version follows from the format id once and for all. An unknown id would give 0, which
// CreateObjectStreamWriter refuses before it constructs a writer.
CWriter::CWriter(ywx::XSaveFilter* filter, int32_t formatId)
    : m_filter(filter), m_formatId(formatId), m_version(VersionForFormat(formatId))
{
}

CWriter::~CWriter() = default;

bool CWriter::WriteBytes(const void* bytes, size_t count)
{
    if (m_payload) {
        return m_payload->Write(static_cast<int>(count), bytes);
    }
    // Dropping the filter makes the failure permanent: later writes without a sink fail here too.
    if (!m_filter || (count > 0 && !bytes)) {
        m_filter.ResetObjectPtr();
        return false;
    }
    if (count == 0) {
        return true;
    }
    // The filter keeps its own failures and reports them when the save closes.
    m_filter->Write(bytes, static_cast<int>(count));
    // True means only that the bytes were handed over, not that they were stored.
    return true;
}

int32_t CWriter::Write(ywx::CProject& project)
{
    ywx::CChartFileInfo info;
    project.GetProjectInfo(info, kInfoRequest);
    const int32_t version = GetTargetVersion();
    int32_t ids[kVersionIdCount] = {};
    const QString versionName =
        ywx::ProducerNameFromVersion(nullptr, static_cast<uint32_t>(version), ids);

    // The low half is the format id, read as a signed 16-bit number, and the high half the
    // template kind: 0x00030008 splits into id 8 and kind 3.
    const auto kindWord = static_cast<uint32_t>(info.kind);
    const int32_t kindId = static_cast<int16_t>(kindWord & kFormatIdBits);
    uint32_t protection = 0;
    qvplatform::CSecretBytes key;
    if (ywx::IsProjectFormat(kindId)) {
        info.kind = ids[kProjectId];
    } else if (ywx::IsTemplateFormatId(kindId)) {
        // The template kind in the high half stays with the template.
        info.kind = static_cast<int32_t>((kindWord & kTemplateKindBits) |
                                         (static_cast<uint32_t>(ids[kTemplateId]) & kFormatIdBits));
    } else if (ywx::IsObjectStreamFormat(kindId)) {
        info.kind = ids[kObjectStreamId];
        protection = ProtectionOf(project, key);
    }
    // Format 11 has version 0x603F2, below the limit 0x700F1, so it gets no extension and a
    // protected save in it fails. Format 15 with 0x710F2 gets one.
    const bool extension = protection != 0 || version > kLastVersionWithoutExtension;
    if (protection != 0 && version <= kLastVersionWithoutExtension) {
        // Those formats have no place for the protection: a reader could not open the stream.
        return ywx::kFileWriteFailed;
    }
    // Version 0x710F2 is stored as 0x700F2, with the true word in the extension; 0x820F2 is stored
    // unchanged in both places.
    const int32_t storedVersion =
        version > kLastVersionWithoutExtension && version <= kLastVersionStoredAs7
            ? kVersionStoredForOld7
            : version;
    info.producerName = versionName;

    qvplatform::CMemoryByteStream stream;
    int32_t result = ywx::kFileOk;
    {
        ywx::CBufferSaveBytes sink(&stream);
        // The sink is a local of this block, so m_payload must be cleared before the block ends. A
        // pointer left set would dangle and also keep the header from reaching the filter.
        m_payload = &sink;
        ywx::CStdMarkedOverseer overseer(&project);
        CSaveStorage storage(this, &overseer, info);
        int32_t error = 0;
        if (storage.WriteAll(&error)) {
            // Read before Close, which can change the status. Close also answers false for a sink
            // that was never written to, and wrote keeps that case from being reported as a failed
            // write.
            const bool wrote = sink.Status() != ywx::kBytesNotOpened;
            if (!sink.Close(ywx::kBytesNoError) && wrote) {
                result = ywx::kFileWriteFailed;
            }
        } else {
            result = error;
        }
        m_payload = nullptr;
    }
    // Compression has to come before enciphering, since enciphered bytes hardly compress; a reader
    // undoes the two in reverse order.
    if (result == ywx::kFileOk && ywx::IsObjectStreamFormat(info.kind)) {
        // A payload that did not compress is not written, enciphered or not.
        result = ywx::GzipStream(stream, ywx::kFilterEncode);
        if (result == ywx::kFileOk && protection != 0) {
            result = ywx::CryptStream(stream, ywx::kFilterEncode, key.Data(),
                                      static_cast<int32_t>(key.Size()));
        }
    }
    if (result != ywx::kFileOk) {
        return result;
    }
    const std::vector<uint8_t>& payload = stream.Bytes();
    // The size travels as a signed 32-bit word and WriteBytes narrows it to int, so a larger
    // payload is refused.
    if (payload.empty() || static_cast<int64_t>(payload.size()) > kLargestPayload) {
        return ywx::kFileBadStreamSize;
    }
    // The order of the appends must match the header offsets in the format code: signature, five
    // words and view record, then, from byte 48, the extension's version and protection words.
    std::vector<uint8_t> header(kPackedSignature, kPackedSignature + kSignatureSize);
    AppendInt(header, info.kind);
    AppendInt(header, storedVersion);
    AppendInt(header, info.hierarchyId);
    AppendInt(header, info.hierarchyTypeCode);
    AppendInt(header, info.sixthWord);
    header.insert(header.end(), info.viewRecord.begin(), info.viewRecord.end());
    if (extension) {
        AppendInt(header, version);
        AppendInt(header, static_cast<int32_t>(protection));
    }
    // Only an access list adds this block, a length and the encoded text, between the extension
    // and the payload size.
    if (protection == ywx::kProtectionAccessList) {
        QByteArray text = QV4::CAscii85::Encode(key.Data(), key.Size());
        AppendInt(header, static_cast<int32_t>(text.size()));
        header.insert(header.end(), text.constBegin(), text.constEnd());
        qvplatform::WipeMemory(text.data(), static_cast<size_t>(text.size()));
    }
    AppendInt(header, static_cast<int32_t>(payload.size()));
    if (!WriteBytes(header.data(), header.size()) || !WriteBytes(payload.data(), payload.size())) {
        return ywx::kFileWriteFailed;
    }
    return ywx::kFileOk;
}

bool CreateObjectStreamWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                              int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    // Cleared first, so that a refused id leaves the caller with no writer.
    out.ResetObjectPtr();
    const int32_t formatId =
        requestedId == ywx::kFormatByExtension ? ywx::kNewestObjectStreamFormat : requestedId;
    if (VersionForFormat(formatId) == 0) {
        return false;
    }
    out = ywx::XPtr<ywx::XDataWriter>(new CWriter(&filter, formatId));
    return true;
}

}  // namespace ZD5

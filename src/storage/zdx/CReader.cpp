/*
 * Turns the bytes of an object stream into BeginObject, PutProperty and EndObject calls on the
 * load storage that CReader derives from. Read tells the two forms apart by the signature: a
 * packed payload is taken whole, deciphered and expanded into m_data, while plain records are
 * drawn from the filter as ReadBytes asks for them. From there both forms share ReadRecords, which
 * walks the nested objects and leaves their values to ReadProperty. CObjectReader runs the same
 * walk over bytes in memory.
 */
#include "storage/zdx/CReader.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/CProject.h"
#include "core/ProtectionText.h"
#include "core/XProjectHost.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProducerName.h"
#include "storage/XReadFilter.h"
#include "storage/filters/Cryptor.h"
#include "storage/filters/KeyBlob.h"
#include "storage/filters/ProtectedStreams.h"
#include "storage/filters/StreamFilters.h"
#include "storage/xml/CAscii85.h"
#include "util/XLocaleInfo.h"

namespace ZD5 {

namespace {

// The largest piece read from the source at once while a length announced by the stream is
// filled: memory grows with what arrives, not with what the stream claims.
constexpr size_t kArrivalStep = 32768;
constexpr uint8_t kUtf16Mark[2] = {0xFF, 0xFE};
constexpr size_t kUtf16MarkSize = 2;
// The protection kind whose key text travels in the header.
constexpr uint32_t kProtectionAccessList = ywx::kProtectionAccessList;

// Copies the four bytes instead of casting the pointer, because header fields need not be aligned.
// They are taken in the byte order of the machine.
int32_t Int32At(const uint8_t* bytes)
{
    int32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// The password prompt of the project's application services.
class CHostPasswordPrompt final : public ywx::XPasswordPrompt {
public:
    explicit CHostPasswordPrompt(ywx::XIFHolder* host) : m_host(host) {}
    bool AskPassword(ywx::IDecryptor& decryptor, bool userNameForm) override
    {
        return m_host && m_host->AskPassword(&decryptor, userNameForm ? 1U : 0U);
    }

private:
    ywx::XIFHolder* m_host;
};

void WipeText(QString& text)
{
    // Copies of a QString share one buffer. Detaching first gives this string its own, so the wipe
    // changes no other string; a copy made earlier keeps its characters.
    text.detach();
    qvplatform::WipeMemory(text.data(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    text.clear();
}

}  // namespace

// The bytes FF FE 41 00 give the text "A"; the mark alone is read as ANSI text. The intermediate
// buffers are wiped because they hold key material, and the caller has to wipe the returned
// string, as Read and OpenPayload do.
QString KeyTextFromBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > kUtf16MarkSize && bytes[0] == kUtf16Mark[0] && bytes[1] == kUtf16Mark[1]) {
        // The division drops an odd last byte: 7 bytes leave 5 after the mark, which make 2 units.
        std::vector<char16_t> units((bytes.size() - kUtf16MarkSize) / sizeof(char16_t));
        std::memcpy(units.data(), bytes.data() + kUtf16MarkSize, units.size() * sizeof(char16_t));
        QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
        qvplatform::WipeMemory(units.data(), units.size() * sizeof(char16_t));
        return text;
    }
    QByteArray ansi(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QString text = ywx::AnsiToText(ansi);
    qvplatform::WipeMemory(ansi.data(), static_cast<size_t>(ansi.size()));
    return text;
}

// Peeks, so that the stream version is known early and the bytes stay in the filter for Read or
// GetFileInfo. A packed header that is not wholly within the peeked bytes counts as the oldest
// version until ReadHeaderFields finds a true one. Without a filter the version keeps its default,
// kVersionNewest.
CReader::CReader(ywx::XReadFilter* filter) : m_filter(filter)
{
    if (!filter) {
        return;
    }
    const uint8_t* header = nullptr;
    const int count = filter->Peek(&header);
    if (!header || count < static_cast<int>(kSignatureSize)) {
        return;
    }
    if (std::memcmp(header, kPackedSignature, kSignatureSize) == 0 &&
        count >= static_cast<int>(kPackedHeaderSize)) {
        ywx::CChartFileInfo info;
        ReadPackedHeaderInfo(header, static_cast<size_t>(count), info);
        SetStreamVersion(static_cast<int32_t>(info.version));
    } else {
        SetStreamVersion(kVersionOldest);
    }
}

CReader::~CReader()
{
    // For a protected project this buffer holds the deciphered records, so they are overwritten
    // before the memory is released.
    qvplatform::WipeMemory(m_data.data(), m_data.size());
}

// Makes the given bytes all the data there is: with m_refills off, ReadBytes fails at their end
// instead of turning to the filter.
void CReader::SetInput(std::vector<uint8_t> bytes)
{
    m_data = std::move(bytes);
    m_position = 0;
    m_end = m_data.size();
    m_refills = false;
}

// A filter read may come back short, so the loop goes on until count bytes are there. A result of
// 0 or less ends it with false, though part of out may be filled by then.
bool CReader::ReadFilterBytes(void* out, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (m_filter && done < count) {
        const int got = m_filter->Read(bytes + done, static_cast<int>(count - done));
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done == count;
}

bool CReader::ReadFilterInt(int32_t& value)
{
    uint8_t bytes[sizeof(int32_t)];
    if (!ReadFilterBytes(bytes, sizeof(bytes))) {
        return false;
    }
    value = Int32At(bytes);
    return true;
}

// A count of 100000 is filled in pieces of 32768, 32768, 32768 and 1696 bytes, so a length the
// stream cannot back fails after at most one piece too many. On failure out is left empty.
bool CReader::ReadFilterInto(std::vector<uint8_t>& out, size_t count)
{
    out.clear();
    while (out.size() < count) {
        const size_t before = out.size();
        const size_t step = std::min(count - before, kArrivalStep);
        out.resize(before + step);
        if (!ReadFilterBytes(out.data() + before, step)) {
            out.clear();
            return false;
        }
    }
    return true;
}

// Expects the filter just behind the signature and leaves it just before the payload's size. It
// also sets m_protection, which OpenPayload relies on.
int32_t CReader::ReadHeaderFields(ywx::CChartFileInfo& info, bool keepKeyText)
{
    uint8_t fields[kHeaderFieldsSize];
    if (!ReadFilterBytes(fields, sizeof(fields))) {
        return ywx::kFileObjectStreamDamaged;
    }
    // The fields follow the signature: kind, version, hierarchy id and type code, sixth word and
    // the view record.
    info.kind = Int32At(fields);
    info.version = static_cast<uint32_t>(Int32At(fields + 4));
    info.hierarchyId = Int32At(fields + 8);
    info.hierarchyTypeCode = Int32At(fields + 12);
    info.sixthWord = Int32At(fields + 16);
    std::memcpy(info.viewRecord.data(), fields + 20, info.viewRecord.size());
    m_protection = 0;
    // Up to this version the header ends here and the stream counts as unprotected. Newer ones add
    // two words: the true version, which replaces the one above, and the flags.
    if (info.version <= static_cast<uint32_t>(kLastVersionWithoutExtension)) {
        return ywx::kFileOk;
    }
    int32_t trueVersion = 0;
    int32_t flagWord = 0;
    if (!ReadFilterInt(trueVersion) || !ReadFilterInt(flagWord)) {
        return ywx::kFileObjectStreamDamaged;
    }
    info.version = static_cast<uint32_t>(trueVersion);
    info.flags |= static_cast<uint32_t>(flagWord);
    // The version the objects were written with is the true one.
    SetStreamVersion(trueVersion);
    m_protection = static_cast<uint32_t>(flagWord) & kProtectionMask;
    if (m_protection != kProtectionAccessList) {
        return ywx::kFileOk;
    }
    // The length counts the Ascii85 characters, not the decoded bytes. The text is read even when
    // it is not kept, so GetFileInfo also reports a header cut short inside it as damaged.
    int32_t length = 0;
    std::vector<uint8_t> text;
    if (!ReadFilterInt(length) || length < 0 ||
        !ReadFilterInto(text, static_cast<size_t>(length))) {
        return ywx::kFileObjectStreamDamaged;
    }
    if (keepKeyText) {
        const QByteArray decoded = QV4::CAscii85::Decode(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        m_keyText = qvplatform::CSecretBytes(
            std::vector<uint8_t>(decoded.constBegin(), decoded.constEnd()));
        qvplatform::WipeMemory(const_cast<char*>(decoded.constData()),
                               static_cast<size_t>(decoded.size()));
    }
    qvplatform::WipeMemory(text.data(), text.size());
    return ywx::kFileOk;
}

// Leaves the records ready in m_data. Deciphering has to come before expanding, because the
// compressed data lies inside the protection. The payload is moved from and must not be used
// afterwards.
int32_t CReader::OpenPayload(ywx::CProject& project, int32_t kind, std::vector<uint8_t>& payload)
{
    if (!ywx::IsObjectStreamFormat(kind)) {
        SetInput(std::move(payload));
        return ywx::kFileOk;
    }
    qvplatform::CMemoryByteStream stream(std::move(payload));
    if (m_protection != 0) {
        // Starts as a refusal, so the load goes on only if OpenProtectedStream leaves kFileOk
        // here. Any other outcome is reported as kFileProtected.
        int result = ywx::kFileProtected;
        CHostPasswordPrompt prompt(project.GetApplicationServices());
        QString accessList;
        if (m_protection == kProtectionAccessList) {
            accessList = KeyTextFromBytes(m_keyText.Bytes());
        }
        // This program supplies no password of its own: the stored one or the user's.
        ywx::OpenProtectedStream(&prompt, stream, result, std::string_view(),
                                 static_cast<int>(m_protection), accessList);
        WipeText(accessList);
        if (result != ywx::kFileOk) {
            return ywx::kFileProtected;
        }
    }
    const int result = ywx::GzipStream(stream, ywx::kFilterDecode);
    if (result != ywx::kFileOk) {
        return result;
    }
    SetInput(stream.Take());
    return ywx::kFileOk;
}

int32_t CReader::Read(ywx::CProject& project)
{
    SetTarget(&project);
    m_backing = project.GetBacking();
    uint8_t signature[kSignatureSize] = {};
    const bool signed4 = ReadFilterBytes(signature, sizeof(signature));
    if (signed4 && std::memcmp(signature, kPackedSignature, kSignatureSize) == 0) {
        ywx::CChartFileInfo info;
        info.flags = ywx::CChartFileInfo::kFlagReadable;
        int32_t result = ReadHeaderFields(info, true);
        int32_t size = 0;
        std::vector<uint8_t> payload;
        if (result == ywx::kFileOk && (!ReadFilterInt(size) || size < 0 ||
                                       !ReadFilterInto(payload, static_cast<size_t>(size)))) {
            // A payload cut short is refused before any record is applied.
            result = ywx::kFileObjectStreamDamaged;
        }
        if (result == ywx::kFileOk) {
            result = OpenPayload(project, info.kind, payload);
        }
        // A refused password ends the read with its own code before any record touches the
        // project.
        if (result == ywx::kFileProtected) {
            SetTarget(nullptr);
            return result;
        }
        // The code found here does not reach the caller: ReadRecords fails on the empty input and
        // answers kFileObjectStreamDamaged, or kFileStopped when a stop was requested.
        if (result != ywx::kFileOk) {
            // Without data the walk stops at its first record.
            SetInput({});
        }
    } else {
        // The plain form: the records follow the signature and are read as they are needed.
        m_data.clear();
        m_position = m_end = 0;
        // A source too short for a signature gets no refills, so its first record fails as
        // damaged.
        m_refills = signed4;
    }
    int32_t result = ywx::kFileOk;
    // Property setters run inside the walk and may throw. Catching here turns that into a result
    // code and lets the target still be taken back below.
    try {
        result = ReadRecords();
    } catch (...) {
        result = kReadException;
    }
    // The project gets the access list only after a complete read. m_keyText is filled only for
    // that protection kind.
    if (result == ywx::kFileOk && !m_keyText.Empty()) {
        QString text = KeyTextFromBytes(m_keyText.Bytes());
        ywx::ResetProtectionText(static_cast<ywx::XProject*>(&project), kProtectionAccessList,
                                 reinterpret_cast<const char16_t*>(text.utf16()));
        WipeText(text);
    }
    SetTarget(nullptr);
    return result;
}

// Takes the signature and the header from the filter but no payload, so no password is asked for.
// Old protection bits are cleared first because ReadHeaderFields only adds flags.
int32_t CReader::GetFileInfo(ywx::CChartFileInfo& info)
{
    info.flags &= ~kProtectionMask;
    uint8_t signature[kSignatureSize] = {};
    if (!ReadFilterBytes(signature, sizeof(signature))) {
        return ywx::kFileObjectStreamDamaged;
    }
    if (std::memcmp(signature, kPackedSignature, kSignatureSize) != 0) {
        // The plain form has no such header, so fixed values describe it and -1 fills the fields
        // it cannot give.
        info.kind = kPlainInfoKind;
        info.version = static_cast<uint32_t>(kPlainInfoVersion);
        info.hierarchyId = -1;
        info.hierarchyTypeCode = -1;
        info.sixthWord = -1;
        info.viewRecord.fill(0);
    } else if (const int32_t result = ReadHeaderFields(info, false); result != ywx::kFileOk) {
        return result;
    }
    info.thumbnail.Clear();
    info.producerName = ywx::ProducerNameFromVersion(nullptr, info.version, nullptr);
    return ywx::kFileOk;
}

// The pointer leads into m_data and holds only until the next call, which may shift or reallocate
// the buffer.
const uint8_t* CReader::ReadBytes(size_t count)
{
    if (m_end - m_position >= count) {
        const uint8_t* at = m_data.data() + m_position;
        m_position += count;
        return at;
    }
    if (!m_refills || !m_filter) {
        return nullptr;
    }
    // Unread bytes move to the front so that used space is filled again. With m_position 10, m_end
    // 14 and a count of 6, four bytes move, two more are read and m_position becomes 6.
    const size_t remaining = m_end - m_position;
    if (m_position > 0) {
        std::memmove(m_data.data(), m_data.data() + m_position, remaining);
        m_position = 0;
        m_end = remaining;
    }
    // Only what the record needs is read, and the buffer grows only as bytes arrive.
    while (m_end < count) {
        const size_t step = std::min(count - m_end, kArrivalStep);
        if (m_data.size() < m_end + step) {
            m_data.resize(m_end + step);
        }
        const int got = m_filter->Read(m_data.data() + m_end, static_cast<int>(step));
        if (got <= 0) {
            return nullptr;
        }
        m_end += static_cast<size_t>(got);
    }
    m_position = count;
    return m_data.data();
}

bool CReader::ReadPackedInt(int32_t& value)
{
    const uint8_t* first = ReadBytes(1);
    if (!first) {
        return false;
    }
    // The first byte gives the size of the whole form. It is copied before the rest is fetched,
    // because the second ReadBytes may move the buffer under the first pointer.
    uint8_t bytes[kPackedMaxSize] = {*first};
    const size_t size = PackedIntSize(bytes[0]);
    if (size == 0) {
        // The form that is never written.
        return false;
    }
    if (size > 1) {
        const uint8_t* rest = ReadBytes(size - 1);
        if (!rest) {
            return false;
        }
        std::memcpy(bytes + 1, rest, size - 1);
    }
    value = DecodePackedInt(bytes);
    return true;
}

// A record is a type code and an id, then properties up to kEndOfProperties. Enclosed objects
// follow as further records until a pair of -1 closes the outer one: A holding B arrives as A, its
// properties, B, its properties, end, end. The storage keeps the nesting, so a plain loop is
// enough.
int32_t CReader::ReadRecords()
{
    constexpr int32_t kEndMark = -1;
    for (;;) {
        // Asked once per record, so a stop takes effect between records and not among an object's
        // properties.
        if (m_backing && m_backing->StopRequested()) {
            return ywx::kFileStopped;
        }
        int32_t typeCode = 0;
        int32_t id = 0;
        if (!ReadPackedInt(typeCode) || !ReadPackedInt(id)) {
            return ywx::kFileObjectStreamDamaged;
        }
        if (typeCode == kEndMark && id == kEndMark) {
            if (!IsInsideObject()) {
                return ywx::kFileObjectStreamDamaged;
            }
            // The end mark names no object, so type and id come from the innermost open one. When
            // only skipped objects are open there is none, and -1 stands in.
            ywx::CDataUnknown* current = GetCurrent();
            EndObject(current ? current->GetTypeCode() : kEndMark,
                      current ? current->GetId() : kEndMark, true);
            if (GetError() != 0) {
                return GetError();
            }
            if (!IsInsideObject()) {
                return ywx::kFileOk;
            }
            continue;
        }
        // The answer is not used: a record gives no total length, so the properties of a skipped
        // object must still be read to reach the next record.
        BeginObject(typeCode, id, true);
        if (GetError() != 0) {
            return GetError();
        }
        for (;;) {
            int32_t propertyId = 0;
            if (!ReadPackedInt(propertyId)) {
                return ywx::kFileObjectStreamDamaged;
            }
            propertyId += kPropertyIdBias;
            if (propertyId == kEndOfProperties) {
                PutProperty(kEndOfProperties, nullptr, 0);
                break;
            }
            if (const int32_t result = ReadProperty(propertyId); result != ywx::kFileOk) {
                return result;
            }
            if (GetError() != 0) {
                return GetError();
            }
        }
    }
}

// The kind bits within the property id decide how the value is laid out. The pointers given to
// PutProperty lead to storage that is reused for later properties, so they hold only during the
// call.
int32_t CReader::ReadProperty(int32_t propertyId)
{
    const int32_t kind = propertyId & kKindMask;
    if (kind >= kKindFirstEmpty) {
        PutProperty(propertyId, nullptr, 0);
        return ywx::kFileOk;
    }
    if (kind == kKindPackedInt) {
        int32_t value = 0;
        if (!ReadPackedInt(value)) {
            return ywx::kFileObjectStreamDamaged;
        }
        PutProperty(propertyId, &value, 1);
        return ywx::kFileOk;
    }
    if (kind == kKindNarrowText) {
        int32_t length = 0;
        if (!ReadPackedInt(length)) {
            return ywx::kFileObjectStreamDamaged;
        }
        length += kLengthBias;
        // The writer uses this kind only for text that is not empty; empty text travels as
        // kKindText with length 0. Zero is therefore damage here.
        if (length <= 0) {
            return ywx::kFileObjectStreamDamaged;
        }
        const uint8_t* bytes = ReadBytes(static_cast<size_t>(length));
        if (!bytes) {
            return ywx::kFileObjectStreamDamaged;
        }
        // Each byte widens to one unit, E9 to 00E9, and the kind is turned back to kKindText, so
        // the storage sees the same property as for wide text.
        m_units.assign(bytes, bytes + length);
        PutProperty((propertyId & ~kKindMask) | kKindText, m_units.data(), length);
        return ywx::kFileOk;
    }
    // Lengths are in bytes, but the storage is given a count of elements. With a shift of 2, a
    // single value takes 4 bytes and counts as 1, and an array of 12 bytes counts as 3.
    const int shift = ElementShift(kind);
    int32_t length = 1 << shift;
    if (IsArrayKind(kind)) {
        if (!ReadPackedInt(length)) {
            return ywx::kFileObjectStreamDamaged;
        }
        length += kLengthBias;
        if (length < 0) {
            return ywx::kFileObjectStreamDamaged;
        }
    }
    if (length == 0) {
        PutProperty(propertyId, nullptr, 0);
        return ywx::kFileOk;
    }
    const uint8_t* bytes = ReadBytes(static_cast<size_t>(length));
    if (!bytes) {
        return ywx::kFileObjectStreamDamaged;
    }
    // Setters read their values as the types they are: the bytes are handed over aligned.
    m_scratch.resize((static_cast<size_t>(length) + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    std::memcpy(m_scratch.data(), bytes, static_cast<size_t>(length));
    PutProperty(propertyId, m_scratch.data(), length >> shift);
    return ywx::kFileOk;
}

// With no filter to peek at, the version keeps its default; content of an older version needs
// SetStreamVersion before ReadFrom.
CObjectReader::CObjectReader(ywx::CDataUnknown* object, ywx::CProject* project) : CReader(nullptr)
{
    SetTarget(project);
    SetRootObject(object);
}

// Runs ReadRecords without the catch in Read, so an exception from a setter reaches the caller.
// Null bytes or a count of 0 or less give an empty input, which is reported as damaged.
int32_t CObjectReader::ReadFrom(const uint8_t* bytes, int32_t count)
{
    std::vector<uint8_t> input;
    if (bytes && count > 0) {
        input.assign(bytes, bytes + count);
    }
    SetInput(std::move(input));
    return ReadRecords();
}

// Whenever the answer is false, out is null. The check only peeks, because the new reader starts
// with the signature itself.
bool CreateObjectStreamReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                              int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    out.ResetObjectPtr();
    if (!IsReadableStreamRequest(requestedId)) {
        return false;
    }
    const uint8_t* header = nullptr;
    const int count = filter.Peek(&header);
    if (count <= 0 || !SniffObjectStream(header, static_cast<size_t>(count))) {
        return false;
    }
    out = ywx::XPtr<ywx::XDataReader>(new CReader(&filter));
    return true;
}

}  // namespace ZD5

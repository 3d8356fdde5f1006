/*
 * Loads a project file from a read filter into a project, or reads just its preview details.
 * CreateProjectReader recognises the signature and makes a CReader; Read then loads the image,
 * unlocks it, checks the framing and walks the records in several passes. WalkRecordStream calls
 * CWalker, which passes each item to WalkItem, and DispatchRecord sends it to the reader named by
 * m_current. m_pass decides which records take effect, so facts gathered in an early pass serve
 * the later ones. Errors inside a pass travel as CReadError and become the result of Read.
 */
#include "storage/qvx/CReader.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XProjectHost.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProducerName.h"
#include "storage/XReadFilter.h"
#include "storage/filters/KeyBlob.h"
#include "storage/qvx/FrameReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/qvx/ReaderRecords.h"
#include "storage/qvx/StreamReadBytes.h"
#include "util/XLocaleInfo.h"

namespace QVX {

using ywx::CChartFileInfo;

namespace {

constexpr size_t kReadStep = 0x10000;
// A file image this large or larger is not read.
constexpr uint64_t kMaxImageSize = uint64_t{1} << 31;

bool IsAcceptedRequest(int32_t id)
{
    return id == ywx::kFormatAny || id == ywx::kFormatByExtension ||
           (ywx::IsProjectFormat(id) && id <= ywx::kNewestProjectFormat);
}

// The groups whose records go to a reader of their own.
bool HandlerOfGroup(uint16_t openTag, CReader::EHandler& out)
{
    switch (openTag) {
        case kGroupOlderChart:
            out = CReader::EHandler::kOlderChart;
            return true;
        case kGroupOlderFieldDefs:
            out = CReader::EHandler::kOlderFieldDefs;
            return true;
        case kGroupOlderTitles:
            out = CReader::EHandler::kOlderTitles;
            return true;
        case kGroupOlderBoxLayouts:
            out = CReader::EHandler::kOlderBoxLayouts;
            return true;
        case kGroupOlderFonts:
        case kGroupOlderMoreFonts:
            out = CReader::EHandler::kOlderFonts;
            return true;
        case kGroupLenient:
            out = CReader::EHandler::kOlderFills;
            return true;
        case kGroupOlderPositionTree:
            out = CReader::EHandler::kOlderPositionTree;
            return true;
        case kGroupOlderFreeObjects:
            out = CReader::EHandler::kOlderFreeObjects;
            return true;
        case kGroupOlderAuxLines:
            out = CReader::EHandler::kOlderAuxLines;
            return true;
        case kGroupObjectStream:
            out = CReader::EHandler::kEmbeddedStream;
            return true;
        default:
            return false;
    }
}

// Checks the framing alone.
class CFramingCheck final : public XFrameVisitor {
public:
    int OnGroupOpen(uint16_t, size_t) override { return 0; }
    int OnGroupClose(uint16_t, size_t) override { return 0; }
    int OnRecord(uint16_t, const uint8_t*, size_t, const std::vector<uint16_t>&) override
    {
        return 0;
    }
};

// Offers the user's passwords to the decryptor and keeps the key of the one that fits, so that
// a project opened from a protected stream stays protected when it is saved again.
class CKeepingDecryptor final : public ywx::IDecryptor {
public:
    CKeepingDecryptor(ywx::IDecryptor& inner, qvplatform::CSecretBytes& key)
        : m_inner(inner), m_key(key)
    {
    }
    bool TryPassword(const QString& password) override
    {
        // The key is made after the inner decryptor has accepted the password, so a refused entry
        // never replaces m_key.
        if (!m_inner.TryPassword(password)) {
            return false;
        }
        m_key = ywx::MakeKeyBlob(password);
        return true;
    }

private:
    ywx::IDecryptor& m_inner;
    qvplatform::CSecretBytes& m_key;
};

// Joins the host's password dialog to the unlocking code and holds the key of the accepted
// password after the dialog is done. Without a host every request is answered false, the same as a
// cancelled dialog.
class CHostPrompt final : public ywx::XPasswordPrompt {
public:
    explicit CHostPrompt(ywx::XIFHolder* host) : m_host(host) {}
    bool AskPassword(ywx::IDecryptor& decryptor, bool userNameForm) override
    {
        CKeepingDecryptor keeping(decryptor, m_key);
        return m_host && m_host->AskPassword(&keeping, userNameForm ? 1U : 0U);
    }
    qvplatform::CSecretBytes& Key() { return m_key; }

private:
    ywx::XIFHolder* m_host;
    qvplatform::CSecretBytes m_key;
};

}  // namespace

// Hands the items of a pass to the current record reader, switching readers at the groups that
// have their own.
class CReader::CWalker final : public XFrameVisitor {
public:
    explicit CWalker(CReader& reader) : m_reader(reader) {}

    int OnGroupOpen(uint16_t tag, size_t) override
    {
        CheckStop();
        m_reader.WalkItem(tag, 0, nullptr);
        return 0;
    }
    int OnGroupClose(uint16_t openTag, size_t) override
    {
        CheckStop();
        m_reader.WalkItem(CloseMarkOf(openTag), 0, nullptr);
        return 0;
    }
    int OnRecord(uint16_t tag, const uint8_t* data, size_t length,
                 const std::vector<uint16_t>&) override
    {
        CheckStop();
        m_reader.WalkItem(tag, length, data);
        return 0;
    }

private:
    void CheckStop()
    {
        // A stop request counts in passes 0 and 1; from pass 2 on, in which the embedded stream is
        // loaded into the project, it is not looked at here. The exception leaves the walk at once
        // and Read turns it into the result.
        if (m_reader.m_pass < 2 && m_backing && m_backing->StopRequested()) {
            throw CReadError{ywx::kFileStopped};
        }
    }

    CReader& m_reader;
    ywx::XBacking* m_backing = m_reader.m_project ? m_reader.m_project->GetBacking() : nullptr;
};

CReader::CReader(ywx::XReadFilter* source, size_t headerOffset)
    : m_source(source), m_headerOffset(headerOffset), m_older(std::make_unique<COlderState>())
{
}

// Handles three kinds of item: plain records, open marks and close marks. An open mark switches
// the reader before it is dispatched and a close mark switches back after, so a group's own reader
// sees both of its marks. For kGroupObjectStream, ReadEmbeddedGroup therefore receives the open
// mark, the chunks and the close mark. Marks are passed on with length 0 and null data.
void CReader::WalkItem(uint16_t tag, size_t length, const uint8_t* data)
{
    if (!(tag & kTagMarkBit)) {
        DispatchRecord(tag, length, data);
        return;
    }
    const bool closing = (tag & kTagCloseBit) != 0;
    const auto openTag = static_cast<uint16_t>(tag & ~kTagCloseBit);
    EHandler handler = EHandler::kTopLevel;
    const bool ownReader = HandlerOfGroup(openTag, handler);
    if (!closing) {
        m_tags.push_back(tag);
        if (ownReader) {
            m_handlers.push_back(m_current);
            m_current = handler;
        }
        DispatchRecord(tag, 0, nullptr);
        return;
    }
    DispatchRecord(tag, 0, nullptr);
    if (ownReader && !m_handlers.empty()) {
        m_current = m_handlers.back();
        m_handlers.pop_back();
    }
    if (!m_tags.empty() && m_tags.back() == openTag) {
        m_tags.pop_back();
    }
}

uint64_t CReader::BytesLeftFrom(const uint8_t* data) const
{
    // The addresses are compared as integers, because C++ does not specify the order of pointers
    // into different buffers. UINT64_MAX means that data does not lie in the image, so no limit is
    // known; in an image of 1000 bytes, data at offset 990 gives 10 and at the very end 0.
    const auto at = reinterpret_cast<uintptr_t>(data);
    const auto begin = reinterpret_cast<uintptr_t>(m_data.data());
    if (!data || m_data.empty() || at < begin || at > begin + m_data.size()) {
        return UINT64_MAX;
    }
    return begin + m_data.size() - at;
}

CReader::~CReader()
{
    qvplatform::WipeMemory(m_data.data(), m_data.size());
}

bool CReader::LoadData()
{
    // m_loaded is set before the first read, so the source is read through once at most; a later
    // call, even after a failure, answers from whatever m_data holds.
    if (m_loaded || !m_source) {
        return !m_data.empty();
    }
    m_loaded = true;
    qvplatform::CMemoryByteStream stream;
    std::vector<uint8_t> buffer(kReadStep);
    uint64_t total = 0;
    size_t toSkip = m_headerOffset;
    for (;;) {
        const int got = m_source->Read(buffer.data(), static_cast<int>(buffer.size()));
        if (got < 1) {
            break;
        }
        total += static_cast<uint64_t>(got);
        if (total >= kMaxImageSize) {
            // Larger than a project file can be: nothing is kept.
            qvplatform::WipeMemory(buffer.data(), buffer.size());
            return false;
        }
        size_t from = 0;
        if (toSkip > 0) {
            // The prefix may span several reads: a first read of 10 bytes with 100 to skip writes
            // nothing and leaves 90 to skip.
            from = std::min(toSkip, static_cast<size_t>(got));
            toSkip -= from;
        }
        const auto count = static_cast<int64_t>(static_cast<size_t>(got) - from);
        if (count > 0 && stream.Write(buffer.data() + from, count) != count) {
            break;
        }
    }
    qvplatform::WipeMemory(buffer.data(), buffer.size());
    m_data = stream.Take();
    return !m_data.empty();
}

// Brings the image to a state in which its records can be walked: load, unlock, then one walk that
// checks the framing alone. Read creates the chart only after this succeeds, so a badly framed
// file adds no records to the project. walkEnd is the end of the records for the later passes, and
// it is 0 when loading fails.
int CReader::PrepareRecords(size_t* walkEnd)
{
    *walkEnd = 0;
    if (!LoadData()) {
        return ywx::kFileNoData;
    }
    CHostPrompt prompt(m_project ? m_project->GetApplicationServices() : nullptr);
    CUnlockOptions options;
    options.prompt = &prompt;
    if (const int rc = PrepareProjectStream(m_data, options, walkEnd); rc != ywx::kFileOk) {
        return rc;
    }
    CFramingCheck check;
    return WalkRecordStream(m_data.data(), *walkEnd, check);
}

int32_t CReader::Read(ywx::CProject& project)
{
    m_project = &project;
    ywx::XPtr<ywx::CDataUnknown> pin(&project);
    int32_t result = ywx::kFileOk;
    size_t walkEnd = 0;
    result = PrepareRecords(&walkEnd);
    if (result == ywx::kFileOk) {
        // Whatever is thrown in here becomes a result code, so the cleanup below runs on failure
        // as on success.
        try {
            // Records of the oldest generation build into a chart of their own.
            ywx::XPtr<ywx::XChScenario> scenario;
            project.CreateScenarioWithChart(&scenario, nullptr, false);
            project.GetMainSubChart(&m_currentSubChart);
            m_savedMode = project.GetMode();
            result = RunPasses(walkEnd);
        } catch (const CReadError& error) {
            result = error.code;
        } catch (...) {
            result = kReadFailed;
        }
    }
    // The references into the project are let go before m_project itself, since the reader may
    // outlive this call.
    DropPicture();
    m_embedded.reset();
    m_currentSubChart = nullptr;
    m_pictureTarget = nullptr;
    m_older->currentTitle = nullptr;
    m_older->currentField = nullptr;
    m_older->ReleaseTreeObjects();
    m_project = nullptr;
    return result;
}

int CReader::RunPasses(size_t walkEnd)
{
    for (m_pass = 0; m_pass < kPassCount; ++m_pass) {
        // Each pass starts with empty stacks at the top level, so a group left open at the end of
        // one pass cannot misdirect the next.
        m_handlers.clear();
        m_tags.clear();
        m_current = EHandler::kTopLevel;
        CWalker walker(*this);
        if (const int rc = WalkRecordStream(m_data.data(), walkEnd, walker); rc != ywx::kFileOk) {
            return rc;
        }
    }
    // FinishEmbeddedStream clears this flag once the object stream has been unpacked. Still set,
    // it means that the content must come from the older records or that the stream is missing.
    if (m_noEmbeddedStream) {
        // A file of the current generation whose object stream is missing or unreadable is
        // not an empty chart of the oldest one.
        if (m_sawEmbeddedGroup || m_info.version >= kFirstEmbeddedStreamVersion) {
            return ywx::kFileNoReaderOrWriter;
        }
        FinishOlderRead();
    }
    return ywx::kFileOk;
}

void CReader::SetTargetForRecords(ywx::CProject* project, int pass)
{
    m_project = project;
    m_pass = pass;
}

void CReader::DispatchRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    switch (m_current) {
        case EHandler::kTopLevel:
            ReadTopLevel(tag, length, data);
            break;
        case EHandler::kOlderChart:
            ReadChartGroup(tag, length, data);
            break;
        case EHandler::kOlderFieldDefs:
            ReadFieldDefGroup(tag, length, data);
            break;
        case EHandler::kOlderTitles:
            ReadTitleGroup(tag, length, data);
            break;
        case EHandler::kOlderBoxLayouts:
            ReadBoxLayoutGroup(tag, length, data);
            break;
        case EHandler::kOlderFonts:
            ReadFontGroup(tag, length, data);
            break;
        case EHandler::kOlderFills:
            ReadFillGroup(tag, length, data);
            break;
        case EHandler::kOlderPositionTree:
            ReadPositionTree(tag, length, data);
            break;
        case EHandler::kOlderFreeObjects:
            ReadFreeObjects(tag, length, data);
            break;
        case EHandler::kOlderAuxLines:
            ReadAuxLineGroup(tag, length, data);
            break;
        case EHandler::kEmbeddedStream:
            ReadEmbeddedGroup(tag, length, data);
            break;
        case EHandler::kPicture:
            ReadPictureRecord(tag, length, data);
            break;
    }
}

// Header records are handled in different passes: the check record in pass 0, then kind, version
// and file info in pass 1. By pass 2 m_info is filled in wherever its record stands in the file,
// which FinishEmbeddedStream and RestoreView rely on.
void CReader::ReadTopLevel(uint16_t tag, size_t length, const uint8_t* data)
{
    switch (tag) {
        case kGroupChart:
            if (m_pass == 0) {
                ResetToOldestInfo(m_info);
            }
            break;
        case kRecordCheck:
            if (m_pass == 0 && !CheckHeaderRecord(data, length, {kCheckRecordKind}, true)) {
                throw CReadError{ywx::kFileBadFraming};
            }
            break;
        case kRecordFileKind:
            if (m_pass == 1 &&
                !CheckHeaderRecord(data, length, {kFileKindProject, kFileKindOther}, true)) {
                throw CReadError{ywx::kFileBadFraming};
            }
            break;
        case kRecordVersion:
            if (m_pass == 1 && !CheckHeaderRecord(data, length, {}, false)) {
                throw CReadError{ywx::kFileBadFraming};
            }
            break;
        case kRecordFileInfo:
            if (m_pass == 1) {
                ReadInfoRecordForLoad(data, length, m_info);
            }
            break;
        case CloseMarkOf(kGroupChart):
            // The view is restored at the closing mark because the hierarchy it names must have
            // been loaded by then.
            if (m_pass == 2) {
                RestoreView();
            }
            break;
        default:
            break;
    }
}

void CReader::RestoreView()
{
    // Both fields at -1 mean that no hierarchy was recorded. One of them alone at -1 still goes to
    // the lookup.
    if (!m_project || (m_info.hierarchyId == -1 && m_info.hierarchyTypeCode == -1)) {
        return;
    }
    // The type code fills the upper 32 bits and the id the lower: type 3 and id 5 give
    // 0x0000000300000005. Going through uint32_t stops a negative id from spreading its sign bits
    // over the type code.
    const int64_t key = static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(m_info.hierarchyTypeCode)) << 32) |
        static_cast<uint32_t>(m_info.hierarchyId));
    ywx::XObj* found = m_project->FindByStorageKey(key);
    ywx::CDataUnknown* hierarchy = found ? found->AsDataObject() : nullptr;
    if (!hierarchy || hierarchy->GetTypeCode() != ywx::kTypeHierarchy) {
        return;
    }
    // The view record holds a 16-bit number at 0, a 32-bit number at 4 and two 8-byte values at 8
    // and 16, each of these stored low half first. Bytes 2 and 3 are not read. memcpy carries the
    // bit patterns over without converting them.
    const uint8_t* view = m_info.viewRecord.data();
    ywx::CProject::SActivationContext context;
    context.number16 = static_cast<int16_t>(ReadU16(view));
    context.number32 = static_cast<int32_t>(ReadU32(view + 4));
    uint64_t bits = ReadU32(view + 8) | (static_cast<uint64_t>(ReadU32(view + 12)) << 32);
    std::memcpy(&context.value1, &bits, sizeof(bits));
    bits = ReadU32(view + 16) | (static_cast<uint64_t>(ReadU32(view + 20)) << 32);
    std::memcpy(&context.value2, &bits, sizeof(bits));
    m_project->SetCurrentHierarchy(hierarchy, &context);
}

void CReader::ReadEmbeddedGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    // Waiting for pass 2 matters: the protected and compressed flags come from the info record,
    // read in pass 1.
    if (m_pass != 2) {
        return;
    }
    if (tag == kGroupObjectStream) {
        m_sawEmbeddedGroup = true;
        m_embedded = std::make_unique<CEmbeddedStreamReader>();
    } else if (tag == kRecordObjectChunk) {
        // A piece that cannot be kept leaves no stream to load.
        if (m_embedded && !m_embedded->AddChunk(data, length)) {
            // With the reader gone, later chunks and the close mark do nothing, m_noEmbeddedStream
            // stays set, and RunPasses returns kFileNoReaderOrWriter because the group was seen.
            m_embedded.reset();
        }
    } else if (tag == CloseMarkOf(kGroupObjectStream) && m_embedded) {
        FinishEmbeddedStream();
    }
}

void CReader::FinishEmbeddedStream()
{
    std::unique_ptr<CEmbeddedStreamReader> embedded = std::move(m_embedded);
    // The flags must be copied before they are cleared from m_info; they describe the stream as
    // stored, and Finish needs them to undo the encipherment and compression.
    const bool enciphered = (m_info.flags & CChartFileInfo::kFlagProtected) != 0;
    const bool compressed = (m_info.flags & CChartFileInfo::kFlagCompressed) != 0;
    m_info.flags &= ~(CChartFileInfo::kFlagProtected | CChartFileInfo::kFlagCompressed);
    CHostPrompt prompt(m_project ? m_project->GetApplicationServices() : nullptr);
    CUnlockOptions options;
    options.prompt = &prompt;
    int result = embedded->Finish(enciphered, compressed, options);
    if (result == ywx::kFileOk) {
        result = ReadEmbeddedStream(embedded->Stream());
        // Loading may replace the main subchart, so the old pointer is dropped and the current one
        // fetched again.
        m_currentSubChart = nullptr;
        if (m_project) {
            m_project->GetMainSubChart(&m_currentSubChart);
        }
        m_noEmbeddedStream = false;
        if (result == ywx::kFileOk && enciphered && m_project && !prompt.Key().Empty()) {
            m_project->SetProperty(ywx::CProject::kPropProtectionKey, prompt.Key().Data(),
                                   static_cast<int32_t>(prompt.Key().Size()));
        }
    }
    embedded.reset();
    if (result != ywx::kFileOk) {
        throw CReadError{result};
    }
}

int32_t CReader::ReadEmbeddedStream(qvplatform::ByteStream& stream)
{
    if (!m_project) {
        return ywx::kFileNoData;
    }
    // Only the object-stream rows may take the stream: a project file inside a project file
    // would start this reader again.
    static const QString kObjectStreamExtension = QStringLiteral(".zdx");
    CStreamReadBytes source(&stream);
    const int32_t result =
        m_project->Load(source, ywx::kFormatByExtension, &kObjectStreamExtension);
    // Load can report success in more than one code, while the caller compares with kFileOk, so
    // each success becomes that one value.
    return ywx::IsFileSuccess(result) ? ywx::kFileOk : result;
}

// Fills in preview details without building a project or asking for a password. The protected case
// is recognised by its signature and gets fixed values, because its records cannot be read yet;
// otherwise a scan finds the info record and the picture.
int32_t CReader::GetFileInfo(CChartFileInfo& info)
{
    if (!LoadData()) {
        return ywx::kFileNoData;
    }
    if (m_data.size() >= kProtectedSignatureSize &&
        std::memcmp(m_data.data(), kProtectedSignature, kProtectedSignatureSize) == 0) {
        int32_t ids[4] = {};
        info.flags |= CChartFileInfo::kFlagProtected;
        info.producerName = ywx::ProducerNameFromVersion(nullptr, kOldestVersionCode, ids);
        info.kind = ids[0];
        info.version = kOldestVersionCode;
        info.hierarchyId = -1;
        info.hierarchyTypeCode = -1;
        info.sixthWord = -1;
        info.thumbnail.Clear();
        return ywx::kFileOk;
    }
    SInfoScan scan;
    if (const int rc = ScanForFileInfo(m_data.data(), m_data.size(), scan); rc != ywx::kFileOk) {
        return rc;
    }
    info.producerName.clear();
    // Without an info record, the fields below get the values of the oldest format, so they hold
    // nothing left from an earlier use of info.
    if (!scan.info) {
        info.kind = 1;
        info.version = kOldestVersionCode;
        info.hierarchyId = -1;
        info.hierarchyTypeCode = -1;
        info.sixthWord = -1;
        info.thumbnail.Clear();
        info.viewRecord.fill(0);
        for (QString& text : info.texts) {
            text.clear();
        }
    } else {
        ReadInfoRecordForPreview(scan.info, scan.infoLength, info);
        info.thumbnail.Clear();
        if (scan.picture) {
            // Width and height are signed 16-bit values, so a stored 0xFF9C arrives as -100.
            BuildThumbnail(ReadU16(scan.picture + kPictureKindAt),
                           static_cast<int16_t>(ReadU16(scan.picture + kPictureWidthAt)),
                           static_cast<int16_t>(ReadU16(scan.picture + kPictureHeightAt)),
                           scan.picture + kPictureHeaderSize,
                           ReadU16(scan.picture + kPictureCountAt), info.thumbnail);
        }
    }
    if (info.producerName.isEmpty()) {
        info.producerName = ywx::ProducerNameFromVersion(nullptr, info.version, nullptr);
    }
    return ywx::kFileOk;
}

bool CreateProjectReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                         int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    out.ResetObjectPtr();
    if (!IsAcceptedRequest(requestedId)) {
        return false;
    }
    const uint8_t* header = nullptr;
    const int count = filter.Peek(&header);
    size_t offset = 0;
    switch (RecogniseProjectFile(header, count > 0 ? static_cast<size_t>(count) : 0)) {
        case ESignatureMatch::None:
            return false;
        case ESignatureMatch::PlainAtStart:
        case ESignatureMatch::ProtectedAtStart:
            offset = 0;
            break;
        case ESignatureMatch::PlainAfterPrefix:
        case ESignatureMatch::ProtectedAfterPrefix:
            // Peek has not consumed anything, so the reader still meets the prefix, and LoadData
            // drops that many bytes.
            offset = kSkippablePrefixSize;
            break;
    }
    out = ywx::XPtr<ywx::XDataReader>(new CReader(&filter, offset));
    return true;
}

}  // namespace QVX

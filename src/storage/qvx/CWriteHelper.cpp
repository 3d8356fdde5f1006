/*
 * Turns a project into the record sequence of the file, as nested open and close marks with
 * records between them. For the oldest project format, a separate record set writes the chart.
 * Otherwise the file information, preview and embedded project stream are gathered first, then
 * written as an information record, two header records and a fixed compatibility chart with the
 * stream behind it. The write methods share m_ok: after one failure nothing more goes out, so most
 * results are ignored until the end. The preview members must be filled before the chart body is
 * written, because its layout depends on them.
 */
#include "storage/qvx/CWriteHelper.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProducerName.h"
#include "storage/SaveFilter.h"
#include "storage/XSaveFilter.h"
#include "storage/filters/KeyBlob.h"
#include "storage/qvx/CWriter.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderRecordSet.h"
#include "storage/qvx/ReaderRecords.h"
#include "storage/qvx/XEmbeddedProject.h"
#include "storage/xml/CAscii85.h"
#include "storage/zdx/CWriter.h"

namespace QVX {

using ywx::CChartFileInfo;

namespace {

// What the file information is asked for: build, hierarchy, person count, preview and texts;
// a project that is no template also asks for a new preview.
constexpr uint32_t kInfoRequest = 0x2F;
constexpr uint32_t kInfoRequestNewPreview = 0x10;
// The status bit of a project that may not be saved in this form.
constexpr uint32_t kInfoNotSavable = 0x20;
// State bits of the main chart while the file information is taken for a save.
constexpr uint32_t kChartSavingInfo = 0x6000;
// A format word holds the format id in its low half and the template kind in its high half;
// WriteRecords replaces the one and keeps the other.
constexpr uint32_t kFormatIdBits = 0xFFFF;
constexpr uint32_t kTemplateKindBits = 0xFFFF0000;
// Positions in m_ids, which the constructor passes to the lookup of the generation's name.
enum EVersionIds { kProjectId = 0, kTemplateId = 1, kObjectStreamId = 2 };

// The largest picture a 16-bit record length can carry behind its header.
constexpr size_t kMaxPreviewBytes = kMaxRecordData - kPictureHeaderSize;
// The preview's height on the page, for a width of 720.
constexpr int64_t kPreviewPageWidth = 720;
// Subtracted from the scaled preview height in WriteChartBody, where the result is held at zero or
// above.
constexpr int64_t kPreviewTitleRoom = 46;

// Groups by number.
constexpr uint16_t Open(int group)
{
    // An opening mark is the mark bit plus the group number; Close adds the close bit to the same
    // sum, so a pair differs in that bit alone.
    return static_cast<uint16_t>(kTagMarkBit + group);
}
constexpr uint16_t Close(int group)
{
    return static_cast<uint16_t>(kTagMarkBit + kTagCloseBit + group);
}
constexpr int kBlockChart = 1;
constexpr int kBlockBody = 2;
constexpr int kBlockOlderChart = 3;
constexpr int kBlockFieldDefs = 5;
constexpr int kBlockPositions = 6;
constexpr int kBlockPosition = 7;
constexpr int kBlockField = 8;
constexpr int kBlockTitles = 9;
constexpr int kBlockBoxLayouts = 10;
constexpr int kBlockFonts = 11;
constexpr int kBlockFreeBoxes = 12;
constexpr int kBlockPictures = 14;
constexpr int kBlockAttributes = 16;
constexpr int kBlockLines = 18;

// Attribute kinds of the compatibility chart's texts.
constexpr uint16_t kAttrFont = 2;
constexpr uint16_t kAttrWrap = 6;
constexpr uint16_t kAttrAlign = 7;

// Returns zeroed bytes, so offsets a caller leaves unset are written as zero. By default the first
// word holds the record's own size, and callers then place fields from offset 2 on; without it
// they own offset 0 as well.
std::vector<uint8_t> Buffer(size_t size, bool withSize = true)
{
    std::vector<uint8_t> data(size, 0);
    if (withSize) {
        PutU16(data.data(), static_cast<uint16_t>(size));
    }
    return data;
}
// Neither Put16 nor Put32 checks bounds or grows the buffer: the offset plus the width must lie
// within the size given to Buffer. Put16 keeps the low 16 bits of the value.
void Put16(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    PutU16(data.data() + at, static_cast<uint16_t>(value));
}
void Put32(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    PutU32(data.data() + at, value);
}

// A counted text: the count of units plus one, then the units.
void AppendCounted(std::vector<uint8_t>& out, const QString& text)
{
    // Capped at 65534 units so that the count plus one still fits 16 bits; what lies beyond is
    // dropped. "abc" takes 8 bytes, the word 4 and three units, and an empty text is the single
    // word 1.
    const size_t units = std::min<size_t>(static_cast<size_t>(text.size()),
                                          std::numeric_limits<uint16_t>::max() - 1U);
    const size_t at = out.size();
    out.resize(at + 2 * (units + 1));
    PutU16(out.data() + at, static_cast<uint16_t>(units + 1));
    for (size_t i = 0; i < units; ++i) {
        PutU16(out.data() + at + 2 * (i + 1), text.at(static_cast<qsizetype>(i)).unicode());
    }
}
void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t count)
{
    const size_t at = out.size();
    out.resize(at + count);
    // An empty source may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) {
        std::memcpy(out.data() + at, data, count);
    }
}
void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    PutU32(out.data() + at, value);
}

// The last text of the information as bytes: ANSI when it survives the code page, else UTF-16
// behind a byte-order mark.
QByteArray ExtraTextBytes(const QString& text)
{
    // Returned before the conversion, so an empty text yields no bytes at all, not even a
    // byte-order mark.
    if (text.isEmpty()) {
        return {};
    }
    bool lossless = false;
    QByteArray ansi = ywx::TextToAnsi(text, &lossless);
    if (lossless) {
        return ansi;
    }
    QByteArray wide("\xFF\xFE", 2);
    // Low byte first, matching the FF FE mark: U+0416 becomes 16 04.
    for (const QChar unit : text) {
        wide.append(static_cast<char>(unit.unicode() & 0xFF));
        wide.append(static_cast<char>(unit.unicode() >> 8));
    }
    return wide;
}

// The project as the embedded object stream sees it.
class CProjectEmbedding final : public XEmbeddedProject {
public:
    // Holds a reference and a bare pointer, so both projects must outlive this object. A null key
    // source means there is no other project to take a key from.
    CProjectEmbedding(ywx::CProject& project, ywx::CProject* keySource)
        : m_project(project), m_keySource(keySource)
    {
    }

    int SaveObjectStream(qvplatform::ByteStream& target, int formatId) override
    {
        ywx::XPtr<CStreamFilter> filter(new CStreamFilter(target));
        ywx::XPtr<ZD5::CWriter> writer(new ZD5::CWriter(filter.Get(), formatId));
        const int32_t result = writer->Write(m_project);
        if (result != ywx::kFileOk) {
            return result;
        }
        // A failed write is remembered by the filter, so the stream counts as broken even if the
        // writer itself reported success.
        return filter->Failed() ? ywx::kFileWriteFailed : ywx::kFileOk;
    }
    // A save into an older generation writes a copy of the project, which has no key of its
    // own: the key of the project being saved protects the copy's stream.
    qvplatform::CSecretBytes ProtectionKey() override
    {
        // The project's own key wins; the source's key is used when the own one is empty and a
        // source was given. With neither, the result is built from the empty key.
        const qvplatform::CSecretBytes& own = m_project.GetProtectionKey();
        if (own.Empty() && m_keySource) {
            return qvplatform::CSecretBytes(m_keySource->GetProtectionKey().Bytes());
        }
        return qvplatform::CSecretBytes(own.Bytes());
    }
    int TemplateKind() override { return m_project.GetTemplateKind(); }

private:
    // The minimal filter the project writer needs to write into a byte stream: it offers no
    // project, and a query for objects succeeds with a null iterator.
    class CStreamFilter final : public ywx::CObj, public ywx::XSaveFilter {
    public:
        explicit CStreamFilter(qvplatform::ByteStream& stream) : m_stream(stream) {}
        bool GetObjectsOfType(int32_t, ywx::XPtr<ywx::XIterator>& out) override
        {
            out.ResetObjectPtr();
            return true;
        }
        XObj* GetProject() override { return nullptr; }
        int Write(const void* data, int size) override
        {
            // Nothing to write is not a failure: the stream is left alone and m_failed stays as it
            // was.
            if (size <= 0) {
                return 0;
            }
            // A short write counts as a failure too. The flag is never reset, so later successful
            // writes cannot hide it.
            if (m_stream.Write(data, size) != size) {
                m_failed = true;
                return -1;
            }
            return size;
        }
        bool Failed() const { return m_failed; }

    private:
        qvplatform::ByteStream& m_stream;
        bool m_failed = false;
    };

    ywx::CProject& m_project;
    ywx::CProject* m_keySource;
};

}  // namespace

CWriteHelper::CWriteHelper(CWriter& writer) : m_writer(writer)
{
    m_generationName = ywx::ProducerNameFromVersion(
        nullptr, static_cast<uint32_t>(writer.GetTargetVersion()), m_ids);
}

bool CWriteHelper::Mark(uint16_t tag)
{
    // The stream is not touched once m_ok is false, so a long run of calls needs no check after
    // each one, and the last result speaks for all before it.
    m_ok = m_ok && m_writer.Records().WriteMark(tag);
    return m_ok;
}

bool CWriteHelper::Record(uint16_t tag, const std::vector<uint8_t>& data)
{
    // Empty data is a failure here and stops the rest of the save; a size of zero is passed on by
    // TextRecord alone.
    m_ok = m_ok && !data.empty() && m_writer.Records().WriteRecord(tag, data.data(), data.size());
    return m_ok;
}

bool CWriteHelper::WordRecord(uint16_t tag, uint16_t value)
{
    std::vector<uint8_t> data(2);
    PutU16(data.data(), value);
    return Record(tag, data);
}

bool CWriteHelper::TextRecord(uint16_t tag, const char* text)
{
    // The size is given as 0 and the text itself is handed over, so an empty text, as the titles
    // use, is not refused the way empty data is in Record.
    m_ok = m_ok && m_writer.Records().WriteRecord(tag, text, 0);
    return m_ok;
}

bool CWriteHelper::Attribute(uint16_t kind, uint32_t value)
{
    // The kind takes bytes 0 and 1 and the value bytes 2 to 5; the last two stay zero. There is no
    // leading size word.
    std::vector<uint8_t> data = Buffer(8, false);
    Put16(data, 0, kind);
    Put32(data, 2, value);
    return Record(0x0061, data);
}

// Returns false if the project may not be saved, the embedded stream cannot be made or a record
// fails. The first two are found before any record is written.
bool CWriteHelper::WriteRecords(ywx::CProject& project)
{
    if (m_writer.FormatId() == ywx::kOldestProjectFormat) {
        // The whole chart in the older records: no file information, preview or embedded
        // project.
        WriteHeaderRecords();
        Mark(Open(kBlockChart));
        Mark(Open(kBlockBody));
        COlderRecordSet records(m_writer.Records(), project);
        m_ok = m_ok && records.Write();
        Mark(Close(kBlockBody));
        Mark(Close(kBlockChart));
        return m_ok;
    }
    CChartFileInfo info;
    const bool isTemplate = ywx::IsTemplateFormatId(project.GetFormatId());
    {
        // The main chart is marked while its preview is drawn for the file information, and
        // unmarked on every way out.
        ywx::XPtr<ywx::XChSubChart> main;
        ywx::XPtr<ywx::XChart> chart;
        ywx::CDataUnknown* marked = nullptr;
        if (project.GetMainSubChart(&main) && main && main->GetChart(&chart) && chart) {
            marked = chart->AsDataObject();
        }
        // Sets the state bits on construction and clears them in the destructor; a null chart
        // makes both do nothing. It is declared after the chart pointer and so destroyed before
        // it, which keeps the chart referenced while the bits are cleared. A copy would clear them
        // a second time, hence the deleted operations.
        struct SMark {
            ywx::CDataUnknown* chart;
            explicit SMark(ywx::CDataUnknown* c) : chart(c)
            {
                if (chart) {
                    chart->SetStateBits(kChartSavingInfo, true);
                }
            }
            ~SMark()
            {
                if (chart) {
                    chart->SetStateBits(kChartSavingInfo, false);
                }
            }
            SMark(const SMark&) = delete;
            SMark& operator=(const SMark&) = delete;
        } mark(marked);
        // The request is 0x2F for a template and 0x3F for a project.
        project.GetProjectInfo(info, kInfoRequest | (isTemplate ? 0 : kInfoRequestNewPreview));
    }
    if (info.flags & kInfoNotSavable) {
        return false;
    }
    // The embedded project is made first: the file information tells how it is stored, and a
    // save that cannot make it writes nothing.
    SEmbeddedStream stream;
    // With another kind of filter the cast gives null, and the save goes on without a source
    // project.
    auto* saveFilter = dynamic_cast<ywx::CSaveFilter*>(m_writer.Filter());
    ywx::CProject* source = saveFilter ? saveFilter->GetSourceProject() : nullptr;
    // A source that is the project itself is passed as null, since its key would be the same one.
    CProjectEmbedding embedding(project, source != &project ? source : nullptr);
    if (!PrepareEmbeddedObjectStream(embedding, m_ids[kObjectStreamId], stream)) {
        return false;
    }
    const ywx::CThumbnail& thumbnail = info.thumbnail;
    // A bitmap's file header is left out of the stored picture; the other kind is stored from its
    // first byte.
    const size_t skip = thumbnail.Kind() == kPictureBitmapFile ? kBitmapFileHeaderSize : 0;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    const auto byteCount = static_cast<size_t>(std::max(thumbnail.ByteCount(), 0));
    // A thumbnail failing one of these tests is not stored, and the save continues without a
    // preview. The count must exceed the skipped header before it is subtracted, or the unsigned
    // difference would wrap. The positive width matters later, when the page height is divided by
    // it.
    if ((thumbnail.Kind() == kPictureBitmapFile || thumbnail.Kind() == kPictureOtherKind) &&
        thumbnail.HasMemory() && byteCount > skip && byteCount <= thumbnail.Bytes().size() &&
        byteCount - skip <= kMaxPreviewBytes && thumbnail.Width() > 0 && thumbnail.Height() > 0) {
        m_preview.assign(thumbnail.Bytes().begin() + static_cast<std::ptrdiff_t>(skip),
                         thumbnail.Bytes().begin() + static_cast<std::ptrdiff_t>(byteCount));
        m_previewKind = thumbnail.Kind();
        m_previewWidth = thumbnail.Width();
        m_previewHeight = thumbnail.Height();
    }

    // File information.
    std::vector<uint8_t> record = Buffer(kInfoFixedSize, false);
    uint32_t flags = 0;
    if (stream.compressed) {
        flags |= CChartFileInfo::kFlagCompressed;
    }
    if (stream.enciphered) {
        flags |= CChartFileInfo::kFlagProtected;
    }
    // The same test on m_preview decides in WriteChartBody whether the picture is written; the two
    // must stay in step, or the flag would announce a picture that does not follow.
    if (!m_preview.empty()) {
        flags |= CChartFileInfo::kFlagPreviewFollows;
    }
    const auto kindWord = static_cast<uint32_t>(info.kind);
    // The low half is read as a signed 16-bit number, so 0xFFFF gives -1 and not 65535.
    const int32_t kindId = static_cast<int16_t>(kindWord & kFormatIdBits);
    // Stays as it is when the id belongs to none of the three families below; otherwise the id of
    // the target generation takes its place.
    int32_t formatWord = info.kind;
    if (ywx::IsProjectFormat(kindId)) {
        formatWord = m_ids[kProjectId];
    } else if (ywx::IsTemplateFormatId(kindId)) {
        // Replaces the id and keeps the template kind: with 0x00020005 and a target id of 7 the
        // word becomes 0x00020007.
        formatWord =
            static_cast<int32_t>((kindWord & kTemplateKindBits) |
                                 (static_cast<uint32_t>(m_ids[kTemplateId]) & kFormatIdBits));
    } else if (ywx::IsObjectStreamFormat(kindId)) {
        formatWord = m_ids[kObjectStreamId];
    }
    Put32(record, 0, flags);
    Put32(record, 4, static_cast<uint32_t>(formatWord));
    Put32(record, 8, static_cast<uint32_t>(m_writer.GetTargetVersion()));
    Put32(record, 12, static_cast<uint32_t>(info.hierarchyId));
    Put32(record, 16, static_cast<uint32_t>(info.hierarchyTypeCode));
    Put32(record, 20, static_cast<uint32_t>(info.sixthWord));
    AppendBytes(record, info.viewRecord.data(), info.viewRecord.size());
    for (const QString& text : info.texts) {
        AppendCounted(record, text);
    }
    AppendCounted(record, info.textA);
    AppendCounted(record, info.textB);
    Append32(record, info.secondFlags);
    AppendCounted(record, m_generationName);
    const QByteArray extra = ExtraTextBytes(info.extraText);
    const QByteArray encoded =
        extra.isEmpty() ? QByteArray()
                        : QV4::CAscii85::Encode(reinterpret_cast<const uint8_t*>(extra.constData()),
                                                static_cast<size_t>(extra.size()));
    // Counts the encoded characters, not the bytes of the text before encoding. An empty text
    // leaves a zero and nothing behind it.
    Append32(record, static_cast<uint32_t>(encoded.size()));
    AppendBytes(record, encoded.constData(), static_cast<size_t>(encoded.size()));
    if (!Record(kRecordFileInfo, record)) {
        return false;
    }

    WriteHeaderRecords();
    Mark(Open(kBlockChart));
    Mark(Open(kBlockBody));
    WriteChartBody();
    // The embedded project goes behind the compatibility chart but still inside the body block, so
    // it must come before the closing marks.
    m_ok = m_ok && m_writer.Records().WriteEmbeddedObjectStream(stream);
    Mark(Close(kBlockBody));
    Mark(Close(kBlockChart));
    return m_ok;
}

bool CWriteHelper::WriteHeaderRecords()
{
    // Both records end in the same four bytes of values, 26, 12 and the word 92; a change to one
    // set probably concerns the other.
    std::vector<uint8_t> version = Buffer(8);
    Put16(version, 2, 1001);
    version[4] = 26;
    version[5] = 12;
    Put16(version, 6, 92);
    Record(kRecordVersion, version);
    std::vector<uint8_t> kind = Buffer(10);
    Put16(kind, 2, kFileKindProject);
    Put16(kind, 4, 1010);
    kind[6] = 26;
    kind[7] = 12;
    Put16(kind, 8, 92);
    return Record(kRecordFileKind, kind);
}

// Writes a chart that does not depend on the project's contents: one field, one position and six
// empty titles. What varies is the preview, through the room kept for it and the picture itself.
// The marks must close in the reverse order of their opening.
bool CWriteHelper::WriteChartBody()
{
    // One field, "Name".
    Mark(Open(kBlockFieldDefs));
    WordRecord(0x0010, 1);
    Mark(Open(kBlockField));
    WordRecord(0x0011, 0);
    WordRecord(0x0012, 1);
    TextRecord(0x0060, "Name");
    Mark(Close(kBlockField));
    std::vector<uint8_t> fieldEnd = Buffer(34);
    Put16(fieldEnd, 12, 0xFFFF);
    Put16(fieldEnd, 18, 29);
    Record(0x0FFD, fieldEnd);
    Mark(Close(kBlockFieldDefs));

    // The chart.
    Mark(Open(kBlockOlderChart));
    std::vector<uint8_t> scale = Buffer(8);
    Put16(scale, 4, 144);
    Put16(scale, 6, 100);
    Record(0x0021, scale);
    std::vector<uint8_t> numbers = Buffer(34);
    Put16(numbers, 2, 1);
    numbers[4] = '$';
    numbers[8] = '.';
    numbers[9] = ',';
    Put16(numbers, 10, 1);
    Put16(numbers, 12, 2);
    Put16(numbers, 14, 1);
    numbers[16] = numbers[17] = numbers[18] = 0xFF;
    Record(0x0020, numbers);
    std::vector<uint8_t> page = Buffer(6);
    Put16(page, 2, 800);
    Put16(page, 4, 600);
    Record(0x0091, page);
    std::vector<uint8_t> setup = Buffer(45);
    // Overwrites the size word from Buffer: this record states 44, one less than its 45 bytes.
    Put16(setup, 0, 44);
    Put16(setup, 4, 1);
    Put16(setup, 32, 1);
    Record(0x0022, setup);

    Mark(Open(kBlockBoxLayouts));
    std::vector<uint8_t> layout = Buffer(15, false);
    Put16(layout, 2, 8);
    Put16(layout, 4, 8);
    Put16(layout, 6, 8);
    Put16(layout, 8, 8);
    const uint8_t layoutTail[] = {4, 1, 0, 6, 0};
    // Fills bytes 10 to 14, exactly the end of the 15-byte record; a longer tail needs a larger
    // buffer.
    std::memcpy(layout.data() + 10, layoutTail, sizeof(layoutTail));
    Record(0x0023, layout);
    Mark(Close(kBlockBoxLayouts));

    Mark(Open(kBlockFonts));
    Record(0x009C, Buffer(4, false));
    std::vector<uint8_t> font = Buffer(2, false);
    const char face[] = "Calibri";
    // The array's size includes the closing zero, so the record is 2 + 8 = 10 bytes.
    AppendBytes(font, face, sizeof(face));
    Record(0x0025, font);
    Mark(Close(kBlockFonts));

    Mark(Open(kBlockAttributes));
    // The two arrays are read in step and must stay equally long. Kind 7 gets 1, kind 9 gets 12
    // and the others 0.
    const uint16_t kinds[] = {8, 5, 6, 7, 2, 9, 1, 3, 14};
    const uint32_t values[] = {0, 0, 0, 1, 0, 12, 0, 0, 0};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        Attribute(kinds[i], values[i]);
    }
    Mark(Close(kBlockAttributes));

    Mark(Open(kBlockTitles));
    for (uint16_t title = 0; title < 6; ++title) {
        WordRecord(0x0026, title);
        TextRecord(0x0060, "");
        Mark(Open(kBlockAttributes));
        Attribute(kAttrFont, 0);
        Mark(Close(kBlockAttributes));
    }
    Mark(Close(kBlockTitles));

    // Kept in a variable because the position further down writes the same record again.
    std::vector<uint8_t> boxStyle = Buffer(16);
    Put16(boxStyle, 2, 1);
    Put16(boxStyle, 8, 1);
    Record(0x0095, boxStyle);
    Record(0x0096, Buffer(16));
    WordRecord(0x0024, 0);

    Mark(Open(kBlockPositions));
    std::vector<uint8_t> tree = Buffer(17);
    Put16(tree, 6, 0xFFFF);
    Put16(tree, 10, 1);
    Record(0x0041, tree);
    std::vector<uint8_t> treeSize = Buffer(18);
    int64_t previewRoom = 0;
    if (!m_preview.empty()) {
        // The scaled height less the title room, computed in 64 bits. A 400 by 300 preview gives
        // 720 * 300 / 400 = 540, less 46 is 494. An 800 by 50 one gives 45 - 46 = -1, which
        // becomes 0, since a negative number would be stored as a huge unsigned one.
        previewRoom = std::max<int64_t>(
            0, kPreviewPageWidth * m_previewHeight / m_previewWidth - kPreviewTitleRoom);
    }
    Put32(treeSize, 6, static_cast<uint32_t>(previewRoom));
    Record(0x0042, treeSize);
    Mark(Open(kBlockPosition));
    WordRecord(0x0050, 1);
    std::vector<uint8_t> box = Buffer(36);
    box[28] = box[29] = box[30] = 0xFF;
    Record(0x0051, box);
    std::vector<uint8_t> boxSize = Buffer(20);
    Put16(boxSize, 6, 712);
    Put16(boxSize, 8, 12);
    Record(0x0054, boxSize);
    Record(0x0095, boxStyle);
    Record(0x0096, Buffer(16));
    Mark(Open(kBlockField));
    WordRecord(0x0011, 0);
    Mark(Open(kBlockAttributes));
    Attribute(kAttrFont, 0);
    Attribute(kAttrWrap, 1);
    Attribute(kAttrAlign, 1);
    Mark(Close(kBlockAttributes));
    Mark(Close(kBlockField));
    Mark(Close(kBlockPosition));
    // Empty, but the pair of marks is still written, as it is for the lines and, without a
    // preview, for the pictures.
    Mark(Open(kBlockFreeBoxes));
    Mark(Close(kBlockFreeBoxes));
    Mark(Close(kBlockPositions));

    Mark(Open(kBlockLines));
    Mark(Close(kBlockLines));
    Mark(Open(kBlockPictures));
    if (!m_preview.empty()) {
        WritePreviewObject();
    }
    Mark(Close(kBlockPictures));
    // Carries m_ok, so the result covers the whole body and not just this mark.
    return Mark(Close(kBlockOlderChart));
}

// Needs a non-empty preview with a positive width, because the height is divided by it;
// WriteChartBody calls it under that condition.
bool CWriteHelper::WritePreviewObject()
{
    const auto width = static_cast<uint32_t>(m_previewWidth);
    const auto height = static_cast<uint32_t>(m_previewHeight);
    // Scales to a page width of 720 with the proportions kept: 400 by 300 gives 540. The title
    // room is not taken off here.
    const auto pageHeight =
        static_cast<uint32_t>(kPreviewPageWidth * m_previewHeight / m_previewWidth);
    std::vector<uint8_t> place = Buffer(22);
    Put16(place, 2, 8);
    Put32(place, 12, static_cast<uint32_t>(kPreviewPageWidth));
    Put32(place, 16, pageHeight);
    Record(0x0083, place);
    Record(0x0053, Buffer(16));
    Record(0x0092, Buffer(16));
    std::vector<uint8_t> frame = Buffer(40);
    // The pixel size is stored three times, at offsets 2, 10 and 26, and not the page size used in
    // the record for the place.
    Put32(frame, 2, width);
    Put32(frame, 6, height);
    Put32(frame, 10, width);
    Put32(frame, 14, height);
    Put32(frame, 26, width);
    Put32(frame, 30, height);
    Put16(frame, 34, 1);
    Put16(frame, 36, 1);
    Put16(frame, 38, 1);
    Record(0x0080, frame);
    std::vector<uint8_t> picture = Buffer(kPictureHeaderSize, false);
    // Fits the 16-bit field because WriteRecords accepts no preview larger than kMaxPreviewBytes.
    Put16(picture, kPictureCountAt, static_cast<uint32_t>(m_preview.size()));
    Put16(picture, kPiecesAt, 1);
    // A bitmap is stored as kind 0, the other kind under its own stored number.
    Put16(picture, kPictureKindAt, m_previewKind == kPictureOtherKind ? kStoredKindOther : 0);
    Put16(picture, kPictureWidthAt, width);
    Put16(picture, kPictureHeightAt, height);
    AppendBytes(picture, m_preview.data(), m_preview.size());
    // Also false when an earlier record failed, since Record then writes nothing.
    m_previewWritten = Record(kRecordPicture, picture);
    return m_previewWritten;
}

}  // namespace QVX

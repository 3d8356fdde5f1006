/*
 * Reads the header records of a project file: the file information, the preview picture and the
 * checks around them. The scan walks the framed records and hands out pointers into the caller's
 * buffer, which must outlive them. An information record is then read in one of two ways, a short
 * one for the preview and a full one for loading; both take the fixed words first and the variable
 * items through a cursor that stays stopped after the first item that does not fit. A record cut
 * short thus fills what it can, and defaults cover some of the rest. Picture bytes are finally
 * turned into a thumbnail, with a file header put before a plain bitmap.
 */
#include <QString>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "storage/FileResult.h"
#include "storage/ProducerName.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/ReaderRecords.h"
#include "storage/xml/CAscii85.h"

namespace QVX {

using ywx::CChartFileInfo;

namespace {

constexpr uint16_t kPiecesComplete = 1;
constexpr uint32_t kMaxBitsForTable = 8;
constexpr size_t kTextCountSize = 2;
constexpr size_t kWordSize = 4;

// Reads the items of a record one after another; an item that does not fit ends the reading.
class CRecordCursor {
public:
    // The position never passes the length, so the subtraction in Left cannot wrap. Once an item
    // has failed, Left answers 0 and later items fail too, which lets callers ignore a single
    // result and go on.
    CRecordCursor(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    size_t Left() const { return m_stopped ? 0 : m_length - m_at; }
    bool Skip(size_t count, const uint8_t** at = nullptr)
    {
        if (Left() < count) {
            m_stopped = true;
            return false;
        }
        if (at) {
            *at = m_data + m_at;
        }
        m_at += count;
        return true;
    }
    // On failure the output keeps its old value.
    bool Word(uint32_t& out)
    {
        const uint8_t* at = nullptr;
        if (!Skip(kWordSize, &at)) {
            return false;
        }
        out = ReadU32(at);
        return true;
    }
    // A count n, then n - 1 UTF-16 units; a count of 0 is an empty text of two bytes.
    bool Text(QString& out)
    {
        const uint8_t* at = nullptr;
        if (Left() < kTextCountSize) {
            m_stopped = true;
            return false;
        }
        const uint16_t count = ReadU16(m_data + m_at);
        // The count includes its own two bytes: a count of 5 takes 10 bytes and gives 4 units,
        // while counts 0 and 1 both take 2 bytes and give an empty text.
        const size_t size = count == 0 ? kTextCountSize : kTextCountSize * count;
        if (!Skip(size, &at)) {
            return false;
        }
        const size_t units = count == 0 ? 0 : count - 1U;
        std::vector<char16_t> text(units);
        for (size_t i = 0; i < units; ++i) {
            text[i] = static_cast<char16_t>(ReadU16(at + kTextCountSize + 2 * i));
        }
        out = QString::fromUtf16(text.data(), static_cast<qsizetype>(units));
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_at = 0;
    bool m_stopped = false;
};

// Needs kInfoFixedSize bytes, which both callers check. The flags word at offset 0 is left out
// because each caller takes over different bits of it.
void ReadFixedPart(const uint8_t* data, CChartFileInfo& info)
{
    info.kind = static_cast<int32_t>(ReadU32(data + 4));
    info.version = ReadU32(data + 8);
    info.hierarchyId = static_cast<int32_t>(ReadU32(data + 12));
    info.hierarchyTypeCode = static_cast<int32_t>(ReadU32(data + 16));
    info.sixthWord = static_cast<int32_t>(ReadU32(data + 20));
}

// The view record and the seven texts; false when the record ended before all of them.
bool ReadTexts(CRecordCursor& cursor, CChartFileInfo& info)
{
    // Texts read before the record ends stay in the information; the callers ignore the result and
    // rely on the stopped cursor.
    const uint8_t* view = nullptr;
    if (!cursor.Skip(CChartFileInfo::kViewRecordSize, &view)) {
        return false;
    }
    std::memcpy(info.viewRecord.data(), view, info.viewRecord.size());
    for (QString& text : info.texts) {
        if (!cursor.Text(text)) {
            return false;
        }
    }
    return cursor.Text(info.textA) && cursor.Text(info.textB);
}

// A stored word replaces the flags, while the default is only added to them. The default also
// applies when an earlier text was cut short, as the cursor then yields no word.
void ReadReferenceWord(CRecordCursor& cursor, CChartFileInfo& info)
{
    uint32_t word = 0;
    if (cursor.Word(word)) {
        info.secondFlags = word;
    } else if (info.version > kLastVersionWithoutReferenceWord) {
        info.secondFlags |= kDefaultReferenceWord;
    }
}

// The producer of a file whose information names none, by its version word.
QString ProducerOfVersion(uint32_t version)
{
    // The lowest byte plays no part: 0x111F2 splits into major 1 and minor 0x11, which takes the
    // last name of that branch.
    const uint32_t major = version >> 16;
    const uint32_t minor = (version >> 8) & 0xFF;
    if (major == 1) {
        if (minor == 0x01) {
            return QStringLiteral("Quorvin 5.0");
        }
        return minor == 0x10 ? QStringLiteral("Quorvin 5.1") : QStringLiteral("Quorvin 5.1.5");
    }
    if (major == 6) {
        switch (minor) {
            case 0:
                return QStringLiteral("Quorvin 6.0");
            case 1:
                return QStringLiteral("Quorvin 6.01");
            case 2:
                return QStringLiteral("Quorvin 6.02");
            default:
                return QStringLiteral("Quorvin 6.03");
        }
    }
    return QStringLiteral("Quorvin Unknown");
}

}  // namespace

bool CheckHeaderRecord(const uint8_t* data, size_t length, std::initializer_list<uint16_t> kinds,
                       bool checkKind)
{
    const size_t needed = checkKind ? 4 : 2;
    // The stated size may be smaller than the record but not larger. With the kind check on, an
    // empty list of kinds matches nothing.
    if (!data || length < needed || ReadU16(data) > length) {
        return false;
    }
    if (!checkKind) {
        return true;
    }
    const uint16_t kind = ReadU16(data + 2);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Sets only the members below; texts, second flags and extra text keep what they held.
void ResetToOldestInfo(CChartFileInfo& info)
{
    info.flags = kOldestInfoFlags;
    info.kind = kOldestInfoKind;
    info.version = kOldestVersionCode;
    info.hierarchyId = -1;
    info.hierarchyTypeCode = -1;
    info.sixthWord = -1;
    info.thumbnail.Clear();
    info.producerName = QStringLiteral("Quorvin 4SE(or previous)");
}

// The caller must supply the whole 40-byte header. With no stated colours, 8 bits give 256 entries
// and 24 bits give 0; 16 bits with bit fields give 3 masks plus the stated colours. The sum is 64
// bits wide, so a huge stated count cannot wrap.
uint64_t ColourTableEntries(const uint8_t* header)
{
    const uint32_t bits = ReadU16(header + kBitCountAt);
    const uint32_t compression = ReadU32(header + kCompressionAt);
    const uint32_t used = ReadU32(header + kUsedColoursAt);
    uint64_t entries = 0;
    if ((bits == 1 || bits == 4 || bits == kMaxBitsForTable) && used == 0) {
        entries = uint64_t{1} << bits;
    } else if (compression == kCompressionBitFields && (bits == 16 || bits == 32)) {
        entries = kBitFieldMasks;
    }
    return entries + used;
}

// Success does not mean that something was found: the pointers stay null when no usable record
// turns up, so callers must test them. After a framing error the scan may already hold an
// information record.
int ScanForFileInfo(const uint8_t* data, size_t size, SInfoScan& scan)
{
    scan = SInfoScan();
    size_t pos = kSignatureSize;
    while (pos < size) {
        if (size - pos < kMarkSize) {
            return ywx::kFileBadFraming;
        }
        const uint16_t tag = ReadU16(data + pos);
        // A mark has no length and no body, so only its own bytes are passed over.
        if (tag & kTagMarkBit) {
            pos += kMarkSize;
            continue;
        }
        if (size - pos < kRecordHeaderSize) {
            return ywx::kFileBadFraming;
        }
        const size_t length = ReadU16(data + pos + 2);
        // Compared with what is left rather than by adding to the position, and done before the
        // record is touched, so the pointers handed out cover whole records.
        if (size - pos - kRecordHeaderSize < length) {
            return ywx::kFileBadFraming;
        }
        const uint8_t* record = data + pos + kRecordHeaderSize;
        pos += kRecordHeaderSize + length;
        if (tag == kRecordFileInfo) {
            if (length < kInfoFixedSize) {
                break;
            }
            scan.info = record;
            scan.infoLength = length;
            // Without this flag no picture is expected and the walk can end here.
            if (!(ReadU32(record) & CChartFileInfo::kFlagPreviewFollows)) {
                break;
            }
        } else if (tag == kRecordPicture && scan.info && length >= kPictureHeaderSize &&
                   length == ReadU16(record + kPictureCountAt) + kPictureHeaderSize) {
            // Kept even when it is one of several pieces; the walk then goes on, and a later
            // matching picture record takes its place.
            scan.picture = record;
            if (ReadU16(record + kPiecesAt) == kPiecesComplete) {
                break;
            }
        }
    }
    return ywx::kFileOk;
}

bool ReadInfoRecordForPreview(const uint8_t* data, size_t length, CChartFileInfo& info)
{
    if (!data || length < kInfoFixedSize) {
        return false;
    }
    // Only the protection bit is taken over, and it is added to the flags already set.
    info.flags |= ReadU32(data) & CChartFileInfo::kFlagProtected;
    ReadFixedPart(data, info);
    CRecordCursor cursor(data + kInfoFixedSize, length - kInfoFixedSize);
    ReadTexts(cursor, info);
    ReadReferenceWord(cursor, info);
    // The name is optional here: when it is missing or cut short, the producer name stays as it
    // was, with no fallback to the version.
    if (cursor.Left() >= kWordSize) {
        cursor.Text(info.producerName);
    }
    return true;
}

void ReadInfoRecordForLoad(const uint8_t* data, size_t length, CChartFileInfo& info)
{
    // A missing or short record changes nothing, so the values set before the call remain in
    // force.
    if (!data || length < kInfoFixedSize) {
        return;
    }
    info.flags |= ReadU32(data) & kInfoRecordFlags;
    ReadFixedPart(data, info);
    CRecordCursor cursor(data + kInfoFixedSize, length - kInfoFixedSize);
    ReadTexts(cursor, info);
    ReadReferenceWord(cursor, info);
    // The version stands in only when the name cannot be read. A stored empty name counts as read
    // and stays empty.
    if (cursor.Left() < kTextCountSize || !cursor.Text(info.producerName)) {
        info.producerName = ProducerOfVersion(info.version);
        return;
    }
    uint32_t count = 0;
    // The count is in bytes of encoded text, not in characters of the result.
    if (!cursor.Word(count) || count == 0) {
        return;
    }
    const uint8_t* text = nullptr;
    // The extra text stays inside the record.
    if (!cursor.Skip(count, &text)) {
        return;
    }
    const QByteArray bytes = QV4::CAscii85::Decode(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(count)));
    // Two decoded bytes make one UTF-16 unit and an odd last byte is dropped: 7 bytes give 3
    // units.
    const auto units = static_cast<size_t>(bytes.size()) / 2;
    std::vector<char16_t> extra(units);
    for (size_t i = 0; i < units; ++i) {
        extra[i] = static_cast<char16_t>(
            ReadU16(reinterpret_cast<const uint8_t*>(bytes.constData()) + 2 * i));
    }
    info.extraText = QString::fromUtf16(extra.data(), static_cast<qsizetype>(units));
}

void BuildThumbnail(int storedKind, int width, int height, const uint8_t* bytes, size_t count,
                    ywx::CThumbnail& out)
{
    // Cleared first, so that each early return leaves an empty thumbnail and not the previous
    // picture.
    out.Clear();
    if (!bytes && count > 0) {
        return;
    }
    // Only a bitmap that starts with the 40-byte header gets a file header; the size test comes
    // first because the next read needs those bytes.
    if (storedKind == kStoredKindBitmap && count >= kBitmapInfoHeaderSize &&
        ReadU32(bytes) == kBitmapInfoHeaderSize) {
        // Distance from the file's start to the pixels: an 8-bit bitmap with no stated colours
        // gives 14 + 40 + 4 * 256 = 1078.
        const uint64_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize +
                                kColourEntrySize * ColourTableEntries(bytes);
        std::vector<uint8_t> file(kBitmapFileHeaderSize + count);
        file[0] = 'B';
        file[1] = 'M';
        PutU32(file.data() + 2, static_cast<uint32_t>(file.size()));
        // Capped because a large stated colour count, times four, can exceed the 32-bit field.
        // Bytes 6 to 9 of the header stay zero from the vector's construction.
        PutU32(file.data() + 10, static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX)));
        std::memcpy(file.data() + kBitmapFileHeaderSize, bytes, count);
        // Taken before the call, since the order in which arguments are evaluated is not fixed and
        // the vector is moved in the same call.
        const int size = static_cast<int>(file.size());
        out.Set(kPictureBitmapFile, width, height, size, std::move(file));
        return;
    }
    // Bitmaps with any other header are passed on unchanged; an unknown stored kind leaves the
    // thumbnail empty.
    const int kind = storedKind == kStoredKindBitmap  ? kPictureAsStored
                     : storedKind == kStoredKindOther ? kPictureOtherKind
                                                      : kPictureNone;
    if (kind == kPictureNone) {
        return;
    }
    out.Set(kind, width, height, static_cast<int>(count),
            std::vector<uint8_t>(bytes, bytes + count));
}

}  // namespace QVX

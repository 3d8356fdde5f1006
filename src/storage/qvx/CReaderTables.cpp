/*
 * Gathers the font and fill tables during pass 0 and keeps them in the state behind m_older; in
 * other passes both readers return at once. ReadFontGroup merges a font's face and charset, which
 * come in separate records, into one entry. ReadFillGroup steps through currentFill and
 * currentFillHasId: a size record opens an entry, the first piece names its id, and later pieces
 * append bytes. A record too short for its fields ends the read with a CReadError.
 */
#include <QString>
#include <memory>

#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"

namespace QVX {

namespace {

constexpr uint16_t kRecordFontFace = 0x25;
constexpr uint16_t kRecordFontCharset = 0x9C;
constexpr uint16_t kRecordFillPiece = 0xA3;
constexpr uint16_t kRecordFillSize = 0xA4;
constexpr uint16_t kGroupFillEntry = 0x4020;
constexpr size_t kFontIdSize = 2;
constexpr size_t kFontCharsetRecord = 4;
constexpr size_t kCharsetAt = 2;
constexpr size_t kWordSize = 4;
// The announced size counts its own word.
constexpr uint32_t kFillSizeWord = 4;

void Reject()
{
    throw CReader::CReadError{ywx::kFileBadFraming};
}

}  // namespace

// Zero masks mean that no field counts as set until a record supplies it.
COlderState::COlderState()
    : defaultText(new TextStyleProp),
      textAccumulator(new TextStyleProp),
      shadowAccumulator(new TextShadowProp)
{
    textAccumulator->mask = 0;
    shadowAccumulator->mask = 0;
    defaultText->mask = 0;
}

void CReader::ReadFontGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass != 0) {
        return;
    }
    COlderState& s = *m_older;
    if (tag == kRecordFontFace) {
        if (length < kFontIdSize) {
            Reject();
        }
        // Indexing creates a missing entry, so the face and charset records of an id may come in
        // either order.
        SOlderFont& font = s.fonts[ReadU16(data)];
        font.face =
            NarrowToWideText(QByteArrayView(reinterpret_cast<const char*>(data + kFontIdSize),
                                            static_cast<qsizetype>(length - kFontIdSize)));
    } else if (tag == kRecordFontCharset) {
        if (length < kFontCharsetRecord) {
            Reject();
        }
        s.fonts[ReadU16(data)].charset = data[kCharsetAt];
    }
}

void CReader::ReadFillGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass != 0) {
        return;
    }
    COlderState& s = *m_older;
    // A fill that already has its id stays alive in fills; this drops the current reference to it.
    const auto dropUnnamed = [&s] {
        s.currentFill.reset();
        s.currentFillHasId = false;
    };
    if (tag == kGroupLenient || tag == CloseMarkOf(kGroupLenient)) {
        dropUnnamed();
        return;
    }
    if ((tag != kRecordFillSize && tag != kRecordFillPiece) ||
        InnermostGroup() != kGroupFillEntry) {
        return;
    }
    if (tag == kRecordFillSize) {
        if (length < kWordSize) {
            Reject();
        }
        dropUnnamed();
        // With 100 bytes left, an announced 104 makes an entry of 100, while 105 or 3 gets
        // kMaxSize + 1.
        const uint32_t announced = ReadU32(data);
        // A size below its own word, or one the rest of the file cannot deliver, keeps no bytes:
        // the fill decodes as incomplete.
        const bool possible =
            announced >= kFillSizeWord && announced - kFillSizeWord <= BytesLeftFrom(data + length);
        s.currentFill = std::make_shared<FillEntry>(possible ? announced - kFillSizeWord
                                                             : FillEntry::kMaxSize + 1);
        return;
    }
    if (!s.currentFill) {
        // A piece with no announced entry to fill.
        Reject();
    }
    if (!s.currentFillHasId) {
        if (length < kWordSize) {
            Reject();
        }
        // The first piece starts with the id, so a piece of 10 bytes brings 6 bytes of fill data.
        const uint32_t id = ReadU32(data);
        s.fills[id] = s.currentFill;  // the later fill of an id wins
        s.currentFillHasId = true;
        s.currentFill->StartFilling();
        if (length > kWordSize) {
            s.currentFill->Append(data + kWordSize, length - kWordSize);
        }
        return;
    }
    if (length == 0) {
        Reject();
    }
    s.currentFill->Append(data, length);
}

}  // namespace QVX

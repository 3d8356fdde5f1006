/*
 * Converts a background fill to and from a binary block of little-endian words, counted texts and
 * optional picture items. On the way out, BuildFillBlock has DescribeFill reduce the fill to a
 * FillDescriptor and then serializes it. On the way in, a FillEntry gathers pieces up to an
 * announced size, and its first Decoded call runs DecodeFill, which parses the block and rebuilds
 * the fill. ParseFillBlock and BuildFillBlock must keep the same field order. A block that is
 * incomplete or cannot be parsed becomes a plain white fill, so decoding reports no error.
 */
#include "storage/qvx/FillBlock.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>

#include "core/CProject.h"
#include "styles/CPictureUrl.h"
#include "styles/IPUPicture.h"
#include "styles/Win32Values.h"

namespace QVX {

using BV = ywx::CBackgroundValue;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kColourBits = 0xFFFFFF;
// Colours occupy the low 24 bits of a word. Writing masks the high byte away, while reading takes
// a set high byte as a sign that the colour is unusable and substitutes another one.
constexpr uint32_t kHighByte = 0xFF000000;
constexpr int kGradientStyleStep = 0x100;
constexpr uint32_t kLastGradientStyle = 5;
constexpr uint32_t kItemPictureFile = 1;
constexpr uint32_t kItemBitmap = 0;
constexpr uint8_t kLongText = 255;
constexpr uint16_t kInvalidTextLength = 0xFFFE;
constexpr uint16_t kLongerText = 0xFFFF;
constexpr int32_t kFormatBitmapFile = 1;
constexpr int32_t kFormatJpeg = 4;
constexpr int32_t kPathKindFile = 1;
// A picture file a fill names is read only up to this size.
constexpr qint64 kMaxNamedFileSize = qint64{256} << 20;
constexpr uint32_t kBitmapHeader = 40;
constexpr uint32_t kBitmapFileHeader = 14;

// Shifting byte by byte fixes the order whatever the host is: 0x0A0B0C0D is stored as 0D 0C 0B 0A.
void PutWord(QByteArray& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Reduces a gradient style to the small code kept in the block; DecodeFill multiplies it by
// kGradientStyleStep to get back, so code 3 becomes 0x300. Styles not listed are stored as 0.
uint32_t StyleCodeOf(int32_t gradStyle)
{
    switch (gradStyle) {
        case BV::kGradientVertical:
            return 1;
        case BV::kGradientDiagonalUp:
            return 2;
        case BV::kGradientDiagonalDown:
            return 3;
        case BV::kGradientFromCorner:
            return 4;
        case BV::kGradientFromCenter:
            return 5;
        default:
            return 0;
    }
}

// Reads the block from front to back; every read fails once the bytes run out.
class CBlockCursor {
public:
    CBlockCursor(const uint8_t* bytes, size_t count) : m_bytes(bytes), m_count(count) {}
    bool Word(uint32_t& out)
    {
        if (!Has(4)) {
            return false;
        }
        const uint8_t* p = m_bytes + m_at;
        out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        m_at += 4;
        return true;
    }
    // Hands out a pointer into the block itself, not a copy, so it is valid only as long as the
    // block's bytes are. On failure neither the position nor out changes.
    bool Bytes(uint64_t count, const uint8_t*& out)
    {
        if (!Has(count)) {
            return false;
        }
        out = m_bytes + m_at;
        m_at += static_cast<size_t>(count);
        return true;
    }
    // The length takes one, three or seven bytes. A first byte below 255 is the length itself; 255
    // announces a 16-bit length, and 0xFFFF there announces a 32-bit one. For example, FF 2C 01
    // introduces 300 bytes of text, while a single 00 is an empty text. The 16-bit value 0xFFFE is
    // refused.
    bool CountedText(QByteArray& out)
    {
        const uint8_t* p = nullptr;
        if (!Bytes(1, p)) {
            return false;
        }
        uint64_t length = *p;
        if (length == kLongText) {
            if (!Bytes(2, p)) {
                return false;
            }
            length = static_cast<uint16_t>(p[0] | (p[1] << 8));
            if (length == kInvalidTextLength) {
                return false;
            }
            if (length == kLongerText) {
                uint32_t wide = 0;
                if (!Word(wide)) {
                    return false;
                }
                length = wide;
            }
        }
        if (!Bytes(length, p)) {
            return false;
        }
        out = QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(length));
        return true;
    }

private:
    // Compares with the bytes left instead of adding to m_at, so a huge count cannot wrap around.
    // The subtraction holds because m_at never passes m_count.
    bool Has(uint64_t count) const { return count <= m_count - m_at; }

    const uint8_t* m_bytes;
    size_t m_count;
    size_t m_at = 0;
};

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A stored bitmap without file header, checked within its bytes, as a bitmap file.
bool BitmapAsFile(const uint8_t* dib, uint64_t count, QByteArray& file)
{
    if (count < kBitmapHeader || Le32(dib) != kBitmapHeader) {
        return false;
    }
    const auto width = static_cast<int32_t>(Le32(dib + 4));
    const auto height = static_cast<int32_t>(Le32(dib + 8));
    const uint16_t bitCount = static_cast<uint16_t>(dib[14] | (dib[15] << 8));
    const uint32_t compression = Le32(dib + 16);
    const uint32_t imageSize = Le32(dib + 20);
    const uint32_t usedColours = Le32(dib + 32);
    // Three colour masks of four bytes each follow the header when compression is 3. Otherwise a
    // palette of four-byte entries may follow, and a used-colour count of zero at 1, 4 or 8 bits
    // means the full palette, such as 256 entries for 8 bits.
    uint64_t masks = 0;
    uint64_t colours = usedColours;
    if (compression == 3) {
        if (bitCount != 16 && bitCount != 32) {
            return false;
        }
        masks = 12;
    } else if ((bitCount == 1 || bitCount == 4 || bitCount == 8) && usedColours == 0) {
        colours = uint64_t{1} << bitCount;
    }
    uint64_t bits = 0;
    if (compression == 1 || compression == 2) {
        // The size of run-length compressed pixels cannot be worked out from the dimensions, so
        // the header has to state it.
        if (imageSize == 0) {
            return false;
        }
        bits = imageSize;
    } else {
        // A negative height marks rows stored from top to bottom, so only the magnitude counts for
        // the size. Widening before the negation keeps the smallest 32-bit value from overflowing.
        const uint64_t w = width < 0 ? -static_cast<int64_t>(width) : width;
        const uint64_t h = height < 0 ? -static_cast<int64_t>(height) : height;
        // Rows are padded to whole 32-bit units. A row 3 pixels wide at 24 bits has 72 bits, (72 +
        // 31) / 32 gives 3 units, and so it takes 12 bytes.
        bits = ((uint64_t{bitCount} * w + 31) / 32) * 4 * h;
        if (imageSize != 0 && imageSize != bits) {
            return false;
        }
    }
    // Distance from the header to the pixels: 40 + 256 * 4 = 1064 for an uncompressed 8-bit bitmap
    // with a full palette. The file header's 14 bytes are added when the offset is written, which
    // makes 1078.
    const uint64_t offset = kBitmapHeader + masks + colours * 4;
    // The offset is compared with count before count - offset is formed, as that difference would
    // wrap otherwise. Bytes left over after the pixels are accepted and copied along.
    if (colours > count || offset > count || bits > count - offset) {
        return false;
    }
    const uint64_t fileSize = kBitmapFileHeader + count;
    if (fileSize > UINT32_MAX) {
        return false;
    }
    file.clear();
    file.append('B');
    file.append('M');
    PutWord(file, static_cast<uint32_t>(fileSize));
    PutWord(file, 0);
    PutWord(file, static_cast<uint32_t>(kBitmapFileHeader + offset));
    file.append(reinterpret_cast<const char*>(dib), static_cast<qsizetype>(count));
    return true;
}

// An absent item is a success that leaves out unset; false means the block is damaged, and
// ParseFillBlock then gives up the whole block. A stored bitmap gets a file header here, so item
// bytes are a complete file image in that case too.
bool ReadItem(CBlockCursor& cursor, std::optional<FillDescriptor::SItem>& out)
{
    uint32_t present = 0;
    if (!cursor.Word(present)) {
        return false;
    }
    if (present == 0) {
        return true;
    }
    uint32_t kind = 0;
    uint32_t count = 0;
    const uint8_t* bytes = nullptr;
    if (!cursor.Word(kind) || (kind != kItemPictureFile && kind != kItemBitmap) ||
        !cursor.Word(count) || !cursor.Bytes(count, bytes)) {
        return false;
    }
    FillDescriptor::SItem item;
    if (kind == kItemPictureFile) {
        item.bytes = QByteArray(reinterpret_cast<const char*>(bytes), count);
    } else {
        if (!BitmapAsFile(bytes, count, item.bytes)) {
            return false;
        }
        item.fromBitmap = true;
    }
    out = std::move(item);
    return true;
}

void WriteItem(QByteArray& out, const std::optional<FillDescriptor::SItem>& item)
{
    // A missing item and an empty one are written alike, as a single zero word, which ReadItem
    // reads back as no item.
    if (!item || item->bytes.isEmpty()) {
        PutWord(out, 0);
        return;
    }
    PutWord(out, 1);
    PutWord(out, kItemPictureFile);
    PutWord(out, static_cast<uint32_t>(item->bytes.size()));
    out.append(item->bytes);
}

void PlainWhite(BV& out)
{
    out = BV();
    out.kind = BV::kSimpleColor;
    out.flags = 0;
    out.color = kWhite;
}

QString FileNamePart(const QByteArray& stored)
{
    // Backslashes are turned into slashes first because QFileInfo does not split on them on every
    // platform: C:\pics\sky.jpg has to yield sky.jpg.
    const QString name = QString::fromLatin1(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

// A picture of the project from an item's bytes, or from the file the block names.
ywx::XPtr<ywx::XObj> MakeFillPicture(const std::optional<FillDescriptor::SItem>& item,
                                     const QByteArray& storedName, const SFillContext& context)
{
    ywx::XPtr<ywxpu::IPUPicture> store;
    if (!context.project || !context.project->GetPictureStore(&store) || !store) {
        return nullptr;
    }
    ywx::XPtr<ywx::CPictureUrl> picture;
    // Embedded bytes take precedence, and the stored name then serves only as a label without its
    // folders. The file is looked up only when there are no bytes. Success is judged by whether
    // the store filled in picture; null makes DecodeFill fall back to a plain colour.
    if (item && !item->bytes.isEmpty()) {
        store->CreateEmbedded(&picture, item->fromBitmap ? kFormatBitmapFile : kFormatJpeg,
                              static_cast<int32_t>(item->bytes.size()), item->bytes.constData(),
                              FileNamePart(storedName));
    } else if (!storedName.isEmpty()) {
        // Only a regular file of bounded size, found beside the chart when the name is relative.
        const QString name =
            QString::fromLatin1(storedName).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo file(QDir(context.folder), name);
        if (file.exists() && file.isFile() && file.size() <= kMaxNamedFileSize &&
            file.isReadable()) {
            store->CreateFromPath(&picture, file.absoluteFilePath(), kPathKindFile);
        }
    }
    return picture ? ywx::XPtr<ywx::XObj>(picture.Get()) : nullptr;
}

}  // namespace

bool SaveFillPictureAsJpeg(const BV& background, QByteArray& jpeg)
{
    jpeg.clear();
    auto* picture = dynamic_cast<ywx::CPictureUrl*>(background.picture.Get());
    QByteArray bytes;
    if (!picture || !picture->ReadBytes(bytes) || bytes.isEmpty()) {
        return false;
    }
    // JPEG data is passed on unchanged, which avoids the loss of a second encoding. Other formats
    // are decoded by QImage and encoded again.
    if (picture->formatCode == kFormatJpeg) {
        jpeg = bytes;
        return true;
    }
    const QImage image = QImage::fromData(bytes);
    QBuffer buffer(&jpeg);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG")) {
        // The buffer writes straight into jpeg, so a save that fails midway may leave part of a
        // picture there.
        jpeg.clear();
        return false;
    }
    return !jpeg.isEmpty();
}

// Picture bytes come from the saver, which is asked only for textures and pictures. Without a
// saver, or when it fails, the descriptor keeps its kind but has no item. As BuildFillBlock writes
// no names either, such a block reads back as a plain fill in backColour.
FillDescriptor DescribeFill(const BV& background, FillPictureSaver saver)
{
    using D = FillDescriptor;
    D d;
    d.words[D::kGradColour2] = kWhite;
    d.keepsRatio = 1;
    const uint32_t aligned = background.flags != 0 ? 1 : 0;
    switch (background.kind) {
        case BV::kSimpleColor:
            d.words[D::kKind] = D::kKindPlain;
            d.words[D::kColour] = background.color & kColourBits;
            break;
        case BV::kGradient:
            d.words[D::kKind] = D::kKindGradient;
            d.words[D::kAligned] = aligned;
            d.words[D::kColour] = kWhite;
            d.words[D::kGradColour1] = background.color & kColourBits;
            d.words[D::kGradColour2] = background.gradColor2 & kColourBits;
            d.words[D::kGradDouble] = background.gradType != 0 ? 1 : 0;
            d.words[D::kGradStyle] = StyleCodeOf(background.gradStyle);
            d.words[D::kGradVariation] = background.gradVar;
            d.backColour = kWhite;
            break;
        case BV::kTexture:
        case BV::kPicture: {
            const bool texture = background.kind == BV::kTexture;
            d.words[D::kKind] = texture ? D::kKindTexture : D::kKindPicture;
            d.words[D::kAligned] = aligned;
            d.words[D::kColour] = kWhite;
            d.backColour = background.color & kColourBits;
            if (!texture) {
                // The stored value is the reverse of what the field name suggests: 0 stands for a
                // kept aspect ratio, and DecodeFill tests for 0 accordingly. Textures leave it at
                // 1.
                d.keepsRatio = (background.placement & BV::kPlacementKeepAspect) ? 0 : 1;
            }
            QByteArray jpeg;
            if (background.picture && saver && saver(background, jpeg) && !jpeg.isEmpty()) {
                (texture ? d.texture : d.picture) = D::SItem{jpeg, false};
            }
            break;
        }
        default:
            d.words[D::kKind] = D::kKindPlain;
            // A kind without a form of its own is stored as plain with kNoColor, which DecodeFill
            // turns into kNone.
            d.words[D::kColour] = ywx::kNoColor;
            break;
    }
    return d;
}

QByteArray BuildFillBlock(const BV& background, FillPictureSaver saver)
{
    const FillDescriptor d = DescribeFill(background, saver);
    QByteArray out;
    for (uint32_t word : d.words) {
        PutWord(out, word);
    }
    // This writer names no files.
    out.append('\0');
    out.append('\0');
    PutWord(out, d.keepsRatio);
    PutWord(out, d.backColour);
    // The items go picture first, whereas the names go texture first; ParseFillBlock relies on
    // both orders.
    WriteItem(out, d.picture);
    WriteItem(out, d.texture);
    return out;
}

// All or nothing: a single field that cannot be read discards the whole descriptor. Bytes
// remaining after the last item are not looked at.
std::optional<FillDescriptor> ParseFillBlock(const uint8_t* bytes, size_t count)
{
    if (!bytes) {
        return std::nullopt;
    }
    FillDescriptor d;
    CBlockCursor cursor(bytes, count);
    for (uint32_t& word : d.words) {
        if (!cursor.Word(word)) {
            return std::nullopt;
        }
    }
    if (!cursor.CountedText(d.textureName) || !cursor.CountedText(d.pictureName) ||
        !cursor.Word(d.keepsRatio) || !cursor.Word(d.backColour) || !ReadItem(cursor, d.picture) ||
        !ReadItem(cursor, d.texture)) {
        return std::nullopt;
    }
    return d;
}

void DecodeFill(const uint8_t* bytes, size_t count, bool complete, const SFillContext& context,
                BV& out)
{
    using D = FillDescriptor;
    std::optional<D> parsed;
    if (complete) {
        parsed = ParseFillBlock(bytes, count);
    }
    // Besides unreadable blocks, this refuses a nonzero first word and kinds above kKindPicture.
    // The kinds that pass and have no case of their own below are handled as pictures.
    if (!parsed || parsed->words[D::kFirst] != 0 || parsed->words[D::kKind] > D::kKindPicture) {
        PlainWhite(out);
    } else {
        const D& d = *parsed;
        out = BV();
        const uint32_t flags = d.words[D::kAligned] != 0 ? uint32_t{BV::kFlagBoxAligned} : 0U;
        switch (d.words[D::kKind]) {
            case D::kKindPlain: {
                const uint32_t colour = d.words[D::kColour];
                // Tested ahead of the high-byte check, so that "no colour" gives an empty fill and
                // is not replaced by white.
                if (colour == ywx::kNoColor) {
                    out.kind = BV::kNone;
                    out.color = colour;
                } else {
                    out.kind = BV::kSimpleColor;
                    out.color = (colour & kHighByte) == 0 ? colour : kWhite;
                }
                out.flags = 0;
                break;
            }
            case D::kKindGradient: {
                out.kind = BV::kGradient;
                out.flags = flags;
                const uint32_t style = d.words[D::kGradStyle];
                out.gradStyle = style <= kLastGradientStyle
                                    ? static_cast<int32_t>(style) * kGradientStyleStep
                                    : BV::kGradientHorizontal;
                out.gradType =
                    d.words[D::kGradDouble] == 1 ? BV::kGradientDouble : BV::kGradientSingle;
                const uint32_t first = d.words[D::kGradColour1];
                const uint32_t second = d.words[D::kGradColour2];
                out.color = (first & kHighByte) == 0 ? first : 0;
                // An unusable second colour becomes the complement of the first, which keeps the
                // two ends distinct: 0x112233 gives 0xEEDDCC. An unusable first colour has already
                // become 0 by then, so its complement is white.
                out.gradColor2 = (second & kHighByte) == 0 ? second : (~out.color & kColourBits);
                out.gradVar = static_cast<uint8_t>(d.words[D::kGradVariation] & 0xFF);
                break;
            }
            default: {
                const bool texture = d.words[D::kKind] == D::kKindTexture;
                const uint32_t colour = (d.backColour & kHighByte) == 0 ? d.backColour : kWhite;
                ywx::XPtr<ywx::XObj> picture =
                    MakeFillPicture(texture ? d.texture : d.picture,
                                    texture ? d.textureName : d.pictureName, context);
                // Set before the picture is checked, because a fill whose picture cannot be made
                // is still shown as plain in this colour.
                out.color = colour;
                if (!picture) {
                    out.kind = BV::kSimpleColor;
                    out.flags = 0;
                    break;
                }
                out.kind = texture ? BV::kTexture : BV::kPicture;
                out.flags = flags;
                out.size = ywx::CSizeD{};
                out.placement = BV::kPlacementCenter;
                if (texture) {
                    out.placement |= BV::kPlacementTile;
                } else if (d.keepsRatio == 0) {
                    out.placement |= BV::kPlacementKeepAspect;
                }
                out.picture = picture;
                break;
            }
        }
    }
    // Applies to every outcome above that has no picture, including plain fills, gradients and the
    // white fallback.
    if (!out.picture && context.project) {
        out.picture = context.project->GetDefaultPicture();
    }
}

FillEntry::FillEntry(uint64_t size) : m_size(size)
{
    // An announced size above the limit drops the entry at once, so Append stores nothing and
    // Decoded yields the white fallback.
    if (size > kMaxSize) {
        m_dropped = true;
    }
}

void FillEntry::Append(const uint8_t* bytes, size_t count)
{
    if (m_dropped || m_decoded) {
        return;
    }
    // m_filled never exceeds m_size, so the difference cannot wrap. With 100 bytes announced and
    // 60 present, a piece of 50 is not cut to 40 but drops the entry and frees what was gathered.
    if (count > m_size - m_filled) {
        // Pieces past the announced size: the whole block is lost.
        m_dropped = true;
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        m_size = 0;
        m_filled = 0;
        return;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    m_filled += count;
}

// Decodes on the first call and keeps the result, so only that call's context matters and pieces
// appended later are ignored. It should therefore be called after the last Append; a block still
// short of its announced size decodes to white for good. The raw bytes are freed afterwards, and
// the returned reference lives as long as the entry.
const BV& FillEntry::Decoded(const SFillContext& context)
{
    if (!m_decoded) {
        const bool complete = !m_dropped && m_filled == m_size;
        DecodeFill(m_bytes.data(), m_bytes.size(), complete, context, m_value);
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        m_decoded = true;
    }
    return m_value;
}

}  // namespace QVX

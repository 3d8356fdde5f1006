/*
 * Covers pictures and fills: ChCqvFileInfo keeps a picture's address or its bytes,
 * ChCqvBackgroundInfo a fill, and ChCqvPhotoInfo the placement and size of a picture. A background
 * takes the reference to its texture or picture file in the constructor, so the file record needs
 * its id first. In each class ExactHash and SameValues have to agree, or a list would keep equal
 * records twice. Embedded bytes are fetched once, at construction, and encoded only when Write
 * runs.
 */
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvBackgroundInfo.h"
#include "storage/xml/infos/ChCqvFileInfo.h"
#include "storage/xml/infos/ChCqvPhotoInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "styles/CBackgroundValue.h"
#include "styles/CPictureStyle.h"
#include "styles/CQvImageStyle.h"
#include "util/IQvImage.h"

namespace QV4_WRITE {

namespace {

using ywx::CBackgroundValue;

// Characters of encoded picture data per line of the CDATA section.
constexpr qsizetype kPictureLine = 80;
// Bit 8 of a picture's mode word: stretched, without keeping the aspect ratio.
constexpr uint32_t kStretchBit = 0x100;
// Covers bits 8 to 14 of the gradient style word. The double bit is bit 15, just above them, and
// is tested in the gradient type word instead.
constexpr uint32_t kGradDirectionMask = 0x7F00;
constexpr int32_t kGradDoubleBit = 0x8000;

constexpr SInfoWord kFormatWords[] = {
    {ChCqvFileInfo::kFormatBmp, u"bmp"},
    {ChCqvFileInfo::kFormatJpeg, u"jpeg"},
    {ChCqvFileInfo::kFormatWmf, u"wmf"},
};

constexpr SInfoWord kBackgroundWords[] = {
    {ChCqvBackgroundInfo::kSimple, u"simple"},
    {ChCqvBackgroundInfo::kGradient, u"gradient"},
    {ChCqvBackgroundInfo::kTexture, u"texture"},
    {ChCqvBackgroundInfo::kPicture, u"picture"},
};

// Horizontal has no row: Write passes it as the fallback, so a direction without a row is written
// as horizontal.
constexpr SInfoWord kGradientWords[] = {
    {CBackgroundValue::kGradientVertical, u"vertical"},
    {CBackgroundValue::kGradientDiagonalUp, u"diagonal_up"},
    {CBackgroundValue::kGradientDiagonalDown, u"diagonal_down"},
    {CBackgroundValue::kGradientFromCorner, u"from_corner"},
    {CBackgroundValue::kGradientFromCenter, u"from_center"},
};

// Formats a kept picture may be written in as they are; others go out as BMP.
bool KeepsOwnFormat(int32_t format)
{
    // The unknown format counts as kept too, so the picture is then asked to save itself under
    // that code and is not turned into a BMP.
    return format == ChCqvFileInfo::kFormatUnknown || format == ChCqvFileInfo::kFormatBmp ||
           format == ChCqvFileInfo::kFormatJpeg || format == ChCqvFileInfo::kFormatWmf;
}

// ASCII case folding of A to Z only, as addresses are compared.
char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Folding replaces one character by one, so addresses of different length cannot be equal and the
// loop may index both strings with i.
bool SameAddress(const QString& a, const QString& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode())) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Translates group by group: a group is copied only if the image style has its mask bit, and the
// matching bit is then set in the result. Groups that are absent stay unset, so a reader of the
// placement can tell them from real values.
ywx::CPictureStyle PlacementFromImageStyle(const ywx::CQvImageStyle& image)
{
    using ywx::CPictureStyle;
    using ywx::CQvImageStyle;
    CPictureStyle placement(0);
    if ((image.mask & CQvImageStyle::kMaskPlacement) != 0) {
        const bool standard = image.sizeMode == CQvImageStyle::kSizeStandard;
        placement.SetAutoSize(standard);
        // The target size has two meanings, told apart by the auto size switch: scale factors at
        // standard size, otherwise the extent of the frame. A frame from 10 to 110 across and 20
        // to 70 down gives 100 by 50.
        placement.targetSize = standard ? ywx::CPairD{image.scaleX, image.scaleY}
                                        : ywx::CPairD{image.frame.right - image.frame.left,
                                                      image.frame.bottom - image.frame.top};
        placement.mask |= CPictureStyle::kMaskAutoSize | CPictureStyle::kMaskTargetSize;
    }
    if ((image.mask & CQvImageStyle::kMaskImageSwitch1) != 0) {
        // The sense is reversed: a switch of 0 turns the option on, here and for the second switch
        // below.
        placement.SetNoAspectRatio(image.imageSwitch1 == 0);
        placement.mask |= CPictureStyle::kMaskNoAspectRatio;
    }
    if ((image.mask & CQvImageStyle::kMaskImageSwitch2) != 0) {
        placement.SetOption800(image.imageSwitch2 == 0);
        placement.mask |= CPictureStyle::kMaskOption800;
    }
    if ((image.mask & CQvImageStyle::kMaskAlign) != 0) {
        placement.SetAlign(image.align);
        placement.mask |= CPictureStyle::kMaskAlign;
    }
    if ((image.mask & CQvImageStyle::kMaskBackground) != 0) {
        placement.pictureWord = image.background.color;
        placement.mask |= CPictureStyle::kMaskPictureWord;
    }
    return placement;
}

// The mask keeps only the two alignment bits, so other placement bits do not split records: a
// placement of 10 is reduced to 2, which AlignWord writes as "right". Without a picture no size is
// asked for.
ChCqvPhotoInfo::ChCqvPhotoInfo(const ywx::CPictureStyle& style, IQvImage* picture)
    : stretch(style.IsFlag256Set()), alignment(style.GetPlacement() & kInfoAlignMask)
{
    if (picture != nullptr) {
        picture->GetStyleSize(style, width, height);
    }
}

bool ChCqvPhotoInfo::SameValues(const ChCqvPhotoInfo& other) const
{
    return stretch == other.stretch && alignment == other.alignment &&
           NearlyEqual(width, other.width) && NearlyEqual(height, other.height);
}

bool ChCqvPhotoInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

// Width and height are compared with a tolerance and so stay out of the hash. Photos that differ
// only in size share a chain and are told apart there.
size_t ChCqvPhotoInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, stretch);
    HashInt(seed, alignment);
    return seed;
}

bool ChCqvPhotoInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "photoInfo", parent, indent);
    writer.SetAttribute(element, "align", AlignWord(alignment));
    writer.SetBoolAttribute(element, "retainAspectRatio", !stretch);
    const Element size = writer.CreateElement("targetSize");
    writer.SetRealAttribute(size, "cx", width);
    writer.SetRealAttribute(size, "cy", height);
    // The size element is built on its own and belongs to the document only once it is appended.
    writer.AppendDirect(element, size);
    return true;
}

// A picture that is not embedded is recorded by its address alone and its bytes are not fetched.
// An embedded one is saved into the record, so Write no longer needs the picture.
ChCqvFileInfo::ChCqvFileInfo(IQvImage* picture, int32_t kind) : fileKind(kind)
{
    if (picture == nullptr) {
        return;
    }
    source = picture->GetSourceKind();
    format = static_cast<int32_t>(picture->GetFormat());
    if (source != IQvImage::kImageEmbedded) {
        address = picture->GetLocation();
        return;
    }
    // Settled before saving, because the format is both what the picture is asked for and what
    // Write names as the type of the data.
    if (!KeepsOwnFormat(format)) {
        format = kFormatBmp;
    }
    qvplatform::CMemoryByteStream stream;
    uint32_t asked = static_cast<uint32_t>(format);
    // A failed or empty save leaves the data empty; the record is still created and the failure is
    // not reported to the caller.
    if (picture->SaveToStream(stream, asked) && !stream.Bytes().empty()) {
        const std::vector<uint8_t>& bytes = stream.Bytes();
        // QByteArray copies the bytes here, which is needed because the stream ends with this
        // constructor.
        data = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    }
}

QString ChCqvFileInfo::GetIdPrefix() const
{
    switch (fileKind) {
        case kPicture:
            return QStringLiteral("Picture_");
        case kTexture:
            return QStringLiteral("Texture_");
        default:
            return QStringLiteral("Photo_");
    }
}

// The sizes are compared early and the bytes last, so the costly comparison runs only when the
// rest already matches.
bool ChCqvFileInfo::SameValues(const ChCqvFileInfo& other) const
{
    return fileKind == other.fileKind && source == other.source && format == other.format &&
           data.size() == other.data.size() && SameAddress(address, other.address) &&
           data == other.data;
}

bool ChCqvFileInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvFileInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, fileKind);
    HashInt(seed, source);
    HashInt(seed, format);
    // Only the size of the data is hashed. Two different pictures of the same kind, source,
    // format, address and size share a chain, and SameValues separates them by their bytes.
    HashInt(seed, data.size());
    // Folded as the comparison folds, so that equal addresses meet in one bucket; the bytes are
    // compared in the bucket.
    size_t text = 0;
    for (const QChar c : address) {
        HashCombine(text, FoldAscii(c.unicode()));
    }
    HashCombine(seed, text);
    return seed;
}

bool ChCqvFileInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "fileInfo", parent, indent);
    // The address goes first: a record that has one is written as a bare link, without type or
    // data.
    if (!address.isEmpty()) {
        writer.SetAttribute(element, "url", address);
        return true;
    }
    const QStringView type = InfoWord(kFormatWords, format, u"");
    if (!type.isEmpty()) {
        writer.SetAttribute(element, "type", type);
    }
    const QByteArray encoded = QV4::CXmlWriteContext::EncodeA85(data);
    QByteArray text;
    // Room for the text, one line break before each line and one at the end. For 200 encoded
    // characters this is 200 + 2 + 2 = 204, which the loop fills exactly with three lines and four
    // breaks.
    text.reserve(encoded.size() + encoded.size() / kPictureLine + 2);
    for (qsizetype at = 0; at < encoded.size(); at += kPictureLine) {
        text.append('\n');
        text.append(encoded.mid(at, kPictureLine));
    }
    text.append('\n');
    const Element section = writer.CreateCDataSection();
    writer.AppendCData(section,
                       std::string_view(text.constData(), static_cast<size_t>(text.size())));
    writer.AppendDirect(element, section);
    return true;
}

// Only the values that the style uses are copied, since SameValues compares the fields whatever
// the style is. Box alignment and stretching are taken for each style.
ChCqvBackgroundInfo::ChCqvBackgroundInfo(const ywx::CBackgroundValue& background,
                                         const QString& texture, const QString& picture)
{
    // The masked kind decides which branch below runs, so it has to be set before the switch.
    style = static_cast<int32_t>(background.kind & kKindMask);
    boxAligned = background.flags == CBackgroundValue::kFlagBoxAligned;
    switch (style) {
        case kGradient:
            colour = background.color;
            gradColor1 = background.color;
            // Keeps the direction bits and drops the rest, so a style word of 0x8312 becomes
            // 0x0300. The table of gradient words is searched with this reduced value.
            gradDirection = background.gradStyle & static_cast<int32_t>(kGradDirectionMask);
            gradDouble = background.gradType & kGradDoubleBit;
            gradVariation = background.gradVar;
            gradColor2 = background.gradColor2;
            break;
        case kTexture:
            textureRef = texture;
            break;
        case kPicture:
            pictureColour = background.color;
            pictureRef = picture;
            break;
        case kTransparent:
        case kSimple:
            colour = background.color;
            break;
        default:
            break;
    }
    // Tests one bit of the placement word and ignores the others: 0x106 counts as stretched, 0x006
    // does not.
    stretch = (background.placement & kStretchBit) != 0;
}

bool ChCqvBackgroundInfo::SameValues(const ChCqvBackgroundInfo& other) const
{
    return style == other.style && boxAligned == other.boxAligned && colour == other.colour &&
           gradDirection == other.gradDirection && gradDouble == other.gradDouble &&
           gradVariation == other.gradVariation && gradColor1 == other.gradColor1 &&
           gradColor2 == other.gradColor2 && pictureColour == other.pictureColour &&
           stretch == other.stretch && textureRef == other.textureRef &&
           pictureRef == other.pictureRef;
}

bool ChCqvBackgroundInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

// Every field that SameValues compares is exact and takes part here. A new field belongs in
// SameValues first; hashing it alone would split equal records.
size_t ChCqvBackgroundInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, style);
    HashInt(seed, boxAligned);
    HashInt(seed, colour);
    HashInt(seed, gradDirection);
    HashInt(seed, gradDouble);
    HashInt(seed, gradVariation);
    HashInt(seed, gradColor1);
    HashInt(seed, gradColor2);
    HashInt(seed, pictureColour);
    HashInt(seed, stretch);
    HashText(seed, textureRef);
    HashText(seed, pictureRef);
    return seed;
}

bool ChCqvBackgroundInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "backgroundInfo", parent, indent);
    writer.SetAttribute(element, "style", InfoWord(kBackgroundWords, style, u"transparent"));
    // Written only when true, and the aspect ratio below only when stretched, so a missing
    // attribute stands for the usual case. ChCqvPhotoInfo, in contrast, writes its aspect ratio
    // each time.
    if (boxAligned) {
        writer.SetBoolAttribute(element, "boxAligned", true);
    }
    if (stretch) {
        writer.SetBoolAttribute(element, "retainAspectRatio", false);
    }
    switch (style) {
        case kGradient:
            writer.SetAttribute(element, "gradStyle",
                                InfoWord(kGradientWords, gradDirection, u"horizontal"));
            // A single gradient is named as well: a reader without the word takes a double one.
            writer.SetAttribute(element, "gradType",
                                gradDouble != 0 ? QStringView(u"double") : QStringView(u"single"));
            // A variation of 0 is not written, so a missing gradVar stands for 0.
            if (gradVariation != 0) {
                writer.SetIntAttribute(element, "gradVar", gradVariation);
            }
            writer.AppendDirect(element, writer.SetColorAttribute("gradColor1", gradColor1));
            writer.AppendDirect(element, writer.SetColorAttribute("gradColor2", gradColor2));
            break;
        case kTexture:
            if (!textureRef.isEmpty()) {
                writer.SetAttribute(element, "textureFileInfoRef", textureRef);
            }
            break;
        case kPicture:
            if (!pictureRef.isEmpty()) {
                writer.SetAttribute(element, "pictureFileInfoRef", pictureRef);
            }
            // The colour is written even when there is no picture reference.
            writer.AppendDirect(element, writer.SetColorAttribute("pictureColor", pictureColour));
            break;
        // A transparent background keeps its colour in the document too; only the style word sets
        // it apart from a simple one.
        case kTransparent:
        case kSimple:
            writer.AppendDirect(element, writer.SetColorAttribute("simpleColor", colour));
            break;
        default:
            break;
    }
    return true;
}

}  // namespace QV4_WRITE

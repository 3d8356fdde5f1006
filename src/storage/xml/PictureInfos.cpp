/*
 * Fills the infos of a chart's picture sources, photo settings and backgrounds from their XML
 * elements. Embedded digits go to the decoding threads when a source is read, and the first call
 * for its bytes collects them. A background names its source by reference: it looks the source up
 * in the files table and asks it for a picture, which the source makes in the project's picture
 * store and shares from then on. A picture that cannot be had does not stop the read; the
 * background falls back to a plain colour or to nothing.
 */
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <string>
#include <utility>

#include "core/CProject.h"
#include "storage/xml/CBck.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CUrl.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/InfoAccess.h"
#include "storage/xml/PictureDecodes.h"
#include "styles/CPictureUrl.h"
#include "styles/IPUPicture.h"
#include "styles/StyleDefaults.h"
#include "styles/Win32Values.h"

namespace QV4 {

namespace {

using ywx::CBackgroundValue;
using ywx::CPictureStyle;

// Given both to a photo that has no element and to a picture fill. The 20.0 keeps the division in
// floating point; 20 / 72 in integers would be 0.
constexpr double kStandardWidth = 20.0 / 72;
constexpr double kStandardHeight = 25.0 / 72;
// A target length at most this after scaling by 144 counts as none.
constexpr double kNearZero = 1.1920928955078125e-07;
constexpr double kLengthScale = 144.0;
// Centred, with the baseline flag, as placements and photos store it.
constexpr uint32_t kPlacementCentered = CBackgroundValue::kPlacementCenter;
constexpr uint32_t kPhotoDefaultFields = 0x2F;
constexpr int32_t kGradVarMax = 255;
constexpr ywx::COLORREF kWhite = 0xFFFFFF;

// A row that takes an attribute's word to its constant. FindWord searches a table from the top, so
// a word listed twice would give its first value.
struct SWordValue {
    const char16_t* word;
    int32_t value;
};

constexpr SWordValue kFormats[] = {
    {u"wmf", CUrl::kFormatWmf}, {u"bmp", CUrl::kFormatBmp}, {u"jpeg", CUrl::kFormatJpeg}};
constexpr SWordValue kKinds[] = {{u"simple", CBackgroundValue::kSimpleColor},
                                 {u"gradient", CBackgroundValue::kGradient},
                                 {u"texture", CBackgroundValue::kTexture},
                                 {u"picture", CBackgroundValue::kPicture}};
constexpr SWordValue kGradStyles[] = {{u"horizontal", CBackgroundValue::kGradientHorizontal},
                                      {u"vertical", CBackgroundValue::kGradientVertical},
                                      {u"diagonal_up", CBackgroundValue::kGradientDiagonalUp},
                                      {u"diagonal_down", CBackgroundValue::kGradientDiagonalDown},
                                      {u"from_corner", CBackgroundValue::kGradientFromCorner},
                                      {u"from_center", CBackgroundValue::kGradientFromCenter}};
constexpr SWordValue kGradTypes[] = {{u"double", CBackgroundValue::kGradientDouble},
                                     {u"single", CBackgroundValue::kGradientSingle}};

// Matches the whole word, case included. On a miss value keeps what the caller put there, so
// callers set their default first: a @type of "png" leaves CUrl::ReadInfo with kFormatUnknown.
template <size_t N>
bool FindWord(const SWordValue (&table)[N], const QString& word, int32_t& value)
{
    for (const SWordValue& row : table) {
        if (word == QStringView(row.word)) {
            value = row.value;
            return true;
        }
    }
    return false;
}

// Without the scaling the bound is about 8.3e-10: a length of that size or less, of either sign,
// counts as no length.
bool IsNearZero(double value)
{
    return std::fabs(value) * kLengthScale <= kNearZero;
}

// Decides between the two kinds of link in MakeLinkedPicture. The scheme must be http or https, so
// a Windows path such as C:/a.bmp goes on as a file, whatever scheme QUrl reads out of its drive
// letter.
bool IsWebAddress(const QString& location)
{
    const QUrl url(location);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

// The picture of a linked file or page. A local path is only tested as a regular file, never
// read here; a relative one is taken from the chart's folder.
bool MakeLinkedPicture(ywxpu::IPUPicture& store, const QString& location, const QString& folder,
                       ywx::XPtr<ywx::CPictureUrl>& out)
{
    if (IsWebAddress(location)) {
        return store.CreateFromPath(&out, location, ywxpu::IPUPicture::kKindUrl);
    }
    QString path = location;
    // With the folder D:/charts, img/a.bmp becomes D:/charts/img/a.bmp. Without a folder the path
    // stays relative, and QFileInfo then tests it against the process's current directory.
    if (QFileInfo(path).isRelative() && !folder.isEmpty()) {
        path = QDir(folder).filePath(location);
    }
    const QFileInfo file(path);
    const bool present = file.exists() && file.isFile();
    // A file that is not there is still linked, but under the chart's own text for it and not
    // under the path built here.
    return store.CreateFromPath(&out, present ? file.absoluteFilePath() : location,
                                ywxpu::IPUPicture::kKindPath);
}

}  // namespace

// Reads either a link or embedded digits: a @url attribute ends the read, and digits in the same
// element are then not looked at. Without an element the fields stay as they are.
void CUrl::ReadInfo(QVML::CXmlReadContext& context)
{
    if (!HasElement()) {
        return;
    }
    const Node node = GetNode();
    QString text;
    format = kFormatUnknown;
    if (context.ReadAttr(node, "@type", text)) {
        int32_t value = kFormatUnknown;
        FindWord(kFormats, text, value);
        format = value;
    }
    if (context.ReadAttr(node, "@url", text)) {
        location = text;
        return;
    }
    // Embedded pictures are the bulk of a large chart's file: their digits decode on other
    // threads while the read goes on, and the first use waits for the bytes.
    bytes.clear();
    // Left in place when the element has no digits, a decode from an earlier read would come back
    // from Bytes() as this element's.
    pendingBytes.reset();
    std::string digits = context.Ascii85Digits(node);
    if (!digits.empty()) {
        pendingBytes = context.PictureDecodes().Add(std::move(digits));
    }
}

// Collects the decode that ReadInfo started and may block until a worker has finished it, so it
// belongs on the reader's thread. Once pendingBytes is dropped, later calls return the kept bytes
// at once. The reference is to the member, which GetPicture empties after making the picture.
const QByteArray& CUrl::Bytes()
{
    if (pendingBytes) {
        bytes = pendingBytes->TakeBytes();
        pendingBytes.reset();
    }
    return bytes;
}

// Makes the picture on the first call and hands the same object to later callers, so backgrounds
// with a common source share one picture. A null info is allowed and answers false with out
// emptied. When making fails, info->picture stays null and the bytes are kept, so the next call
// tries again.
bool CUrl::GetPicture(CUrl* info, ywx::XPtr<ywx::XObj>& out, QVML::CXmlReadContext& context)
{
    out.ResetObjectPtr();
    if (!info) {
        return false;
    }
    if (!info->picture) {
        ywx::XPtr<ywxpu::IPUPicture> store;
        ywx::CProject* project = context.Project();
        if (!project || !project->GetPictureStore(&store) || !store) {
            return false;
        }
        ywx::XPtr<ywx::CPictureUrl> made;
        if (info->location.isEmpty()) {
            if (const QByteArray& bytes = info->Bytes(); !bytes.isEmpty()) {
                store->CreateEmbedded(&made, info->format, static_cast<int32_t>(bytes.size()),
                                      bytes.constData(), QString());
            }
        } else {
            // Success is judged by made below, not by the returned flag.
            MakeLinkedPicture(*store, info->location, context.BaseFolder(), made);
        }
        info->picture = ywx::XPtr<ywx::XObj>(made.Get());
        // The picture holds its own copy; the info answers with the picture from now on, so
        // its bytes (a chart's photos, megabytes of them) need not wait for the read to end.
        if (made) {
            info->bytes = QByteArray();
        }
    }
    out = info->picture;
    return static_cast<bool>(out);
}

// Without an element the photo gets a full set of defaults and no merge. With one, mask collects
// the bits of the settings the element gives, and it must be complete before Merge brings in the
// table's fallback photo.
void CPht::ReadInfo(QVML::CXmlReadContext& context)
{
    if (!HasElement()) {
        mask = kPhotoDefaultFields;
        SetNoAspectRatio(false);
        SetAutoSize(false);
        SetAlign(kPlacementCentered);
        SetOption800(false);
        targetSize = ywx::CPairD{kStandardWidth, kStandardHeight};
        return;
    }
    const Node node = GetNode();
    mask = 0;
    QString text;
    if (context.ReadAttr(node, "@retainAspectRatio", text)) {
        // Just the word "false" frees the ratio; other text keeps it and still counts as given.
        SetNoAspectRatio(text == u"false");
        mask |= kMaskNoAspectRatio;
    }
    if (context.ReadAttr(node, "@align", text)) {
        // An unknown word centres the photo and still sets the align bit.
        SetAlign(text == u"left"    ? CPictureStyle::kAlignLeft
                 : text == u"right" ? CPictureStyle::kAlignRight
                                    : CPictureStyle::kAlignCenter);
        mask |= kMaskAlign;
    }
    double cx = 0;
    double cy = 0;
    context.ReadNumber(node, "qvml:targetSize/@cx", cx);
    context.ReadNumber(node, "qvml:targetSize/@cy", cy);
    // Both lengths are needed: with cx 0.5 and cy 0 the size is ignored and its bits stay clear.
    // Signs are dropped, so -0.5 by 0.75 becomes 0.5 by 0.75. A given size also turns automatic
    // sizing off, hence the two bits together.
    if (!IsNearZero(cx) && !IsNearZero(cy)) {
        targetSize = ywx::CPairD{std::fabs(cx), std::fabs(cy)};
        SetAutoSize(false);
        mask |= kMaskTargetSize | kMaskAutoSize;
    }
    // The second test is for a lookup that answers with this very photo, which must not be merged
    // into itself.
    if (CPht* fallback = QVML::LookupInfo<CPht>(context.Table(QVML::kTablePhotos), {}, true);
        fallback && fallback != this) {
        Merge(fallback, 0);
    }
}

// Starts from a plain colour fill without a picture, then lets @style choose the kind, which
// decides what else is read. That kind is not final: a missing colour or picture can still turn
// the fill into kSimpleColor or kNone. mask is set before the early return, so the background
// counts as given even without an element.
void CBck::ReadInfo(QVML::CXmlReadContext& context)
{
    mask = kMaskBackground;
    CBackgroundValue& fill = background;
    ywx::InitBackground(fill, CBackgroundValue::kSimpleColor);
    fill.picture.ResetObjectPtr();
    if (!HasElement()) {
        return;
    }
    const Node node = GetNode();
    QString text;
    if (context.ReadAttr(node, "@style", text)) {
        int32_t kind = CBackgroundValue::kSimpleColor;
        FindWord(kKinds, text, kind);
        fill.kind = static_cast<uint32_t>(kind);
    }
    // Text other than "true" clears the flags; without the attribute they stay as InitBackground
    // left them.
    if (context.ReadAttr(node, "@boxAligned", text)) {
        fill.flags = text == u"true" ? uint32_t{CBackgroundValue::kFlagBoxAligned} : 0u;
    }
    switch (fill.kind) {
        case CBackgroundValue::kSimpleColor: {
            uint32_t color = fill.color;
            context.ReadColor(node, "qvml:simpleColor", color);
            fill.color = color;
            // With no colour there is nothing to fill with, so the fill starts over as kNone.
            if (color == ywx::kNoColor) {
                ywx::InitBackground(fill, CBackgroundValue::kNone);
            }
            break;
        }
        case CBackgroundValue::kGradient: {
            // Defaults come first, as @gradStyle, @gradType and @gradVar replace them only when
            // their text is understood: an unknown @gradStyle leaves the gradient horizontal.
            fill.gradStyle = CBackgroundValue::kGradientHorizontal;
            fill.gradType = CBackgroundValue::kGradientDouble;
            fill.gradVar = 0;
            fill.color = 0;
            fill.gradColor2 = kWhite;
            int32_t value = 0;
            if (context.ReadAttr(node, "@gradStyle", text) && FindWord(kGradStyles, text, value)) {
                fill.gradStyle = value;
            }
            if (context.ReadAttr(node, "@gradType", text) && FindWord(kGradTypes, text, value)) {
                fill.gradType = value;
            }
            int32_t variation = -1;
            // Checked before the narrowing to 8 bits: 300 would turn into 44 there, so it is
            // ignored and 0 stays. The preset -1 fails the same test.
            if (context.ReadInt(node, "@gradVar", variation) && variation >= 0 &&
                variation <= kGradVarMax) {
                fill.gradVar = static_cast<uint8_t>(variation);
            }
            uint32_t color = fill.color;
            context.ReadColor(node, "qvml:gradColor1", color);
            fill.color = color;
            color = fill.gradColor2;
            context.ReadColor(node, "qvml:gradColor2", color);
            fill.gradColor2 = color;
            break;
        }
        case CBackgroundValue::kTexture:
        case CBackgroundValue::kPicture: {
            const bool texture = fill.kind == CBackgroundValue::kTexture;
            // A texture takes no colour, so it ends as kNone if its image cannot be had below. A
            // picture's colour is read because it may have to stand in for the picture.
            if (texture) {
                fill.color = ywx::kNoColor;
            } else {
                uint32_t color = fill.color;
                context.ReadColor(node, "qvml:pictureColor", color);
                fill.color = color;
            }
            context.ReadAttr(node, texture ? "@textureFileInfoRef" : "@pictureFileInfoRef", text);
            CUrl* file = QVML::LookupInfo<CUrl>(context.Table(QVML::kTableFiles), text, false);
            ywx::XPtr<ywx::XObj> picture;
            if (CUrl::GetPicture(file, picture, context)) {
                QString aspect;
                const bool freeAspect =
                    context.ReadAttr(node, "@retainAspectRatio", aspect) && aspect == u"false";
                fill.picture = picture;
                fill.placement =
                    kPlacementCentered |
                    (freeAspect ? uint32_t{CBackgroundValue::kPlacementKeepAspect} : 0u) |
                    (texture ? uint32_t{CBackgroundValue::kPlacementTile} : 0u);
                // A texture is tiled and carries no size; a picture gets the standard size,
                // whatever the dimensions of its file.
                fill.size =
                    texture ? ywx::CSizeD{0, 0} : ywx::CSizeD{kStandardWidth, kStandardHeight};
            } else if (texture) {
                ywx::InitBackground(fill, CBackgroundValue::kNone);
            } else {
                // The colour stands in for the missing picture: the fill becomes kSimpleColor if
                // it has one and kNone if it is kNoColor. The box flag read above goes too.
                const uint32_t color = fill.color;
                fill.kind = color != ywx::kNoColor ? CBackgroundValue::kSimpleColor
                                                   : CBackgroundValue::kNone;
                fill.flags = 0;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace QV4

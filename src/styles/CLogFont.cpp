#include "styles/CLogFont.h"

#include "core/ResultCodes.h"
#include "styles/CTextStyle.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

using T = CTextStyle;

// Face names are kept, compared and hashed at the length the font description can hold.
QString CutFace(const QString& face)
{
    return face.left(CLogFont::kMaxFaceLength);
}

// The form under which faces that differ only in letter case are the same.
QString FoldedFace(QStringView face)
{
    return face.left(CLogFont::kMaxFaceLength).toString().toCaseFolded();
}

// Faces are compared and hashed for every font a chart's boxes intern. Nearly all are plain
// ASCII, whose case folding maps A to Z alone and keeps the length, so those go without the
// copies; any other character may fold into ASCII or change the length, and takes the copies.
bool IsAsciiFace(QStringView face)
{
    for (const QChar c : face) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameFace(QStringView first, QStringView second)
{
    first = first.left(CLogFont::kMaxFaceLength);
    second = second.left(CLogFont::kMaxFaceLength);
    if (!IsAsciiFace(first) || !IsAsciiFace(second)) {
        return FoldedFace(first) == FoldedFace(second);
    }
    if (first.size() != second.size()) {
        return false;
    }
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (FoldAscii(first[i].unicode()) != FoldAscii(second[i].unicode())) {
            return false;
        }
    }
    return true;
}

// The hash of the folded face: the same bytes as the folded copy would give.
uint64_t HashFace(uint8_t charSet, QStringView face)
{
    face = face.left(CLogFont::kMaxFaceLength);
    CValueHash hash;
    hash.AddInt(charSet);
    if (!IsAsciiFace(face)) {
        return hash.AddText(FoldedFace(face)).Value();
    }
    char16_t folded[CLogFont::kMaxFaceLength];
    for (qsizetype i = 0; i < face.size(); ++i) {
        folded[i] = FoldAscii(face[i].unicode());
    }
    return hash.AddBytes(folded, static_cast<size_t>(face.size()) * sizeof(char16_t)).Value();
}

}  // namespace

CLogFont::CLogFont(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CLogFont::Create(CDataUnknown* owner, int32_t id)
{
    return new CLogFont(owner, id);
}

void CLogFont::SetName(const XVariant& value)
{
    XPropT<T>* property = StylePropertyOf<T>(value);
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const T& text = property->GetRecord();
    faceName = CutFace(text.FaceName());
    charSet = text.logFont.lfCharSet;
}

bool CLogFont::GetName(XVariant& out)
{
    XPropT<T>* property = StylePropertyOf<T>(out);
    if (!property) {
        return false;
    }
    T& text = property->GetRecord();
    const uint32_t requested = text.mask & kRecordBits;
    text.mask &= kKeptBits;
    if (requested & T::kMaskFaceName) {
        text.SetFaceName(faceName);
    }
    if (requested & T::kMaskCharSet) {
        text.logFont.lfCharSet = charSet;
    }
    text.mask |= requested;
    SetMarkedMask(*property, (property->GetMarkedMask() & kKeptBits) | kRecordBits);
    return true;
}

bool CLogFont::IsEqualTo(XProperty* property)
{
    auto* typed = PropertyOver<T>(property);
    if (!typed) {
        return false;
    }
    const T& text = typed->GetRecord();
    return text.logFont.lfCharSet == charSet && SameFace(text.FaceNameView(), faceName);
}

uint64_t CLogFont::HashProperty(XProperty& property)
{
    auto* typed = PropertyOver<T>(&property);
    if (!typed) {
        return 0;
    }
    const T& text = typed->GetRecord();
    return HashFace(text.logFont.lfCharSet, text.FaceNameView());
}

uint64_t CLogFont::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CLogFont&>(record);
    return HashFace(r.charSet, r.faceName);
}

void CLogFont::WriteProperties(XAction& action)
{
    action.OnProperty(kIdFaceName, faceName.utf16(), static_cast<int32_t>(faceName.size()));
    action.OnProperty(kIdCharSet, &charSet, 0);
}

void CLogFont::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kIdFaceName: {
            // Only as much as the face can hold is read, up to a terminator.
            const int32_t length = extra < kMaxFaceLength ? extra : kMaxFaceLength;
            faceName = value && length > 0
                           ? QString::fromUtf16(static_cast<const char16_t*>(value), length)
                           : QString();
            const qsizetype end = faceName.indexOf(QChar(u'\0'));
            if (end >= 0) {
                faceName.truncate(end);
            }
            break;
        }
        case kIdCharSet:
            if (value) {
                charSet = LoadValue<uint8_t>(value);
            }
            break;
        default:
            break;
    }
}

}  // namespace ywx

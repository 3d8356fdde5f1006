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
QString FoldedFace(const QString& face)
{
    return CutFace(face).toCaseFolded();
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
    auto* typed = property ? dynamic_cast<XPropT<T>*>(property) : nullptr;
    if (!typed) {
        return false;
    }
    const T& text = typed->GetRecord();
    return text.logFont.lfCharSet == charSet && FoldedFace(text.FaceName()) == FoldedFace(faceName);
}

uint64_t CLogFont::HashProperty(XProperty& property)
{
    auto* typed = dynamic_cast<XPropT<T>*>(&property);
    if (!typed) {
        return 0;
    }
    const T& text = typed->GetRecord();
    return CValueHash().AddInt(text.logFont.lfCharSet).AddText(FoldedFace(text.FaceName())).Value();
}

uint64_t CLogFont::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CLogFont&>(record);
    return CValueHash().AddInt(r.charSet).AddText(FoldedFace(r.faceName)).Value();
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

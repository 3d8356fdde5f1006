/*
 * Layers style records over a field's own look. Each style getter passes its override record, its
 * alternate record and a call to the base class to one helper, which fills the caller's record in
 * order of precedence. The picture is replaced as a whole.
 */
#include "boxes/content/CQVExtField.h"

namespace ywx {

namespace {

// The alternate record first when selected, then the override record, then the field's own.
template <class T, class Own>
void Compose(T& style, const T& overrideRecord, const T& alternate, bool useAlternate, Own own)
{
    // Saved before the copies touch the style, so the field's own look is asked for what the
    // caller wanted, not for what the records hold.
    const uint32_t wanted = style.mask;
    if (useAlternate) {
        style.CopyFrom(alternate);
        style.FillFrom(overrideRecord);
    } else {
        style.CopyFrom(overrideRecord);
    }
    T base(wanted);
    if (own(base)) {
        style.FillFrom(base);
    }
}

}  // namespace

CQVExtField::CQVExtField(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVField(box, item, arranger)
{
}

void CQVExtField::GetTextStyle(CTextStyle& style)
{
    Compose(style, overrides.text, alternates.text, useAlternates, [this](CTextStyle& base) {
        CQVField::GetTextStyle(base);
        return base.mask != 0;
    });
}

void CQVExtField::GetShadowStyle(CShadowStyle& style)
{
    Compose(style, overrides.textShadow, alternates.textShadow, useAlternates,
            [this](CShadowStyle& base) {
                CQVField::GetShadowStyle(base);
                return base.mask != 0;
            });
}

bool CQVExtField::GetImageStyle(CQvImageStyle& style)
{
    bool own = false;
    Compose(style, overrides.image, alternates.image, useAlternates, [&](CQvImageStyle& base) {
        own = CQVField::GetImageStyle(base);
        return own;
    });
    // A record that supplies some image field counts as a style, even when the field itself has
    // none.
    return own || style.mask != 0;
}

void CQVExtField::GetPictureShadowStyle(CShadowStyle& style)
{
    Compose(style, overrides.pictureShadow, alternates.pictureShadow, useAlternates,
            [this](CShadowStyle& base) {
                CQVField::GetPictureShadowStyle(base);
                return base.mask != 0;
            });
}

ywxpu::IPUPicture* CQVExtField::GetPicture()
{
    return picture ? picture.Get() : CQVField::GetPicture();
}

}  // namespace ywx

/*
 * Combines and compares picture values as a whole, since a single mask bit covers kind, parameter,
 * bytes and address.
 */
#include "styles/CPictureImage.h"

#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

bool SameValue(const CPictureImage& a, const CPictureImage& b)
{
    return a.pictureKind == b.pictureKind && a.pictureParam == b.pictureParam &&
           a.pictureData.IsEqual(b.pictureData) && a.pictureUrl.IsEqual(b.pictureUrl);
}

}  // namespace

CPictureImage::CPictureImage(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    pictureUrl.SetString(QString());
}

CPictureImage& CPictureImage::CopyFrom(const CPictureImage& src)
{
    if (this != &src) {
        *this = src;
    }
    return *this;
}

CPictureImage& CPictureImage::FillFrom(const CPictureImage& src)
{
    // Nothing is merged field by field: a value already present wins, and an empty record takes
    // everything, mask included.
    if ((mask & kMaskPicture) == 0 && (src.mask & kMaskPicture) != 0) {
        CopyFrom(src);
    }
    return *this;
}

CPictureImage& CPictureImage::IntersectWith(const CPictureImage& src)
{
    const bool keep =
        (mask & kMaskPicture) != 0 && (src.mask & kMaskPicture) != 0 && SameValue(*this, src);
    // Only the mask changes; the fields keep their old contents, which IsEqual ignores while the
    // bit is clear.
    mask = keep ? uint32_t{kMaskPicture} : 0u;
    return *this;
}

bool CPictureImage::IsEqual(const CPictureImage& src) const
{
    return mask == src.mask && ((mask & kMaskPicture) == 0 || SameValue(*this, src));
}

void RegisterPictureImageKinds()
{
    RegisterPropertyKinds<CPictureImage, kPropPictureImage>();
}

}  // namespace ywx

/*
 * Implements the shadow record on the shared StyleOps templates, with one bit for each field in
 * kShadowFields. What it adds is GetUsedFieldsMask, which tells from the style which fields have a
 * meaning. The same record type serves five property kinds, registered together at the end.
 */
#include "styles/CShadowStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kShadowFields{
    CStyleField{CShadowStyle::kMaskStyle, &CShadowStyle::style},
    CStyleField{CShadowStyle::kMaskOffsetX, &CShadowStyle::offsetX},
    CStyleField{CShadowStyle::kMaskOffsetY, &CShadowStyle::offsetY},
    CStyleField{CShadowStyle::kMaskDirection, &CShadowStyle::direction},
    CStyleField{CShadowStyle::kMaskShadowColor, &CShadowStyle::shadowColor},
    CStyleField{CShadowStyle::kMaskHiliteColor, &CShadowStyle::hiliteColor},
};

}  // namespace

CShadowStyle::CShadowStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

// Depends on the style and its bit, not on which other fields are set. Without that bit only the
// style itself is asked for. A drop shadow gives 0x1F, everything but the highlight colour, and a
// raised one gives 0x3F.
uint32_t CShadowStyle::GetUsedFieldsMask() const
{
    if ((mask & kMaskStyle) == 0) {
        return kMaskStyle;
    }
    switch (style) {
        case kShadowNone:
            return kMaskStyle;
        case kShadowDrop:
        case kShadowCont:
        case kShadowDiff:
        case kShadowPoint:
        case kShadowLine:
            return kOneColourFieldsMask;
        default:
            // The two-coloured styles, and anything unknown, use every field.
            return kAllFieldsMask;
    }
}

CShadowStyle& CShadowStyle::CopyFrom(const CShadowStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CShadowStyle& CShadowStyle::FillFrom(const CShadowStyle& src)
{
    StyleOps::FillFrom(*this, src, kShadowFields);
    return *this;
}

CShadowStyle& CShadowStyle::IntersectWith(const CShadowStyle& src)
{
    StyleOps::IntersectWith(*this, src, kShadowFields);
    return *this;
}

bool CShadowStyle::IsEqual(const CShadowStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kShadowFields);
}

void RegisterShadowStyleKinds()
{
    RegisterPropertyKinds<CShadowStyle, kPropBoxShadow, kPropLineShadow, kPropTextShadow,
                          kPropPictureShadow, kPropTextShadow2>();
}

}  // namespace ywx

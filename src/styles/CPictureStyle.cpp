/*
 * Runs the shared style operations on the picture placement value by means of tables that tie mask
 * bits to fields or to parts of the options word.
 */
#include "styles/CPictureStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using P = CPictureStyle;

const CStyleFieldList kPictureFields{
    CStyleField{P::kMaskTargetSize, &P::targetSize},
};

constexpr CStyleWordPart<P, uint32_t> kOptionPartList[] = {
    {P::kMaskNoAspectRatio, &P::options, P::kOptionNoAspectRatio},
    {P::kMaskAutoSize, &P::options, P::kOptionAutoSize},
    {P::kMaskAlign, &P::options, P::kOptionAlignMask},
    {P::kMaskOption800, &P::options, P::kOption800},
};
const CStyleWordParts kOptionParts{kOptionPartList};
// Filling, intersecting and comparing all use this joined list; a field missing from it, as
// pictureWord is, takes no part in them.
const CStyleFieldsJoin kPictureAll{kPictureFields, kOptionParts};

}  // namespace

// Bits outside the record's fields are cut off: 0x3F becomes 0x2F, without kMaskPictureWord.
CPictureStyle::CPictureStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CPictureStyle& CPictureStyle::CopyFrom(const CPictureStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CPictureStyle& CPictureStyle::FillFrom(const CPictureStyle& src)
{
    StyleOps::FillFrom(*this, src, kPictureAll);
    return *this;
}

CPictureStyle& CPictureStyle::IntersectWith(const CPictureStyle& src)
{
    StyleOps::IntersectWith(*this, src, kPictureAll);
    return *this;
}

bool CPictureStyle::IsEqual(const CPictureStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kPictureAll);
}

void RegisterPictureStyleKinds()
{
    RegisterPropertyKinds<CPictureStyle, kPropPictureStyle>();
}

}  // namespace ywx

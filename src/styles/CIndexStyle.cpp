/*
 * Provides the operations of a masked record with two row backgrounds and a grid line switch,
 * using StyleOps and one shared field table, and extracts a plain colour from a background where
 * there is one.
 */
#include "styles/CIndexStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

const CStyleFieldList kIndexFields{
    CStyleField{CIndexStyle::kMaskRowBackground1, &CIndexStyle::rowBackground1},
    CStyleField{CIndexStyle::kMaskRowBackground2, &CIndexStyle::rowBackground2},
    CStyleField{CIndexStyle::kMaskGridLines, &CIndexStyle::gridLines},
};

}  // namespace

std::optional<COLORREF> CIndexStyle::RowColor(const CBackgroundValue& background)
{
    // An empty result keeps "no colour" apart from black, whose COLORREF is 0, so callers must
    // test the optional before using it.
    if (background.kind != CBackgroundValue::kSimpleColor) {
        return std::nullopt;
    }
    return background.color;
}

// Bits above 0x7 are dropped, so a mask of 0xF becomes 0x7.
CIndexStyle::CIndexStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CIndexStyle& CIndexStyle::CopyFrom(const CIndexStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CIndexStyle& CIndexStyle::FillFrom(const CIndexStyle& src)
{
    StyleOps::FillFrom(*this, src, kIndexFields);
    return *this;
}

CIndexStyle& CIndexStyle::IntersectWith(const CIndexStyle& src)
{
    StyleOps::IntersectWith(*this, src, kIndexFields);
    return *this;
}

bool CIndexStyle::IsEqual(const CIndexStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kIndexFields);
}

void RegisterIndexStyleKinds()
{
    RegisterPropertyKinds<CIndexStyle, kPropIndexStyle>();
}

}  // namespace ywx

/*
 * Merges and compares the page setup of a sub-chart field by field, as its mask directs. Two
 * tables, one of whole members and one of parts of the options word, are joined for the shared
 * operations. The paper extent is in neither, so FillFrom and Differing handle it by hand under
 * the paper bit.
 */
#include "styles/CSubChartStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using S = CSubChartStyle;

// The paper extent is left out: it counts only beside a custom paper code.
const CStyleFieldList kSubChartFields{
    CStyleField{S::kMaskMargins, &S::margins},
    CStyleField{S::kMaskPairA, &S::pairA},
    CStyleField{S::kMaskSubChartPair, &S::subChartPair},
    CStyleField{S::kMaskOrientation, &S::orientation},
    CStyleField{S::kMaskPaper, &S::paperSize},
    CStyleField{S::kMaskPageMargins, &S::pageMargins},
    CStyleField{S::kMaskPageOverlap, &S::pageOverlap},
    CStyleField{S::kMaskPageAcross, &S::pageAcross},
    CStyleField{S::kMaskPageDown, &S::pageDown},
    CStyleField{S::kMaskScale1, &S::scale1},
    CStyleField{S::kMaskScale2, &S::scale2},
};

constexpr CStyleWordPart<S, uint32_t> kOptionPartList[] = {
    {S::kMaskCenterHorizontally, &S::options, S::kOptionCenterHorizontally},
    {S::kMaskCenterVertically, &S::options, S::kOptionCenterVertically},
    {S::kMaskPageOptions, &S::options, S::kPageOptionsMask},
};
const CStyleWordParts kOptionParts{kOptionPartList};
// Built from the two tables above, so it must stay below them.
const CStyleFieldsJoin kSubChartAll{kSubChartFields, kOptionParts};

}  // namespace

CSubChartStyle::CSubChartStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CSubChartStyle& CSubChartStyle::CopyFrom(const CSubChartStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CSubChartStyle& CSubChartStyle::FillFrom(const CSubChartStyle& src)
{
    // Tested before the shared fill, while the mask still shows that this record lacks a paper.
    if ((src.mask & ~mask) & kMaskPaper) {
        paperExtent = src.paperExtent;
    }
    StyleOps::FillFrom(*this, src, kSubChartAll);
    return *this;
}

uint32_t CSubChartStyle::Differing(const CSubChartStyle& src, uint32_t bits) const
{
    uint32_t result = kSubChartAll.Differing(*this, src, bits);
    // Reached only when the paper codes agree, so a custom code here means src is custom too.
    if ((bits & kMaskPaper) && (result & kMaskPaper) == 0 && paperSize == kPaperCustom &&
        !StyleValueEqual(paperExtent, src.paperExtent)) {
        result |= kMaskPaper;
    }
    return result;
}

CSubChartStyle& CSubChartStyle::IntersectWith(const CSubChartStyle& src)
{
    // Narrowing to the shared bits comes first, so only fields both sides hold are compared. Masks
    // 0x430 and 0x410 give 0x410; if the margins (0x10) differ, 0x400 remains.
    mask &= src.mask & kAllFieldsMask;
    mask &= ~Differing(src, mask);
    return *this;
}

bool CSubChartStyle::IsEqual(const CSubChartStyle& src) const
{
    return mask == src.mask && Differing(src, mask) == 0;
}

void RegisterSubChartStyleKinds()
{
    RegisterPropertyKinds<CSubChartStyle, kPropSubChartStyle>();
}

}  // namespace ywx

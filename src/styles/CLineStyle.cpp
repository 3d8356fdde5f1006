/*
 * Combines, narrows and compares line styles whose mask says which fields are set. Every field but
 * the width goes through the shared field list and StyleOps, while the width is handled by hand
 * beside those calls, because intersecting demands exact equality and comparing allows a
 * tolerance. Arrow ends bring their own equality, in which the measures count only when there is
 * an arrow.
 */
#include "styles/CLineStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The width is left out: its two comparisons differ.
const CStyleFieldList kLineFields{
    CStyleField{CLineStyle::kMaskStyle, &CLineStyle::style},
    CStyleField{CLineStyle::kMaskDirection, &CLineStyle::direction},
    CStyleField{CLineStyle::kMaskColor, &CLineStyle::color},
    CStyleField{CLineStyle::kMaskStartArrow, &CLineStyle::startArrow},
    CStyleField{CLineStyle::kMaskEndArrow, &CLineStyle::endArrow},
    CStyleField{CLineStyle::kMaskLineMode, &CLineStyle::lineMode},
};

}  // namespace

void ClearArrowFormat(CArrowFormat& arrow)
{
    arrow = CArrowFormat{};
}

bool StyleValueEqual(const CArrowFormat& a, const CArrowFormat& b)
{
    if (a.kind != b.kind) {
        return false;
    }
    if (a.kind == CArrowFormat::kArrowNone) {
        return true;
    }
    return IsNearlyEqual(a.height, b.height) && IsNearlyEqual(a.length, b.length) &&
           IsNearlyEqual(a.offset, b.offset);
}

CLineStyle::CLineStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    ClearArrowFormat(startArrow);
    ClearArrowFormat(endArrow);
}

CLineStyle& CLineStyle::CopyFrom(const CLineStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CLineStyle& CLineStyle::FillFrom(const CLineStyle& src)
{
    // Worked out before the shared call, which is given the same mask to work on. With mask 0x01
    // here and 0x09 in src, add is 0x08, so the width is taken.
    const uint32_t add = src.mask & ~mask;
    if (add & kMaskWidth) {
        width = src.width;
    }
    StyleOps::FillFrom(*this, src, kLineFields);
    return *this;
}

CLineStyle& CLineStyle::IntersectWith(const CLineStyle& src)
{
    StyleOps::IntersectWith(*this, src, kLineFields);
    if ((mask & kMaskWidth) && width != src.width) {
        mask &= ~kMaskWidth;
    }
    return *this;
}

bool CLineStyle::IsEqual(const CLineStyle& src) const
{
    if (!StyleOps::IsEqual(*this, src, kLineFields)) {
        return false;
    }
    // A width that is not set here cannot make the styles differ, whatever value it holds.
    return (mask & kMaskWidth) == 0 || IsNearlyEqual(width, src.width);
}

void RegisterLineStyleKinds()
{
    RegisterPropertyKinds<CLineStyle, kPropLineStyle, kPropItemLineStyle1, kPropItemLineStyle2>();
}

}  // namespace ywx

/*
 * Implements a masked record of box layout settings: row and column counts, column sizing, two
 * further settings and four margins. Margins are kept out of the field table because they compare
 * as lengths with a tolerance, so filling and comparing run the table and a margin loop side by
 * side. IntersectWith and IsEqual share the Differing helper.
 */
#include "styles/CL6BoxLayoutStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Everything but the margins, which compare as lengths.
const CStyleFieldList kL6BoxLayoutFields{
    CStyleField{CL6BoxLayoutStyle::kMaskHeaderRowCount, &CL6BoxLayoutStyle::headerRowCount},
    CStyleField{CL6BoxLayoutStyle::kMaskFooterRowCount, &CL6BoxLayoutStyle::footerRowCount},
    CStyleField{CL6BoxLayoutStyle::kMaskRowCount, &CL6BoxLayoutStyle::rowCount},
    CStyleField{CL6BoxLayoutStyle::kMaskColumnCount, &CL6BoxLayoutStyle::columnCount},
    CStyleField{CL6BoxLayoutStyle::kMaskColumns, &CL6BoxLayoutStyle::columnSizing},
    CStyleField{CL6BoxLayoutStyle::kMaskColumns, &CL6BoxLayoutStyle::columnWidths},
    CStyleField{CL6BoxLayoutStyle::kMaskLayoutSetting1, &CL6BoxLayoutStyle::layoutSetting1},
    CStyleField{CL6BoxLayoutStyle::kMaskLayoutSetting2, &CL6BoxLayoutStyle::layoutSetting2},
};

struct CMarginField {
    uint32_t bit;
    // A pointer to member lets one loop serve the four margins; a further margin needs only a new
    // row in kMargins.
    double CL6BoxLayoutStyle::*member;
};
constexpr CMarginField kMargins[] = {
    {CL6BoxLayoutStyle::kMaskLeftMargin, &CL6BoxLayoutStyle::leftMargin},
    {CL6BoxLayoutStyle::kMaskTopMargin, &CL6BoxLayoutStyle::topMargin},
    {CL6BoxLayoutStyle::kMaskRightMargin, &CL6BoxLayoutStyle::rightMargin},
    {CL6BoxLayoutStyle::kMaskBottomMargin, &CL6BoxLayoutStyle::bottomMargin},
};

// The bits, among bits, of the fields whose values differ.
uint32_t Differing(const CL6BoxLayoutStyle& a, const CL6BoxLayoutStyle& b, uint32_t bits)
{
    uint32_t result = kL6BoxLayoutFields.Differing(a, b, bits);
    for (const CMarginField& m : kMargins) {
        if ((bits & m.bit) != 0 && !IsNearlyEqualLength(a.*m.member, b.*m.member)) {
            result |= m.bit;
        }
    }
    return result;
}

}  // namespace

CL6BoxLayoutStyle::CL6BoxLayoutStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    // The widths start as a double array with no elements instead of a default-constructed value.
    columnWidths.SetDoubleArray(0, nullptr);
}

CL6BoxLayoutStyle& CL6BoxLayoutStyle::CopyFrom(const CL6BoxLayoutStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CL6BoxLayoutStyle& CL6BoxLayoutStyle::FillFrom(const CL6BoxLayoutStyle& src)
{
    const uint32_t add = src.mask & ~mask;
    for (const CMarginField& m : kMargins) {
        if ((add & m.bit) != 0) {
            // The margin is taken exactly; the tolerance applies only when comparing.
            this->*m.member = src.*m.member;
        }
    }
    // columnSizing and columnWidths are listed under the same bit, so they are taken together.
    kL6BoxLayoutFields.Copy(*this, src, add);
    mask |= add & kAllFieldsMask;
    return *this;
}

CL6BoxLayoutStyle& CL6BoxLayoutStyle::IntersectWith(const CL6BoxLayoutStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    // Needs the shared mask from the line above, so that a field set on one side only is not
    // compared.
    mask &= ~Differing(*this, src, mask);
    return *this;
}

bool CL6BoxLayoutStyle::IsEqual(const CL6BoxLayoutStyle& src) const
{
    return mask == src.mask && Differing(*this, src, mask) == 0;
}

void RegisterL6BoxLayoutStyleKinds()
{
    RegisterPropertyKinds<CL6BoxLayoutStyle, kPropL6BoxLayoutStyle>();
}

}  // namespace ywx

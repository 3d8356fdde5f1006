/*
 * Merges and compares the margins, counts and settings of a grid record. The fields are split into
 * two lists because margins have two notions of sameness: IntersectWith uses the margin list's own
 * comparison, while IsEqual goes through DifferingLengths. FillFrom and IntersectWith run both
 * lists against the same mask. ClampGridCount stands apart from the record and works on a bare
 * count.
 */
#include "styles/CLSBoxLayoutStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

constexpr uint32_t kMarginBits =
    CLSBoxLayoutStyle::kMaskLeftMargin | CLSBoxLayoutStyle::kMaskTopMargin |
    CLSBoxLayoutStyle::kMaskRightMargin | CLSBoxLayoutStyle::kMaskBottomMargin;

const CStyleFieldList kMarginFields{
    CStyleField{CLSBoxLayoutStyle::kMaskLeftMargin, &CLSBoxLayoutStyle::leftMargin},
    CStyleField{CLSBoxLayoutStyle::kMaskTopMargin, &CLSBoxLayoutStyle::topMargin},
    CStyleField{CLSBoxLayoutStyle::kMaskRightMargin, &CLSBoxLayoutStyle::rightMargin},
    CStyleField{CLSBoxLayoutStyle::kMaskBottomMargin, &CLSBoxLayoutStyle::bottomMargin},
};

const CStyleFieldList kGridFields{
    CStyleField{CLSBoxLayoutStyle::kMaskRowCount, &CLSBoxLayoutStyle::rowCount},
    CStyleField{CLSBoxLayoutStyle::kMaskColumnCount, &CLSBoxLayoutStyle::columnCount},
    CStyleField{CLSBoxLayoutStyle::kMaskGridSetting1, &CLSBoxLayoutStyle::gridSetting1},
    CStyleField{CLSBoxLayoutStyle::kMaskGridSetting2, &CLSBoxLayoutStyle::gridSetting2},
    CStyleField{CLSBoxLayoutStyle::kMaskGridSetting3, &CLSBoxLayoutStyle::gridSetting3},
};

// The bits, among bits, of the margins that are not the same length.
uint32_t DifferingLengths(const CLSBoxLayoutStyle& a, const CLSBoxLayoutStyle& b, uint32_t bits)
{
    struct Margin {
        uint32_t bit;
        double CLSBoxLayoutStyle::*member;
    };
    static constexpr Margin kMargins[] = {
        {CLSBoxLayoutStyle::kMaskLeftMargin, &CLSBoxLayoutStyle::leftMargin},
        {CLSBoxLayoutStyle::kMaskTopMargin, &CLSBoxLayoutStyle::topMargin},
        {CLSBoxLayoutStyle::kMaskRightMargin, &CLSBoxLayoutStyle::rightMargin},
        {CLSBoxLayoutStyle::kMaskBottomMargin, &CLSBoxLayoutStyle::bottomMargin},
    };
    uint32_t result = 0;
    for (const Margin& m : kMargins) {
        // A margin whose bit is not in bits is skipped, so a leftover value in an unset field
        // can't make two records differ.
        if ((bits & m.bit) != 0 && !IsNearlyEqualLength(a.*m.member, b.*m.member)) {
            result |= m.bit;
        }
    }
    return result;
}

}  // namespace

CLSBoxLayoutStyle::CLSBoxLayoutStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CLSBoxLayoutStyle& CLSBoxLayoutStyle::CopyFrom(const CLSBoxLayoutStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CLSBoxLayoutStyle& CLSBoxLayoutStyle::FillFrom(const CLSBoxLayoutStyle& src)
{
    // Worked out before mask changes, since both lists need the same set of missing fields; once
    // mask holds the new bits, this expression would give nothing to copy.
    const uint32_t add = src.mask & ~mask;
    kMarginFields.Copy(*this, src, add);
    kGridFields.Copy(*this, src, add);
    mask |= add & kAllFieldsMask;
    return *this;
}

CLSBoxLayoutStyle& CLSBoxLayoutStyle::IntersectWith(const CLSBoxLayoutStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    // Each list reports the mask bits of its own fields, so the two results can be joined and
    // cleared in one step. A margin that IsEqual accepts may still lose its bit here.
    mask &= ~(kMarginFields.Differing(*this, src, mask) | kGridFields.Differing(*this, src, mask));
    return *this;
}

bool CLSBoxLayoutStyle::IsEqual(const CLSBoxLayoutStyle& src) const
{
    // Equal masks are checked first, so this record's mask can stand for both sides in the value
    // checks.
    return mask == src.mask && DifferingLengths(*this, src, mask & kMarginBits) == 0 &&
           kGridFields.Differing(*this, src, mask) == 0;
}

int16_t CLSBoxLayoutStyle::ClampGridCount(int32_t count)
{
    // The limits are applied before the cast: 40000 becomes 32767, where a bare cast to 16 bits
    // would give -25536. Zero and negative counts become 1.
    if (count < kMinGridCount) {
        return kMinGridCount;
    }
    if (count > kMaxGridCount) {
        return kMaxGridCount;
    }
    return static_cast<int16_t>(count);
}

void RegisterLSBoxLayoutStyleKinds()
{
    RegisterPropertyKinds<CLSBoxLayoutStyle, kPropLSBoxLayoutStyle>();
}

}  // namespace ywx

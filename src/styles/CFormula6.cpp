/*
 * Implements a record of formula settings in which a mask bit says whether a field, or a group of
 * members sharing one bit, is set. FillFrom takes the fields that only the source has set, while
 * IntersectWith and IsEqual both rest on Differing, which returns the bits of the fields whose
 * values disagree. Plain members go through the field table; the expression, list, range, pair and
 * maps have their own code. CopyFrom also serves the copy constructor and the assignment.
 */
#include "styles/CFormula6.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The single members with the plain rules.
const CStyleFieldList kFormulaFields{
    CStyleField{CFormula6::kMaskOption1, &CFormula6::option1},
    CStyleField{CFormula6::kMaskOption2, &CFormula6::option2},
    CStyleField{CFormula6::kMaskFlagA, &CFormula6::flagA},
    CStyleField{CFormula6::kMaskFlagB, &CFormula6::flagB},
    CStyleField{CFormula6::kMaskFlagC, &CFormula6::flagC},
};

// Range members are equal while they differ by less than the single-precision epsilon.
bool SameRangeValue(double a, double b)
{
    constexpr double kSinglePrecisionEpsilon = 1.1920928955078125e-07;  // 2^-23
    // The tolerance is absolute: 1.0 and 1.0000001 match, 1.0 and 1.0000002 do not. From 2^29
    // upwards neighbouring doubles lie at least 2^-23 apart, so only identical values match.
    const double diff = a > b ? a - b : b - a;
    return diff < kSinglePrecisionEpsilon;
}

bool SameList(const std::vector<CFormulaListEntry>& a, const std::vector<CFormulaListEntry>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || !a[i].value.IsEqual(b[i].value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

CFormula6::CFormula6(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

// The CStyle base is copied here because CopyFrom does not touch it.
CFormula6::CFormula6(const CFormula6& other) : CStyle(other), mask(0)
{
    CopyFrom(other);
}

CFormula6& CFormula6::operator=(const CFormula6& other)
{
    return CopyFrom(other);
}

void CFormula6::TakeExpression(const CFormula6& src)
{
    expression = src.expression ? src.expression->Clone() : nullptr;
}

void CFormula6::TakeList(const CFormula6& src)
{
    listKind = src.listKind;
    listCount = src.listCount;
    entries = src.entries;
}

void CFormula6::TakeMaps(const CFormula6& src)
{
    maps = src.maps ? src.maps->Copy() : nullptr;
}

CFormula6& CFormula6::CopyFrom(const CFormula6& src)
{
    // Copying onto itself would swap the expression and maps for clones and so change the
    // identities that Differing compares.
    if (this == &src) {
        return *this;
    }
    mask = src.mask;
    option1 = src.option1;
    option2 = src.option2;
    flagA = src.flagA;
    flagB = src.flagB;
    flagC = src.flagC;
    exprKind = src.exprKind;
    TakeExpression(src);
    TakeList(src);
    range = src.range;
    pairLow = src.pairLow;
    pairHigh = src.pairHigh;
    TakeMaps(src);
    return *this;
}

CFormula6& CFormula6::FillFrom(const CFormula6& src)
{
    if (this == &src) {
        return *this;
    }
    // Values already set here win. With mask 0x21 and src.mask 0x61, add is 0x40 and only the list
    // group is taken.
    const uint32_t add = src.mask & ~mask;
    kFormulaFields.Copy(*this, src, add);
    if (add & kMaskExpression) {
        exprKind = src.exprKind;
        TakeExpression(src);
    }
    if (add & kMaskList) {
        TakeList(src);
    }
    if (add & kMaskRange) {
        range = src.range;
    }
    if (add & kMaskPair) {
        pairLow = src.pairLow;
        pairHigh = src.pairHigh;
    }
    if (add & kMaskMaps) {
        TakeMaps(src);
    }
    mask |= add & kAllFieldsMask;
    return *this;
}

uint32_t CFormula6::Differing(const CFormula6& src, uint32_t bits) const
{
    uint32_t result = kFormulaFields.Differing(*this, src, bits);
    if ((bits & kMaskExpression) &&
        (exprKind != src.exprKind || expression.Root() != src.expression.Root())) {
        result |= kMaskExpression;
    }
    if ((bits & kMaskList) && (listKind != src.listKind || listCount != src.listCount ||
                               !SameList(entries, src.entries))) {
        result |= kMaskList;
    }
    if ((bits & kMaskRange) && (!SameRangeValue(range.first, src.range.first) ||
                                !SameRangeValue(range.second, src.range.second))) {
        result |= kMaskRange;
    }
    // pairHigh is ignored while both pairLow values are 0: (0, 5) matches (0, 9), but (3, 5)
    // differs from (3, 9).
    if ((bits & kMaskPair) &&
        (pairLow != src.pairLow || (pairLow != 0 && pairHigh != src.pairHigh))) {
        result |= kMaskPair;
    }
    if ((bits & kMaskMaps) && maps.Root() != src.maps.Root()) {
        result |= kMaskMaps;
    }
    return result;
}

CFormula6& CFormula6::IntersectWith(const CFormula6& src)
{
    mask &= src.mask & kAllFieldsMask;
    // The line above has cut mask to the fields set on both sides, so unset values are not
    // compared. With 0x87 and 0x83 it is 0x83, and unequal ranges then leave 0x03.
    mask &= ~Differing(src, mask);
    return *this;
}

bool CFormula6::IsEqual(const CFormula6& src) const
{
    return mask == src.mask && Differing(src, mask) == 0;
}

void RegisterFormula6Kinds()
{
    RegisterPropertyKinds<CFormula6, kPropFormula6>();
}

}  // namespace ywx

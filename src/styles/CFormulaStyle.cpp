/*
 * Holds a masked formula record and translates it into a CFormula6. Copies clone the expression
 * but share the operand, and since both compare by identity, that choice decides whether a copy
 * still matches its source. Filling and intersecting work on mask bits, with the operation and
 * range groups moved and compared as units. ToFormula6 maps the set fields to the other record's
 * bits, which are numbered differently, and folds the operand and range value into its entry list.
 */
#include "styles/CFormulaStyle.h"

#include <cmath>
#include <utility>

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The fields with the plain rules; the expression, operation and range groups are handled apart.
const CStyleFieldList kFormulaFields{
    CStyleField{CFormulaStyle::kMaskValue1, &CFormulaStyle::value1},
    CStyleField{CFormulaStyle::kMaskValue2, &CFormulaStyle::value2},
    CStyleField{CFormulaStyle::kMaskSwitch1, &CFormulaStyle::switch1},
    CStyleField{CFormulaStyle::kMaskSwitch2, &CFormulaStyle::switch2},
    CStyleField{CFormulaStyle::kMaskSwitch3, &CFormulaStyle::switch3},
};

XPtr<CExpression> CloneOf(const XPtr<CExpression>& expression)
{
    return expression ? expression->Clone() : nullptr;
}

bool Close(double a, double b)
{
    // The default bounds are finite, so two untouched bounds subtract to 0 and match, while the
    // lowest and highest double differ by infinity and do not.
    return std::fabs(a - b) < CFormulaStyle::kRangeTolerance;
}

bool SameRange(const CFormulaStyle& a, const CFormulaStyle& b)
{
    return a.rangeKind == b.rangeKind && Close(a.rangeValue, b.rangeValue) &&
           Close(a.rangeMin, b.rangeMin) && Close(a.rangeMax, b.rangeMax);
}

void CopyOperation(CFormulaStyle& dst, const CFormulaStyle& src)
{
    dst.operation = src.operation;
    dst.operationArg = src.operationArg;
    // The pointer is shared, not cloned, so operand still compares equal between a record and its
    // copy.
    dst.operand = src.operand;
}

void CopyRange(CFormulaStyle& dst, const CFormulaStyle& src)
{
    dst.rangeKind = src.rangeKind;
    dst.rangeValue = src.rangeValue;
    dst.rangeMin = src.rangeMin;
    dst.rangeMax = src.rangeMax;
}

}  // namespace

CFormulaStyle::CFormulaStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CFormulaStyle::CFormulaStyle(const CFormulaStyle& other) : CFormulaStyle(0)
{
    *this = other;
}

CFormulaStyle& CFormulaStyle::operator=(const CFormulaStyle& other)
{
    CopyFrom(other);
    // CopyFrom trims the mask to 0xFF, so this must come after it to carry over the source's mask
    // whole. A mask of 0x1FF stays 0x1FF through assignment but becomes 0xFF through CopyFrom
    // alone.
    mask = other.mask;
    return *this;
}

CFormulaStyle& CFormulaStyle::CopyFrom(const CFormulaStyle& src)
{
    if (this != &src) {
        // With no bit left out, plain members are copied even where the source's mask marks them
        // unset.
        kFormulaFields.Copy(*this, src, ~0u);
        expression = CloneOf(src.expression);
        CopyOperation(*this, src);
        CopyRange(*this, src);
    }
    mask = src.mask & kAllFieldsMask;
    return *this;
}

CFormulaStyle& CFormulaStyle::FillFrom(const CFormulaStyle& src)
{
    // With mask 0x08 and src.mask 0x18, add is 0x10 and only the range group is copied. Filling a
    // record from itself gives 0, so no self check is needed.
    const uint32_t add = src.mask & ~mask;
    kFormulaFields.Copy(*this, src, add);
    if (add & kMaskExpression) {
        expression = CloneOf(src.expression);
    }
    if (add & kMaskOperation) {
        CopyOperation(*this, src);
    }
    if (add & kMaskRange) {
        CopyRange(*this, src);
    }
    mask |= add & kAllFieldsMask;
    return *this;
}

uint32_t CFormulaStyle::Differing(const CFormulaStyle& src, uint32_t bits) const
{
    uint32_t result = kFormulaFields.Differing(*this, src, bits);
    if ((bits & kMaskOperation) && (operation != src.operation ||
                                    operationArg != src.operationArg || operand != src.operand)) {
        result |= kMaskOperation;
    }
    if ((bits & kMaskExpression) && expression != src.expression) {
        result |= kMaskExpression;
    }
    if ((bits & kMaskRange) && !SameRange(*this, src)) {
        result |= kMaskRange;
    }
    return result;
}

CFormulaStyle& CFormulaStyle::IntersectWith(const CFormulaStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    // Fields that match within the tolerance keep this record's own values. Shared bits 0x11 with
    // unequal ranges end as 0x01.
    mask &= ~Differing(src, mask);
    return *this;
}

bool CFormulaStyle::IsEqual(const CFormulaStyle& src) const
{
    return mask == src.mask && Differing(src, mask) == 0;
}

void CFormulaStyle::ToFormula6(CFormula6& target) const
{
    // Argument 0 holds the operand; the second operand goes under the number of its kind.
    constexpr int32_t kMainArgument = 0;
    constexpr uint8_t kExpressionPresent = 1;
    constexpr uint8_t kNoExpression = 0;

    // Only the mask is reset: members of fields that are not set below keep their old values but
    // count as unset. The pair and maps bits are not set by this method.
    target.mask = 0;
    if (mask & kMaskValue1) {
        target.option1 = value1;
        target.mask |= CFormula6::kMaskOption1;
    }
    if (mask & kMaskValue2) {
        target.option2 = value2;
        target.mask |= CFormula6::kMaskOption2;
    }
    if (mask & kMaskSwitch1) {
        target.flagA = switch1;
        target.mask |= CFormula6::kMaskFlagA;
    }
    if (mask & kMaskSwitch2) {
        target.flagB = switch2;
        target.mask |= CFormula6::kMaskFlagB;
    }
    if (mask & kMaskSwitch3) {
        target.flagC = switch3;
        target.mask |= CFormula6::kMaskFlagC;
    }
    if (mask & kMaskExpression) {
        target.expression = CloneOf(expression);
        // A set expression field may hold null. The kind is then 0, yet the bit is still set
        // below, so a later FillFrom on the target will not replace it.
        target.exprKind = target.expression ? kExpressionPresent : kNoExpression;
        target.mask |= CFormula6::kMaskExpression;
    }
    if (mask & kMaskOperation) {
        target.listKind = operation;
        // This carries operationArg and need not equal the number of entries added below.
        target.listCount = operationArg;
        target.entries.clear();
        if (operand) {
            target.entries.push_back({kMainArgument, XVariant::InitObject(operand.Root())});
        }
        // The range value reaches the target only as part of an operation. With an operand,
        // rangeKind 2 and rangeValue 5.0, the entries are key 0 with the operand, then key 2 with
        // 5.0. Without the operation bit, just the two bounds are passed on.
        if ((mask & kMaskRange) && rangeKind != kNoRangeKind) {
            CFormulaListEntry second;
            second.key = rangeKind;
            second.value.AssignQword(rangeValue);
            target.entries.push_back(std::move(second));
        }
        target.mask |= CFormula6::kMaskList;
    }
    if (mask & kMaskRange) {
        target.range = {rangeMin, rangeMax};
        target.mask |= CFormula6::kMaskRange;
    }
}

void RegisterFormulaStyleKinds()
{
    RegisterPropertyKinds<CFormulaStyle, kPropFormulaStyle>();
}

}  // namespace ywx

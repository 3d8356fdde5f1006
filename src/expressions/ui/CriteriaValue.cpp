/*
 * Defines the order that keeps a set of field values sorted and free of duplicates, by kind, then
 * by value or display text.
 */
#include "expressions/ui/CriteriaValue.h"

#include <cmath>

namespace ywx {

namespace {

// NaN sorts after every number, and equal to another NaN, so that the order stays total.
bool DoubleLess(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    // With a plain < a NaN would count as equivalent to every number, and the set could drop
    // values that differ.
    if (aNan || bNan) {
        return !aNan && bNan;
    }
    return a < b;
}

}  // namespace

bool CriteriaValueLess::operator()(const CriteriaValueEntry& a, const CriteriaValueEntry& b) const
{
    const int32_t kind = a.value.Kind();
    if (kind != b.value.Kind()) {
        return kind < b.value.Kind();
    }
    switch (kind) {
        case kVarText:
            return a.value.Text() < b.value.Text();
        case kVarInt:
            return a.value.GetInt() < b.value.GetInt();
        case kVarAmount:
            return a.value.GetAmount() < b.value.GetAmount();
        case kVarNumber:
        case kVarDate:
            return DoubleLess(a.value.GetDouble(), b.value.GetDouble());
        default:
            // Entries of such a kind with the same display text are equivalent, so a set keeps
            // one.
            return a.displayText < b.displayText;
    }
}

}  // namespace ywx

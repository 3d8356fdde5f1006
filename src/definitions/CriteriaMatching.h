#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CExpression;
class XChExpGroup;
class XChPosition;
class XChart;

// Filter marks of a box (bits 0x70 of its state word).
enum EFilterMark : uint32_t {
    kFilterShown = 0,             // matches, or no filter applies
    kFilterHidden = 0x10,         // tree form: nothing below the box matches
    kFilterOut = 0x20,            // shown as not matching
    kFilterOutSecondForm = 0x60,  // the same, in the group's second form (option bit 0x1)
};

// Whether the position satisfies the expression; the scope is the box layout that decides which
// fields count as shown (null: the position's own). True without a position or an expression,
// or for an empty one; false for a value that is not a true boolean.
bool MatchesCriteria(XChPosition* position, CExpression* expression, XObj* scope);

// Runs the chart's filter group over its boxes and marks every box. Answers whether the run
// kept anything: in the flat form, whether some box matched; in the tree form (option bit
// 0x2), whether the top box was kept.
bool ApplyCriteriaFilter(XChart* chart, XChExpGroup* group);

}  // namespace ywx

#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// Formula functions and scopes are three lower-case letters in one 32-bit word, the first letter
// in bits 16 to 23; files and packed arguments store these words.
constexpr int32_t MakeFormulaTag(char first, char second, char third)
{
    return (static_cast<int32_t>(first) << 16) | (static_cast<int32_t>(second) << 8) |
           static_cast<int32_t>(third);
}

// Function tags.
enum EFormulaFunction : int32_t {
    kFormulaNone = 0,
    kFormulaAlc = MakeFormulaTag('a', 'l', 'c'),  // "Allocation"
    kFormulaAvg = MakeFormulaTag('a', 'v', 'g'),  // "Average"
    kFormulaCmp = MakeFormulaTag('c', 'm', 'p'),  // "Non-zero Count"
    kFormulaCnt = MakeFormulaTag('c', 'n', 't'),  // "Count"
    kFormulaDay = MakeFormulaTag('d', 'a', 'y'),  // "Day"
    kFormulaEqs = MakeFormulaTag('e', 'q', 's'),  // "Equals"
    kFormulaFot = MakeFormulaTag('f', 'o', 't'),  // "Fraction of Total"
    kFormulaLen = MakeFormulaTag('l', 'e', 'n'),  // "Len"
    kFormulaLwr = MakeFormulaTag('l', 'w', 'r'),  // "Lower"
    kFormulaMap = MakeFormulaTag('m', 'a', 'p'),  // "Map Field for"
    kFormulaMax = MakeFormulaTag('m', 'a', 'x'),  // "Maximum"
    kFormulaMin = MakeFormulaTag('m', 'i', 'n'),  // "Minimum"
    kFormulaMon = MakeFormulaTag('m', 'o', 'n'),  // "Month"
    kFormulaOcr = MakeFormulaTag('o', 'c', 'r'),  // "Occurrences"
    kFormulaPrd = MakeFormulaTag('p', 'r', 'd'),  // "Product"
    kFormulaRef = MakeFormulaTag('r', 'e', 'f'),  // "ReportsTo"
    kFormulaSlt = MakeFormulaTag('s', 'l', 't'),  // "Left"
    kFormulaSlv = MakeFormulaTag('s', 'l', 'v'),  // "Sub-levels"
    kFormulaSmd = MakeFormulaTag('s', 'm', 'd'),  // "Mid"
    kFormulaSrt = MakeFormulaTag('s', 'r', 't'),  // "Right"
    kFormulaStd = MakeFormulaTag('s', 't', 'd'),  // "Standard Deviation"
    kFormulaSum = MakeFormulaTag('s', 'u', 'm'),  // "Total"
    kFormulaTrm = MakeFormulaTag('t', 'r', 'm'),  // "Trim"
    kFormulaUlv = MakeFormulaTag('u', 'l', 'v'),  // "Level"
    kFormulaUpr = MakeFormulaTag('u', 'p', 'r'),  // "Upper"
    kFormulaVar = MakeFormulaTag('v', 'a', 'r'),  // "Variance"
    kFormulaYer = MakeFormulaTag('y', 'e', 'r'),  // "Year"
};

// Scope tags: which boxes a formula looks at.
enum EFormulaScope : int32_t {
    kScopeNone = 0,
    kScopeAll = MakeFormulaTag('a', 'l', 'l'),  // "Entire Chart"
    kScopeAme = MakeFormulaTag('a', 'm', 'e'),  // "All Mgrs Exclusive"
    kScopeAmi = MakeFormulaTag('a', 'm', 'i'),  // "All Mgrs Inclusive"
    kScopeBre = MakeFormulaTag('b', 'r', 'e'),  // "Branch Excl. Mgr"
    kScopeBrn = MakeFormulaTag('b', 'r', 'n'),  // "Branch and Mgr"
    kScopeLvl = MakeFormulaTag('l', 'v', 'l'),  // "Level"
    kScopeMgr = MakeFormulaTag('m', 'g', 'r'),  // "Current Mgr"
    kScopeSib = MakeFormulaTag('s', 'i', 'b'),  // "Co-workers"
    kScopeSlf = MakeFormulaTag('s', 'l', 'f'),  // "Self"
    kScopeSub = MakeFormulaTag('s', 'u', 'b'),  // "Dir Subordinates"
    kScopeSui = MakeFormulaTag('s', 'u', 'i'),  // "Dir Sub and Mgr"
    kScopeTop = MakeFormulaTag('t', 'o', 'p'),  // "Top of Chart"
};

// Argument numbers of a formula: the main argument, the further operands of the date functions
// and the numeric operands of the text slices.
enum EFormulaArgument : int32_t {
    kArgMain = 0,
    kArgSecond = 1,
    kArgThird = 2,
    kArgSliceStart = 5,  // "Left": the count; "Mid": the start
    kArgSliceCount = 6,  // "Right" and "Mid": the count
};

// The string-table id of a function's or scope's display name; 0 for an unknown tag.
int FormulaTagNameId(int32_t tag);
// The display name of a function or scope tag; empty for an unknown tag.
QString FormulaTagDisplayName(int32_t tag);

}  // namespace ywx

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "styles/CFormulaStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QVX {

// Three-letter codes of the formula record: letters in lower case, first letter highest.
constexpr int32_t FormulaCode(char a, char b, char c)
{
    return (static_cast<int32_t>(a) << 16) | (static_cast<int32_t>(b) << 8) |
           static_cast<int32_t>(c);
}

enum EFormulaFunction : int32_t {
    kFunctionNone = 0,
    kFunctionSum = FormulaCode('s', 'u', 'm'),
    kFunctionAvg = FormulaCode('a', 'v', 'g'),
    kFunctionCmp = FormulaCode('c', 'm', 'p'),
    kFunctionCnt = FormulaCode('c', 'n', 't'),
    kFunctionFot = FormulaCode('f', 'o', 't'),  // a field as a fraction of its total
    kFunctionMax = FormulaCode('m', 'a', 'x'),
    kFunctionMin = FormulaCode('m', 'i', 'n'),
    kFunctionPrd = FormulaCode('p', 'r', 'd'),
    kFunctionStd = FormulaCode('s', 't', 'd'),
    kFunctionVar = FormulaCode('v', 'a', 'r'),
    // Functions without a field operand that other readers set.
    kFunctionAlc = FormulaCode('a', 'l', 'c'),
    kFunctionLvl = FormulaCode('l', 'v', 'l'),
    kFunctionOcr = FormulaCode('o', 'c', 'r'),
    kFunctionSlv = FormulaCode('s', 'l', 'v'),
};

enum EFormulaScope : int32_t {
    kScopeNone = 0,
    kScopeAll = FormulaCode('a', 'l', 'l'),
    kScopeAme = FormulaCode('a', 'm', 'e'),
    kScopeAmi = FormulaCode('a', 'm', 'i'),
    kScopeBre = FormulaCode('b', 'r', 'e'),
    kScopeBrn = FormulaCode('b', 'r', 'n'),
    kScopeLvl = FormulaCode('l', 'v', 'l'),
    kScopeMgr = FormulaCode('m', 'g', 'r'),
    kScopeSib = FormulaCode('s', 'i', 'b'),
    kScopeSub = FormulaCode('s', 'u', 'b'),
    kScopeSui = FormulaCode('s', 'u', 'i'),
    kScopeTop = FormulaCode('t', 'o', 'p'),
};

// The values of a field definition's formula record that the formula text sets, with their
// start values.
struct CFormulaValues {
    int32_t function = kFunctionNone;
    int32_t scope = kScopeNone;
    int32_t count = 0;
    double number = 0;
    double lowerBound = std::numeric_limits<double>::lowest();
    double upperBound = std::numeric_limits<double>::max();
    int32_t field = -1;
};

// Reads the formula text of a calculated field of the older record set: an "@" function with a
// scope and a field operand, or a field divided by such a function. The first five bytes belong
// to the record that carries the text and are skipped. A text that does not parse leaves the
// start values. It is the field definition's formula style itself: function and scope are the
// operation and its argument, the count and number the second operand, the bounds the range.
// The field is kept as its number, which the reader resolves to the field definition.
class CQvxForm : public ywx::CPropT<ywx::CFormulaStyle, ywx::kPropFormulaStyle> {
public:
    static constexpr size_t kRecordPrefixSize = 5;

    CQvxForm(const uint8_t* text, size_t length);

    int32_t FieldNumber() const { return m_fieldNumber; }
    CFormulaValues Values() const;

private:
    int32_t m_fieldNumber = -1;
};

}  // namespace QVX

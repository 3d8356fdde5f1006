/*
 * Exercises four style records for number amounts, money, field values and formulas: how they
 * limit their masks, copy, compare, intersect and fill from one another. For each record a maker
 * function returns one with known values, and a table of cases changes a single field of it and
 * names the mask bits that must show the change. The formula record also holds an expression and a
 * mapping through pointers, so a separate test checks that copies get objects of their own. Fields
 * count through their mask bits, which is why several tests set or clear bits by hand before
 * calling a method.
 */
#include <gtest/gtest.h>

#include "core/XObj.h"
#include "styles/CAmountStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CFormula6.h"
#include "styles/CMoneyStyle.h"
#include "styles/RecordCases.h"
#include "styles/StyleValues.h"
#include "styles/TestExpression.h"

using namespace ywx;
using qvtest::CheckRecordCases;
using qvtest::CheckRecordKinds;
using qvtest::CRecordCase;

namespace {

// Stand-in for the value mappings: a clone or copy is a new object
// with the same content.
class CFakeMaps : public CMapsTo6 {
public:
    CFakeMaps() : CMapsTo6(nullptr) {}
    XPtr<CMapsTo6> Copy() const override { return XPtr<CMapsTo6>(new CFakeMaps); }
};

// Starting point of the amount cases. Each value must differ from the one its case assigns, or
// that case would change nothing: grouping 3 becomes 0, two decimals become three, negative order
// 1 becomes 0.
CAmountStyle MakeAmount()
{
    CAmountStyle a(CAmountStyle::kAllFieldsMask);
    a.grouping = 3;
    SetFixedText(a.thousandSep, u".");
    a.numDigits = 2;
    SetFixedText(a.decimalSep, u",");
    a.trailingZeros = CAmountStyle::kTrailingZerosDropAll;
    a.negativeOrder = 1;
    a.leadingZero = CAmountStyle::kLeadingZeroShown;
    return a;
}

// Starting point of the money cases, under the same rule: a value here must not equal the one its
// case sets. The thousands separator is one character long, so its terminator sits at index 1 and
// the case that writes index 3 touches only the space behind it.
CMoneyStyle MakeMoney()
{
    CMoneyStyle m(CMoneyStyle::kAllFieldsMask);
    m.grouping = 3;
    SetFixedText(m.thousandSep, u"'");
    m.numDigits = 2;
    SetFixedText(m.decimalSep, u".");
    m.trailingZeros = 1;
    m.negativeOrder = 8;
    m.positiveOrder = CMoneyStyle::kSymbolAfter;
    SetFixedText(m.currency, u"CHF");
    m.leadingZero = CMoneyStyle::kLeadingZeroShown;
    return m;
}

// Holds two variants of different kinds, a text and a number, so that the cases can change the
// content of one, its kind, or empty it.
CFieldValStyle MakeFieldVal()
{
    CFieldValStyle f(CFieldValStyle::kAllFieldsMask);
    f.value = XVariant::InitString("Sales");
    f.flag = 1;
    f.sourceMode = CFieldValStyle::kSourceModeSecond;
    f.sourceValue = XVariant::InitInt(7);
    return f;
}

// Without expression and mapping, whose identity the copies below would change.
CFormula6 MakeFormula()
{
    CFormula6 f(CFormula6::kAllFieldsMask & ~(CFormula6::kMaskExpression | CFormula6::kMaskMaps));
    f.option1 = 3;
    f.option2 = 4;
    // Flag B is left out here because its case is the one that switches a flag on; flags A and C
    // start at 1 and are switched off.
    f.flagA = 1;
    f.flagC = 1;
    f.exprKind = 2;
    f.listKind = 1;
    f.listCount = 2;
    // The count above and the length of this list are separate values: one case raises listCount
    // to 3 and leaves the entries alone, another removes an entry and leaves the count at 2.
    f.entries = {{1, XVariant::InitString("one")}, {2, XVariant::InitInt(2)}};
    f.range = {1.0, 10.0};
    // The low member must not be zero, because then a change of the high member would not count
    // and the "pair high" case would find no difference.
    f.pairLow = 1;
    f.pairHigh = 5;
    return f;
}

}  // namespace

TEST(AmountStyleTest, ValueOperations)
{
    const CAmountStyle empty(0xFF);
    // The constructor drops bits that belong to no field: 0xFF has eight bits, the record has
    // seven fields, so 0x7F remains.
    EXPECT_EQ(0x7Fu, empty.mask);
    // The last checked position of the separator shows that the array is cleared behind its first
    // character too, which matters because comparison looks behind the terminator.
    EXPECT_EQ(u'\0', empty.thousandSep[3]);
    EXPECT_EQ(u'\0', empty.decimalSep[0]);
    CAmountStyle limited(0);
    CAmountStyle wide = MakeAmount();
    // Writing the member directly goes around the limit in the constructor, so the copy below has
    // to cut 0xFF down to 0x7F itself.
    wide.mask = 0xFF;
    limited.CopyFrom(wide);
    EXPECT_EQ(0x7Fu, limited.mask);

    using A = CAmountStyle;
    // Separators are compared as whole arrays and not as texts. The comma takes index 0 and its
    // terminator index 1, yet an x written at index 2 must still be reported as a difference of
    // the decimal separator. Code that fills these arrays must therefore clear the rest of them.
    CheckRecordCases<A>(
        MakeAmount,
        {
            {"grouping", [](A& a) { a.grouping = 0; }, A::kMaskGrouping, A::kMaskGrouping, false},
            {"thousands separator", [](A& a) { SetFixedText(a.thousandSep, u" "); },
             A::kMaskThousandSep, A::kMaskThousandSep, false},
            {"decimals", [](A& a) { a.numDigits = 3; }, A::kMaskNumDigits, A::kMaskNumDigits,
             false},
            {"decimal separator", [](A& a) { SetFixedText(a.decimalSep, u"."); },
             A::kMaskDecimalSep, A::kMaskDecimalSep, false},
            {"after the terminator", [](A& a) { a.decimalSep[2] = u'x'; }, A::kMaskDecimalSep,
             A::kMaskDecimalSep, false},
            {"trailing zeros", [](A& a) { a.trailingZeros = 0; }, A::kMaskTrailingZeros,
             A::kMaskTrailingZeros, false},
            {"negative order", [](A& a) { a.negativeOrder = 0; }, A::kMaskNegativeOrder,
             A::kMaskNegativeOrder, false},
            {"leading zero", [](A& a) { a.leadingZero = 4; }, A::kMaskLeadingZero,
             A::kMaskLeadingZero, false},
        });
    CheckRecordKinds({kPropAmountFormat}, MakeAmount());
}

TEST(MoneyStyleTest, ValueOperations)
{
    const CMoneyStyle empty(0xFFFF);
    // Nine fields leave nine bits of the 0xFFFF passed in, which is 0x1FF.
    EXPECT_EQ(0x1FFu, empty.mask);
    EXPECT_EQ(u'\0', empty.currency[6]);
    // FixedText stops at the terminator, so the unused end of the currency array does not get into
    // the string.
    EXPECT_EQ(QString("CHF"), FixedText(MakeMoney().currency));

    using M = CMoneyStyle;
    // The currency is tested twice: once with another text, and once with an x at index 5, behind
    // the terminator that follows the three letters at index 3. Both must count as a change of the
    // currency field.
    CheckRecordCases<M>(
        MakeMoney,
        {
            {"grouping", [](M& m) { m.grouping = 0; }, M::kMaskGrouping, M::kMaskGrouping, false},
            {"thousands separator", [](M& m) { m.thousandSep[3] = u'x'; }, M::kMaskThousandSep,
             M::kMaskThousandSep, false},
            {"decimals", [](M& m) { m.numDigits = 0; }, M::kMaskNumDigits, M::kMaskNumDigits,
             false},
            {"decimal separator", [](M& m) { SetFixedText(m.decimalSep, u","); },
             M::kMaskDecimalSep, M::kMaskDecimalSep, false},
            {"trailing zeros", [](M& m) { m.trailingZeros = 2; }, M::kMaskTrailingZeros,
             M::kMaskTrailingZeros, false},
            {"negative order", [](M& m) { m.negativeOrder = 1; }, M::kMaskNegativeOrder,
             M::kMaskNegativeOrder, false},
            {"positive order", [](M& m) { m.positiveOrder = M::kSymbolBefore; },
             M::kMaskPositiveOrder, M::kMaskPositiveOrder, false},
            {"currency", [](M& m) { SetFixedText(m.currency, u"EUR"); }, M::kMaskCurrency,
             M::kMaskCurrency, false},
            {"currency after the terminator", [](M& m) { m.currency[5] = u'x'; }, M::kMaskCurrency,
             M::kMaskCurrency, false},
            {"leading zero", [](M& m) { m.leadingZero = 0; }, M::kMaskLeadingZero,
             M::kMaskLeadingZero, false},
        });
    CheckRecordKinds({kPropMoneyFormat}, MakeMoney());
}

TEST(FieldValStyleTest, ValueOperations)
{
    using F = CFieldValStyle;
    EXPECT_EQ(0x0Fu, F(0xFF).mask);
    // A value whose mask bit is set but which was never assigned is of the empty kind, so a set
    // bit alone does not mean there is content.
    EXPECT_EQ(kVarEmpty, F(0xFF).value.Kind());
    // The first two cases separate content from kind: "Sales" becomes another text, then the
    // number 0. The last one replaces the number 7 with an empty variant, which must count as a
    // change as well.
    CheckRecordCases<F>(MakeFieldVal,
                        {
                            {"value text", [](F& f) { f.value = XVariant::InitString("Cost"); },
                             F::kMaskValue, F::kMaskValue, false},
                            {"value kind", [](F& f) { f.value = XVariant::InitInt(0); },
                             F::kMaskValue, F::kMaskValue, false},
                            {"flag", [](F& f) { f.flag = 0; }, F::kMaskFlag, F::kMaskFlag, false},
                            {"source mode", [](F& f) { f.sourceMode = F::kSourceModeFirst; },
                             F::kMaskSourceMode, F::kMaskSourceMode, false},
                            {"source value", [](F& f) { f.sourceValue = XVariant(); },
                             F::kMaskSourceValue, F::kMaskSourceValue, false},
                        });
    CheckRecordKinds({kPropFieldValStyle}, MakeFieldVal());

    // A copy owns its variants.
    F copy(0);
    {
        const F src = MakeFieldVal();
        copy.CopyFrom(src);
    }
    // The source record was destroyed at the end of the block above, so the text can only come
    // from what the copy holds itself.
    EXPECT_EQ(QString("Sales"), copy.value.Text());
}

TEST(Formula6Test, ValueOperations)
{
    using F = CFormula6;
    // Kind, count, keys, values and length of the list share one mask bit, so a change in any of
    // them reports the whole list. The range is compared with a tolerance: 1.0 against 1.0 + 1e-8
    // is equal and reports no bit, while 1.0 + 1e-6 is a difference.
    CheckRecordCases<F>(
        MakeFormula,
        {
            {"option 1", [](F& f) { f.option1 = 0; }, F::kMaskOption1, F::kMaskOption1, false},
            {"option 2", [](F& f) { f.option2 = 0; }, F::kMaskOption2, F::kMaskOption2, false},
            {"flag A", [](F& f) { f.flagA = 0; }, F::kMaskFlagA, F::kMaskFlagA, false},
            {"flag B", [](F& f) { f.flagB = 1; }, F::kMaskFlagB, F::kMaskFlagB, false},
            {"flag C", [](F& f) { f.flagC = 0; }, F::kMaskFlagC, F::kMaskFlagC, false},
            {"list kind", [](F& f) { f.listKind = 0; }, F::kMaskList, F::kMaskList, false},
            {"list count", [](F& f) { f.listCount = 3; }, F::kMaskList, F::kMaskList, false},
            {"list key", [](F& f) { f.entries[1].key = 3; }, F::kMaskList, F::kMaskList, false},
            {"list value", [](F& f) { f.entries[0].value = XVariant::InitString("One"); },
             F::kMaskList, F::kMaskList, false},
            {"list length", [](F& f) { f.entries.pop_back(); }, F::kMaskList, F::kMaskList, false},
            {"range within the epsilon", [](F& f) { f.range.first += 1e-8; }, F::kMaskRange, 0,
             true},
            {"range", [](F& f) { f.range.first += 1e-6; }, F::kMaskRange, F::kMaskRange, false},
            {"range high", [](F& f) { f.range.second = 11; }, F::kMaskRange, F::kMaskRange, false},
            {"pair high", [](F& f) { f.pairHigh = 7; }, F::kMaskPair, F::kMaskPair, false},
            {"pair low", [](F& f) { f.pairLow = 2; }, F::kMaskPair, F::kMaskPair, false},
        });
    // With a zero low member the high member does not count.
    F zero = MakeFormula();
    zero.pairLow = 0;
    F other = zero;
    // The high members are now 5 and 7, a difference that does count in the table above, where the
    // low member is 1.
    other.pairHigh = 7;
    EXPECT_TRUE(zero.IsEqual(other));
    CheckRecordKinds({kPropFormula6}, MakeFormula());
}

TEST(Formula6Test, CopiesOwnTheirExpressionAndMapping)
{
    CFormula6 src(CFormula6::kAllFieldsMask);
    src.expression = XPtr<CExpression>(new qvtest::CTestExpression(42));
    src.maps = XPtr<CMapsTo6>(new CFakeMaps);
    // Adds the bit just above the fields, which fill 0x3FF, so the mask becomes 0x7FF. Unlike the
    // amount, money and field value records, this one does not cut such bits off.
    src.mask |= 0x400;

    CFormula6 a(0);
    a.CopyFrom(src);
    EXPECT_EQ(0x7FFu, a.mask);  // bits above the fields are kept
    ASSERT_FALSE(a.expression.IsNull());
    // The pointers differ while the content, 42, is the same: the copy made a new expression
    // instead of sharing the one of the source.
    EXPECT_NE(src.expression.Root(), a.expression.Root());
    EXPECT_EQ(42, qvtest::CTestExpression::TextOf(a.expression));
    ASSERT_FALSE(a.maps.IsNull());
    EXPECT_NE(src.maps.Root(), a.maps.Root());

    // Two copies of one source hold two expressions and are unequal for those fields.
    CFormula6 b(src);
    EXPECT_NE(a.expression.Root(), b.expression.Root());
    // Expressions and mappings are compared by identity, not by content, so two copies that both
    // hold 42 are unequal.
    EXPECT_FALSE(a.IsEqual(b));
    CFormula6 meet = a;
    // The intersection keeps the bits of fields on which both records agree. Expression and
    // mapping drop out because their objects differ, and the extra bit 0x400 is gone from the
    // result too.
    meet.IntersectWith(b);
    EXPECT_EQ(CFormula6::kAllFieldsMask & ~(CFormula6::kMaskExpression | CFormula6::kMaskMaps),
              meet.mask);
    // Compared with itself the record meets the same two objects, so identity holds and it is
    // equal.
    EXPECT_TRUE(src.IsEqual(src));

    // Taking the expression field from a record without one leaves none.
    CFormula6 none(0);
    // The bit is set by hand while the pointer stays null: the record claims the field but has no
    // expression to give.
    none.mask = CFormula6::kMaskExpression;
    CFormula6 filled = src;
    // FillFrom takes just the fields whose bit is missing in the target, so the bit has to be
    // cleared first or the old expression would stay.
    filled.mask &= ~CFormula6::kMaskExpression;
    filled.FillFrom(none);
    EXPECT_TRUE(filled.expression.IsNull());
    // The bit is back although the pointer is null, so code that reads the expression must test
    // the pointer and not rely on the mask.
    EXPECT_EQ(0x7FFu, filled.mask);
    CFormula6 copied = src;
    // CopyFrom replaces the whole record, unlike FillFrom. The mapping goes as well, although the
    // mask of the source does not name it.
    copied.CopyFrom(none);
    EXPECT_TRUE(copied.expression.IsNull());
    EXPECT_TRUE(copied.maps.IsNull());

    // Properties merge and assign with the same ownership.
    XPropAuto<CPropT<CFormula6, kPropFormula6>> p(0);
    XPropAuto<CPropT<CFormula6, kPropFormula6>> q(0);
    q.GetRecord().CopyFrom(src);
    // The second argument limits the merge to the expression. The target started with an empty
    // mask, so that single bit is all it has afterwards, although the source property has every
    // field set.
    EXPECT_TRUE(p.Merge(&q, CFormula6::kMaskExpression));
    EXPECT_EQ(CFormula6::kMaskExpression, p.GetMask());
    EXPECT_NE(q.expression.Root(), p.expression.Root());
    EXPECT_FALSE(p.expression.IsNull());
}

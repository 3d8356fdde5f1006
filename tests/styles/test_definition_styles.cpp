/*
 * Checks the value operations of the design item, formula and expression group records: comparing,
 * copying, filling and intersecting, plus the conversion of a formula into CFormula6. Each record
 * carries a mask of the fields that count, and the tests run an operation and then read back both
 * the mask and the fields. CFormulaStyle puts several members behind one bit, so a change to one
 * of them costs the whole group. Its expression is cloned on copy and compared by object, while
 * its operand is shared. The last test creates sixteen property kinds by number and checks their
 * masks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestExpression.h"
#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormulaStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CCounted;
using qvtest::CTestExpression;

namespace {

// Leaves switch1, switch3 and rangeMin as the constructor sets them; the conversion test relies on
// rangeMin starting at the lowest double. The record holds the caller's expression object itself.
// Copying a CFormulaStyle clones its expression, so two results built on one expression compare
// equal only if returning s is elided or moves it.
CFormulaStyle MakeFormula(const XPtr<XObj>& operand, const XPtr<CExpression>& expression)
{
    CFormulaStyle s(CFormulaStyle::kAllFieldsMask);
    s.value1 = 1;
    s.value2 = 2;
    s.switch2 = 1;
    s.expression = expression;
    s.operation = 0x6D7573;  // three letters
    s.operationArg = 4;
    s.operand = operand;
    s.rangeKind = 2;
    s.rangeValue = 0.5;
    s.rangeMax = 10;
    return s;
}

}  // namespace

TEST(DesignItemStyleTest, TheTwoFieldsTravelTogether)
{
    CDesignItemStyle full(CDesignItemStyle::kAllFieldsMask);
    full.propKind = 4;
    full.propFields = 0x3FF;

    // Without the kind bit a record becomes a copy; with it, it stays.
    CDesignItemStyle fieldsOnly(CDesignItemStyle::kMaskPropFields);
    // The value 1 makes the overwrite visible: the fields bit is already on, yet 0x3FF replaces
    // it, because the missing kind bit turns the fill into a full copy.
    fieldsOnly.propFields = 1;
    fieldsOnly.FillFrom(full);
    EXPECT_EQ(CDesignItemStyle::kAllFieldsMask, fieldsOnly.mask);
    EXPECT_EQ(4, fieldsOnly.propKind);
    EXPECT_EQ(0x3FF, fieldsOnly.propFields);
    CDesignItemStyle kindOnly(CDesignItemStyle::kMaskPropKind);
    kindOnly.propKind = 2;
    // The source has a fields value to offer, but the kind bit stops the fill as a whole, so the
    // mask does not gain the fields bit either.
    kindOnly.FillFrom(full);
    EXPECT_EQ(CDesignItemStyle::kMaskPropKind, kindOnly.mask);
    EXPECT_EQ(2, kindOnly.propKind);

    // Without the kind bit only the masks count.
    CDesignItemStyle a(CDesignItemStyle::kMaskPropFields);
    CDesignItemStyle b(CDesignItemStyle::kMaskPropFields);
    a.propFields = 1;
    b.propFields = 2;
    EXPECT_TRUE(a.IsEqual(b));
    CDesignItemStyle c = full;
    // With both bits on, 1 against 0x3FF makes the records unequal. The intersection then drops
    // the fields bit and keeps the kind bit, since both sides still hold kind 4.
    c.propFields = 1;
    EXPECT_FALSE(c.IsEqual(full));
    c.IntersectWith(full);
    EXPECT_EQ(CDesignItemStyle::kMaskPropKind, c.mask);
}

TEST(FormulaStyleTest, GroupsCompareAsUnits)
{
    const XPtr<XObj> operand(new CCounted);
    const XPtr<XObj> otherOperand(new CCounted);
    const XPtr<CExpression> expression(new CTestExpression(1));
    using Change = std::function<void(CFormulaStyle&)>;
    // Each case changes one member of the second record and gives the mask bit that the
    // intersection must lose; 0 stands for a change that goes unseen. Operation, argument and
    // operand share bit 0x1, and the four range members share 0x10. The other expression has the
    // same text value 1 and still costs 0x8, because expressions are compared by object.
    struct Case {
        const char* name;
        // This has to be a std::function: the operand case captures a local by reference, which a
        // plain function pointer cannot hold.
        Change change;
        uint32_t lostBit;
    } const cases[] = {
        {"value 1", [](CFormulaStyle& s) { s.value1 = 0; }, 0x40},
        {"value 2", [](CFormulaStyle& s) { s.value2 = 0; }, 0x80},
        {"switch 1", [](CFormulaStyle& s) { s.switch1 = 1; }, 0x20},
        {"switch 2", [](CFormulaStyle& s) { s.switch2 = 0; }, 0x2},
        {"switch 3", [](CFormulaStyle& s) { s.switch3 = 1; }, 0x4},
        {"other expression object",
         [](CFormulaStyle& s) { s.expression = XPtr<CExpression>(new CTestExpression(1)); }, 0x8},
        {"operation", [](CFormulaStyle& s) { s.operation = 0; }, 0x1},
        {"operation argument", [](CFormulaStyle& s) { s.operationArg = 0; }, 0x1},
        {"other operand", [&](CFormulaStyle& s) { s.operand = otherOperand; }, 0x1},
        {"range kind", [](CFormulaStyle& s) { s.rangeKind = 0; }, 0x10},
        {"range value", [](CFormulaStyle& s) { s.rangeValue += 1e-6; }, 0x10},
        {"upper bound by 1e-7", [](CFormulaStyle& s) { s.rangeMax += 1e-7; }, 0},
        {"upper bound by 2e-7", [](CFormulaStyle& s) { s.rangeMax += 2e-7; }, 0x10},
        {"lower bound to the highest",
         [](CFormulaStyle& s) { s.rangeMin = std::numeric_limits<double>::max(); }, 0x10},
    };
    // The two upper bound cases enclose the tolerance of the range comparison: 10 moved by 1e-7 is
    // still the same bound, moved by 2e-7 it is another one.
    for (const Case& c : cases) {
        CFormulaStyle a = MakeFormula(operand, expression);
        CFormulaStyle b = MakeFormula(operand, expression);
        c.change(b);
        // The comparison must come before the intersection, which narrows a.mask and would make
        // the two records differ by their masks.
        EXPECT_EQ(c.lostBit == 0, a.IsEqual(b)) << c.name;
        a.IntersectWith(b);
        // For the operation case this is 0xFF & ~0x1 = 0xFE: the other seven groups keep their
        // bits.
        EXPECT_EQ(CFormulaStyle::kAllFieldsMask & ~c.lostBit, a.mask) << c.name;
    }
}

TEST(FormulaStyleTest, CopiesCloneTheExpressionAndShareTheOperand)
{
    const XPtr<XObj> operand(new CCounted);
    CFormulaStyle copy(0);
    // Without an expression there is nothing to clone, so the copy equals a second record built
    // from the same operand.
    copy.CopyFrom(MakeFormula(operand, nullptr));
    EXPECT_TRUE(copy.IsEqual(MakeFormula(operand, nullptr)));
    EXPECT_EQ(operand.Root(), copy.operand.Root());

    const CFormulaStyle withExpression = MakeFormula(operand, new CTestExpression(5));
    copy.CopyFrom(withExpression);
    // The clone is a different object with the same text, so a copy of a record that has an
    // expression does not equal its source.
    EXPECT_FALSE(copy.IsEqual(withExpression));
    EXPECT_EQ(5, CTestExpression::TextOf(copy.expression));
    const CFormulaStyle constructed = withExpression;
    EXPECT_NE(withExpression.expression.Get(), constructed.expression.Get());

    // Filling brings each group whole and never overwrites a group it has.
    CFormulaStyle s(CFormulaStyle::kMaskRange);
    // Only the range bit is set here, so the fill must bring the other seven groups and leave the
    // range alone. That is why rangeMax is still the largest double below, not the 10 of the
    // source.
    s.rangeKind = 7;
    s.FillFrom(withExpression);
    EXPECT_EQ(CFormulaStyle::kAllFieldsMask, s.mask);
    EXPECT_EQ(7, s.rangeKind);
    EXPECT_EQ(std::numeric_limits<double>::max(), s.rangeMax);
    EXPECT_EQ(4, s.operationArg);
    EXPECT_EQ(operand.Root(), s.operand.Root());
    EXPECT_EQ(5, CTestExpression::TextOf(s.expression));
    EXPECT_NE(withExpression.expression.Get(), s.expression.Get());
}

TEST(FormulaStyleTest, ConvertsIntoTheNewerFormula)
{
    const XPtr<XObj> operand(new CCounted);
    const CFormulaStyle full = MakeFormula(operand, new CTestExpression(9));
    CFormula6 f(0);
    // The target starts with an empty mask and ends with eight bits, one for each group of the
    // source. The switches become flags A to C, and operation and argument become the kind and
    // count of the list.
    full.ToFormula6(f);
    EXPECT_EQ(CFormula6::kMaskOption1 | CFormula6::kMaskOption2 | CFormula6::kMaskFlagA |
                  CFormula6::kMaskFlagB | CFormula6::kMaskFlagC | CFormula6::kMaskExpression |
                  CFormula6::kMaskList | CFormula6::kMaskRange,
              f.mask);
    EXPECT_EQ(1, f.option1);
    EXPECT_EQ(2, f.option2);
    EXPECT_EQ(1, f.flagB);
    EXPECT_EQ(1, f.exprKind);
    EXPECT_EQ(9, CTestExpression::TextOf(f.expression));
    EXPECT_NE(full.expression.Get(), f.expression.Get());
    EXPECT_EQ(full.operation, f.listKind);
    // The count is the operation argument 4, not the number of entries, which is 2.
    EXPECT_EQ(4, f.listCount);
    // An ASSERT, because the lines below index both entries. The operand comes first under key 0,
    // and the range value 0.5 follows under the range kind 2.
    ASSERT_EQ(2u, f.entries.size());
    EXPECT_EQ(0, f.entries[0].key);
    EXPECT_EQ(operand.Root(), f.entries[0].value.GetObject());
    EXPECT_EQ(2, f.entries[1].key);
    EXPECT_EQ(kVarNumber, f.entries[1].value.Kind());
    EXPECT_EQ(0.5, f.entries[1].value.GetDouble());
    EXPECT_EQ(std::numeric_limits<double>::lowest(), f.range.first);
    EXPECT_EQ(10.0, f.range.second);

    // Without a second operand kind, or without the range bit, one item; without an expression
    // the presence byte is 0.
    struct Case {
        // Bit 0x01 is the operation group and 0x10 the range group. The second entry needs both
        // the range bit and a range kind other than 0: mask 0x11 with kind 2 gives two items,
        // while mask 0x01 with kind 2 gives one.
        uint32_t mask;
        int32_t rangeKind;
        size_t items;
    } const cases[] = {{0x11, 0, 1}, {0x11, 2, 2}, {0x01, 2, 1}};
    for (const Case& c : cases) {
        CFormulaStyle s = MakeFormula(operand, nullptr);
        s.mask = c.mask;
        s.rangeKind = c.rangeKind;
        CFormula6 g(0);
        g.entries.push_back({});  // a list the conversion replaces
        s.ToFormula6(g);
        EXPECT_EQ(c.items, g.entries.size()) << c.mask << " " << c.rangeKind;
    }
    CFormulaStyle noExpression(CFormulaStyle::kMaskExpression);
    // The target starts with every bit set and an expression kind of 1, so the checks show that
    // the conversion replaces the old mask and resets the kind instead of adding to them.
    CFormula6 h(CFormula6::kAllFieldsMask);
    h.exprKind = 1;
    noExpression.ToFormula6(h);
    EXPECT_EQ(CFormula6::kMaskExpression, h.mask);
    EXPECT_EQ(0, h.exprKind);
    EXPECT_TRUE(h.expression.IsNull());
}

TEST(ExpGroupStyleTest, NothingSurvivesAnIntersection)
{
    // The counter is declared before the expression that holds its address, so it outlives it.
    int clones = 0;
    const XPtr<CExpression> criteria(new CTestExpression(3, &clones));
    CExpGroupStyle a(CExpGroupStyle::kAllFieldsMask);
    a.criteria = criteria;
    a.groupOptions = CExpGroupStyle::kOptionGroupFlag;
    a.groupFlag = 1;
    EXPECT_TRUE(a.HasGroupFlag());

    CExpGroupStyle same(CExpGroupStyle::kAllFieldsMask);
    same.criteria = criteria;
    same.groupOptions = a.groupOptions;
    same.groupFlag = 1;
    EXPECT_TRUE(a.IsEqual(same));
    // The two records are equal, and the intersection still leaves no bit at all.
    same.IntersectWith(a);
    EXPECT_EQ(0u, same.mask);

    // Only an empty record is filled, and it takes a clone.
    same.FillFrom(a);
    EXPECT_EQ(CExpGroupStyle::kAllFieldsMask, same.mask);
    // One clone in total: comparing and intersecting made none, the fill made this one. The clone
    // is also why the filled record no longer equals its source.
    EXPECT_EQ(1, clones);
    EXPECT_FALSE(same.IsEqual(a));
    CExpGroupStyle partial(CExpGroupStyle::kMaskGroupFlag);
    partial.FillFrom(a);
    EXPECT_EQ(CExpGroupStyle::kMaskGroupFlag, partial.mask);
    // The mask bit for the group flag is set, but the options were not filled in, so the bit alone
    // does not make HasGroupFlag true.
    EXPECT_FALSE(partial.HasGroupFlag());

    // Copying a record without criteria clears this one's.
    CExpGroupStyle none(CExpGroupStyle::kMaskCriteria);
    a.CopyFrom(none);
    EXPECT_TRUE(a.criteria.IsNull());
    EXPECT_EQ(CExpGroupStyle::kMaskCriteria, a.mask);
}

TEST(RecordKindsTest, EachKindCreatesItsRecord)
{
    struct Case {
        int kind;
        uint32_t allFields;
    } const cases[] = {
        {kPropLSBoxLayoutStyle, 0x1FF}, {kPropL5PositionStyle, 0x1},     {kPropGroupLayout, 0x7},
        {kPropDesignItemStyle, 0x3},    {kPropFormulaStyle, 0xFF},       {kPropExpGroupStyle, 0x7},
        {kPropProfileStyle, 0x7FF},     {kPropProfileItemStyle, 0x1FFF}, {kPropImageStyle, 0x1FE},
        {kPropPictureImage, 0x1},       {kPropReportStyle, 0xFFF},       {kPropRepGroupStyle, 0xF},
        {kPropIndexStyle, 0x7},         {kPropIndexItemStyle, 0xF},      {kPropChartStyle, 0x17FFF},
        {kPropAuxLineStyle, 0x3F81},
    };
    // A new record has an empty mask although it already reports its full field set. The sets need
    // not be contiguous: 0x1FE has no bit 0 and 0x17FFF has no bit 15. For kPropProfileStyle the
    // equality of the clone is left open.
    for (const Case& c : cases) {
        XPtr<XProperty> p;
        ASSERT_TRUE(CreateProperty(&p, c.kind)) << c.kind;
        EXPECT_EQ(c.kind, p->GetPropId());
        EXPECT_EQ(0u, p->GetMask()) << c.kind;
        EXPECT_EQ(c.allFields, p->GetAllFieldsMask()) << c.kind;
        EXPECT_EQ(c.allFields, p->GetUsedFieldsMask()) << c.kind;
        XPtr<XProperty> copy;
        ASSERT_TRUE(p->Clone(&copy)) << c.kind;
        EXPECT_TRUE(copy->IsEqual(p.Root()) || c.kind == kPropProfileStyle) << c.kind;
    }
}

/*
 * Builds small expression trees over the fields and the constant of a fake project, changes them
 * through CExpression and compares the text that TextOf returns. The trees refer to fields and
 * constants by pointer, so a change names its target by the object itself, either as an argument
 * or as the key of a change map. Some tests apply changes one after another to the same
 * expression, and there a later result depends on the earlier call. The reference tests change
 * nothing; they collect the used fields and constants in an iterator and check its use counts.
 */
#include <gtest/gtest.h>

#include "core/CTypeChange.h"
#include "expressions/CFieldTypesMap.h"
#include "expressions/CStdMapIterator.h"
#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;
using ywx::CExpression;

namespace {

// GoogleTest makes a new fixture for each test, so a test that retypes Salary cannot affect the
// next one. The three raw pointers come from m_project and serve both as tree operands and as
// change targets.
class ExpressionTest : public ::testing::Test {
protected:
    ExpressionTest()
    {
        m_name = m_project.AddField(1, 0x0101, QStringLiteral("Name"));
        m_salary = m_project.AddField(2, 0x0904, QStringLiteral("Salary"));
        m_rate = m_project.AddConstant(30, QStringLiteral("Rate"),
                                       XVariant::InitTypedDouble(0.5, ywx::kVarNumber));
    }

    // Builds a new tree on every call, so a test can alter one result and ask for another; 5 gives
    // [Salary] > 5.
    XPtr<CExpression> SalaryAbove(double n)
    {
        return Expr(Bin(Field(m_salary), kOpGreater, Number(n)));
    }

    CFakeProject m_project;
    ywx::XChFieldDef* m_name;
    ywx::XChFieldDef* m_salary;
    ywx::XChConstant* m_rate;
};

TEST_F(ExpressionTest, OptionsComeFromTheSource)
{
    XPtr<CExpression> source = SalaryAbove(1);
    source->SetMatchCase(true);
    // Only match case was switched on in the source, so the copy must show one option set and the
    // other still off.
    const XPtr<CExpression> copy(new CExpression(Bool(false).Get(), source.Get()));
    EXPECT_TRUE(copy->GetMatchCase());
    EXPECT_FALSE(copy->GetWholeWord());
    EXPECT_FALSE(CExpression(Bool(false).Get(), nullptr).GetMatchCase());
    EXPECT_TRUE(CExpression::CreateFromBoolean(false)->IsEmpty() == false);
    // QString treats a null and an empty string as equal, so this holds for either.
    EXPECT_EQ(QString(), TextOf(XPtr<CExpression>(new CExpression())));
}

TEST_F(ExpressionTest, RemovedOrRetypedFieldsKeepTheExpressionValid)
{
    XPtr<CExpression> removed = SalaryAbove(5);
    // The comparison is the whole expression here, so removing its field leaves FALSE. In the AND
    // below only the Salary side goes; putting FALSE in its place would make the whole condition
    // false.
    removed->RemoveField(m_salary);
    EXPECT_EQ(QStringLiteral("FALSE"), TextOf(removed));

    XPtr<CExpression> kept = Expr(And(Bin(Field(m_salary), kOpGreater, Number(5)),
                                      Bin(Field(m_name), kOpEqual, Text(QStringLiteral("x")))));
    kept->RemoveField(m_salary);
    EXPECT_EQ(QStringLiteral("[Name] = \"x\""), TextOf(kept));

    // A type the comparison cannot take: the expression becomes true.
    XPtr<CExpression> changed = Expr(Bin(Field(m_salary), kOpGreater, Number(5)));
    changed->ChangeFieldType(m_salary, kFieldTypeNone);
    EXPECT_EQ(QStringLiteral("TRUE"), TextOf(changed));

    // A type it can take after conversion: the field is compared as text.
    XPtr<CExpression> toText = Expr(Bin(Field(m_salary), kOpEqual, Text(QStringLiteral("x"))));
    CFieldTypesMap dates(m_salary, kFieldTypeDate);
    EXPECT_EQ(kTypesNeedConversion, toText->CheckTypeChange(&dates));
    toText->ChangeFieldType(m_salary, kFieldTypeDate);
    // The printed form has no sign of a conversion, so this shows that the comparison survived
    // instead of turning into TRUE or FALSE.
    EXPECT_EQ(QStringLiteral("[Salary] = \"x\""), TextOf(toText));
}

TEST_F(ExpressionTest, ConstantChangesReplaceOrRetypeTheirUses)
{
    const XExprPtr use = Bin(Field(m_salary), kOpGreater, XExprPtr(new CExprVarNode(m_rate)));
    XPtr<CExpression> replaced =
        Expr(And(use, Bin(XExprPtr(new CExprVarNode(m_rate)), kOpLess, Number(1))));
    // Rate stands right of one comparison and left of the other, and both places must take 0.75.
    EXPECT_TRUE(
        replaced->ReplaceConstant(m_rate, XVariant::InitTypedDouble(0.75, ywx::kVarNumber), true));
    EXPECT_EQ(QStringLiteral("[Salary] > 0.75 AND 0.75 < 1"), TextOf(replaced));

    XPtr<CExpression> kept = SalaryAbove(1);
    EXPECT_FALSE(kept->ReplaceConstant(m_rate, XVariant(), true));
    XPtr<CExpression> stays =
        Expr(Bin(Field(m_salary), kOpGreater, XExprPtr(new CExprVarNode(m_rate))));
    // With false as the last argument the reference stays, yet the call returns true: the result
    // does not mean that the printed text changed. The change map below needs this reference to be
    // still in place.
    EXPECT_TRUE(stays->ReplaceConstant(m_rate, XVariant(), false));
    EXPECT_EQ(QStringLiteral("[Salary] > [$Rate]"), TextOf(stays));

    // Through the change map, as the project reports changes.
    CTypeChangeMap changes;
    changes[m_rate] = XPtr<ITypeChange>(
        new ywx::CTypeChange(XVariant::InitTypedDouble(3, ywx::kVarNumber), true));
    EXPECT_TRUE(stays->ApplyChanges(changes));
    EXPECT_EQ(QStringLiteral("[Salary] > 3"), TextOf(stays));
}

TEST_F(ExpressionTest, FieldChangesThroughTheChangeMap)
{
    XPtr<CExpression> e = SalaryAbove(2);
    CTypeChangeMap same;
    same[m_salary] = XPtr<ITypeChange>(
        new ywx::CTypeChange(XVariant::InitTypedDouble(1, ywx::kVarNumber), false));
    EXPECT_FALSE(e->ApplyChanges(same));

    // The field became a text field: its values no longer match the change's value.
    static_cast<CFakeFieldDef*>(m_salary)->SetTypeWord(0x0101);
    // The map is the one that had no effect above; only the field's type word differs, so the
    // outcome depends on the field's type at the time of the call.
    EXPECT_TRUE(e->ApplyChanges(same));
    // The number is compared as text now.
    EXPECT_EQ(QStringLiteral("[Salary] > 2"), TextOf(e));
    EXPECT_EQ(kTypesValid, e->CheckTypeChange(nullptr));

    CTypeChangeMap removal;
    // For a field, an empty value with true acts as a removal, with the same outcome as
    // RemoveField on a lone comparison.
    removal[m_salary] = XPtr<ITypeChange>(new ywx::CTypeChange(XVariant(), true));
    EXPECT_TRUE(e->ApplyChanges(removal));
    EXPECT_EQ(QStringLiteral("FALSE"), TextOf(e));
}

TEST_F(ExpressionTest, AbsoluteLevelsShift)
{
    XPtr<CExpression> e = Expr(And(Bin(Level("ABSLEVEL"), kOpEqual, Number(3)),
                                   Bin(Level("RELLEVEL"), kOpEqual, Number(3))));
    // The shift is added on the level's side while the compared 3 stays, and the RELLEVEL
    // comparison must not move.
    e->ShiftAbsoluteLevels(2);
    EXPECT_EQ(QStringLiteral("ABSLEVEL + 2 = 3 AND RELLEVEL = 3"), TextOf(e));
}

TEST_F(ExpressionTest, ReferenceWalksCountUses)
{
    XPtr<CExpression> e =
        Expr(Or(And(Bin(Field(m_salary), kOpGreater, XExprPtr(new CExprVarNode(m_rate))),
                    XExprPtr(new CExprIsHiddenNode(m_salary, kIsEmpty))),
                Not(Bin(Field(m_name), kOpLess, XExprPtr(new CExprVarNode(m_rate))))));
    XPtr<ywx::XIterator> fields;
    // False means that the tree holds no ANYFIELD, not that the walk found nothing.
    EXPECT_FALSE(e->GetReferencedFields(fields));
    auto* map = dynamic_cast<ywx::CStdMapIterator*>(fields.Get());
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(2, map->GetCount());
    EXPECT_EQ(2, map->GetUseCount(m_salary));
    EXPECT_EQ(1, map->GetUseCount(m_name));
    int walked = 0;
    XPtr<ywx::XObj> next;
    // The walk visits a field once however often it is used: Salary's two uses and Name's one make
    // two steps.
    while (fields->Next(next)) {
        ++walked;
    }
    EXPECT_EQ(2, walked);

    XPtr<ywx::XIterator> constants;
    e->GetReferencedConstants(constants);
    auto* constantMap = dynamic_cast<ywx::CStdMapIterator*>(constants.Get());
    ASSERT_NE(nullptr, constantMap);
    EXPECT_EQ(1, constantMap->GetCount());
    EXPECT_EQ(2, constantMap->GetUseCount(m_rate));

    // ANYFIELD is reported even without fields.
    XPtr<CExpression> any =
        Expr(Bin(XExprPtr(new CExprAnyFieldNode()), kOpEqual, Text(QStringLiteral("a"))));
    EXPECT_TRUE(any->GetReferencedFields(fields));
    // The iterator still held the two entries of the first walk, so a count of 0 also shows that
    // the old result is gone.
    EXPECT_EQ(0, fields->GetCount());
}

TEST_F(ExpressionTest, ReferenceWalksSeeFieldsInsideTextAndExclusionTests)
{
    // TEXT([Salary]) = "5" AND [Name] IS EXCLUDED_FROM_COUNT OR [Salary] IS EXCLUDED_FROM_CALCULATE
    XPtr<CExpression> e = Expr(Or(And(Bin(XExprPtr(new CExprToTextNode(Field(m_salary).Get())),
                                          kOpEqual, Text(QStringLiteral("5"))),
                                      XExprPtr(new CExprIsCountExcludedNode(m_name))),
                                  XExprPtr(new CExprIsCalculateExcludedNode(m_salary))));
    XPtr<ywx::XIterator> fields;
    EXPECT_FALSE(e->GetReferencedFields(fields));
    auto* map = dynamic_cast<ywx::CStdMapIterator*>(fields.Get());
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(2, map->GetCount());
    // One use is inside TEXT() and the other in the calculation test; both must be counted under a
    // single entry.
    EXPECT_EQ(2, map->GetUseCount(m_salary));
    EXPECT_EQ(1, map->GetUseCount(m_name));

    // A constant inside TEXT() is found too.
    XPtr<CExpression> c = Expr(Bin(XExprPtr(new CExprToTextNode(new CExprVarNode(m_rate))),
                                   kOpEqual, Text(QStringLiteral("5"))));
    XPtr<ywx::XIterator> constants;
    c->GetReferencedConstants(constants);
    auto* constantMap = dynamic_cast<ywx::CStdMapIterator*>(constants.Get());
    ASSERT_NE(nullptr, constantMap);
    EXPECT_EQ(1, constantMap->GetUseCount(m_rate));
}

}  // namespace

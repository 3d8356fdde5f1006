/*
 * Checks the expression nodes without parsing any text: the kinds they report, which operators
 * accept which kinds, what counts as empty, and how trees are copied. A copy within a project
 * keeps its references, while a copy into another project moves them to that project's fields and
 * constants or replaces them. The last test runs the tree walks on a tree far beyond the depth
 * cap, where they must stop without exhausting the stack.
 */
#include <gtest/gtest.h>

#include "expressions/CFieldTypesMap.h"
#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;

namespace {

TEST(ExprNodeTest, KindsOfValuesAndFields)
{
    // An integer has no kind, just like the empty value. A double takes its kind from the tag
    // stored with it, so the same 1 is a number in one row and a date in another.
    const struct {
        XVariant value;
        int32_t kind;
    } values[] = {
        {XVariant(), kKindNone},
        {XVariant::InitInt(3), kKindNone},
        {XVariant::InitAmount(10000), kKindNumber},
        {XVariant::InitTypedDouble(1, ywx::kVarNumber), kKindNumber},
        {XVariant::InitTypedDouble(1, ywx::kVarDate), kKindDate},
        {XVariant::InitString(QStringLiteral("a")), kKindText},
        {XVariant::InitBool(false), kKindBoolean},
    };
    for (const auto& v : values) {
        EXPECT_EQ(v.kind, Const(v.value)->GetValueType(nullptr));
        // The second argument asks for the value as text, which overrides the kind of the value,
        // even where it has none.
        EXPECT_EQ(kKindText, Const(v.value, true)->GetValueType(nullptr));
    }

    CFakeProject project;
    // Different type words can share a kind: 0x0A03 and 0x0904 both count as numbers. Words
    // without a usable type give kKindNone, which the type rule refuses even for equality with
    // itself.
    const struct {
        uint32_t typeWord;
        int32_t kind;
    } fields[] = {{0x0000, kKindNone},   {0x0101, kKindText},   {0x0702, kKindNameText},
                  {0x0A03, kKindNumber}, {0x0904, kKindNumber}, {0x0C05, kKindText},
                  {0x0806, kKindDate},   {0x0007, kKindNone}};
    for (const auto& f : fields) {
        XPtr<ywx::XObj> field(project.AddField(1, f.typeWord, QStringLiteral("F")));
        EXPECT_EQ(f.kind, Field(field.Get())->GetValueType(nullptr));
    }
    // A holder overrides the field's own type; other objects count as text.
    XPtr<ywx::XObj> number(project.AddField(2, 0x0904, QStringLiteral("N")));
    CFieldTypesMap types(number.Get(), kFieldTypeDate);
    EXPECT_EQ(kKindDate, Field(number.Get())->GetValueType(&types));
    XPtr<ywx::XObj> other(new CFakeLocale());
    EXPECT_EQ(kKindText, GetObjectKind(nullptr, other.Get()));

    // The kind of a member access is not known before evaluation. Its right side is null here, so
    // the question must be answered without following it.
    EXPECT_EQ(
        kKindNone,
        XExprPtr(new CExprDotNode(Field(number.Get()).Get(), nullptr))->GetValueType(nullptr));
    EXPECT_EQ(kKindNumber, Level("ABSLEVEL")->GetValueType(nullptr));
    // The operator decides the kind of the result: the same two numbers give a number under minus
    // and a truth value under less-than.
    EXPECT_EQ(kKindNumber, Bin(Number(1), kOpMinus, Number(2))->GetValueType(nullptr));
    EXPECT_EQ(kKindBoolean, Bin(Number(1), kOpLess, Number(2))->GetValueType(nullptr));
}

TEST(ExprNodeTest, TypeRule)
{
    // Having the same kind on both sides is not enough: dates compare but do not add, texts add
    // but do not subtract. Some different kinds do go together, such as a name text or ANYFIELD
    // with a text, but ANYFIELD allows no arithmetic.
    const struct {
        int32_t left;
        int32_t code;
        int32_t right;
        bool accepted;
    } cases[] = {
        {kKindBoolean, kOpEqual, kKindBoolean, true},
        {kKindBoolean, kOpLess, kKindBoolean, false},
        {kKindText, kOpPlus, kKindText, true},
        {kKindNumber, kOpPlus, kKindNumber, true},
        {kKindText, kOpPlus, kKindNumber, false},
        {kKindDate, kOpPlus, kKindDate, false},
        {kKindDate, kOpGreaterEqual, kKindDate, true},
        {kKindText, kOpContains, kKindText, true},
        {kKindNumber, kOpContains, kKindNumber, false},
        {kKindNameText, kOpLike, kKindText, true},
        {kKindAnyField, kOpContains, kKindText, true},
        {kKindAnyField, kOpEqual, kKindNameText, true},
        {kKindAnyField, kOpPlus, kKindText, false},
        {kKindAnyField, kOpEqual, kKindNumber, false},
        {kKindNone, kOpEqual, kKindNone, false},
        {kKindNumber, kOpDivide, kKindNumber, true},
        {kKindText, kOpMinus, kKindText, false},
    };
    for (const auto& c : cases) {
        // The call takes both kinds first and the operator last, while the rows keep the operator
        // in the middle. All three are int32_t, so swapped arguments would still compile.
        EXPECT_EQ(c.accepted, IsOperatorApplicable(c.left, c.right, c.code))
            << c.left << " " << c.code << " " << c.right;
    }
}

TEST(ExprNodeTest, EmptyAndAlwaysFalseNodes)
{
    // Empty here means a condition that holds nothing back, so TRUE is empty and FALSE is not;
    // FALSE has a query of its own, IsAlwaysFalse.
    EXPECT_TRUE(Bool(true)->IsEmpty());
    EXPECT_TRUE(Const(XVariant())->IsEmpty());
    EXPECT_FALSE(Bool(false)->IsEmpty());
    EXPECT_TRUE(Bool(false)->IsAlwaysFalse());
    EXPECT_TRUE(Bin(XExprPtr(new CExprAnyFieldNode()), kOpContains, Text(QString()))->IsEmpty());
    // A single blank is already something to search for. The empty text counts as no condition
    // under CONTAINS, but not under LIKE.
    EXPECT_FALSE(
        Bin(XExprPtr(new CExprAnyFieldNode()), kOpContains, Text(QStringLiteral(" ")))->IsEmpty());
    EXPECT_FALSE(Bin(XExprPtr(new CExprAnyFieldNode()), kOpLike, Text(QString()))->IsEmpty());
    EXPECT_TRUE(ywx::CExpression().IsEmpty());
    EXPECT_TRUE(Expr(Bool(true))->IsEmpty());
}

TEST(ExprNodeTest, HelpersOfParserAndEditor)
{
    // The names are known in upper case only; another spelling gets the identifier 0.
    EXPECT_EQ(kVarAbsLevel, CExprVarNode(QStringLiteral("ABSLEVEL")).GetIdentifier());
    EXPECT_EQ(kVarRelLevel, CExprVarNode(QStringLiteral("RELLEVEL")).GetIdentifier());
    EXPECT_EQ(0, CExprVarNode(QStringLiteral("abslevel")).GetIdentifier());
    // Goes down one level but never below 1: 5 gives 4, 1 stays at 1, and -3 is lifted to 1.
    EXPECT_EQ(1, LowerLevel(1));
    EXPECT_EQ(1, LowerLevel(-3));
    EXPECT_EQ(4, LowerLevel(5));

    CFakeProject project;
    XPtr<ywx::XObj> formula(new CFakeFieldDef(3, 0x0904, QStringLiteral("F"), 3));
    EXPECT_TRUE(IsFormulaField(formula.Get()));
    // The type is the low byte of the type word, 4 in 0x0904. A null object gives 0.
    EXPECT_EQ(4, GetFieldTypeOf(formula.Get()));
    EXPECT_EQ(0, GetFieldTypeOf(nullptr));
    ywx::XChConstant* date =
        project.AddConstant(1, QStringLiteral("D"), XVariant::InitTypedDouble(1, ywx::kVarDate));
    EXPECT_EQ(kKindDate, XExprPtr(new CExprVarNode(date))->GetValueType(nullptr));

    // The parser's IS test takes the field of a field reference node.
    XPtr<CExprValueNode> reference(new CExprValueNode(formula.Get()));
    EXPECT_EQ(formula.Get(), CExprIsHiddenNode(reference.Get(), kIsEmpty).GetField());
}

// Two projects whose one common name is the constant Rate, with different ids (20 and 120) and
// values (0.5 and 0.25). City and Bonus have no counterpart in the target, so copying them shows
// what replaces a lost reference.
class CloneTest : public ::testing::Test {
protected:
    CloneTest()
    {
        m_sourceName = m_source.AddField(10, 0x0101, QStringLiteral("Name"));
        m_sourceCity = m_source.AddField(11, 0x0101, QStringLiteral("City"));
        m_sourceRate = m_source.AddConstant(20, QStringLiteral("Rate"),
                                            XVariant::InitTypedDouble(0.5, ywx::kVarNumber));
        m_sourceBonus = m_source.AddConstant(21, QStringLiteral("Bonus"),
                                             XVariant::InitTypedDouble(7, ywx::kVarNumber));
        m_target.AddField(110, 0x0101, QStringLiteral("TargetName"));
        m_target.AddConstant(120, QStringLiteral("Rate"),
                             XVariant::InitTypedDouble(0.25, ywx::kVarNumber));
    }

    CFakeProject m_source;
    CFakeProject m_target;
    ywx::XChFieldDef* m_sourceName;
    ywx::XChFieldDef* m_sourceCity;
    ywx::XChConstant* m_sourceRate;
    ywx::XChConstant* m_sourceBonus;
};

TEST_F(CloneTest, CopiesAreIndependentTrees)
{
    const XPtr<ywx::CExpression> e =
        Expr(And(Bin(Field(m_sourceName), kOpEqual, Text(QStringLiteral("x"))),
                 Bin(XExprPtr(new CExprVarNode(m_sourceRate)), kOpLess, Level("ABSLEVEL"))));
    e->SetWholeWord(true);
    const XPtr<ywx::CExpression> copy = e->Clone();
    EXPECT_EQ(TextOf(e), TextOf(copy));
    EXPECT_TRUE(copy->GetWholeWord());
    // Equal texts show equal content, different roots show that the top node was copied. Nodes
    // shared further down would appear in the source's text after the copy is normalized.
    EXPECT_NE(RootOf(e).Get(), RootOf(copy).Get());

    // Changing the copy leaves the source as it was.
    XExprPtr normalized;
    RootOf(copy)->Normalize(normalized, true);
    EXPECT_EQ(QStringLiteral("[Name] = \"x\" AND [$Rate] < ABSLEVEL"), TextOf(e));
}

TEST_F(CloneTest, CopiesIntoAnotherProjectMoveOrDropReferences)
{
    // Fields move by id through this map, constants by name. City, with id 11, has no entry and
    // becomes ANYFIELD; Bonus has no namesake in the target and becomes its value, 7.
    const CFieldIdMap map = {{10, 110}};
    // A test on a lost field turns into a fixed truth value, as if the field were empty: IS EMPTY
    // becomes TRUE and IS NOT EMPTY becomes FALSE.
    const struct {
        XExprPtr node;
        const char* text;
    } cases[] = {
        {Field(m_sourceName), "[TargetName]"},
        {Field(m_sourceCity), "ANYFIELD"},
        {XExprPtr(new CExprIsHiddenNode(m_sourceCity, kIsNotEmpty)), "FALSE"},
        {XExprPtr(new CExprIsHiddenNode(m_sourceCity, kIsEmpty)), "TRUE"},
        {XExprPtr(new CExprIsHiddenNode(m_sourceName, kIsHidden)), "[TargetName] IS HIDDEN"},
        {XExprPtr(new CExprIsCountExcludedNode(m_sourceCity)), "TRUE"},
        {XExprPtr(new CExprVarNode(m_sourceRate)), "[$Rate]"},
        {XExprPtr(new CExprVarNode(m_sourceBonus)), "7"},
        {Level("RELLEVEL"), "RELLEVEL"},
    };
    for (const auto& c : cases) {
        XPtr<ywx::CExpression> copy;
        Expr(c.node)->CloneWith(copy, &m_target, &map);
        EXPECT_EQ(QString::fromLatin1(c.text), TextOf(copy));
    }
    // The moved constant is the target's.
    XPtr<ywx::CExpression> copy;
    // The text [$Rate] reads the same in both projects, so the table cannot tell which constant
    // the copy refers to. The identifier can: 120 is the target's, 20 the source's.
    Expr(XExprPtr(new CExprVarNode(m_sourceRate)))->CloneWith(copy, &m_target, &map);
    auto* variable = dynamic_cast<CExprVarNode*>(RootOf(copy).Get());
    ASSERT_NE(nullptr, variable);
    EXPECT_EQ(120, variable->GetIdentifier());
}

TEST(ExprNodeDepthTest, DeepTreesInMemoryAreCopiedAndDestroyedWithoutDeepRecursion)
{
    XExprPtr deep = Bool(true);
    // Mixes NOT with AND, and the deep part is always the operand of NOT or the left side of AND,
    // so each pass adds one level.
    for (int i = 0; i < 200000; ++i) {
        deep = (i % 2) ? Not(deep) : And(deep, Bool(true));
    }
    // Walks beyond the depth cap stop instead of exhausting the stack.
    XExprPtr copy;
    deep->Clone(copy, nullptr, nullptr);
    ASSERT_TRUE(copy);
    int32_t kind = kKindNone;
    // The walks stop in different ways: Clone and Retype still hand back a tree, the type check
    // reports the tree as invalid, and Normalize and GetBufferSize throw.
    EXPECT_EQ(kTypesInvalid, deep->CheckTypes(nullptr, kind));
    XExprPtr retyped;
    deep->Retype(retyped, nullptr);
    EXPECT_TRUE(retyped);
    XExprPtr normalized;
    EXPECT_THROW(deep->Normalize(normalized, true), CExprGeneralError);
    EXPECT_THROW(Expr(deep)->GetBufferSize(), CExprGeneralError);
    // The walks of the expression object use their own stack.
    XPtr<ywx::XIterator> fields;
    // The tree consists of truth values, NOT and AND, so there is no field to find.
    EXPECT_FALSE(Expr(deep)->GetReferencedFields(fields));
    // Setting the pointers to null runs the destruction here, within the test. A destructor that
    // called itself for each child would nest about 200000 calls for deep.
    retyped = nullptr;
    copy = nullptr;
    deep = nullptr;  // destroyed iteratively
}

}  // namespace

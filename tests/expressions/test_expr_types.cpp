/*
 * Checks the type rules of expression trees: finding the kind of a node, converting operands so
 * that they fit together, and pushing negations down to the comparisons. CheckTypes only reports
 * whether a tree is valid, needs conversion or is invalid, while Retype carries the conversion out
 * and may replace nodes or drop them. A type holder can be passed to most of these calls to make a
 * field count as another type. Results are compared mostly as text, with direct looks at the nodes
 * where the text would hide a change.
 */
#include <gtest/gtest.h>

#include "expressions/CFieldTypesMap.h"
#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;

namespace {

class TypesTest : public ::testing::Test {
protected:
    TypesTest()
    {
        m_number = m_project.AddField(1, 0x0904, QStringLiteral("Salary"));
        m_text = m_project.AddField(2, 0x0101, QStringLiteral("City"));
        m_date = m_project.AddField(3, 0x0806, QStringLiteral("Hired"));
        // A field with type 0 fits no comparison; the tests use it to see what remains when an
        // operand has to be dropped.
        m_untyped = m_project.AddField(4, 0x0000, QStringLiteral("Odd"));
    }

    // The answer may be a new root, but operands are converted inside the node that was passed in,
    // which some tests rely on when they inspect the original afterwards.
    static XExprPtr Retyped(const XExprPtr& node, ITypeHolder* holder = nullptr)
    {
        XExprPtr out;
        node->Retype(out, holder);
        return out;
    }

    static XExprPtr Normalized(const XExprPtr& node, bool negate = false)
    {
        XExprPtr out;
        node->Normalize(out, negate);
        return out;
    }

    static int32_t Status(const XExprPtr& node, ITypeHolder* holder = nullptr)
    {
        // CheckTypes also reports the kind of the node; these tests need only the status, so the
        // kind is dropped.
        int32_t kind = kKindNone;
        return node->CheckTypes(holder, kind);
    }

    // No test uses it by name; what counts is that it lives as long as the fixture.
    CAmountParserScope m_parser;
    CFakeProject m_project;
    ywx::XChFieldDef* m_number;
    ywx::XChFieldDef* m_text;
    ywx::XChFieldDef* m_date;
    ywx::XChFieldDef* m_untyped;
};

TEST_F(TypesTest, ComparisonsConvertTheOperandThatCanFollow)
{
    // The field's type wins if the text can be read as a number, as "12.5" can; "abc" cannot, so
    // the field is compared as text. A plus between number and text stays whole, but a minus needs
    // numbers on both sides, so the text field drops out and the number field alone remains,
    // whichever side it was on.
    const struct {
        XExprPtr node;
        const char* text;
    } cases[] = {
        // A number field against a text that reads as a number compares numbers.
        {Bin(Field(m_number), kOpEqual, Text(QStringLiteral("12.5"))), "[Salary] = 12.5"},
        // Otherwise the field is compared as text.
        {Bin(Field(m_number), kOpEqual, Text(QStringLiteral("abc"))), "[Salary] = \"abc\""},
        {Bin(Text(QStringLiteral("abc")), kOpLess, Field(m_date)), "\"abc\" < [Hired]"},
        {Bin(Field(m_number), kOpLess, Bool(true)), "[Salary] < TRUE"},
        {Bin(XExprPtr(new CExprAnyFieldNode()), kOpEqual, Number(3)), "ANYFIELD = 3"},
        {Bin(Field(m_untyped), kOpEqual, Number(1)), "{Nothing}"},
        {Bin(Field(m_number), kOpMinus, Field(m_text)), "[Salary]"},
        {Bin(Field(m_text), kOpMinus, Field(m_number)), "[Salary]"},
        {Bin(Field(m_number), kOpPlus, Field(m_text)), "[Salary] + [City]"},
        {Bin(Field(m_untyped), kOpPlus, Number(2)), "2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.text), TextOf(Retyped(c.node)));
    }

    // The conversions are kinds, not only texts.
    const XExprPtr number = Bin(Field(m_number), kOpEqual, Text(QStringLiteral("12.5")));
    // The result is ignored because the change to look for is in the original node, whose right
    // operand is now a number constant.
    Retyped(number);
    auto* binary = dynamic_cast<CExprBinaryNode*>(number.Get());
    auto* right = dynamic_cast<CExprConstNode*>(binary->Right().Get());
    ASSERT_NE(nullptr, right);
    EXPECT_EQ(ywx::kVarNumber, right->GetValue().Kind());
    EXPECT_EQ(kTypesValid, Status(number));

    const XExprPtr text = Bin(Field(m_number), kOpEqual, Text(QStringLiteral("abc")));
    // The same tree is checked before and after Retype, so the status must move from needing
    // conversion to valid.
    EXPECT_EQ(kTypesNeedConversion, Status(text));
    Retyped(text);
    auto* field =
        dynamic_cast<CExprValueNode*>(dynamic_cast<CExprBinaryNode*>(text.Get())->Left().Get());
    ASSERT_NE(nullptr, field);
    // A field compared as text prints like any other field, so only this flag shows the
    // conversion.
    EXPECT_TRUE(field->IsAsText());
    EXPECT_EQ(kTypesValid, Status(text));
}

TEST_F(TypesTest, LogicalNodesFoldConstants)
{
    // Shared by several rows; its operands already agree, so retyping it again changes nothing.
    const XExprPtr a = Bin(Field(m_number), kOpGreater, Number(1));
    // AND with TRUE and OR with FALSE leave the other operand, while AND with FALSE and OR with
    // TRUE decide the result alone. An untyped comparison comes to nothing and drops out of the
    // AND instead of making it false.
    const struct {
        XExprPtr node;
        const char* text;
    } cases[] = {
        {And(a, Bool(true)), "[Salary] > 1"},
        {Or(a, Bool(true)), "TRUE"},
        {And(a, Bool(false)), "FALSE"},
        {Or(Bool(false), a), "[Salary] > 1"},
        {And(Bin(Field(m_untyped), kOpEqual, Number(1)), a), "[Salary] > 1"},
        {Not(Field(m_untyped)), "{Nothing}"},
        {Not(Bool(false)), "TRUE"},
        {Not(Number(3)), "FALSE"},  // a number operand becomes true, then is negated
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.text), TextOf(Retyped(c.node)));
    }
}

TEST_F(TypesTest, CheckStatusUnderChangedFieldTypes)
{
    const XExprPtr compare = Bin(Field(m_text), kOpEqual, Field(m_number));
    EXPECT_EQ(kTypesNeedConversion, Status(compare));
    // Makes the number field count as untyped for calls that receive this map; the field in the
    // project keeps its type, as the valid status two lines further down shows.
    CFieldTypesMap lost(m_number, kFieldTypeNone);
    EXPECT_EQ(kTypesInvalid, Status(Bin(Field(m_number), kOpEqual, Number(1)), &lost));
    EXPECT_EQ(kTypesValid, Status(Bin(Field(m_number), kOpEqual, Number(1))));
    EXPECT_EQ(kTypesInvalid,
              Status(XExprPtr(new CExprDotNode(Field(m_text).Get(), Field(m_number).Get()))));
    EXPECT_EQ(kTypesValid, Status(And(XExprPtr(new CExprIsHiddenNode(m_text, kIsEmpty)),
                                      Not(XExprPtr(new CExprIsCountExcludedNode(m_number))))));
    EXPECT_EQ(kTypesInvalid, Status(Not(Field(m_number))));
    // The text "2" reads as a number, so the minus can be repaired; a date operand, as in the next
    // line, cannot.
    EXPECT_EQ(kTypesNeedConversion, Status(Bin(Field(m_number), kOpMinus, Text("2"))));
    EXPECT_EQ(kTypesInvalid, Status(Bin(Field(m_number), kOpMinus, Field(m_date))));
    // The IS test does not use the field's value, yet losing the field's type still makes it
    // invalid, and NOT passes that on.
    EXPECT_EQ(kTypesInvalid, Status(Not(XExprPtr(new CExprIsHiddenNode(m_number, 0))), &lost));
}

TEST_F(TypesTest, ConversionQueries)
{
    EXPECT_TRUE(CanConvertTo(Field(m_date).Get(), kKindText, nullptr));
    // Being convertible is stricter than ConvertTo, which further down still answers a date asked
    // for as a number, with the constant 0.
    EXPECT_FALSE(CanConvertTo(Field(m_date).Get(), kKindNumber, nullptr));
    // Blanks around the digits are ignored, but any other character keeps the text from being a
    // number.
    EXPECT_TRUE(Text(QStringLiteral(" 4 "))->IsOfType(kKindNumber, nullptr));
    EXPECT_FALSE(Text(QStringLiteral("4x"))->IsOfType(kKindNumber, nullptr));
    // A sum is not made text by making its operands text.
    EXPECT_FALSE(Bin(Number(1), kOpPlus, Number(2))->IsOfType(kKindText, nullptr));
    EXPECT_TRUE(Bin(Number(1), kOpPlus, Text(QStringLiteral("2")))->IsOfType(kKindNumber, nullptr));

    const struct {
        XExprPtr node;
        int32_t kind;
        int32_t resultKind;
        // Null where only the resulting kind is checked.
        const char* text;
    } conversions[] = {
        {Field(m_date), kKindBoolean, kKindBoolean, "TRUE"},
        {Field(m_date), kKindText, kKindText, "[Hired]"},
        {Field(m_date), kKindNumber, kKindNumber, "0"},
        {Field(m_number), kKindDate, kKindDate, nullptr},
        {Field(m_number), kKindAnyField, kKindAnyField, "ANYFIELD"},
        {XExprPtr(new CExprToTextNode(Field(m_number).Get())), kKindNumber, kKindNumber,
         "[Salary]"},
    };
    for (const auto& c : conversions) {
        const XExprPtr converted = ConvertTo(c.node.Get(), c.kind, nullptr);
        ASSERT_TRUE(converted);
        // The kind is asked of the new node itself, since a field made text prints just as it did
        // before.
        EXPECT_EQ(c.resultKind, converted->GetValueType(nullptr));
        if (c.text) {
            EXPECT_EQ(QString::fromLatin1(c.text), TextOf(converted));
        }
    }
    // There is no conversion to an object, and the answer is null, so callers must test it.
    EXPECT_FALSE(ConvertTo(Field(m_number).Get(), kKindObject, nullptr));
    // A sum made text gets a TEXT node.
    EXPECT_EQ(QStringLiteral("TEXT(1 + 2)"),
              TextOf(ConvertTo(Bin(Number(1), kOpPlus, Number(2)).Get(), kKindText, nullptr)));
}

// A negated comparison turns into its opposite, and AND and OR swap places: NOT (a > 2 AND a <> 2)
// becomes a <= 2 OR a = 2. Two negations cancel. CONTAINS and the excluded tests have no opposite
// operator, so there the NOT stays in front.
TEST_F(TypesTest, NormalizePushesNegationsDown)
{
    const XExprPtr a = Field(m_number);
    const XExprPtr b = Number(2);
    const struct {
        XExprPtr node;
        const char* text;
    } cases[] = {
        {Not(Bin(a, kOpLess, b)), "[Salary] >= 2"},
        {Not(XExprPtr(new CExprIsHiddenNode(m_text, kIsEmpty))), "[City] IS NOT EMPTY"},
        {Not(Not(Bin(a, kOpEqual, b))), "[Salary] = 2"},
        {Not(And(Bin(a, kOpGreater, b), Bin(a, kOpNotEqual, b))), "[Salary] <= 2 OR [Salary] = 2"},
        {Not(Bin(Field(m_text), kOpLike, Text(QStringLiteral("a%")))), "[City] NOT LIKE \"a%\""},
        {Not(Bin(Field(m_text), kOpContains, Text(QStringLiteral("a")))),
         "NOT [City] CONTAINS \"a\""},
        {Not(Bool(true)), "FALSE"},
        {Not(XExprPtr(new CExprIsCalculateExcludedNode(m_text))),
         "NOT [City] IS EXCLUDED_FROM_CALCULATE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.text), TextOf(Normalized(c.node)));
    }
    // A number has no negation, and Normalize does not convert it first as Retype does.
    EXPECT_THROW(Normalized(Not(Number(1))), CExprGeneralError);
}

TEST_F(TypesTest, TruthOfValues)
{
    EXPECT_FALSE(IsTruthy(XVariant()));
    // A text is not true even when it has characters in it.
    EXPECT_FALSE(IsTruthy(XVariant::InitString(QStringLiteral("x"))));
    // The low 32 bits of this amount are all zero, so a test that cut it to 32 bits would wrongly
    // call it false.
    EXPECT_TRUE(IsTruthy(XVariant::InitAmount(1LL << 40)));
    EXPECT_TRUE(IsTruthy(XVariant::InitPair(0, 1)));
    // Zero counts as false for dates too, although it stands for a real day, 30 December 1899.
    EXPECT_FALSE(IsTruthy(XVariant::InitTypedDouble(0.0, ywx::kVarDate)));
    EXPECT_TRUE(IsTruthy(XVariant::InitInt(-1)));
}

}  // namespace

/*
 * Checks how values and expression trees are turned into text. The first tests call the value and
 * date functions directly, in a quoted form and in a plain one; the later ones print whole trees
 * built by hand, so the parser plays no part. Parentheses, placeholder names and the depth limit
 * are decided while the tree is printed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;

namespace {

// The count is in ten-thousandths. Two decimals are always shown and the last two only if they are
// not both zero: 12345600 gives 1234.56, 12345 gives 1.2345 and 0 gives 0.00. The lowest count is
// included because its absolute value does not fit in a signed 64-bit integer.
TEST(ExprTextTest, CurrencyKeepsFourDecimalsOnlyWhenNeeded)
{
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {
        {12345678, "$ 1234.5678"},
        {12345600, "$ 1234.56"},
        {12345, "$ 1.2345"},
        {12300, "$ 1.23"},
        {123, "$ 0.0123"},
        {0, "$ 0.00"},
        {-1000, "$ -0.10"},
        {-1, "$ -0.0001"},
        {std::numeric_limits<int64_t>::min(), "$ -922337203685477.5808"},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_TRUE(ValueToText(XVariant::InitAmount(c.count), text, nullptr, true));
        EXPECT_EQ(QString::fromLatin1(c.text), text);
    }
    // The plain form is the locale's.
    CFakeLocale locale;
    // With the last argument false the fake locale supplies the text, so its own made-up format
    // proves that it was asked.
    QString plain;
    EXPECT_TRUE(ValueToText(XVariant::InitAmount(5), plain, &locale, false));
    EXPECT_EQ(QStringLiteral("C5:0"), plain);
}

TEST(ExprTextTest, ValuesInQuotedAndPlainForm)
{
    const struct {
        XVariant value;
        const char* quoted;
        const char* plain;
        // The expected return value. It is false for the pair, of which only the second number, 9,
        // reaches the text.
        bool whole;
    } cases[] = {
        {XVariant(), "{Nothing}", "{Nothing}", true},
        {XVariant::InitString(QStringLiteral("a\"b\\c")), "\"a\\\"b\\\\c\"", "a\"b\\c", true},
        {XVariant::InitBool(true), "TRUE", "TRUE", true},
        {XVariant::InitInt(-42), "-42", "-42", true},
        {XVariant::InitTypedDouble(0.1, ywx::kVarNumber), "0.1", "0.1", true},
        {XVariant::InitTypedDouble(1.0 / 3.0, ywx::kVarNumber), "0.333333333333333",
         "0.333333333333333", true},
        {XVariant::InitTypedDouble(1234567890123456789.0, ywx::kVarNumber), "1.23456789012346e+18",
         "1.23456789012346e+18", true},
        {XVariant::InitPair(3, 9), "9", "9", false},
    };
    for (const auto& c : cases) {
        QString quoted;
        QString plain;
        EXPECT_EQ(c.whole, ValueToText(c.value, quoted, nullptr, true));
        ValueToText(c.value, plain, nullptr, false);
        EXPECT_EQ(QString::fromLatin1(c.quoted), quoted);
        EXPECT_EQ(QString::fromLatin1(c.plain), plain);
    }
    // An object value has no text form, so printing it throws instead of leaving a gap.
    EXPECT_THROW(TextOf(Const(XVariant::InitObject(nullptr))), CExprGeneralError);
}

TEST(ExprTextTest, DatesShowTheirTimeOnlyWhenThereIsOne)
{
    // True gives the month first with slashes, false the day first with dots. A fraction of 14.5 /
    // 24 is 14:30, and the time is left out when the fraction is zero.
    const double day = 45000.0;  // 15 March 2023
    EXPECT_EQ(QStringLiteral("03/15/2023"), DateToText(day, true));
    EXPECT_EQ(QStringLiteral("15.03.2023"), DateToText(day, false));
    EXPECT_EQ(QStringLiteral("03/15/2023 14:30"), DateToText(day + 14.5 / 24, true));
    EXPECT_EQ(QStringLiteral("15.03.2023 14:30:05"),
              DateToText(day + (14.5 * 3600 + 5) / 86400, false));
    // In a negative value the fraction still counts forward within its day: -1 is 29 December 1899
    // and 0.25 is 06:00. Plain subtraction would give 28 December at 18:00.
    EXPECT_EQ(QStringLiteral("12/29/1899 06:00"), DateToText(-1.25, true));
    EXPECT_EQ(QStringLiteral("Invalid DateTime"), DateToText(1e12, true));
}

// A child gets parentheses when it binds more weakly than its parent, or equally on the right of a
// minus: 1 - 2 - 3 is -4 but 1 - (2 - 3) is 2. Operator 99 does not exist and prints as a question
// mark instead of failing.
TEST(ExprTextTest, ParenthesesFollowBindingLevels)
{
    CFakeProject project;
    XPtr<ywx::XObj> a(project.AddField(1, 0x0101, QStringLiteral("A")));
    const XExprPtr p = Bin(Field(a.Get()), kOpEqual, Text(QStringLiteral("x")));
    const XExprPtr q = Bin(Number(1), kOpLess, Number(2));
    const XExprPtr r = XExprPtr(new CExprIsHiddenNode(a.Get(), kIsEmpty));
    const XExprPtr n1 = Number(1);
    const XExprPtr n2 = Number(2);
    const XExprPtr n3 = Number(3);
    const struct {
        XExprPtr node;
        const char* text;
    } cases[] = {
        {And(Or(p, q), r), "([A] = \"x\" OR 1 < 2) AND [A] IS EMPTY"},
        {Or(And(p, q), r), "[A] = \"x\" AND 1 < 2 OR [A] IS EMPTY"},
        {Bin(Bin(n1, kOpMinus, n2), kOpMinus, n3), "1 - 2 - 3"},
        {Bin(n1, kOpMinus, Bin(n2, kOpMinus, n3)), "1 - (2 - 3)"},
        {Bin(Bin(n1, kOpPlus, n2), kOpMultiply, n3), "(1 + 2) * 3"},
        {Not(And(p, q)), "NOT ([A] = \"x\" AND 1 < 2)"},
        {Not(r), "NOT [A] IS EMPTY"},
        {XExprPtr(new CExprToTextNode(Field(a.Get()).Get())), "TEXT([A])"},
        {XExprPtr(new CExprDotNode(Field(a.Get()).Get(), XExprPtr(new CExprLevelNode()).Get())),
         "[A].LEVEL"},
        {Bin(XExprPtr(new CExprAnyFieldNode()), kOpNotLike, Text(QStringLiteral("%b"))),
         "ANYFIELD NOT LIKE \"%b\""},
        {Bin(Level("ABSLEVEL"), 99, Level("RELLEVEL")), "ABSLEVEL ? RELLEVEL"},
        {XExprPtr(new CExprIsCountExcludedNode(a.Get())), "[A] IS EXCLUDED_FROM_COUNT"},
        {XExprPtr(new CExprIsCalculateExcludedNode(a.Get())), "[A] IS EXCLUDED_FROM_CALCULATE"},
        {XExprPtr(new CExprIsHiddenNode(a.Get(), kIsNotHidden)), "[A] IS NOT HIDDEN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.text), TextOf(Expr(c.node)));
    }
}

TEST(ExprTextTest, NamesOfConstantsAndMissingObjects)
{
    CFakeProject project;
    ywx::XChConstant* rate = project.AddConstant(5, QStringLiteral("Rate"),
                                                 XVariant::InitTypedDouble(1, ywx::kVarNumber));
    EXPECT_EQ(QStringLiteral("[$Rate]"), TextOf(XExprPtr(new CExprVarNode(rate))));

    // A variable read back without its constant, and a field that is no data object.
    XExprPtr missing;
    // Loading is the way to get a variable without its constant: the project does not hold the one
    // these bytes refer to.
    const std::vector<uint8_t> bytes = {0xF7, 0x00, 0x01, 0xF7, 0x01, 0x01, 0x08, 0x09, 0, 0, 0};
    missing = RootOf(Load(bytes, &project).expression);
    EXPECT_EQ(QStringLiteral("[$]"), TextOf(missing));
    // Any object that is not a field will do here; the locale is simply at hand.
    XPtr<ywx::XObj> plain(new CFakeLocale());
    EXPECT_EQ(QStringLiteral("[--invalid name--]"), TextOf(Field(plain.Get())));
}

TEST(ExprTextTest, DeepTreesInMemoryFailCleanly)
{
    XExprPtr deep = Bool(true);
    // Built in a loop, so the depth comes into play only when the tree is printed. It must end in
    // an exception, not in an exhausted stack.
    for (int i = 0; i < 100000; ++i) {
        deep = Not(deep);
    }
    EXPECT_THROW(TextOf(deep), CExprGeneralError);
    XExprPtr shallow = Bool(true);
    for (int i = 0; i < 100; ++i) {
        shallow = Not(shallow);
    }
    // Looks only at the innermost part, since the point is that 100 levels still print.
    EXPECT_TRUE(TextOf(shallow).endsWith(QStringLiteral("NOT TRUE")));
}

}  // namespace

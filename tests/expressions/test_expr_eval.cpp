/*
 * Checks how expressions give values, match results and errors. The first tests call the text
 * comparison functions directly; the others parse a text or build nodes by hand and evaluate the
 * tree against a fake context, which supplies field values, levels, variables and flags. Parsed
 * texts find their fields by name in the fixture's project, and the context then finds the values
 * by field pointer. The context keeps what a test sets, so later lines of a test build on earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <limits>

#include "expressions/CParser.h"
#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;
using ywx::CExpression;

namespace {

TEST(LikeTest, PatternsMatchAsDocumented)
{
    // A dash that comes first in brackets is an ordinary character, so "[-x]" takes "-", while
    // "[a-]" does not even take "a". Brackets that are left open still form a set for one
    // character: "[ab" takes "a" but not "ab".
    const struct {
        const char* text;
        const char* pattern;
        bool matchCase;
        bool expected;
    } cases[] = {
        {"Bx", "[a-c]x", false, true}, {"Bx", "[a-c]x", true, false},
        {"bx", "[a-c]x", true, true},  {"", "%", true, true},
        {"", "%%", true, true},        {"", "_", true, false},
        {"a", "a%", true, true},       {"abbbc", "a%c", true, true},
        {"abbbc", "a%b", true, false}, {"abb", "%b", true, true},
        {"abc", "a_c", true, true},    {"ac", "a_c", true, false},
        {"ABC", "abc", false, true},   {"ABC", "abc", true, false},
        {"x", "[^0-9]", true, true},   {"5", "[^0-9]", true, false},
        {"-", "[-x]", true, true},     {"x", "[-x]", true, true},
        {"a", "[a-]", true, false},    {"A", "[^a]", false, false},
        {"b", "[^a]", false, true},    {"ab", "[ab", true, false},
        {"a", "[ab", true, true},      {"120 Main", "120 %", true, true},
        {"%", "[%]", true, true},      {"aXbXc", "%X%X%", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected,
                  LikeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.matchCase))
            << c.text << " LIKE " << c.pattern;
    }
    // Many "%" against a long run that almost matches: answered at once.
    const QString run(20000, QLatin1Char('a'));
    // The run holds no "b", so a matcher that tries every way of sharing the letters among the "%"
    // would not finish in practical time. No time limit is asserted; a slow matcher shows as a
    // test that hangs.
    EXPECT_FALSE(LikeMatch(run, QStringLiteral("%a%a%a%a%a%a%a%a%b"), true));
    EXPECT_TRUE(LikeMatch(run + QLatin1Char('b'), QStringLiteral("%a%a%a%a%a%a%a%a%b"), true));
}

TEST(TextCompareTest, ComparisonsContainsAndWholeWords)
{
    // The first member turns on case matching, the second whole words, so "Cat" still contains
    // "cat" below. A digit after the word ends it, a letter or an underscore does not. A place
    // that fails does not end the search: "cats cat" matches at its second word.
    const CTextOptions wholeWord{false, true};
    const struct {
        const char* text;
        const char* part;
        bool expected;
    } words[] = {
        {"a cat.", "cat", true}, {"cat1", "cat", true},     {"cat_x", "cat", false},
        {"cats", "cat", false},  {"cats cat", "cat", true}, {"Cat", "cat", true},
    };
    for (const auto& w : words) {
        EXPECT_EQ(w.expected, TextCompare(QString::fromUtf8(w.text), QString::fromUtf8(w.part),
                                          kOpContains, wholeWord))
            << w.text;
    }
    const CTextOptions plain;
    EXPECT_TRUE(TextCompare(QStringLiteral("cats"), QStringLiteral("CAT"), kOpContains, plain));
    EXPECT_FALSE(TextCompare(QStringLiteral("cats"), QStringLiteral("CAT"), kOpContains,
                             CTextOptions{true, false}));
    // An empty part is found in a text that has characters, but not in an empty text.
    EXPECT_TRUE(TextCompare(QStringLiteral("x"), QString(), kOpContains, plain));
    EXPECT_FALSE(TextCompare(QString(), QString(), kOpContains, plain));

    EXPECT_TRUE(TextCompare(QStringLiteral("abc"), QStringLiteral("ABC"), kOpEqual, plain));
    // With case matching on, lower case sorts after upper case, as in the character codes: 97 for
    // "a" against 65 for "A". Without it, the line above finds the two equal.
    EXPECT_TRUE(TextCompare(QStringLiteral("abc"), QStringLiteral("ABC"), kOpGreater,
                            CTextOptions{true, false}));
    EXPECT_TRUE(TextCompare(QStringLiteral("a"), QStringLiteral("b"), kOpLess, plain));
    EXPECT_TRUE(TextCompare(QStringLiteral("a"), QStringLiteral("b"), kOpNotLike, plain));
    // Minus is no comparison, so the call throws; a plain false would look like a comparison that
    // did not hold.
    EXPECT_THROW(TextCompare(QStringLiteral("a"), QStringLiteral("b"), kOpMinus, plain),
                 CExprGeneralError);
}

// Gives each test a project with one field per kind of comparison and a context without any
// values. A field that has no entry in the context's values counts as empty.
class EvalTest : public ::testing::Test {
protected:
    EvalTest()
    {
        // The second argument is the type word, which decides how a field compares: Name in its
        // name form, Salary and Pay as numbers, Title as text and Hired as a date.
        m_name = m_project.AddField(1, 0x0702, QStringLiteral("Name"));
        m_salary = m_project.AddField(2, 0x0904, QStringLiteral("Salary"));
        m_title = m_project.AddField(3, 0x0101, QStringLiteral("Title"));
        m_pay = m_project.AddField(4, 0x0A03, QStringLiteral("Pay"));
        m_hired = m_project.AddField(5, 0x0806, QStringLiteral("Hired"));
        m_context = XPtr<CFakeContext>(new CFakeContext());
        m_context->SetLocale(&m_locale);
        // ANYFIELD searches the fields in this list, so values of Salary, Pay and Hired do not
        // affect it.
        m_context->anyFields = {m_title, m_name};
    }

    // A text that does not parse marks the test as failed right here. Without that, Fails would
    // accept a syntax error as the failure it expects, because Evaluate answers false for an empty
    // pointer too.
    XPtr<CExpression> Parse(const QString& text)
    {
        CParser parser(false, nullptr, false, true);
        XPtr<CExpression> e = parser.Parse(text, &m_project);
        EXPECT_TRUE(e) << text.toStdString() << ": " << parser.GetErrorText().toStdString();
        return e;
    }

    // The outcome of evaluating a text: its value, or no value when evaluation failed.
    bool Evaluate(const QString& text, XVariant& out)
    {
        const XPtr<CExpression> e = Parse(text);
        return e && e->Evaluate(m_context.Get(), out);
    }
    bool Matches(const QString& text) { return Parse(text)->Matches(m_context.Get()); }
    bool Fails(const QString& text)
    {
        XVariant value;
        return !Evaluate(text, value);
    }

    CFakeProject m_project;
    CFakeLocale m_locale;
    // Declared after the project and the locale and therefore released before them; the
    // constructor hands it the address of m_locale.
    XPtr<CFakeContext> m_context;
    ywx::XChFieldDef* m_name;
    ywx::XChFieldDef* m_salary;
    ywx::XChFieldDef* m_title;
    ywx::XChFieldDef* m_pay;
    ywx::XChFieldDef* m_hired;
};

TEST_F(EvalTest, EmptyValuesBecomeTheZeroOfTheOtherSide)
{
    // No value for Salary at all, an empty value for Title.
    m_context->values[m_title] = XVariant();
    // The empty side takes its value from the kind of the other side: 0 beside a number, the empty
    // text beside a text. Arithmetic does the same, so the sum below is 0 + 2.
    EXPECT_TRUE(Matches(QStringLiteral("[Salary] = 0")));
    EXPECT_TRUE(Matches(QStringLiteral("[Salary] < 5")));
    EXPECT_TRUE(Matches(QStringLiteral("[Title] = ''")));
    EXPECT_TRUE(Matches(QStringLiteral("[Salary] + 2 = 2")));
    // A date has no such zero, so an empty Hired makes the evaluation fail instead of giving a
    // comparison that is false.
    EXPECT_TRUE(Fails(QStringLiteral("[Hired] = 1.1.2000")));
    // Two empty values are equal.
    const XPtr<CExpression> both = Expr(Bin(Field(m_salary), kOpEqual, Field(m_title)));
    EXPECT_TRUE(both->Matches(m_context.Get()));
}

TEST_F(EvalTest, NumbersCurrencyAndDates)
{
    // Amounts count ten-thousandths: 25000 is 2.5. Pay and Salary therefore hold equal values in
    // two different kinds.
    m_context->values[m_pay] = XVariant::InitAmount(25000);
    m_context->values[m_salary] = XVariant::InitTypedDouble(2.5, ywx::kVarNumber);
    EXPECT_TRUE(Matches(QStringLiteral("[Pay] = 2.5")));
    EXPECT_TRUE(Matches(QStringLiteral("[Pay] = [Salary]")));
    EXPECT_TRUE(Matches(QStringLiteral("$2.5 * $2 = $5")));

    XVariant value;
    ASSERT_TRUE(Evaluate(QStringLiteral("$2.5 * $2"), value));
    EXPECT_EQ(ywx::kVarAmount, value.Kind());
    EXPECT_EQ(50000, value.GetAmount());
    // The raw product is -25000 * 20001 = -500025000. Divided by the scale of 10000 it is
    // -50002.5, and the half is dropped; rounding down would give -50003.
    ASSERT_TRUE(Evaluate(QStringLiteral("$-2.5 * $2.0001"), value));
    EXPECT_EQ(-50002, value.GetAmount());  // truncated toward zero
    // An amount divided by an amount is a plain number: in 50000 / 20000 the scale cancels out and
    // 2.5 is left.
    ASSERT_TRUE(Evaluate(QStringLiteral("$5 / $2"), value));
    EXPECT_EQ(ywx::kVarNumber, value.Kind());
    EXPECT_DOUBLE_EQ(2.5, value.GetDouble());
    ASSERT_TRUE(Evaluate(QStringLiteral("$5 - $7.25"), value));
    EXPECT_EQ(-22500, value.GetAmount());
    // Exact where the 64-bit product alone would not fit.
    ASSERT_TRUE(Evaluate(QStringLiteral("$100000000 * $1000"), value));
    // The raw operands are 10^12 and 10^7. Their product 10^19 is above the 64-bit limit of about
    // 9.22 * 10^18, but after the division by 10^4 the result is 10^15 and fits.
    EXPECT_EQ(int64_t{1000000000000000}, value.GetAmount());

    // Currency outside 64 bits is an error, not a wrapped value.
    EXPECT_TRUE(Fails(QStringLiteral("$900000000000000 + $900000000000000")));
    // Each operand fits by itself, as 9 * 10^14 is stored as 9 * 10^18. It is the result of the
    // operation that leaves the range, here at -1.8 * 10^19.
    EXPECT_TRUE(Fails(QStringLiteral("$-900000000000000 - $900000000000000")));
    EXPECT_TRUE(Fails(QStringLiteral("$900000000000000 * $900000000000000")));

    // Plain numbers follow the floating-point rules: a division by zero succeeds and gives
    // infinity, unlike the currency overflows above, which fail.
    ASSERT_TRUE(Evaluate(QStringLiteral("1 / 0"), value));
    EXPECT_TRUE(std::isinf(value.GetDouble()));
    ASSERT_TRUE(Evaluate(QStringLiteral("7 - 2 * 3"), value));
    EXPECT_DOUBLE_EQ(1, value.GetDouble());

    // Only the day of a date counts.
    EXPECT_TRUE(Matches(QStringLiteral("31.12.2004 13:45 = 12/31/2004")));
    EXPECT_TRUE(Matches(QStringLiteral("1.1.2004 < 2.1.2004 00:01")));
    // These days lie before day zero, 30.12.1899, where day numbers are negative. Dropping the
    // time must still leave the day that the time belongs to and not a neighbouring one.
    EXPECT_TRUE(Matches(QStringLiteral("29.12.1899 18:00 = 29.12.1899")));
    EXPECT_TRUE(Matches(QStringLiteral("28.12.1899 18:00 < 29.12.1899")));
    // Day 38000 counted from 30.12.1899 is 14.1.2004. The .75 is 18:00 and must not disturb the
    // equality.
    m_context->values[m_hired] = XVariant::InitTypedDouble(38000.75, ywx::kVarDate);
    EXPECT_TRUE(Matches(QStringLiteral("[Hired] = 14.1.2004")));
    // A number is no date.
    EXPECT_FALSE(Expr(Bin(Field(m_hired), kOpGreaterEqual, Number(38000)))
                     ->Evaluate(m_context.Get(), value));
    // Two dates can be compared, but their sum is refused although both sides have the same kind.
    const XPtr<CExpression> dates = Expr(Bin(Field(m_hired), kOpPlus, Field(m_hired)));
    EXPECT_FALSE(dates->Evaluate(m_context.Get(), value));
}

TEST_F(EvalTest, TextsTruthValuesAndLogic)
{
    m_context->values[m_title] = XVariant::InitString(QStringLiteral("Head of Sales"));
    XVariant value;
    ASSERT_TRUE(Evaluate(QStringLiteral("'ab' + 'cd'"), value));
    EXPECT_EQ(QStringLiteral("abcd"), value.Text());
    EXPECT_TRUE(Matches(QStringLiteral("[Title] LIKE 'head%'")));
    EXPECT_TRUE(Matches(QStringLiteral("[Title] CONTAINS 'sales'")));

    EXPECT_TRUE(Matches(QStringLiteral("TRUE = TRUE")));
    EXPECT_TRUE(Matches(QStringLiteral("TRUE <> FALSE")));
    EXPECT_FALSE(Matches(QStringLiteral("TRUE = FALSE")));
    // Built from nodes, so that evaluation itself has to refuse an order between truth values,
    // whatever a parser would accept.
    const XPtr<CExpression> ordered = Expr(Bin(Bool(true), kOpLess, Bool(true)));
    EXPECT_FALSE(ordered->Evaluate(m_context.Get(), value));

    // The right side of OR and AND is not evaluated when the left side decides.
    m_context->fieldReads = 0;
    EXPECT_TRUE(Matches(QStringLiteral("TRUE OR [Salary] = 1")));
    EXPECT_FALSE(Matches(QStringLiteral("FALSE AND [Salary] = 1")));
    // Salary is empty and would compare as 0 without an error, so the two results above would be
    // the same if it were read. Only the read counter shows that the right side was skipped.
    EXPECT_EQ(0, m_context->fieldReads);
    EXPECT_TRUE(Matches(QStringLiteral("TRUE OR ABSLEVEL = 1")));  // ABSLEVEL is unknown here
    // FALSE leaves the decision of OR to the right side, so the unknown variable is reached and
    // the evaluation fails.
    EXPECT_TRUE(Fails(QStringLiteral("FALSE OR ABSLEVEL = 1")));
    EXPECT_TRUE(Matches(QStringLiteral("NOT [Title] = 'x' AND [Title] <> ''")));

    // NOT, AND and OR need truth values at run time.
    EXPECT_FALSE(Expr(Not(Number(1)))->Evaluate(m_context.Get(), value));
    // The left side has to be false here. After a true one the number would not be evaluated and
    // its wrong kind would go unnoticed.
    EXPECT_FALSE(Expr(Or(Bool(false), Number(1)))->Evaluate(m_context.Get(), value));
}

// Evaluates the nodes directly, because they throw. The expression object around them turns an
// error into a false return value, and the code would be lost.
TEST_F(EvalTest, ErrorsCarryTheirCodes)
{
    XVariant value;
    // A variable the context does not know.
    XExprPtr absLevel = Level("ABSLEVEL");
    try {
        absLevel->Evaluate(m_context.Get(), value);
        FAIL() << "no error";
    } catch (const CExprCountExcept& e) {
        EXPECT_EQ(CExprCountExcept::kUnknownVariable, e.GetCode());
    }
    // Whatever fails below a binary node, the node reports code 0.
    try {
        Bin(absLevel, kOpEqual, Number(1))->Evaluate(m_context.Get(), value);
        FAIL() << "no error";
    } catch (const CExprCountExcept& e) {
        // The same node raised kUnknownVariable on its own above; under a comparison that code is
        // replaced, so the cause can no longer be read from the error.
        EXPECT_EQ(CExprCountExcept::kWrongKind, e.GetCode());
    }
    EXPECT_THROW(Bin(Text(QStringLiteral("a")), kOpMinus, Text(QStringLiteral("b")))
                     ->Evaluate(m_context.Get(), value),
                 CExprCountExcept);
}

TEST_F(EvalTest, ContextAnswersForFieldsLevelsAndVariables)
{
    // [$LEVEL] reads this member, while ABSLEVEL and RELLEVEL are looked up by name in the
    // variables. The tests that leave the variables unset therefore see ABSLEVEL as unknown.
    m_context->level = 3;
    m_context->variables[QStringLiteral("ABSLEVEL")] = 4;
    m_context->variables[QStringLiteral("RELLEVEL")] = 2;
    m_context->hidden.insert(m_salary);
    m_context->values[m_title] = XVariant::InitString(QStringLiteral("Boss"));
    EXPECT_TRUE(Matches(QStringLiteral("[$LEVEL] = 3")));
    EXPECT_TRUE(Matches(QStringLiteral("ABSLEVEL = 4 AND RELLEVEL = 2")));
    EXPECT_TRUE(Matches(QStringLiteral("[Salary] IS HIDDEN AND [Title] IS NOT HIDDEN")));
    EXPECT_TRUE(Matches(QStringLiteral("[Salary] IS EMPTY AND [Title] IS NOT EMPTY")));

    const XPtr<CExpression> count = Expr(XExprPtr(new CExprIsCountExcludedNode(m_title)));
    const XPtr<CExpression> calculate = Expr(XExprPtr(new CExprIsCalculateExcludedNode(m_title)));
    EXPECT_FALSE(count->Matches(m_context.Get()));
    EXPECT_FALSE(calculate->Matches(m_context.Get()));
    m_context->countExcluded = true;
    m_context->calculateExcluded.insert(m_title);
    EXPECT_TRUE(count->Matches(m_context.Get()));
    EXPECT_TRUE(calculate->Matches(m_context.Get()));
    // Without a context there is no match, although the same expression has just matched with one.
    EXPECT_FALSE(count->Matches(nullptr));

    // A constant's current value; a value as text.
    ywx::XChConstant* rate = m_project.AddConstant(30, QStringLiteral("Rate"),
                                                   XVariant::InitTypedDouble(0.5, ywx::kVarNumber));
    EXPECT_TRUE(Expr(Bin(XExprPtr(new CExprVarNode(rate)), kOpEqual, Number(0.5)))
                    ->Matches(m_context.Get()));
    XVariant value;
    // The second argument makes the constant give its value as text, so the number 2.5 arrives as
    // a string.
    Const(XVariant::InitTypedDouble(2.5, ywx::kVarNumber), true)->Evaluate(m_context.Get(), value);
    EXPECT_EQ(QStringLiteral("2.5"), value.Text());
    XExprPtr(new CExprToTextNode(Bool(true).Get()))->Evaluate(m_context.Get(), value);
    EXPECT_EQ(QStringLiteral("TRUE"), value.Text());

    // Member access evaluates its right side in the context that the left side gives.
    XPtr<CFakeContext> inner(new CFakeContext());
    inner->level = 7;
    // The pointers come from temporaries that end with this statement, while the node is evaluated
    // in the next one. It therefore needs references of its own to both sides.
    const XExprPtr member(new CExprDotNode(Const(XVariant::InitObject(inner.Get())).Get(),
                                           XExprPtr(new CExprLevelNode()).Get()));
    // The outer context has level 3, so a 7 can only come from the inner one.
    member->Evaluate(m_context.Get(), value);
    EXPECT_DOUBLE_EQ(7, value.GetDouble());
    // A number on the left is no object and gives no context to evaluate the right side in, so the
    // evaluation fails.
    EXPECT_FALSE(
        Expr(XExprPtr(new CExprDotNode(Number(1).Get(), XExprPtr(new CExprLevelNode()).Get())))
            ->Evaluate(m_context.Get(), value));
}

TEST_F(EvalTest, NamesCompareInTheirNameFormAndAnyFieldSearchesEveryField)
{
    m_context->values[m_name] = XVariant::InitString(QStringLiteral("John Smith"));
    m_context->values[m_title] = XVariant::InitString(QStringLiteral("Clerk"));
    // A name field is turned into "last, first" before = and LIKE: "John Smith" compares as
    // "Smith, John".
    EXPECT_TRUE(Matches(QStringLiteral("[Name] = 'Smith, John'")));
    EXPECT_TRUE(Matches(QStringLiteral("[Name] LIKE 'Smith%'")));
    // CONTAINS searches the text as it is.
    EXPECT_TRUE(Matches(QStringLiteral("[Name] CONTAINS 'John S'")));

    // Each field in the list is compared by its own type: Title as it stands, Name in its name
    // form for = and as stored for CONTAINS.
    EXPECT_TRUE(Matches(QStringLiteral("ANYFIELD = 'clerk'")));
    EXPECT_TRUE(Matches(QStringLiteral("ANYFIELD = 'Smith, John'")));
    EXPECT_TRUE(Matches(QStringLiteral("ANYFIELD CONTAINS 'John S'")));
    EXPECT_FALSE(Matches(QStringLiteral("ANYFIELD LIKE 'x%'")));
    // With no field to search, the comparison is false and not an error.
    m_context->anyFields.clear();
    EXPECT_FALSE(Matches(QStringLiteral("ANYFIELD = 'clerk'")));
    XVariant value;
    EXPECT_FALSE(Expr(Bin(XExprPtr(new CExprAnyFieldNode()), kOpEqual, Number(1)))
                     ->Evaluate(m_context.Get(), value));
}

TEST_F(EvalTest, ExpressionOptionsReachTheComparison)
{
    m_context->values[m_title] = XVariant::InitString(QStringLiteral("the cats"));
    XPtr<CExpression> e = Parse(QStringLiteral("[Title] CONTAINS 'CAT'"));
    EXPECT_TRUE(e->Matches(m_context.Get()));
    // The options belong to the expression and may change between evaluations; the text is not
    // parsed again.
    e->SetMatchCase(true);
    EXPECT_FALSE(e->Matches(m_context.Get()));
    // Case matching goes off again so that the next result depends on whole words alone: in "the
    // cats" an "s" follows the match.
    e->SetMatchCase(false);
    e->SetWholeWord(true);
    EXPECT_FALSE(e->Matches(m_context.Get()));
    // Matching hands the expression's options to the context, where they can still be read
    // afterwards.
    EXPECT_TRUE(m_context->GetWholeWord());

    // A number is no match; nor is an expression without root.
    EXPECT_FALSE(Parse(QStringLiteral("1 + 1"))->Matches(m_context.Get()));
    EXPECT_FALSE(XPtr<CExpression>(new CExpression())->Matches(m_context.Get()));
}

TEST_F(EvalTest, TreesDeeperThanTheCapFailWithoutDeepRecursion)
{
    XExprPtr chain = Bool(true);
    // The chain so far becomes the left side, which AND evaluates first. Skipping the right side
    // therefore saves nothing: evaluation has to descend through every level or stop at the cap.
    for (int i = 0; i < 100000; ++i) {
        chain = And(chain, Bool(true));
    }
    XVariant value;
    EXPECT_FALSE(Expr(chain)->Evaluate(m_context.Get(), value));
    XExprPtr shallow = Bool(true);
    // This is the deepest tree that the test expects to work: kMaxNodeDepth nodes above the
    // innermost leaf. The cap must not refuse it.
    for (int i = 0; i < kMaxNodeDepth; ++i) {
        shallow = And(shallow, Bool(true));
    }
    EXPECT_TRUE(Expr(shallow)->Matches(m_context.Get()));
}

}  // namespace

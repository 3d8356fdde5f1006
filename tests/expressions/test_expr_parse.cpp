/*
 * Checks the criteria parser from three sides: the trees and constants it builds, the error and
 * position it reports, and how its options change what it accepts. The fixture fills a fake
 * project with three fields and a constant, and its helpers build on one another, from a whole
 * parse result to the root node to the value of a lone constant. Grouping is checked through the
 * text form of the tree, so these tests also depend on the code that writes expressions as text.
 * The last tests cover depth limits and a trip through the stored form.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include "expressions/CParser.h"
#include "expressions/ExprFakes.h"
#include "expressions/IFieldFinder.h"

using namespace qvtest;
using namespace expression;
using ywx::CExpression;

namespace {

// Counts days from 30 December 1899 and adds the time as a fraction of a day, the scale on which
// the date constants are compared. 31 December 2004 at 13:45 gives 38352 + 825 / 1440, about
// 38352.573.
double OleDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) +
           (hour * 60 + minute) / 1440.0;
}

class ParserTest : public ::testing::Test {
protected:
    ParserTest()
    {
        // The test framework builds a new fixture for each test, so fields and formulas added by
        // one test are gone in the next.
        m_name = m_project.AddField(1, 0x0702, QStringLiteral("Name"));
        m_salary = m_project.AddField(2, 0x0904, QStringLiteral("Salary"));
        m_title = m_project.AddField(3, 0x0101, QStringLiteral("Title"));
        m_rate = m_project.AddConstant(30, QStringLiteral("Rate"),
                                       XVariant::InitTypedDouble(0.5, ywx::kVarNumber));
    }

    struct CResult {
        XPtr<CExpression> expression;
        QString error;
        // Zero-based offset into the parsed text. The tests read it only after a failed parse.
        qsizetype position = 0;
    };

    CResult Parse(const QString& text, bool strict = true, bool relLevelOff = false,
                  IFieldFinder* finder = nullptr, bool groupCheck = false)
    {
        // The constructor takes these options in another order than the helper does, and three of
        // the four are bool, so a swapped pair would still compile.
        CParser parser(groupCheck, finder, relLevelOff, strict);
        CResult result;
        result.expression = parser.Parse(text, &m_project);
        result.error = parser.GetErrorText();
        result.position = parser.GetErrorPosition();
        return result;
    }

    XExprPtr Root(const QString& text)
    {
        const CResult result = Parse(text);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and do not
        // compile in a function that has to return one.
        EXPECT_TRUE(result.expression) << text.toStdString() << ": " << result.error.toStdString();
        return RootOf(result.expression);
    }

    // Answers a reference into the parsed tree, so m_kept holds the node until the next call
    // replaces it; finish with one value before asking for another. The cast is a check in itself:
    // a text such as "- -5" has to come out as a single constant node, not as a subtraction.
    const XVariant& ConstValue(const QString& text)
    {
        m_kept = Root(text);
        auto* constant = dynamic_cast<CExprConstNode*>(m_kept.Get());
        EXPECT_NE(nullptr, constant) << text.toStdString();
        // Static, so that the reference returned after a failed cast still has an object behind
        // it.
        static const XVariant none;
        return constant ? constant->GetValue() : none;
    }

    CFakeProject m_project;
    ywx::XChFieldDef* m_name;
    ywx::XChFieldDef* m_salary;
    ywx::XChFieldDef* m_title;
    ywx::XChConstant* m_rate;
    XExprPtr m_kept;
};

// Expected texts carry parentheses only where the tree needs them. "10 - 4 - 3" comes back bare
// because it groups from the left, while "10 - (4 - 3)" keeps its pair. Other rows show rewriting:
// a minus before a field becomes a subtraction from 0, single quotes become double ones, and
// [$rate] prints as [$Rate] because the name is taken from the constant that was found.
TEST_F(ParserTest, TextsParseToTreesOfTheRightShape)
{
    // Each text and the text form of its tree, which shows how the parser grouped it.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"[Salary] > 1000 AND NOT [Name] LIKE 'A%'", "[Salary] > 1000 AND NOT [Name] LIKE \"A%\""},
        {"2 + 3 * 4", "2 + 3 * 4"},
        {"(2 + 3) * 4", "(2 + 3) * 4"},
        {"10 - 4 - 3", "10 - 4 - 3"},
        {"10 - (4 - 3)", "10 - (4 - 3)"},
        {"-[Salary]", "0 - [Salary]"},
        {"[Title] like 'x'", "[Title] LIKE \"x\""},
        {"[Title] not like 'x' or [Title] contains 'y'",
         "[Title] NOT LIKE \"x\" OR [Title] CONTAINS \"y\""},
        {"[Name] IS HIDDEN", "[Name] IS HIDDEN"},
        {"[Name] is not empty", "[Name] IS NOT EMPTY"},
        {"ANYFIELD LIKE '120 %'", "ANYFIELD LIKE \"120 %\""},
        {"ABSLEVEL = 1", "ABSLEVEL = 1"},
        {"RELLEVEL >= 2", "RELLEVEL >= 2"},
        {"[$LEVEL] > 2", "LEVEL > 2"},
        {"[$rate] < [Salary]", "[$Rate] < [Salary]"},
        {"[Salary] * [$Rate]", "[Salary] * [$Rate]"},
        {"'abc'", "\"abc\""},
        {"\"\"", "\"\""},
        {"'a\\'b'", "\"a'b\""},
        {"TRUE = true", "TRUE = TRUE"},
        {"[Title] + 'x' = 'ab'", "[Title] + \"x\" = \"ab\""},
    };
    for (const auto& c : cases) {
        const CResult result = Parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(result.expression) << c.text << ": " << result.error.toStdString();
        EXPECT_EQ(QString::fromUtf8(c.tree), TextOf(result.expression)) << c.text;
        // Neither option can be written in the text, so a parsed expression starts with both off.
        EXPECT_FALSE(result.expression->GetMatchCase());
        EXPECT_FALSE(result.expression->GetWholeWord());
    }
    // The level name gives a node of its own, a constant name a variable node.
    const XExprPtr level = Root(QStringLiteral("[$LEVEL] > 2"));
    // The printed text alone would not prove which class of node stands here, so the kind is asked
    // directly.
    EXPECT_EQ(kNodeLevel, dynamic_cast<CExprBinaryNode*>(level.Get())->Left()->GetNodeKind());
    const XExprPtr constant = Root(QStringLiteral("[$Rate] < 1"));
    auto* rate =
        dynamic_cast<CExprVarNode*>(dynamic_cast<CExprBinaryNode*>(constant.Get())->Left().Get());
    ASSERT_NE(nullptr, rate);
    // Compares addresses: the variable node must refer to the project's own constant, not to an
    // equal one.
    EXPECT_EQ(m_rate, rate->GetConstant());
}

TEST_F(ParserTest, LiteralsReadToTheirValues)
{
    // The separator decides the order of the parts. With dots the day comes first, so 1.2.3 is 1
    // February 2003; with slashes the month does, as in 12/31/2004 below. Short years fall in
    // either century: 4 becomes 2004 and 99 becomes 1999.
    EXPECT_DOUBLE_EQ(OleDate(2003, 2, 1), ConstValue(QStringLiteral("1.2.3")).GetDouble());
    EXPECT_EQ(ywx::kVarDate, ConstValue(QStringLiteral("1.2.3")).Kind());
    EXPECT_DOUBLE_EQ(OleDate(2004, 1, 3), ConstValue(QStringLiteral("3.1.4")).GetDouble());
    EXPECT_DOUBLE_EQ(OleDate(2004, 12, 31), ConstValue(QStringLiteral("31.12.2004")).GetDouble());
    EXPECT_DOUBLE_EQ(OleDate(2004, 12, 31), ConstValue(QStringLiteral("12/31/2004")).GetDouble());
    EXPECT_DOUBLE_EQ(OleDate(1999, 5, 6), ConstValue(QStringLiteral("6.5.99")).GetDouble());
    EXPECT_DOUBLE_EQ(OleDate(2004, 12, 31, 13, 45),
                     ConstValue(QStringLiteral("31.12.04 13:45")).GetDouble());
    EXPECT_DOUBLE_EQ(3.14, ConstValue(QStringLiteral("3.14")).GetDouble());
    // One dot still makes a number, even with no digit after it; the dates above have two.
    EXPECT_EQ(ywx::kVarNumber, ConstValue(QStringLiteral("1.")).Kind());
    EXPECT_DOUBLE_EQ(-5, ConstValue(QStringLiteral("-5")).GetDouble());
    EXPECT_DOUBLE_EQ(5, ConstValue(QStringLiteral("- -5")).GetDouble());

    // Amounts are whole counts of ten-thousandths, so 12.5 is 12.5 * 10000 = 125000.
    EXPECT_EQ(125000, ConstValue(QStringLiteral("$12.5")).GetAmount());
    EXPECT_EQ(-2500, ConstValue(QStringLiteral("$-0.25")).GetAmount());
    // The fifth decimal is cut off, not rounded: 1.23456 gives 12345, where rounding would give
    // 12346.
    EXPECT_EQ(12345, ConstValue(QStringLiteral("$ 1.23456")).GetAmount());
    EXPECT_EQ(-30000, ConstValue(QStringLiteral("$- 3")).GetAmount());
    // The inner minus belongs to the amount and the outer one negates the result: -(-30000) is
    // 30000.
    EXPECT_EQ(30000, ConstValue(QStringLiteral("-$- 3")).GetAmount());
    // The text form of a currency value reads back.
    EXPECT_EQ(123400, ConstValue(QStringLiteral("$ 12.34")).GetAmount());
    // The lowest 64-bit count has no positive counterpart, so this reads only if the sign is taken
    // into account before the range check. The same digits without the minus are refused in
    // BadTextsFailWithTheirErrors.
    EXPECT_EQ(std::numeric_limits<int64_t>::min(),
              ConstValue(QStringLiteral("$-922337203685477.5808")).GetAmount());

    EXPECT_TRUE(ConstValue(QStringLiteral("true")).GetBool());
    EXPECT_EQ(ywx::kVarBool, ConstValue(QStringLiteral("FALSE")).Kind());
    EXPECT_EQ(QStringLiteral("it's \\ \"x\""),
              ConstValue(QStringLiteral("'it\\'s \\\\ \"x\"'")).Text());
}

// Positions differ by kind of error. A missing operand is reported where the text ends, so
// "[Salary] >" gives 10, its length, while an unwanted symbol is reported where it starts: the
// second equals sign of "[Salary] = 1 = 2" is at 13. In "[A] = 1 = 2" the unknown field wins
// because it is met first. The quoted parenthesis in "(1 = 1 ')'" is a text and closes nothing,
// and "$922337203685477.5808" is one count above the largest 64-bit amount.
TEST_F(ParserTest, BadTextsFailWithTheirErrors)
{
    const struct {
        const char* text;
        int code;
        qsizetype position;
    } cases[] = {
        {"", kParseMissingContent, 0},
        {"   ", kParseMissingContent, 3},
        {"[Salary] >", kParseMissingContent, 10},
        {"[A] = 1 = 2", kParseUnknownField, 0},
        {"[Salary] = 1 = 2", kParseUnexpectedSymbol, 13},
        {"[Title] NOT  LIKE 'x'", kParseUnexpectedSymbol, 8},
        {"30.2.2004", kParseWrongDate, 0},
        {"1.2.123", kParseTypeMismatch, 3},
        {"1.5.", kParseTypeMismatch, 3},
        {"$", kParseUnexpectedSymbol, 0},
        {"$-", kParseUnexpectedSymbol, 0},
        {"$99999999999999999999", kParseUnexpectedSymbol, 0},
        {"$922337203685477.5808", kParseUnexpectedSymbol, 0},
        {"[Nosuchfield] = 'x'", kParseUnknownField, 0},
        {"ANYFIELD + 1", kParseAnyFieldMisused, 12},
        {"'x' = ANYFIELD", kParseAnyFieldMisused, 14},
        {"[Name] IS EXCLUDED_FROM_COUNT", kParseMissingFieldName, 7},
        {"1 IS HIDDEN", kParseExpectedField, 2},
        {"(1 = 1", kParseExpectedClosing, 6},
        {"(1 = 1 ')'", kParseExpectedClosing, 7},
        {"'abc", kParseUnclosed, 0},
        {"[Salary", kParseUnclosed, 0},
        {"'x\\'", kParseUnclosed, 0},
        {"[Salary] + 'x' > 1", kParseTypeMismatch, 15},
        {"[Salary] AND TRUE", kParseTypeMismatch, 17},
        {"NOT [Salary]", kParseTypeMismatch, 12},
        {"NOT NOT TRUE", kParseMissingFieldName, 4},
        {"* 2", kParseMissingFieldName, 0},
        {"TRUE Smith", kParseMissingComparison, 5},
        {"[Salary] = Smith", kParseMissingFieldName, 11},
        {"[$Nothing] = 1", kParseMissingFieldName, 0},
        {"TRUE < FALSE", kParseTypeMismatch, 12},
        {"'a' CONTAINS 1", kParseTypeMismatch, 14},
    };
    for (const auto& c : cases) {
        const CResult result = Parse(QString::fromUtf8(c.text));
        EXPECT_FALSE(result.expression) << c.text;
        // The expected message is looked up by code, so the table stays valid if a wording
        // changes; the literal checks after the loop pin some of the wordings.
        EXPECT_EQ(CParser::ErrorMessage(c.code), result.error) << c.text;
        EXPECT_EQ(c.position, result.position) << c.text;
    }
    EXPECT_EQ(QStringLiteral("Unexpected symbol"), CParser::ErrorMessage(kParseUnexpectedSymbol));
    EXPECT_EQ(QStringLiteral("Wrong date format"), CParser::ErrorMessage(kParseWrongDate));
    EXPECT_EQ(QString(), CParser::ErrorMessage(kParseUnclosed));

    // Text left over after a whole expression.
    const CResult quoted = Parse(QStringLiteral("'it''s'"));
    // A doubled quote is no escape: the text reads as 'it' followed by a second text 's', which
    // stands where a comparison was expected.
    EXPECT_FALSE(quoted.expression);
    EXPECT_EQ(QStringLiteral("Criteria comparison value is missing."), quoted.error);
    EXPECT_EQ(QStringLiteral("Criteria comparison value is missing."),
              Parse(QStringLiteral("[Name] 'abc'")).error);
    EXPECT_EQ(QStringLiteral("Criteria comparison value is missing."),
              Parse(QStringLiteral("[Name] = 'a' ''")).error);
    // A left-over operator gets a different message from the left-over values above.
    EXPECT_EQ(QStringLiteral("Unexpected symbol"), Parse(QStringLiteral("[Salary] = 1 = 2")).error);
}

TEST_F(ParserTest, OptionsChangeNamesAndKeywords)
{
    // Without strict names an unknown field stands for any field.
    const CResult loose = Parse(QStringLiteral("[Nosuchfield] = 'x'"), false);
    // ASSERT, because the next line needs a tree to print.
    ASSERT_TRUE(loose.expression);
    EXPECT_EQ(QStringLiteral("ANYFIELD = \"x\""), TextOf(loose.expression));

    // The third argument switches off RELLEVEL alone; ABSLEVEL goes on parsing under the same
    // options.
    EXPECT_EQ(CParser::ErrorMessage(kParseMissingFieldName),
              Parse(QStringLiteral("RELLEVEL = 1"), true, true).error);
    EXPECT_TRUE(Parse(QStringLiteral("ABSLEVEL = 1"), true, true).expression);

    // Keywords and operators are matched without case and split words they begin.
    EXPECT_TRUE(Parse(QStringLiteral("true oR [Salary] < 3")).expression);

    // A field finder answers for the names in place of the project.
    struct CFinder final : IFieldFinder {
        ywx::XObj* field = nullptr;
        ywx::XObj* FindField(const QString& name) override
        {
            // Pay is unknown to the project and Salary is unknown here, so the two parses below
            // show that the finder replaces the project's lookup instead of adding to it.
            return name == QStringLiteral("Pay") ? field : nullptr;
        }
    } finder;
    finder.field = m_salary;
    const CResult found = Parse(QStringLiteral("[Pay] > 1"), true, false, &finder);
    ASSERT_TRUE(found.expression);
    // The printed name comes from the field that was found, not from the text that was parsed.
    EXPECT_EQ(QStringLiteral("[Salary] > 1"), TextOf(found.expression));
    EXPECT_FALSE(Parse(QStringLiteral("[Salary] > 1"), true, false, &finder).expression);
}

TEST_F(ParserTest, GroupCheckRefusesFormulaFieldsThatSkipHiddenPositions)
{
    // The cast gives access to SetFormula and relies on the fake project creating its fields as
    // CFakeFieldDef.
    auto* plain = static_cast<CFakeFieldDef*>(m_project.AddField(10, 0x0904, QStringLiteral("F1")));
    auto* mapped =
        static_cast<CFakeFieldDef*>(m_project.AddField(11, 0x0101, QStringLiteral("F2")));
    auto* outer = static_cast<CFakeFieldDef*>(m_project.AddField(12, 0x0904, QStringLiteral("F3")));
    ywx::CFormula6 skipsHidden(ywx::CFormula6::kAllFieldsMask);
    plain->SetFormula(skipsHidden);
    ywx::CFormula6 map(ywx::CFormula6::kAllFieldsMask);
    // Both formulas start from the same mask; this list kind is what lets F2 pass the group check
    // while F1 fails it.
    map.listKind = 0x6D6170;
    mapped->SetFormula(map);
    // Includes hidden positions itself, but refers to a field that does not.
    ywx::CFormula6 refers(ywx::CFormula6::kAllFieldsMask);
    // With the flag set F3 raises no objection of its own, so its refusal below proves that the
    // check follows the entries to F1.
    refers.flagA = 1;
    refers.entries.push_back({0, XVariant::InitObject(plain)});
    outer->SetFormula(refers);

    const QString notForGroups = CParser::ErrorMessage(kParseFormulaNotForGroups);
    EXPECT_EQ(notForGroups, Parse(QStringLiteral("[F1] > 1"), true, false, nullptr, true).error);
    EXPECT_EQ(notForGroups, Parse(QStringLiteral("[F3] > 1"), true, false, nullptr, true).error);
    EXPECT_TRUE(Parse(QStringLiteral("[F2] = 'x'"), true, false, nullptr, true).expression);
    // The same text that was refused above parses with the group check off, so the refusal comes
    // from that option.
    EXPECT_TRUE(Parse(QStringLiteral("[F1] > 1")).expression);

    // A formula that refers back to itself passes once the rest passes.
    ywx::CFormula6 cycle(ywx::CFormula6::kAllFieldsMask);
    cycle.flagA = 1;
    // The formula of F3 now has F3 itself as its only entry. The check has to notice that it has
    // been here before, or it would never end.
    cycle.entries.push_back({0, XVariant::InitObject(outer)});
    outer->SetFormula(cycle);
    EXPECT_TRUE(Parse(QStringLiteral("[F3] > 1"), true, false, nullptr, true).expression);
    // Takes the self-reference out again, so that F3 no longer points to itself when the fixture
    // is torn down.
    outer->SetFormula(ywx::CFormula6(ywx::CFormula6::kAllFieldsMask));
}

TEST_F(ParserTest, DeepTextsAreRefusedWithoutDeepRecursion)
{
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("1 = 1") +
               QString(depth, QLatin1Char(')'));
    };
    // Exactly the permitted number of parentheses still parses, which fixes the limit as
    // inclusive.
    EXPECT_TRUE(Parse(nested(CParser::kMaxNesting)).expression);
    const CResult deep = Parse(nested(10000));
    EXPECT_FALSE(deep.expression);
    EXPECT_EQ(QStringLiteral("Unexpected symbol"), deep.error);
    // Offsets 0 to kMaxNesting - 1 hold the permitted parentheses, so the first one too many sits
    // at offset kMaxNesting. Reading stops there, long before the 10000th.
    EXPECT_EQ(CParser::kMaxNesting, deep.position);

    // Long chains are read in loops; a tree deeper than the cap is refused.
    QStringList terms;
    // 100000 terms need 99999 AND nodes, each one level above the last, so the tree passes the
    // depth cap although the text has no parentheses.
    for (int i = 0; i < 100000; ++i) {
        terms << QStringLiteral("TRUE");
    }
    const CResult chain = Parse(terms.join(QStringLiteral(" AND ")));
    EXPECT_FALSE(chain.expression);
    EXPECT_EQ(QStringLiteral("Unexpected symbol"), chain.error);
    QStringList shortTerms;
    // The loop includes kMaxNodeDepth and so makes one term more than that, joined by exactly
    // kMaxNodeDepth operators. With a cap of 3 it would be four terms and three ORs.
    for (int i = 0; i <= kMaxNodeDepth; ++i) {
        shortTerms << QStringLiteral("TRUE");
    }
    EXPECT_TRUE(Parse(shortTerms.join(QStringLiteral(" OR "))).expression);

    // Minuses before a number fold into the constant and add no depth; their count is even, so the
    // value stays 5.
    EXPECT_DOUBLE_EQ(
        5, ConstValue(QString(100000, QLatin1Char('-')) + QStringLiteral("5")).GetDouble());
    // Before a field nothing can fold: each minus becomes another subtraction from 0, and the tree
    // grows past the cap.
    const CResult minuses = Parse(QString(100000, QLatin1Char('-')) + QStringLiteral("[Salary]"));
    EXPECT_FALSE(minuses.expression);
    EXPECT_EQ(QStringLiteral("Unexpected symbol"), minuses.error);
}

// Mixes a field, a constant reference, an amount, texts and dates in one expression. It uses
// kFormat1 because that format keeps the reference to Rate; the older one would store its value
// and the two texts would differ.
TEST_F(ParserTest, ParsedTreesKeepTheirStoredForm)
{
    const CResult result =
        Parse(QStringLiteral("([Salary] + 2) * [$Rate] >= $ 12.5 OR [Title] CONTAINS 'x' AND "
                             "NOT [Name] IS EMPTY OR 31.12.2004 < 1.1.5"));
    ASSERT_TRUE(result.expression);
    const CReadResult back = Load(Store(*result.expression, kFormat1), &m_project);
    EXPECT_EQ(1, back.ok);
    EXPECT_EQ(TextOf(result.expression), TextOf(back.expression));
}

}  // namespace

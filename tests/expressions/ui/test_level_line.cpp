/*
 * Checks both directions of level lists: a typed text such as 1-3, 5 becomes a condition tree, and
 * a tree is read back as a list. The Level helpers make trees by parsing or by joining nodes by
 * hand. LevelShown reads a tree back by one of two ways, and its match code is compared along with
 * the text, because an empty text alone is ambiguous. LevelRanges, the interval set behind the
 * second way, is also tested on its own.
 */
#include <gtest/gtest.h>

#include "expressions/CExpression.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"
#include "expressions/ui/LevelLine.h"

namespace {

using expression::XExprPtr;
using ywx::LevelRanges;

QString LevelText(const XExprPtr& node)
{
    QString text;
    // A list that failed to parse has no node; its empty text then shows up as a plain mismatch.
    if (node) {
        node->ToText(text, nullptr);
    }
    return text;
}

XExprPtr LevelParsed(const QString& text, const char* variable = ywx::kLevelAbsolute)
{
    qsizetype pos = 0;
    return ywx::ParseLevelList(text, QLatin1String(variable), pos);
}

XExprPtr LevelCompare(const XExprPtr& left, int32_t code, double n)
{
    XExprPtr right(
        new expression::CExprConstNode(ywx::XVariant::InitTypedDouble(n, ywx::kVarNumber), false));
    // The node gets plain pointers and right ends with this function, so the tree depends on the
    // node keeping its children alive.
    return XExprPtr(new expression::CExprBinaryNode(left.Get(), right.Get(), code));
}

XExprPtr LevelAbs()
{
    return XExprPtr(new expression::CExprVarNode(QStringLiteral("ABSLEVEL")));
}

XExprPtr LevelJoin(const XExprPtr& a, const XExprPtr& b, bool isAnd)
{
    return XExprPtr(new expression::CExprLogNode(a.Get(), b.Get(), isAnd ? 1 : 0));
}

// The level list that reading a condition back shows: the direct text, else the intervals.
QString LevelShown(const XExprPtr& node, int* match = nullptr)
{
    QString text;
    bool absolute = false;
    int answer = ywx::LevelConditionToText(node.Get(), text, absolute);
    if (answer == ywx::kLevelNone) {
        LevelRanges ranges;
        // This answer replaces the first, so the caller sees kLevelNone only when both ways of
        // reading give up.
        answer = ywx::CollectLevelRanges(node.Get(), ranges, absolute);
        QStringList parts;
        for (const LevelRanges::Interval& interval : ranges.Items()) {
            parts.append(ywx::LevelRangeToText(interval));
        }
        text = parts.join(QStringLiteral(", "));
    }
    if (match != nullptr) {
        *match = answer;
    }
    return text;
}

TEST(LevelLineTest, ListsBuildLeftToRightOrConditions)
{
    const XExprPtr built = LevelParsed(QStringLiteral("1-3, 5"));
    ASSERT_TRUE(built);
    EXPECT_EQ(LevelText(built), QStringLiteral("ABSLEVEL >= 1 AND ABSLEVEL <= 3 OR ABSLEVEL = 5"));
    // Reversed ends are put in order: 3-1 builds the same tree as 1-3.
    EXPECT_EQ(LevelText(LevelParsed(QStringLiteral("3-1, 5"))), LevelText(built));
    EXPECT_EQ(LevelShown(built), QStringLiteral("1-3, 5"));

    EXPECT_EQ(LevelText(LevelParsed(QStringLiteral("<>3"))), QStringLiteral("ABSLEVEL <> 3"));
    EXPECT_EQ(LevelShown(LevelParsed(QStringLiteral("<>3"))), QStringLiteral("<>3"));
    EXPECT_EQ(LevelText(LevelParsed(QStringLiteral(">= 2"))), QStringLiteral("ABSLEVEL >= 2"));
    EXPECT_EQ(LevelText(LevelParsed(QStringLiteral("2"), ywx::kLevelRelative)),
              QStringLiteral("RELLEVEL = 2"));
}

TEST(LevelLineTest, InvalidListsBuildNothingAndSayWhereReadingStopped)
{
    // stop is the index left in pos: 1,,2 stops at 2, on the second comma, while 0 is read and
    // then refused, which leaves 1.
    struct SCase {
        const char* text;
        qsizetype stop;
    } const cases[] = {{"", 0},    {"0", 1},     {"-2", 0}, {"1,,2", 2},
                       {"1 2", 2}, {"level", 0}, {"3-", 2}};
    for (const SCase& c : cases) {
        qsizetype pos = 0;
        const XExprPtr built =
            ywx::ParseLevelList(QString::fromLatin1(c.text), QStringLiteral("ABSLEVEL"), pos);
        EXPECT_FALSE(built) << c.text;
        EXPECT_EQ(pos, c.stop) << c.text;
    }
}

TEST(LevelLineTest, ConditionsReadBackAsLevelLists)
{
    int match = 0;
    // ABSLEVEL + 2 >= 5 is ABSLEVEL >= 3.
    XExprPtr two(
        new expression::CExprConstNode(ywx::XVariant::InitTypedDouble(2, ywx::kVarNumber), false));
    XExprPtr shifted(
        new expression::CExprBinaryNode(LevelAbs().Get(), two.Get(), expression::kOpPlus));
    EXPECT_EQ(LevelShown(LevelCompare(shifted, expression::kOpGreaterEqual, 5), &match),
              QStringLiteral(">=3"));
    EXPECT_EQ(match, ywx::kLevelExact);

    // (1 OR 2) AND <> 2 is level 1 alone.
    const XExprPtr oneOrTwo = LevelJoin(LevelCompare(LevelAbs(), expression::kOpEqual, 1),
                                        LevelCompare(LevelAbs(), expression::kOpEqual, 2), false);
    EXPECT_EQ(
        LevelShown(LevelJoin(oneOrTwo, LevelCompare(LevelAbs(), expression::kOpNotEqual, 2), true),
                   &match),
        QStringLiteral("1"));
    EXPECT_EQ(match, ywx::kLevelExact);

    // <= 3 AND >= 5 selects nothing.
    EXPECT_EQ(LevelShown(LevelJoin(LevelCompare(LevelAbs(), expression::kOpLessEqual, 3),
                                   LevelCompare(LevelAbs(), expression::kOpGreaterEqual, 5), true),
                         &match),
              QString());
    EXPECT_EQ(match, ywx::kLevelExact);

    // Not a level condition.
    XExprPtr field(new expression::CExprAnyFieldNode());
    EXPECT_EQ(LevelShown(LevelCompare(field, expression::kOpEqual, 1), &match), QString());
    // The text is empty here too, as in the case before; the match code is what separates a
    // condition no level meets from one that is not about levels.
    EXPECT_EQ(match, ywx::kLevelNone);
}

TEST(LevelLineTest, RangesUniteTouchingNeighboursAndIntersectOverlapsOnly)
{
    LevelRanges ranges;
    ranges.Add(1, 2);
    ranges.Add(8, 9);
    LevelRanges other;
    other.Add(3, 4);  // touches [1, 2]
    other.Add(6, 6);
    ranges.Unite(other);
    // [1, 2] and [3, 4] join because no level lies between 2 and 3. Level 5 is missing between 4
    // and 6, and 7 between 6 and 8, so those stay apart.
    EXPECT_EQ(ranges.Items(), (std::vector<LevelRanges::Interval>{{1, 4}, {6, 6}, {8, 9}}));

    LevelRanges cut;
    cut.Add(4, 6);
    cut.Add(10, 12);
    ranges.Intersect(cut);
    // [1, 4] and [4, 6] share 4, and [6, 6] lies inside [4, 6]. [8, 9] merely touches [10, 12], so
    // it drops out.
    EXPECT_EQ(ranges.Items(), (std::vector<LevelRanges::Interval>{{4, 4}, {6, 6}}));
    // Two neighbouring levels are written as a list, while the wider 3 to 7 takes the dash.
    EXPECT_EQ(ywx::LevelRangeToText({3, 4}), QStringLiteral("3, 4"));
    EXPECT_EQ(ywx::LevelRangeToText({3, 7}), QStringLiteral("3-7"));
}

}  // namespace

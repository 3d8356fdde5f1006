/*
 * Turns a level list such as "1-3, >=5" into a tree of comparisons, turns such a tree back into
 * text, and works out which levels a tree selects. Parsing moves one shared position through the
 * text and builds the tree from left to right. Both readers of a tree recurse through its AND and
 * OR nodes down to MatchLevelComparison, which reduces a comparison to an operator and a whole
 * number. The text writer accepts just the tree shapes that the parser builds, while the range
 * collector combines interval sets and grades how exact they are.
 */
#include "expressions/ui/LevelLine.h"

#include <algorithm>
#include <cmath>

#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"

namespace ywx {

namespace {

using expression::IExprNode;
using expression::XExprPtr;

const QChar kItemSeparator = QLatin1Char(',');
const QChar kRangeSign = QLatin1Char('-');

// The operators of a level item, tried in this order: the first that begins the item wins.
struct SLevelOperator {
    const char* spelling;
    int32_t code;
};
// Longer spellings stand before their own beginnings: if "<" came before "<=", the item "<=5"
// would match "<" and then fail on the "=" where a digit is expected.
constexpr SLevelOperator kLevelOperators[] = {
    {"=", expression::kOpEqual},         {"<>", expression::kOpNotEqual},
    {"<=", expression::kOpLessEqual},    {"<", expression::kOpLess},
    {">=", expression::kOpGreaterEqual}, {">", expression::kOpGreater},
};

const char* SpellingOf(int32_t code)
{
    for (const SLevelOperator& op : kLevelOperators) {
        if (op.code == code) {
            return op.spelling;
        }
    }
    return "";
}

void SkipBlanks(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text.at(pos).isSpace()) {
        ++pos;
    }
}

bool IsDigitAt(const QString& text, qsizetype pos)
{
    return pos < text.size() && text.at(pos) >= QLatin1Char('0') &&
           text.at(pos) <= QLatin1Char('9');
}

// The decimal number at pos, past its digits and the blanks after them; 0 (not a level) when
// it is not above 0. Values past the range of a level saturate instead of wrapping.
int64_t ReadLevelNumber(const QString& text, qsizetype& pos)
{
    // The cap lies far above kNoUpperEnd, yet ten times the cap still fits easily in 64 bits, so a
    // digit string of any length cannot overflow the multiplication.
    constexpr int64_t kCap = int64_t(1) << 40;
    int64_t value = 0;
    while (IsDigitAt(text, pos)) {
        value = std::min(value * 10 + (text.at(pos).unicode() - '0'), kCap);
        ++pos;
    }
    SkipBlanks(text, pos);
    return value;
}

bool AtItemEnd(const QString& text, qsizetype pos)
{
    return pos >= text.size() || text.at(pos) == kItemSeparator;
}

XExprPtr LevelVariable(const QString& variable)
{
    return XExprPtr(new expression::CExprVarNode(variable));
}

XExprPtr LevelNumber(int64_t n)
{
    // The kind has to be kVarNumber, because MatchLevelComparison refuses a bound of another kind
    // and the tree could not be read back.
    return XExprPtr(new expression::CExprConstNode(
        XVariant::InitTypedDouble(static_cast<double>(n), kVarNumber), false));
}

XExprPtr Compare(const QString& variable, int32_t code, int64_t n)
{
    return XExprPtr(
        new expression::CExprBinaryNode(LevelVariable(variable).Get(), LevelNumber(n).Get(), code));
}

XExprPtr Join(const XExprPtr& left, const XExprPtr& right, bool isAnd)
{
    return XExprPtr(new expression::CExprLogNode(left.Get(), right.Get(), isAnd ? 1 : 0));
}

auto* AsLog(IExprNode* node)
{
    // The kind is tested before the cast, so a null or different node gives null and callers can
    // try one shape after another.
    return node != nullptr && node->GetNodeKind() == expression::kNodeLogical
               ? static_cast<expression::CExprLogNode*>(node)
               : nullptr;
}

auto* AsBinary(IExprNode* node)
{
    return node != nullptr && node->GetNodeKind() == expression::kNodeBinary
               ? static_cast<expression::CExprBinaryNode*>(node)
               : nullptr;
}

auto* AsConst(IExprNode* node)
{
    return node != nullptr && node->GetNodeKind() == expression::kNodeConstant
               ? static_cast<expression::CExprConstNode*>(node)
               : nullptr;
}

int TextOf(IExprNode* node, QString& text, bool& absolute, int depth)
{
    text.clear();
    if (depth > expression::kMaxNodeDepth) {
        return kLevelNone;
    }
    if (auto* log = AsLog(node)) {
        // An AND has a text only as a range with the lower bound on the left: level >= 2 AND level
        // <= 5 gives "2-5". The same bounds in the other order, or on different level variables,
        // give kLevelNone.
        if (log->IsAnd()) {
            int64_t low = 0;
            int64_t high = 0;
            int32_t lowOp = 0;
            int32_t highOp = 0;
            bool lowAbsolute = false;
            bool highAbsolute = false;
            if (MatchLevelComparison(log->Left().Get(), low, lowOp, lowAbsolute) &&
                MatchLevelComparison(log->Right().Get(), high, highOp, highAbsolute) &&
                lowOp == expression::kOpGreaterEqual && highOp == expression::kOpLessEqual &&
                lowAbsolute == highAbsolute) {
                absolute = lowAbsolute;
                text = QStringLiteral("%1-%2").arg(low).arg(high);
                return kLevelExact;
            }
            return kLevelNone;
        }
        QString left;
        QString right;
        bool leftAbsolute = false;
        bool rightAbsolute = false;
        // Both sides of an OR must be readable and use the same sort of level, since one list text
        // belongs to a single variable.
        if (TextOf(log->Left().Get(), left, leftAbsolute, depth + 1) == kLevelNone ||
            TextOf(log->Right().Get(), right, rightAbsolute, depth + 1) == kLevelNone ||
            leftAbsolute != rightAbsolute) {
            return kLevelNone;
        }
        absolute = leftAbsolute;
        text = left + QStringLiteral(", ") + right;
        return kLevelExact;
    }
    int64_t n = 0;
    int32_t op = 0;
    if (!MatchLevelComparison(node, n, op, absolute) || op >= expression::kOpLike) {
        return kLevelNone;
    }
    // Equality is written as the bare number, "5" and not "=5"; the parser accepts both.
    text = op == expression::kOpEqual ? QString::number(n)
                                      : QLatin1String(SpellingOf(op)) + QString::number(n);
    return kLevelExact;
}

int Collect(IExprNode* node, LevelRanges& ranges, bool& absolute, int depth)
{
    ranges.Clear();
    absolute = false;
    if (depth > expression::kMaxNodeDepth) {
        return kLevelNone;
    }
    if (auto* log = AsLog(node)) {
        const int left = Collect(log->Left().Get(), ranges, absolute, depth + 1);
        if (left == kLevelNone) {
            ranges.Clear();
            return kLevelNone;
        }
        // The right side needs a set of its own, because Collect clears the one it is given before
        // filling it.
        LevelRanges other;
        bool otherAbsolute = false;
        const int right = Collect(log->Right().Get(), other, otherAbsolute, depth + 1);
        if (right != kLevelNone) {
            if (log->IsAnd()) {
                ranges.Intersect(other);
            } else {
                ranges.Unite(other);
            }
        }
        // The weaker side decides the grade: exact with approximate gives approximate, and a side
        // that cannot be read makes the whole condition kLevelNone.
        int answer = std::min(left, right);
        // Absolute and relative levels count on different scales, so combining their numbers is at
        // best approximate. The flag returned is then the left side's.
        if (answer == kLevelExact && absolute != otherAbsolute) {
            answer = kLevelApproximate;
        }
        return answer;
    }
    int64_t n = 0;
    int32_t op = 0;
    if (!MatchLevelComparison(node, n, op, absolute)) {
        return kLevelNone;
    }
    constexpr int64_t kTop = LevelRanges::kNoUpperEnd;
    switch (op) {
        case expression::kOpEqual:
            // Levels start at 1, so equality with 0 or less selects nothing: the ranges stay empty
            // and the grade says the condition was not a plain level one.
            if (n <= 0) {
                return kLevelApproximate;
            }
            ranges.Add(n, n);
            return kLevelExact;
        case expression::kOpNotEqual:
            if (n <= 0) {
                return kLevelApproximate;
            }
            // The levels below n exist only from 2 on: "<>4" gives 1-3 and 5 upwards, while "<>1"
            // gives just 2 upwards.
            if (n > 1) {
                ranges.Add(1, n - 1);
            }
            ranges.Add(n + 1, kTop);
            return kLevelExact;
        case expression::kOpLessEqual:
            if (n <= 0) {
                return kLevelApproximate;
            }
            ranges.Add(1, n);
            return kLevelExact;
        case expression::kOpLess:
            // The limit is 1 here, not 0 as for <=, because "<1" already selects no level; "<4"
            // gives 1-3.
            if (n <= 1) {
                return kLevelApproximate;
            }
            ranges.Add(1, n - 1);
            return kLevelExact;
        case expression::kOpGreaterEqual:
            // A bound of 0 or less holds for every level, so the whole scale is added, graded
            // approximate.
            if (n <= 0) {
                ranges.Add(1, kTop);
                return kLevelApproximate;
            }
            ranges.Add(n, kTop);
            return kLevelExact;
        case expression::kOpGreater:
            // Zero is still exact here, unlike for >=: ">0" becomes n + 1 = 1 upwards, which is
            // precisely the whole scale.
            if (n < 0) {
                ranges.Add(1, kTop);
                return kLevelApproximate;
            }
            ranges.Add(n + 1, kTop);
            return kLevelExact;
        default:
            return kLevelNone;
    }
}

}  // namespace

void LevelRanges::Unite(const LevelRanges& other)
{
    // The list is rebuilt for each added interval: items apart from it are copied in order, and
    // items it meets are folded into it. Adding 3-3 to 1-2, 4-6, 9-9 first grows it to 1-3, then
    // to 1-6, and the result is 1-6, 9-9.
    for (const Interval& add : other.m_items) {
        Interval merged = add;
        auto firstTouching = m_items.end();
        std::vector<Interval> kept;
        kept.reserve(m_items.size() + 1);
        qsizetype insertAt = -1;
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            // The margin of one joins neighbours as well as overlaps, because levels are whole
            // numbers: 1-2 and 3-4 leave no level between them and become 1-4.
            const bool touches = it->high >= merged.low - 1 && it->low <= merged.high + 1;
            if (touches) {
                if (firstTouching == m_items.end()) {
                    firstTouching = it;
                    // The number of items kept so far is the place of the first item met, so
                    // putting the merged interval there keeps the list sorted.
                    insertAt = static_cast<qsizetype>(kept.size());
                }
                merged.low = std::min(merged.low, it->low);
                merged.high = std::max(merged.high, it->high);
                continue;
            }
            kept.push_back(*it);
        }
        if (insertAt < 0) {
            // No neighbour: goes where it keeps the list sorted.
            insertAt = std::find_if(kept.begin(), kept.end(),
                                    [&](const Interval& i) { return i.low > merged.low; }) -
                       kept.begin();
        }
        kept.insert(kept.begin() + insertAt, merged);
        m_items = std::move(kept);
    }
}

void LevelRanges::Intersect(const LevelRanges& other)
{
    std::vector<Interval> common;
    // Since both lists are sorted and disjoint, the common parts come out sorted and disjoint
    // without any merging: 1-5, 8-12 with 4-9 gives 4-5, 8-9. Pairs that do not overlap have low
    // above high and are dropped.
    for (const Interval& a : m_items) {
        for (const Interval& b : other.m_items) {
            const int64_t low = std::max(a.low, b.low);
            const int64_t high = std::min(a.high, b.high);
            if (low <= high) {
                common.push_back({low, high});
            }
        }
    }
    m_items = std::move(common);
}

XExprPtr ParseLevelItem(const QString& text, qsizetype& pos, const QString& variable)
{
    SkipBlanks(text, pos);
    if (IsDigitAt(text, pos)) {
        const int64_t n = ReadLevelNumber(text, pos);
        if (n <= 0) {
            return {};
        }
        // ReadLevelNumber has already passed the blanks after the number, so "2 - 5" is read like
        // "2-5".
        if (pos < text.size() && text.at(pos) == kRangeSign) {
            ++pos;
            SkipBlanks(text, pos);
            if (!IsDigitAt(text, pos)) {
                return {};
            }
            const int64_t m = ReadLevelNumber(text, pos);
            if (m <= 0 || !AtItemEnd(text, pos)) {
                return {};
            }
            // Ends given the wrong way round are swapped, so "5-2" selects 2 to 5. The >= side
            // goes on the left because TextOf recognises a range only in that order.
            return Join(Compare(variable, expression::kOpGreaterEqual, std::min(n, m)),
                        Compare(variable, expression::kOpLessEqual, std::max(n, m)), true);
        }
        // A number must be followed by a separator or the end, so "3 4" is refused instead of
        // being read as 3.
        if (!AtItemEnd(text, pos)) {
            return {};
        }
        return Compare(variable, expression::kOpEqual, n);
    }
    for (const SLevelOperator& op : kLevelOperators) {
        const QLatin1String spelling(op.spelling);
        if (!QStringView(text).mid(pos).startsWith(spelling)) {
            continue;
        }
        pos += spelling.size();
        SkipBlanks(text, pos);
        if (!IsDigitAt(text, pos)) {
            return {};
        }
        const int64_t n = ReadLevelNumber(text, pos);
        // An operator takes a single positive number: ">0" and ">2-5" are both refused.
        if (n <= 0 || !AtItemEnd(text, pos)) {
            return {};
        }
        return Compare(variable, op.code, n);
    }
    return {};
}

XExprPtr ParseLevelList(const QString& text, const QString& variable, qsizetype& pos)
{
    pos = 0;
    XExprPtr result = ParseLevelItem(text, pos, variable);
    // A valid item always ends at a separator or at the end of the text, so pos is on the ","
    // here. "1," fails because nothing follows the separator, and an empty text fails on the first
    // item.
    while (result && pos < text.size()) {
        ++pos;  // the ","
        XExprPtr item = ParseLevelItem(text, pos, variable);
        // A null item ends the loop with pos left where reading stopped. Valid items make a tree
        // that leans left, "1, 3, 5" being (1 OR 3) OR 5, so every further item deepens it by one,
        // which counts towards kMaxNodeDepth when the tree is read back.
        result = item ? Join(result, item, false) : XExprPtr();
    }
    return result;
}

bool IsLevelVariable(expression::IExprNode* node, bool& absolute)
{
    if (node == nullptr) {
        return false;
    }
    if (node->GetNodeKind() == expression::kNodeLevel) {
        absolute = false;
        return true;
    }
    if (node->GetNodeKind() != expression::kNodeVariable) {
        return false;
    }
    const auto* variable = static_cast<expression::CExprVarNode*>(node);
    // A variable node that stands for a constant is not a level, even if the constant bears one of
    // the level keywords as its name.
    if (variable->GetConstant() != nullptr) {
        return false;
    }
    const QString name = variable->GetName();
    if (name == QLatin1String(kLevelAbsolute)) {
        absolute = true;
        return true;
    }
    if (name == QLatin1String(kLevelRelative)) {
        absolute = false;
        return true;
    }
    return false;
}

bool MatchLevelComparison(expression::IExprNode* node, int64_t& number, int32_t& op, bool& absolute)
{
    auto* binary = AsBinary(node);
    if (binary == nullptr) {
        return false;
    }
    // The outputs are written before the match is certain, so they mean something only when the
    // answer is true.
    op = binary->GetCode();
    number = 0;
    IExprNode* left = binary->Left().Get();
    // A shifted level is solved for the level itself: for level + 2 <= 5 the number starts at -2,
    // the bound adds 5, and the result is level <= 3. Only a sum with the level on the left and
    // the constant on the right is recognised.
    if (!IsLevelVariable(left, absolute)) {
        auto* sum = AsBinary(left);
        if (sum == nullptr || sum->GetCode() != expression::kOpPlus ||
            !IsLevelVariable(sum->Left().Get(), absolute)) {
            return false;
        }
        auto* shift = AsConst(sum->Right().Get());
        if (shift == nullptr) {
            return false;
        }
        const XVariant& value = shift->GetValue();
        if (value.Kind() == kVarInt) {
            // Widening before the sign change matters: the lowest 32-bit integer has no positive
            // counterpart in 32 bits.
            number = -static_cast<int64_t>(value.GetInt());
        } else if (value.Kind() == kVarNumber && std::isfinite(value.GetDouble()) &&
                   std::fabs(value.GetDouble()) < LevelRanges::kNoUpperEnd) {
            // The shift is rounded to the nearest whole number, and the size test above keeps the
            // conversion to an integer in range.
            number = static_cast<int64_t>(std::floor(-value.GetDouble() + 0.5));
        } else {
            return false;
        }
    }
    auto* bound = AsConst(binary->Right().Get());
    if (bound == nullptr || bound->GetValue().Kind() != kVarNumber) {
        return false;
    }
    const double limit = bound->GetValue().GetDouble();
    // Levels far beyond any chart are not a level line's.
    if (!std::isfinite(limit) || std::fabs(limit) >= LevelRanges::kNoUpperEnd) {
        return false;
    }
    number += static_cast<int64_t>(std::trunc(limit));
    return true;
}

int LevelConditionToText(expression::IExprNode* node, QString& text, bool& absolute)
{
    return TextOf(node, text, absolute, 0);
}

int CollectLevelRanges(expression::IExprNode* node, LevelRanges& ranges, bool& absolute)
{
    return Collect(node, ranges, absolute, 0);
}

QString LevelRangeToText(const LevelRanges::Interval& interval)
{
    // The open end is tested first, because its marker value would otherwise be printed as an
    // ordinary level.
    if (interval.high == LevelRanges::kNoUpperEnd) {
        return QStringLiteral(">=") + QString::number(interval.low);
    }
    if (interval.high == interval.low) {
        return QString::number(interval.low);
    }
    // Two neighbouring levels are listed singly, "4, 5", and a dash is used from three levels on,
    // "4-6". Both forms can be parsed again.
    if (interval.high == interval.low + 1) {
        return QString::number(interval.low) + QStringLiteral(", ") +
               QString::number(interval.high);
    }
    return QString::number(interval.low) + QLatin1Char('-') + QString::number(interval.high);
}

}  // namespace ywx

// LIKE patterns: "%" any run of characters, "_" one character, "[...]" one character of a set.
#include <vector>

#include "expressions/ExprEvaluation.h"

namespace expression {

namespace {
constexpr QChar kAnyRun = QLatin1Char('%');
constexpr QChar kAnyOne = QLatin1Char('_');
constexpr QChar kSetOpen = QLatin1Char('[');
constexpr QChar kSetClose = QLatin1Char(']');
constexpr QChar kSetNegate = QLatin1Char('^');
constexpr QChar kSetRange = QLatin1Char('-');

// Whether c is a member of the set that starts at pos; negated tells whether the set is
// negated. Members are walked in order: "]" or the end of the pattern ends the set; a character
// followed by "-" opens a range that the next character closes; a range without its upper end
// ends the set; a "-" that opens no range stands for itself.
bool IsSetMember(const QString& pattern, qsizetype pos, QChar c, bool& negated)
{
    const qsizetype n = pattern.size();
    qsizetype i = pos;
    negated = i < n && pattern.at(i) == kSetNegate;
    if (negated) {
        ++i;
    }
    while (i < n) {
        const QChar ch = pattern.at(i);
        if (ch == kSetClose) {
            return false;
        }
        if (ch == kSetRange) {
            if (c == kSetRange) {
                return true;
            }
            ++i;
            continue;
        }
        if (i + 1 < n && pattern.at(i + 1) == kSetRange) {
            if (i + 2 >= n || pattern.at(i + 2) == kSetClose) {
                return false;
            }
            if (ch <= c && c <= pattern.at(i + 2)) {
                return true;
            }
            i += 3;
            continue;
        }
        if (ch == c) {
            return true;
        }
        ++i;
    }
    return false;
}

// Where the pattern goes on after the set that starts at pos: after its "]", or at the end.
qsizetype SetEnd(const QString& pattern, qsizetype pos)
{
    const qsizetype close = pattern.indexOf(kSetClose, pos);
    return close < 0 ? pattern.size() : close + 1;
}

enum ELikeElement : int {
    kElementLiteral,
    kElementAnyOne,
    kElementSet,
    kElementAnyRun,
};

struct CLikeElement {
    ELikeElement kind;
    QChar ch;       // the literal
    qsizetype set;  // the set's first position, just after its "["
};

std::vector<CLikeElement> CompilePattern(const QString& pattern)
{
    std::vector<CLikeElement> elements;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar ch = pattern.at(i);
        if (ch == kAnyRun) {
            // A run of "%" is one "%": it matches what a single one matches.
            if (elements.empty() || elements.back().kind != kElementAnyRun) {
                elements.push_back({kElementAnyRun, ch, 0});
            }
            ++i;
        } else if (ch == kAnyOne) {
            elements.push_back({kElementAnyOne, ch, 0});
            ++i;
        } else if (ch == kSetOpen) {
            elements.push_back({kElementSet, ch, i + 1});
            i = SetEnd(pattern, i + 1);
        } else {
            elements.push_back({kElementLiteral, ch, 0});
            ++i;
        }
    }
    return elements;
}

bool MatchesOne(const CLikeElement& element, const QString& pattern, QChar c, bool matchCase)
{
    switch (element.kind) {
        case kElementAnyOne:
            return true;
        case kElementSet: {
            if (matchCase) {
                return MatchCharSet(pattern, element.set, c);
            }
            // Without case a character belongs to the set when either of its forms does.
            bool negated = false;
            const QChar upper = c.toUpper();
            const QChar lower = c.toLower();
            const bool member =
                IsSetMember(pattern, element.set, upper, negated) ||
                (lower != upper && IsSetMember(pattern, element.set, lower, negated));
            return member != negated;
        }
        case kElementLiteral:
            return matchCase ? element.ch == c : element.ch.toUpper() == c.toUpper();
        default:
            return false;
    }
}
}  // namespace

bool MatchCharSet(const QString& pattern, qsizetype pos, QChar c)
{
    bool negated = false;
    return IsSetMember(pattern, pos, c, negated) != negated;
}

bool LikeMatch(const QString& text, const QString& pattern, bool matchCase)
{
    const std::vector<CLikeElement> elements = CompilePattern(pattern);
    const size_t m = elements.size();
    const qsizetype n = text.size();
    // Greedy matching with one way back: the last "%" seen absorbs one more character whenever
    // the elements after it fail. Every other element takes exactly one character, so this
    // finds a match whenever there is one, in time proportional to text times pattern.
    size_t pi = 0;
    qsizetype si = 0;
    size_t runElement = m;  // none yet
    qsizetype runText = 0;
    while (si < n) {
        if (pi < m && elements[pi].kind == kElementAnyRun) {
            runElement = pi++;
            runText = si;
            continue;
        }
        if (pi < m && MatchesOne(elements[pi], pattern, text.at(si), matchCase)) {
            ++pi;
            ++si;
            continue;
        }
        if (runElement == m) {
            return false;
        }
        pi = runElement + 1;
        si = ++runText;
    }
    while (pi < m && elements[pi].kind == kElementAnyRun) {
        ++pi;
    }
    return pi == m;
}

}  // namespace expression

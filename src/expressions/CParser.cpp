/*
 * Turns expression text into a node tree by recursive descent with one token of lookahead, and
 * wraps the root in a CExpression. Parse resets the state, reads the first token and enters at
 * ParseOr; from there each grammar method calls the next tighter one down to ParseTerm. They share
 * m_token: it must hold the first token of a construct when a method starts and holds the first
 * one behind it when the method returns. Operand kinds are checked while nodes are built. Fail
 * leaves by exception from whatever depth, and Parse turns that into a message and a position.
 */
#include "expressions/CParser.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/IFieldFinder.h"
#include "styles/CFormula6.h"
#include "util/StringTable.h"

namespace expression {

namespace {

// Grammar levels: the whole grammar is level 8; a smaller level binds tighter.
enum EGrammarLevel : int32_t {
    kLevelLowest = 0,  // also a primary term
    kLevelPrimary = 1,
    kLevelMember = 2,
    kLevelProduct = 3,
    kLevelSum = 4,
    kLevelComparison = 5,
    kLevelNot = 6,
    kLevelAnd = 7,
    kLevelOr = 8,
};

// The AND flag of logical nodes.
constexpr int32_t kLogicalOr = 0;
constexpr int32_t kLogicalAnd = 1;

// Operator table entries below this one are the binary operator codes; from it on they build IS
// tests, the test being the entry minus this.
constexpr int32_t kFirstIsTestEntry = kOpCount;

// One operator spelling and its grammar level. Words must be written in capitals here, since
// StartsWithNoCase raises only the input text to upper case.
struct COperatorEntry {
    const char* text;
    int32_t level;
};

// In the order in which the tokenizer tries them; the index is the operator code (codes from
// kFirstIsTestEntry on are IS tests).
constexpr COperatorEntry kOperators[] = {
    {"=", kLevelComparison},
    {"<>", kLevelComparison},
    {"<=", kLevelComparison},
    {"<", kLevelComparison},
    {">=", kLevelComparison},
    {">", kLevelComparison},
    {"LIKE", kLevelComparison},
    {"NOT LIKE", kLevelComparison},
    {"CONTAINS", kLevelComparison},
    {"+", kLevelSum},
    {"-", kLevelSum},
    {"*", kLevelProduct},
    {"/", kLevelProduct},
    {"IS HIDDEN", kLevelComparison},
    {"IS NOT HIDDEN", kLevelComparison},
    {"IS EMPTY", kLevelComparison},
    {"IS NOT EMPTY", kLevelComparison},
};
constexpr int32_t kOperatorCount = static_cast<int32_t>(std::size(kOperators));
// Ties the table length to the operator and IS test codes, so a row added without its code stops
// the build. It checks the count only; the order of the rows must be kept by hand, because the
// index is the code. IS EMPTY has index 15, so its test is 15 - kFirstIsTestEntry.
static_assert(kOperatorCount == kFirstIsTestEntry + kIsTestLast + 1);

const char kOr[] = "OR";
const char kAnd[] = "AND";
const char kNot[] = "NOT";
const char kOpenParen[] = "(";
const char kCloseParen[] = ")";
const char kDot[] = ".";
const char kMinus[] = "-";
constexpr const char* kKeywords[] = {kOr, kAnd, kNot, kOpenParen, kCloseParen, kDot};

const char kAnyFieldWord[] = "ANYFIELD";
const char kFalseWord[] = "FALSE";
const char kTrueWord[] = "TRUE";
const char kAbsLevelWord[] = "ABSLEVEL";
const char kRelLevelWord[] = "RELLEVEL";
const char kLevelName[] = "LEVEL";

// Characters that may follow the name of a named value inside "[$...]".
const char kNameDelimiters[] = "+-*/<>=()[].";

constexpr QChar kBackslash = QLatin1Char('\\');
constexpr QChar kDollar = QLatin1Char('$');
constexpr QChar kBracketOpen = QLatin1Char('[');
constexpr QChar kBracketClose = QLatin1Char(']');
constexpr QChar kPoint = QLatin1Char('.');
constexpr QChar kSlash = QLatin1Char('/');
constexpr QChar kColon = QLatin1Char(':');
constexpr QChar kMinusChar = QLatin1Char('-');
constexpr QChar kDoubleQuote = QLatin1Char('"');
constexpr QChar kSingleQuote = QLatin1Char('\'');

// Two-digit years: below this one they are in the 2000s, from it on in the 1900s.
constexpr int kCenturyPivot = 30;
constexpr int kTwoDigitYearLimit = 100;
constexpr int kYear2000 = 2000;
constexpr int kYear1900 = 1900;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;
constexpr double kSecondsPerDay = 86400.0;
constexpr int kMaxDateGroupDigits = 2;
constexpr int kCurrencyDecimals = 4;
// The function code of the value-map formula ('map').
constexpr int32_t kFunctionMap = 0x6D6170;

// Message resources of the error codes; 0 for a code without a message.
constexpr int kErrorResources[] = {12114, 12115, 12116, 12117, 12118, 0,    12148,
                                   12149, 12215, 12226, 13061, 13062, 13063};

// Accepts the ASCII digits only, unlike QChar::isDigit, because the callers compute values with
// unicode() - '0' and hand the text to std::from_chars.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QChar UpperAscii(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - ('a' - 'A')) : c;
}

// The limit of 0x80 keeps the cast to char from turning some other character into a delimiter.
// Zero is excluded because strchr would find it as the end of the delimiter string.
bool IsNameDelimiter(QChar c)
{
    return c.isSpace() || (c.unicode() < 0x80 && c.unicode() != 0 &&
                           std::strchr(kNameDelimiters, static_cast<char>(c.unicode())) != nullptr);
}

// The day count of a calendar date and time as days since 30 December 1899; the fraction is the
// time of day, also for days before that date.
double ToDateValue(const QDate& day, int hour, int minute, int second)
{
    static const QDate kEpoch(1899, 12, 30);
    const double days = static_cast<double>(kEpoch.daysTo(day));
    // The divisor is a double, so this is no integer division: 18:00 gives 64800 / 86400 = 0.75.
    const double time =
        ((hour * kMinutesPerHour + minute) * kSecondsPerMinute + second) / kSecondsPerDay;
    // Before the epoch the time is subtracted, so that the whole part still names the day: 29
    // December 1899 06:00 is -1 - 0.25 = -1.25, while 1 January 1900 18:00 is 2 + 0.75 = 2.75.
    return days >= 0 ? days + time : days - time;
}
}  // namespace

CParser::CParser(bool groupCheck, IFieldFinder* finder, bool relLevelOff, bool strictNames)
    : m_groupCheck(groupCheck),
      m_finder(finder),
      m_relLevelOff(relLevelOff),
      m_strictNames(strictNames)
{
}

// The code is the index into kErrorResources, so the order of that array must follow the parse
// error codes. A code out of range or with entry 0 gives an empty string.
QString CParser::ErrorMessage(int32_t code)
{
    if (code < 0 || code >= static_cast<int32_t>(std::size(kErrorResources)) ||
        kErrorResources[code] == 0) {
        return QString();
    }
    return ywx::LoadResString(kErrorResources[code]);
}

// Throws with the start of the current token. A check made after an operand was parsed therefore
// reports the position behind that operand, not the operand itself.
void CParser::Fail(int32_t code) const
{
    throw CExpressionError(m_token.start, code);
}

// Returns an empty pointer on failure, with m_errorText and m_errorPosition describing it. All
// state is set anew here, so one parser can be used for several texts. The project may be null;
// then no constants are known, and fields are found only through the finder.
ywx::XPtr<ywx::CExpression> CParser::Parse(const QString& text, ywx::XChProject* project)
{
    m_project = project;
    m_text = text;
    m_pos = 0;
    m_nesting = 0;
    m_token = CToken();
    m_errorText.clear();
    m_errorPosition = 0;
    m_vars.clear();
    // The level variable is the entry without an object, which is how ParseTerm tells it from a
    // constant. It comes first, so a constant also called LEVEL is not reached by ReadBracket.
    m_vars.push_back({QLatin1String(kLevelName), kKindNumber, nullptr});
    if (m_project) {
        ywx::XPtr<ywx::XIterator> constants;
        m_project->GetConstants(constants);
        for (;;) {
            // The iterator stores into an empty pointer.
            ywx::XPtr<ywx::XObj> object;
            if (!constants || !constants->Next(object)) {
                break;
            }
            auto* constant = dynamic_cast<ywx::XChConstant*>(object.Get());
            if (!constant) {
                continue;
            }
            QString name;
            constant->GetName(name);
            m_vars.push_back({name, ValueTagToKind(GetConstantValueTag(constant)), constant});
        }
    }

    try {
        NextToken();
        CParsed result = ParseLevel(kLevelOr);
        // Set before the end check, so after a successful parse the position is the end of the
        // text.
        m_errorPosition = m_token.start;
        const bool atEnd = m_token.kind == kTokenOperator && m_token.text.isEmpty();
        if (!atEnd) {
            // The grammar stopped although text is left. In [Name] "x" the leftover token is
            // quoted, which suggests a forgotten operator; a leftover such as a closing
            // parenthesis is reported as an unexpected symbol.
            m_errorText = ErrorMessage(m_token.kind == kTokenQuoted ? kParseMissingComparison
                                                                    : kParseUnexpectedSymbol);
            return {};
        }
        if (!result.node) {
            return {};
        }
        return ywx::XPtr<ywx::CExpression>(new ywx::CExpression(result.node.Get(), nullptr));
    } catch (const CExpressionError& error) {
        m_errorText = ErrorMessage(error.GetCode());
        m_errorPosition = error.GetPosition();
        return {};
    }
}

// Tokenizer.

bool CParser::StartsWithNoCase(const char* word) const
{
    const qsizetype length = static_cast<qsizetype>(std::strlen(word));
    // Checked before the loop so that at() stays within the text.
    if (m_text.size() - m_pos < length) {
        return false;
    }
    for (qsizetype k = 0; k < length; ++k) {
        if (UpperAscii(m_text.at(m_pos + k)) != QLatin1Char(word[k])) {
            return false;
        }
    }
    return true;
}

// Replaces m_token with the next token and moves m_pos behind it. The first character picks the
// reader; whatever is no quote, dollar sign, bracket or digit goes to ReadWord. Raises an error
// for text that forms no token.
void CParser::NextToken()
{
    // Kept because the readers overwrite the kind, and the choice of error below depends on what
    // came before.
    const ETokenKind previous = m_token.kind;
    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace()) {
        ++m_pos;
    }
    m_token.start = m_pos;
    m_token.object = nullptr;
    m_token.fromTable = false;
    // Stays -1 for everything except entries of the operator table, which is what ParseBinaryLevel
    // relies on to recognise an operator.
    m_token.code = -1;
    if (m_pos >= m_text.size()) {
        // The end of the text is an operator token with empty text. It matches no operator or
        // keyword, so every grammar loop stops at it, and Parse tests for exactly this pair.
        m_token.kind = kTokenOperator;
        m_token.text.clear();
        return;
    }
    const QChar c = m_text.at(m_pos);
    if (c == kDoubleQuote || c == kSingleQuote) {
        if (!ReadQuoted(c)) {
            Fail(kParseUnclosed);
        }
    } else if (c == kDollar) {
        ReadCurrency();
    } else if (c == kBracketOpen) {
        ReadBracket();
    } else if (IsDigit(c)) {
        ReadNumberOrDate();
    } else {
        // Preset because ReadWord leaves the kind alone for operators and keywords and changes it
        // only for value words or when nothing matches.
        m_token.kind = kTokenOperator;
        ReadWord();
        if (m_token.kind == kTokenNone) {
            // After a complete value such as TRUE, unreadable text most likely stands where an
            // operator belongs; elsewhere a field name was expected.
            const bool afterValue = previous == kTokenAnyField || previous == kTokenTruth ||
                                    previous == kTokenNamedValue;
            Fail(afterValue ? kParseMissingComparison : kParseMissingFieldName);
        }
    }
}

// Reads up to the same kind of quote that opened the text, so "it's" needs no escape and 'it\'s'
// gives it's. False means the closing quote is missing; m_pos and the token text are then
// unchanged.
bool CParser::ReadQuoted(QChar quote)
{
    QString text;
    qsizetype i = m_pos + 1;
    while (i < m_text.size()) {
        const QChar ch = m_text.at(i);
        if (ch == kBackslash) {
            // The next character stands for itself, whatever it is.
            if (i + 1 >= m_text.size()) {
                return false;
            }
            text += m_text.at(i + 1);
            i += 2;
            continue;
        }
        if (ch == quote) {
            m_token.kind = kTokenQuoted;
            m_token.text = text;
            m_pos = i + 1;
            return true;
        }
        text += ch;
        ++i;
    }
    return false;
}

// Takes a dollar sign, an optional minus and a run of digits and points, with blanks allowed
// between these parts. The text keeps the minus in front, where ReadCurrencyValue looks for it; a
// lone sign without digits or points is an error.
void CParser::ReadCurrency()
{
    qsizetype i = m_pos + 1;
    while (i < m_text.size() && m_text.at(i).isSpace()) {
        ++i;
    }
    QString amount;
    if (i < m_text.size() && m_text.at(i) == kMinusChar) {
        amount += kMinusChar;
        ++i;
        while (i < m_text.size() && m_text.at(i).isSpace()) {
            amount += m_text.at(i++);
        }
    }
    const qsizetype first = i;
    while (i < m_text.size() && (IsDigit(m_text.at(i)) || m_text.at(i) == kPoint)) {
        amount += m_text.at(i++);
    }
    if (i == first) {
        Fail(kParseUnexpectedSymbol);
    }
    m_token.kind = kTokenCurrency;
    m_token.text = amount;
    m_pos = i;
}

// Reads [Name] as a field name and [$Name] as the level variable or a project constant. The first
// closing bracket ends the token, and there is no escape for one inside a name.
void CParser::ReadBracket()
{
    const qsizetype close = m_text.indexOf(kBracketClose, m_pos + 1);
    if (close < 0) {
        Fail(kParseUnclosed);
    }
    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == kDollar) {
        const QString inner = m_text.mid(m_pos + 2, close - m_pos - 2);
        for (const VarDescription& entry : m_vars) {
            const qsizetype length = entry.name.size();
            // The name must end where an entry ends or be followed by a delimiter: LEVEL does not
            // match [$LEVELS], since S is no delimiter. Empty names are skipped because every text
            // starts with them.
            if (length == 0 || !inner.startsWith(entry.name, Qt::CaseInsensitive) ||
                (inner.size() > length && !IsNameDelimiter(inner.at(length)))) {
                continue;
            }
            m_token.kind = kTokenNamedValue;
            // The spelling of the table replaces the one typed, as the comparison ignores case.
            m_token.text = entry.name;
            m_token.object = entry.object;
            m_token.fromTable = true;
            m_pos = close + 1;
            return;
        }
        // A name that stands for nothing the project knows.
        Fail(kParseMissingFieldName);
    }
    m_token.kind = kTokenFieldName;
    m_token.text = m_text.mid(m_pos + 1, close - m_pos - 1);
    m_pos = close + 1;
}

// Looks ahead for a date with an optional time and sets the end only on success; m_pos stays where
// it is. Only the shape is tested here, so 31.2.2020 passes and is refused later by ReadDateValue.
bool CParser::TryDate(qsizetype& end) const
{
    const qsizetype n = m_text.size();
    qsizetype i = m_pos;
    auto digits = [&](int most) {
        int count = 0;
        while (i < n && count < most && IsDigit(m_text.at(i))) {
            ++i;
            ++count;
        }
        return count;
    };
    if (digits(kMaxDateGroupDigits) == 0 || i >= n) {
        return false;
    }
    const QChar separator = m_text.at(i);
    if (separator != kPoint && separator != kSlash) {
        return false;
    }
    ++i;
    // The second separator must equal the first, so 1.2/2020 is no date.
    if (digits(kMaxDateGroupDigits) == 0 || i >= n || m_text.at(i) != separator) {
        return false;
    }
    ++i;
    // The whole run of digits is counted, so that a year of three or of more than four digits
    // rejects the date instead of being cut short.
    const int yearDigits = digits(std::numeric_limits<int>::max());
    if (yearDigits != 1 && yearDigits != 2 && yearDigits != 4) {
        return false;
    }
    if (i < n && m_text.at(i).isLetter()) {
        return false;
    }
    while (i < n && m_text.at(i).isSpace()) {
        ++i;
    }
    // A time is taken only as a whole group that no letter or digit follows.
    auto timeGroup = [&](bool needFirst) {
        // Works on a copy of the position; i moves only after the group is complete. In 1.2.2020
        // 10 + 5 the 10 lacks a colon, so it is left for the next token.
        qsizetype j = i;
        auto count = [&](int most) {
            int k = 0;
            while (j < n && k < most && IsDigit(m_text.at(j))) {
                ++j;
                ++k;
            }
            return k;
        };
        if (needFirst && count(kMaxDateGroupDigits) == 0) {
            return false;
        }
        if (j >= n || m_text.at(j) != kColon) {
            return false;
        }
        ++j;
        if (count(kMaxDateGroupDigits) == 0) {
            return false;
        }
        if (j < n && (m_text.at(j).isLetterOrNumber())) {
            return false;
        }
        i = j;
        return true;
    };
    // The first call takes hour and minute, the second only a colon and the seconds. For 12:30:45
    // they take 12:30 and then :45; without hour and minute, seconds are not looked for.
    if (timeGroup(true)) {
        timeGroup(false);
    }
    end = i;
    return true;
}

void CParser::ReadNumberOrDate()
{
    qsizetype end = m_pos;
    // The date is tried first because a number would otherwise take its beginning: 1.5.2020 would
    // be read as 1.5. It also means that 10/5/2 without blanks is a date, 5 October 2002, while 10
    // / 5 / 2 is two divisions.
    if (TryDate(end)) {
        m_token.kind = kTokenDate;
        m_token.text = m_text.mid(m_pos, end - m_pos);
        m_pos = end;
        return;
    }
    qsizetype i = m_pos + 1;
    bool point = false;
    while (i < m_text.size()) {
        const QChar ch = m_text.at(i);
        if (IsDigit(ch)) {
            ++i;
        } else if (ch == kPoint && !point && IsDigit(m_text.at(i - 1))) {
            // One point belongs to the number; a second one ends the token.
            point = true;
            ++i;
        } else {
            break;
        }
    }
    m_token.kind = kTokenNumber;
    m_token.text = m_text.mid(m_pos, i - m_pos);
    m_pos = i;
}

void CParser::ReadWord()
{
    // The table goes before the keywords so that NOT LIKE is taken whole and not as NOT. Within
    // the table the longer spelling has to come first: with < ahead of <=, the equals sign would
    // be left over.
    for (int32_t code = 0; code < kOperatorCount; ++code) {
        if (StartsWithNoCase(kOperators[code].text)) {
            m_token.text = QLatin1String(kOperators[code].text);
            m_token.code = code;
            m_pos += m_token.text.size();
            return;
        }
    }
    for (const char* keyword : kKeywords) {
        if (StartsWithNoCase(keyword)) {
            m_token.text = QLatin1String(keyword);
            m_pos += m_token.text.size();
            return;
        }
    }
    struct CWord {
        const char* text;
        ETokenKind kind;
    };
    const CWord words[] = {{kAnyFieldWord, kTokenAnyField},
                           {kFalseWord, kTokenTruth},
                           {kTrueWord, kTokenTruth},
                           {kAbsLevelWord, kTokenNamedValue},
                           {kRelLevelWord, kTokenNamedValue}};
    for (const CWord& word : words) {
        // Comparing pointers is enough, as the list holds this very array. With the option set the
        // word matches nothing and ends as an error in NextToken.
        if (word.text == kRelLevelWord && m_relLevelOff) {
            continue;
        }
        if (StartsWithNoCase(word.text)) {
            m_token.kind = word.kind;
            m_token.text = QLatin1String(word.text);
            m_pos += m_token.text.size();
            return;
        }
    }
    m_token.kind = kTokenNone;
}

// Values of literal tokens.

bool CParser::ReadDateValue(double& out) const
{
    // The groups of digits in order: two date parts, the year, then hour, minute and second.
    int groups[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    QChar separator;
    bool inGroup = false;
    for (const QChar ch : m_token.text) {
        if (IsDigit(ch)) {
            if (!inGroup) {
                if (count == static_cast<int>(std::size(groups))) {
                    return false;
                }
                inGroup = true;
                ++count;
            }
            int& group = groups[count - 1];
            // Leaves room for one more digit, so the multiplication below cannot overflow an int.
            if (group > std::numeric_limits<int>::max() / 10 - 10) {
                return false;
            }
            group = group * 10 + (ch.unicode() - '0');
            continue;
        }
        inGroup = false;
        // The first point or slash decides the order of day and month; colons and blanks only
        // separate groups.
        if (separator.isNull() && (ch == kPoint || ch == kSlash)) {
            separator = ch;
        }
    }
    if (count < 3) {
        return false;
    }
    // Points mean day first and slashes month first: 3.4.2020 is 3 April, 3/4/2020 is 4 March.
    const bool dayFirst = separator == kPoint;
    const int day = dayFirst ? groups[0] : groups[1];
    const int month = dayFirst ? groups[1] : groups[0];
    int year = groups[2];
    // 29 becomes 2029, 30 becomes 1930 and 99 becomes 1999; from 100 on the year is taken as
    // written.
    if (year < kCenturyPivot) {
        year += kYear2000;
    } else if (year < kTwoDigitYearLimit) {
        year += kYear1900;
    }
    const int hour = groups[3];
    const int minute = groups[4];
    const int second = groups[5];
    const QDate date(year, month, day);
    // Groups missing from the text are still 0, so a date without time passes as midnight.
    if (!date.isValid() || hour >= kHoursPerDay || minute >= kMinutesPerHour ||
        second >= kSecondsPerMinute) {
        return false;
    }
    out = ToDateValue(date, hour, minute, second);
    return true;
}

// Gives the amount as an integer count of ten-thousandths, without going through floating point.
// For -12.34567 the digits are 12 and the fraction is cut to 3456, which gives -123456. False
// means that the amount does not fit into 64 bits.
bool CParser::ReadCurrencyValue(int64_t& out) const
{
    const QString& amount = m_token.text;
    const bool negative = amount.startsWith(kMinusChar);
    const qsizetype point = amount.indexOf(kPoint);
    QString digits;
    QString fraction;
    for (qsizetype i = 0; i < amount.size(); ++i) {
        if (!IsDigit(amount.at(i))) {
            continue;
        }
        (point >= 0 && i > point ? fraction : digits) += amount.at(i);
    }
    // Exactly four decimals: the surplus is cut, missing ones are zeros.
    fraction = fraction.left(kCurrencyDecimals).leftJustified(kCurrencyDecimals, QLatin1Char('0'));
    digits += fraction;
    uint64_t magnitude = 0;
    for (const QChar ch : digits) {
        const uint64_t digit = static_cast<uint64_t>(ch.unicode() - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently to a small value.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        // The negative range reaches one further than the positive one, so a magnitude of 2^63 is
        // still valid here.
        if (magnitude > limit + 1) {
            return false;
        }
        // Negated while unsigned, because 2^63 has no positive int64_t to negate.
        out = static_cast<int64_t>(~magnitude + 1);
    } else {
        if (magnitude > limit) {
            return false;
        }
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

// Grammar.

CParser::CParsed CParser::ParseLevel(int32_t level)
{
    switch (level) {
        case kLevelOr:
            return ParseOr();
        case kLevelAnd:
            return ParseAnd();
        case kLevelNot:
            return ParseNot();
        case kLevelComparison:
        case kLevelSum:
        case kLevelProduct:
            return ParseBinaryLevel(level);
        case kLevelMember:
            return ParseDot();
        case kLevelLowest:
        case kLevelPrimary:
            return ParsePrimary();
        default:
            Fail(kParseUnexpectedSymbol);
    }
}

// Also refuses a missing node, so callers may use the node after this check.
void CParser::RequireKind(const CParsed& term, int32_t kind) const
{
    if (!term.node || term.node->GetValueType(nullptr) != kind) {
        Fail(kParseTypeMismatch);
    }
}

int32_t CParser::DepthOf(int32_t leftDepth, int32_t rightDepth) const
{
    // Trees deeper than the cap could not be walked, stored or read back.
    const int32_t depth = std::max(leftDepth, rightDepth) + 1;
    if (depth > kMaxNodeDepth) {
        Fail(kParseUnexpectedSymbol);
    }
    return depth;
}

bool CParser::IsOperatorToken(const char* text) const
{
    return m_token.kind == kTokenOperator && m_token.text == QLatin1String(text);
}

// Builds a chain from the left: a OR b OR c becomes (a OR b) OR c. The loop needs no recursion,
// but each further operand makes the tree one level deeper, which is why the depth is carried
// along and checked.
CParser::CParsed CParser::ParseOr()
{
    CParsed left = ParseAnd();
    while (IsOperatorToken(kOr)) {
        NextToken();
        CParsed right = ParseAnd();
        // Kinds matter only once an OR is there; a single operand of another kind is passed up
        // unchanged.
        RequireKind(left, kKindBoolean);
        RequireKind(right, kKindBoolean);
        const int32_t depth = DepthOf(left.depth, right.depth);
        left.node = XExprPtr(new CExprLogNode(left.node.Get(), right.node.Get(), kLogicalOr));
        left.depth = depth;
    }
    return left;
}

// Called for both sides of an OR, so AND binds tighter: a OR b AND c becomes a OR (b AND c).
CParser::CParsed CParser::ParseAnd()
{
    CParsed left = ParseNot();
    while (IsOperatorToken(kAnd)) {
        NextToken();
        CParsed right = ParseNot();
        RequireKind(left, kKindBoolean);
        RequireKind(right, kKindBoolean);
        const int32_t depth = DepthOf(left.depth, right.depth);
        left.node = XExprPtr(new CExprLogNode(left.node.Get(), right.node.Get(), kLogicalAnd));
        left.depth = depth;
    }
    return left;
}

// The operand is a whole comparison, so NOT [A] = 1 negates the result of the comparison. A second
// NOT directly behind the first is refused by ParseTerm; it needs parentheses.
CParser::CParsed CParser::ParseNot()
{
    if (!IsOperatorToken(kNot)) {
        return ParseBinaryLevel(kLevelComparison);
    }
    NextToken();
    CParsed operand = ParseBinaryLevel(kLevelComparison);
    RequireKind(operand, kKindBoolean);
    const int32_t depth = DepthOf(operand.depth, 0);
    return {XExprPtr(new CExprNotNode(operand.node.Get())), depth};
}

// Handles comparison, sum and product with one loop; the operands come from the tighter levels, or
// from ParseDot at the product level. In 1 - 2 * 3 - 4 the sum level gets 1, then 2 * 3 as one
// operand, then 4, and builds (1 - (2 * 3)) - 4.
CParser::CParsed CParser::ParseBinaryLevel(int32_t level)
{
    CParsed left = level == kLevelProduct ? ParseDot() : ParseBinaryLevel(LowerLevel(level));
    for (;;) {
        // Must be read before NextToken, which overwrites the code.
        const int32_t code = m_token.code;
        // An operator that binds looser than this level is left in m_token for the caller: the
        // product level returns at a plus sign and the sum level then takes it.
        if (m_token.kind != kTokenOperator || code < 0 || code >= kOperatorCount ||
            kOperators[code].level > level) {
            return left;
        }
        if (code >= kFirstIsTestEntry) {
            auto* field = dynamic_cast<CExprValueNode*>(left.node.Get());
            // IS tests work on a field itself, not on a value, so the left side must be a plain
            // field node.
            if (!field || field->GetNodeKind() != kNodeField) {
                Fail(kParseExpectedField);
            }
            NextToken();
            // An IS test has no right operand and ends the comparison at once.
            return {XExprPtr(new CExprIsHiddenNode(field, code - kFirstIsTestEntry)), 0};
        }
        NextToken();
        CParsed right = level == kLevelProduct ? ParseDot() : ParseBinaryLevel(LowerLevel(level));
        if (!left.node || !right.node) {
            Fail(kParseMissingContent);
        }
        // ANYFIELD can stand only on the left of a comparison. An unknown field name falls under
        // the same rule when names are not strict, since ParseTerm makes it an any-field node.
        if (right.node->GetNodeKind() == kNodeAnyField ||
            (left.node->GetNodeKind() == kNodeAnyField && !IsComparisonOp(code))) {
            Fail(kParseAnyFieldMisused);
        }
        // Constants and level variables on the right are accepted whatever their kind.
        if (!IsOperatorApplicable(left.node->GetValueType(nullptr),
                                  right.node->GetValueType(nullptr), code) &&
            right.node->GetNodeKind() != kNodeVariable) {
            Fail(kParseTypeMismatch);
        }
        const int32_t depth = DepthOf(left.depth, right.depth);
        left.node = XExprPtr(new CExprBinaryNode(left.node.Get(), right.node.Get(), code));
        left.depth = depth;
        // Comparisons do not chain: in 1 < 2 < 3 the second sign stays unread, and Parse reports
        // it as an unexpected symbol.
        if (level == kLevelComparison) {
            return left;
        }
    }
}

// Chains member access from the left, so a.b.c is (a.b).c. Each left side must have the object
// kind, which means that a.b has to yield an object before .c is accepted.
CParser::CParsed CParser::ParseDot()
{
    CParsed left = ParsePrimary();
    while (IsOperatorToken(kDot)) {
        RequireKind(left, kKindObject);
        NextToken();
        CParsed right = ParsePrimary();
        if (!right.node || right.node->GetValueType(nullptr) == kKindAnyField) {
            Fail(kParseTypeMismatch);
        }
        const int32_t depth = DepthOf(left.depth, right.depth);
        left.node = XExprPtr(new CExprDotNode(left.node.Get(), right.node.Get()));
        left.depth = depth;
    }
    return left;
}

CParser::CParsed CParser::ParsePrimary()
{
    // A run of unary minuses is counted rather than recursed into, so that no text can make the
    // parser recurse without bound.
    size_t minuses = 0;
    while (IsOperatorToken(kMinus)) {
        ++minuses;
        NextToken();
    }
    CParsed term = ParseTerm();
    // Applies the counted signs one by one from the inside. Number and amount constants are
    // negated in place, so - -5 becomes -5 and then 5; other terms are wrapped, so --[A] becomes 0
    // - (0 - [A]).
    for (; minuses > 0; --minuses) {
        auto* constant = dynamic_cast<CExprConstNode*>(term.node.Get());
        const ywx::XVariant* value = constant ? &constant->GetValue() : nullptr;
        if (value && value->Kind() == ywx::kVarNumber) {
            constant->SetValue(
                ywx::XVariant::InitTypedDouble(-value->GetDouble(), ywx::kVarNumber));
            continue;
        }
        // The smallest amount has no positive counterpart in 64 bits, so it takes the subtraction
        // below instead of being negated.
        if (value && value->Kind() == ywx::kVarAmount &&
            value->GetAmount() != std::numeric_limits<int64_t>::min()) {
            constant->SetValue(ywx::XVariant::InitAmount(-value->GetAmount()));
            continue;
        }
        // Each wrapped sign deepens the tree, so a long run of them ends at the depth cap.
        const int32_t depth = DepthOf(term.depth, 0);
        XExprPtr zero(
            new CExprConstNode(ywx::XVariant::InitTypedDouble(0.0, ywx::kVarNumber), false));
        term.node = XExprPtr(new CExprBinaryNode(zero.Get(), term.node.Get(), kOpMinus));
        term.depth = depth;
    }
    return term;
}

// Parses one literal, field, named value or expression in parentheses. The cases leave m_token on
// the last token of the term, and the NextToken after the switch moves past it.
CParser::CParsed CParser::ParseTerm()
{
    // Catches the end of the text and an empty pair of brackets; an empty quoted text is a valid
    // value.
    if (m_token.text.isEmpty() && m_token.kind != kTokenQuoted) {
        Fail(kParseMissingContent);
    }
    CParsed term;
    switch (m_token.kind) {
        case kTokenOperator: {
            if (!IsOperatorToken(kOpenParen)) {
                Fail(kParseMissingFieldName);
            }
            // Each parenthesis recurses through the whole grammar, so their number is bounded to
            // protect the call stack. The count is not restored when an error is thrown; Parse
            // sets it to 0 at its start.
            if (m_nesting >= kMaxNesting) {
                Fail(kParseUnexpectedSymbol);
            }
            ++m_nesting;
            NextToken();
            term = ParseOr();
            if (!IsOperatorToken(kCloseParen)) {
                Fail(kParseExpectedClosing);
            }
            --m_nesting;
            break;
        }
        case kTokenFieldName: {
            ywx::XObj* field = FindFieldByName(m_token.text);
            if (field) {
                // The formula check is made only for parsers that were created for group
                // conditions.
                if (m_groupCheck && IsFormulaField(field) && !IsGroupUsableFormula(field)) {
                    Fail(kParseFormulaNotForGroups);
                }
                term.node = XExprPtr(new CExprValueNode(field));
            } else if (m_strictNames) {
                Fail(kParseUnknownField);
            } else {
                // Without strict names an unknown field is no error: [Typo] = 5 is then read as
                // ANYFIELD = 5.
                term.node = XExprPtr(new CExprAnyFieldNode());
            }
            break;
        }
        case kTokenAnyField:
            term.node = XExprPtr(new CExprAnyFieldNode());
            break;
        case kTokenQuoted:
            term.node =
                XExprPtr(new CExprConstNode(ywx::XVariant::InitString(m_token.text), false));
            break;
        case kTokenNumber: {
            const std::string digits = m_token.text.toStdString();
            double value = 0;
            const auto result =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (result.ec == std::errc::result_out_of_range) {
                // Only a very long run of digits gets here: too large, or too close to zero.
                const bool large = digits.find_first_of("123456789") < digits.find('.');
                value = large ? std::numeric_limits<double>::infinity() : 0.0;
            }
            term.node = XExprPtr(
                new CExprConstNode(ywx::XVariant::InitTypedDouble(value, ywx::kVarNumber), false));
            break;
        }
        case kTokenDate: {
            double value = 0;
            if (!ReadDateValue(value)) {
                Fail(kParseWrongDate);
            }
            term.node = XExprPtr(
                new CExprConstNode(ywx::XVariant::InitTypedDouble(value, ywx::kVarDate), false));
            break;
        }
        case kTokenTruth:
            // The token text is the spelling of the word list, not the one typed, so an exact
            // comparison also works for true in small letters.
            term.node = XExprPtr(new CExprConstNode(
                ywx::XVariant::InitBool(m_token.text == QLatin1String(kTrueWord)), false));
            break;
        case kTokenNamedValue:
            // ABSLEVEL and RELLEVEL come from the word list and are kept by name. Of the bracketed
            // names, those with an object are constants, and the one without is the level
            // variable.
            if (!m_token.fromTable) {
                term.node = XExprPtr(new CExprVarNode(m_token.text));
            } else if (m_token.object) {
                term.node = XExprPtr(new CExprVarNode(m_token.object));
            } else {
                term.node = XExprPtr(new CExprLevelNode());
            }
            break;
        case kTokenCurrency: {
            int64_t value = 0;
            if (!ReadCurrencyValue(value)) {
                Fail(kParseUnexpectedSymbol);
            }
            term.node = XExprPtr(new CExprConstNode(ywx::XVariant::InitAmount(value), false));
            break;
        }
        default:
            Fail(kParseMissingFieldName);
    }
    // Only now may the token be replaced, because the cases above read its text and object.
    NextToken();
    return term;
}

// Fields.

ywx::XObj* CParser::FindFieldByName(const QString& name)
{
    // A finder replaces the search in the project completely; its null result is final.
    if (m_finder) {
        return m_finder->FindField(name);
    }
    if (!m_project) {
        return nullptr;
    }
    ywx::XPtr<ywx::XIterator> fields;
    m_project->GetFieldDefs(fields);
    for (;;) {
        ywx::XPtr<ywx::XObj> object;
        if (!fields || !fields->Next(object)) {
            break;
        }
        ywx::XChFieldDef* field = object ? object->AsFieldDef() : nullptr;
        if (!field) {
            continue;
        }
        QString fieldName;
        field->GetDisplayName(fieldName);
        // The comparison is exact, including case, and the first field with the name wins.
        if (fieldName == name) {
            // Borrowed: the project keeps its definitions.
            return object.Get();
        }
    }
    return nullptr;
}

namespace {
// Whether a formula field's own settings allow groups, and the fields its term refers to.
bool OwnFormulaUsable(ywx::XObj* field, std::vector<ywx::XObj*>& references)
{
    // Cleared first, so the list is empty when the field is no definition or its formula is
    // refused.
    references.clear();
    ywx::XChFieldDef* definition = field ? field->AsFieldDef() : nullptr;
    if (!definition) {
        return true;
    }
    ywx::CFormula6 formula(ywx::CFormula6::kAllFieldsMask);
    definition->GetFormula(formula);
    // flagA holds whether hidden positions are included; listKind the function code.
    if (!formula.flagA && formula.listKind != kFunctionMap) {
        return false;
    }
    // Entries that hold something other than a field definition put no condition on the formula
    // and are left out.
    for (const ywx::CFormulaListEntry& entry : formula.entries) {
        ywx::XObj* object = entry.value.GetObject();
        if (object && object->AsFieldDef()) {
            references.push_back(object);
        }
    }
    return true;
}
}  // namespace

bool CParser::IsGroupUsableFormula(ywx::XObj* field)
{
    // Depth first over the formula fields that the term refers to, with an explicit stack. A
    // field already on the current path passes, so a cycle ends the walk; a field that passed
    // once is not walked again.
    struct CStep {
        ywx::XObj* field;
        std::vector<ywx::XObj*> references;
        size_t next = 0;
    };
    std::vector<CStep> path;
    std::set<ywx::XObj*> passed;
    path.push_back({field, {}, 0});
    // The starting field is checked here, since the loop checks a field only when it is about to
    // be pushed.
    if (!OwnFormulaUsable(field, path.back().references)) {
        return false;
    }
    while (!path.empty()) {
        // Fetched anew in each round, because push_back at the end of the loop can move the steps
        // and leave this reference dangling. It must not be used after that call.
        CStep& step = path.back();
        if (step.next >= step.references.size()) {
            // All references of the field have been dealt with. It may be marked although a field
            // below it on the path is still open, because one refusal anywhere ends the whole walk
            // with false.
            passed.insert(step.field);
            path.pop_back();
            continue;
        }
        ywx::XObj* next = step.references[step.next++];
        // If A refers to B and C, and B refers back to A, the A found under B is on the path and
        // is skipped; B is then finished and the walk goes on with C. Fields without a formula
        // need no check.
        if (!IsFormulaField(next) || passed.count(next) != 0 ||
            std::any_of(path.begin(), path.end(),
                        [next](const CStep& s) { return s.field == next; })) {
            continue;
        }
        CStep inner{next, {}, 0};
        if (!OwnFormulaUsable(next, inner.references)) {
            return false;
        }
        path.push_back(std::move(inner));
    }
    return true;
}

}  // namespace expression

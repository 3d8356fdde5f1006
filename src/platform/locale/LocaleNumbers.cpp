/*
 * Formats plain number text by locale settings and reads numbers, currency amounts and dates from
 * locale text. Both formatting functions use NumberCore to round and group, then place the result
 * in a sign pattern. VarR8FromStr and VarCyFromStr both rely on ParseDecimal, which yields digits
 * and a power of ten, so currency text is scaled without passing through a binary double.
 * VarDateFromStr splits its text into tokens, sorts them into time and date parts and counts days
 * from 30 December 1899. The public conversions assign out only when they return kConversionOk.
 */
#include "platform/locale/LocaleNumbers.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/locale/SystemLocale.h"

namespace qvplatform {

namespace {

constexpr int kMaxDigits = 9;
constexpr int kLastNumberOrder = 4;
constexpr int kLastCurrencyNegativeOrder = 15;
constexpr int kLastCurrencyPositiveOrder = 3;
// A marker, not a group size: the last three digits form one group and those before them groups of
// two, as in 12,34,567.
constexpr int kIndianGrouping = 32;
// Windows locale query numbers of the orders.
constexpr int kQueryCurrencyOrder = 0x1B;
constexpr int kQueryNegativeCurrency = 0x1C;
constexpr int kQueryNegativeNumber = 0x1010;

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A grouping of 0 turns grouping off. The decimal separator must be there even when digits is 0.
// The order fields are left to the callers, whose pattern tables differ in length.
bool FormatIsValid(const SNumberFormat& f)
{
    const bool groupingOk = (f.grouping >= 0 && f.grouping <= 9) || f.grouping == kIndianGrouping;
    return f.digits >= 0 && f.digits <= kMaxDigits && groupingOk && !f.decimalSep.isEmpty();
}

// The digits of a plain number text, rounded and grouped; negative tells the sign of a value
// that is not zero after rounding.
std::optional<QString> NumberCore(const QString& number, const SNumberFormat& f, bool& negative)
{
    QStringView text(number);
    negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text = text.mid(1);
    }
    // Only the first point splits the text; a second one stays in the fraction and fails the digit
    // check below.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = (point < 0 ? text : text.left(point)).toString();
    QString fraction = point < 0 ? QString() : text.mid(point + 1).toString();
    // One side may be missing, as in "5." or ".5", but not both.
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    for (const QString* part : {&whole, &fraction}) {
        for (const QChar c : *part) {
            if (!IsAsciiDigit(c)) {
                return std::nullopt;
            }
        }
    }
    // Rounds half away from zero on the written digits, so that no binary error creeps in.
    const bool roundUp = fraction.size() > f.digits && fraction.at(f.digits) >= QLatin1Char('5');
    // The fraction now has exactly f.digits places, so that whole and fraction can be joined and
    // later split again by counting from the right.
    fraction = fraction.left(f.digits).leftJustified(f.digits, QLatin1Char('0'));
    QString all = whole + fraction;
    // The carry runs through both parts as one string. With two digits, 9.996 gives 999, the carry
    // turns it into 000 and a 1 goes in front; 1000 then splits into 10 and 00.
    if (roundUp) {
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
            --i;
        }
        if (i >= 0) {
            all[i] = QChar(all.at(i).unicode() + 1);
        } else {
            all.prepend(QLatin1Char('1'));
        }
    }
    whole = all.left(all.size() - f.digits);
    fraction = all.right(f.digits);
    while (whole.size() > 1 && whole.at(0) == QLatin1Char('0')) {
        whole.remove(0, 1);
    }
    // Text such as ".4" with no fraction digits kept leaves nothing to show, so a zero stands in.
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    bool allZero = true;
    for (const QChar c : all) {
        allZero = allZero && c == QLatin1Char('0');
    }
    // With two digits, -0.004 rounds to 0.00 and loses its sign.
    negative = negative && !allZero;
    // Without leadingZero, 0.50 becomes .50. With no fraction digits the zero stays, or the text
    // would be empty.
    if (whole == QLatin1String("0") && !f.leadingZero && f.digits > 0) {
        whole.clear();
    }
    if (f.grouping > 0 && whole.size() > 1) {
        // A separator goes before the first group from the right and then every later group.
        const qsizetype first = f.grouping == kIndianGrouping ? 3 : f.grouping;
        const qsizetype later = f.grouping == kIndianGrouping ? 2 : f.grouping;
        // Steps back from the last break to the first. For 1234567 in groups of three, lastBreak
        // is 4 and nextBreak ends at 1, giving 1,234,567; with the 3-then-2 grouping it ends at 2,
        // giving 12,34,567. A number no longer than its first group has lastBreak at or below 0
        // and gets no separator.
        const qsizetype lastBreak = whole.size() - first;
        qsizetype nextBreak = lastBreak;
        while (nextBreak - later > 0) {
            nextBreak -= later;
        }
        QString grouped;
        grouped.reserve(whole.size() * 2);
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (lastBreak > 0 && i == nextBreak && nextBreak <= lastBreak) {
                grouped += f.thousandSep;
                nextBreak += later;
            }
            grouped += whole.at(i);
        }
        whole = grouped;
    }
    return f.digits > 0 ? whole + f.decimalSep + fraction : whole;
}

// Puts the number and the symbol into a pattern: 'n' the number, '$' the symbol, '-' the sign.
QString FillPattern(const char* pattern, const QString& number, const QString& symbol)
{
    QString out;
    for (const char* p = pattern; *p; ++p) {
        switch (*p) {
            case 'n':
                out += number;
                break;
            case '$':
                out += symbol;
                break;
            default:
                out += QLatin1Char(*p);
                break;
        }
    }
    return out;
}

// Falls back when the locale's answer is not a whole number. The value is not range checked here;
// the formatting functions refuse an order outside their tables.
int OrderOf(const QLocale& locale, int query, int fallback)
{
    bool ok = false;
    const int value = LocaleString(locale, query).toInt(&ok);
    return ok ? value : fallback;
}

// A number as its parts: sign, significant digits and a power of ten.
struct SDecimal {
    // The value is digits times ten to the power of exponent. The digits carry no leading zeros,
    // and an empty string means zero: 0.0250 is held as 250 with exponent -4.
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
};

// Also trims the blanks next to the removed part, so that the next candidate is tested right at
// the edge. An empty prefix is refused, as it would otherwise count as found in any text.
bool StripPrefix(QStringView& s, const QString& prefix)
{
    if (prefix.isEmpty() || !s.startsWith(prefix)) {
        return false;
    }
    s = s.mid(prefix.size()).trimmed();
    return true;
}

bool StripSuffix(QStringView& s, const QString& suffix)
{
    if (suffix.isEmpty() || !s.endsWith(suffix)) {
        return false;
    }
    s = s.left(s.size() - suffix.size()).trimmed();
    return true;
}

bool IsGroupSeparator(QStringView s, qsizetype at, const QString& group)
{
    // An empty separator would match everywhere and leave the scan in ParseDecimal standing still.
    if (group.isEmpty()) {
        return false;
    }
    if (s.mid(at).startsWith(group)) {
        return true;
    }
    // Locales that group with a no-break space also accept a typed blank.
    return group.at(0).isSpace() && s.at(at) == QLatin1Char(' ');
}

// Peels parentheses, sign and currency symbol off the ends, then scans the rest from left to right
// as digits with separators and an optional exponent. Whatever is left over makes the text a
// mismatch. The caller must pass a fresh SDecimal, since digits are appended and the sign is only
// ever set, not cleared.
EConversionResult ParseDecimal(const QString& text, const QLocale& locale, SDecimal& out)
{
    QStringView s = QStringView(text).trimmed();
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    const QString minus = locale.negativeSign();
    bool sign = false;
    bool currency = false;
    // Parentheses use up the one sign allowed, so a further leading or trailing sign, as in (-5),
    // stays in the text and fails the scan.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        out.negative = true;
        sign = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // The sign and the symbol may stand in either order on either side, each once.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass finds a symbol that stood behind a sign: for a dollar locale, -$5 loses
        // its minus in the first pass and its symbol in the second.
        if (!currency && StripPrefix(s, symbol)) {
            currency = true;
        }
        if (!sign) {
            if (StripPrefix(s, QStringLiteral("-")) || StripPrefix(s, minus)) {
                sign = out.negative = true;
            } else if (StripPrefix(s, QStringLiteral("+"))) {
                sign = true;
            }
        }
        if (!currency && StripSuffix(s, symbol)) {
            currency = true;
        }
        if (!sign) {
            if (StripSuffix(s, QStringLiteral("-")) || StripSuffix(s, minus)) {
                sign = out.negative = true;
            } else if (StripSuffix(s, QStringLiteral("+"))) {
                sign = true;
            }
        }
    }
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    qsizetype i = 0;
    bool anyDigit = false;
    int64_t fractionDigits = 0;
    bool inFraction = false;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (IsAsciiDigit(c)) {
            anyDigit = true;
            // A leading zero is not stored but has already set anyDigit, so "0" is a valid number
            // with empty digits.
            if (!(out.digits.empty() && c == QLatin1Char('0'))) {
                out.digits.push_back(static_cast<char>(c.unicode()));
            }
            if (inFraction) {
                ++fractionDigits;
            }
            ++i;
        } else if (!inFraction && s.mid(i).startsWith(decimal)) {
            inFraction = true;
            i += decimal.size();
        } else if (!inFraction && anyDigit && IsGroupSeparator(s, i, group) &&
                   i + group.size() < s.size() && IsAsciiDigit(s.at(i + group.size()))) {
            // A separator is skipped only in the whole part, with a digit seen before it and one
            // right after it. Group sizes are not checked: where the comma groups, 1,2,3 reads as
            // 123.
            i += group.size();
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return kConversionMismatch;
    }
    // Leading zeros were dropped; zeros of the fraction that were dropped still count.
    int64_t exponent = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
            negativeExponent = s.at(i) == QLatin1Char('-');
            ++i;
        }
        if (i >= s.size() || !IsAsciiDigit(s.at(i))) {
            return kConversionMismatch;
        }
        constexpr int64_t kExponentCap = 100000;
        while (i < s.size() && IsAsciiDigit(s.at(i))) {
            // The cap keeps a long run of exponent digits from overflowing, and reading goes on so
            // that the remaining digits are still consumed.
            exponent = std::min(kExponentCap, exponent * 10 + (s.at(i).unicode() - '0'));
            ++i;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != s.size()) {
        return kConversionMismatch;
    }
    // The significant digits were counted from the first non-zero one; fraction digits before
    // it were zeros and only shift the value.
    out.exponent = exponent - fractionDigits;
    return kConversionOk;
}

}  // namespace

// Fields not set here keep the defaults of SNumberFormat. The fallback order 1 is the pattern -n.
SNumberFormat DefaultNumberFormat(const QLocale& locale)
{
    SNumberFormat f;
    f.decimalSep = locale.decimalPoint();
    f.thousandSep = locale.groupSeparator();
    f.negativeOrder = OrderOf(locale, kQueryNegativeNumber, 1);
    return f;
}

// The fallback orders are 0 for both signs: ($n) for a negative amount and $n for a positive one.
SCurrencyFormat DefaultCurrencyFormat(const QLocale& locale)
{
    SCurrencyFormat f;
    f.decimalSep = locale.decimalPoint();
    f.thousandSep = locale.groupSeparator();
    f.negativeOrder = OrderOf(locale, kQueryNegativeCurrency, 0);
    f.positiveOrder = OrderOf(locale, kQueryCurrencyOrder, 0);
    f.symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    return f;
}

std::optional<QString> FormatNumberString(const QString& number, const SNumberFormat& format)
{
    if (!FormatIsValid(format) || format.negativeOrder < 0 ||
        format.negativeOrder > kLastNumberOrder) {
        return std::nullopt;
    }
    bool negative = false;
    const std::optional<QString> core = NumberCore(number, format, negative);
    // A number without a sign, including one that rounded to zero, needs no pattern.
    if (!core || !negative) {
        return core;
    }
    // Indexed by negativeOrder, so the entries must keep their places: 1 gives -5 and 3 gives 5-.
    // The range check above relies on kLastNumberOrder being the last index.
    static const char* const kOrders[] = {"(n)", "-n", "- n", "n-", "n -"};
    return FillPattern(kOrders[format.negativeOrder], *core, QString());
}

std::optional<QString> FormatCurrencyString(const QString& number, const SCurrencyFormat& format)
{
    if (!FormatIsValid(format) || format.negativeOrder < 0 ||
        format.negativeOrder > kLastCurrencyNegativeOrder || format.positiveOrder < 0 ||
        format.positiveOrder > kLastCurrencyPositiveOrder) {
        return std::nullopt;
    }
    bool negative = false;
    const std::optional<QString> core = NumberCore(number, format, negative);
    if (!core) {
        return core;
    }
    // Both tables are indexed by the order fields, and their last indexes must agree with the two
    // kLastCurrency constants checked above. Order 8 turns 5.00 with a euro symbol into -5.00 €.
    static const char* const kNegative[] = {"($n)", "-$n",  "$-n",   "$n-",  "(n$)", "-n$",
                                            "n-$",  "n$-",  "-n $",  "-$ n", "n $-", "$ n-",
                                            "$ -n", "n- $", "($ n)", "(n $)"};
    static const char* const kPositive[] = {"$n", "n$", "$ n", "n $"};
    return FillPattern(negative ? kNegative[format.negativeOrder] : kPositive[format.positiveOrder],
                       *core, format.symbol);
}

EConversionResult VarR8FromStr(const QString& text, const QLocale& locale, double& out)
{
    SDecimal d;
    const EConversionResult result = ParseDecimal(text, locale, d);
    if (result != kConversionOk) {
        return result;
    }
    // No digits means zero; a minus sign in front of it is dropped.
    if (d.digits.empty()) {
        out = 0.0;
        return kConversionOk;
    }
    // Written without a decimal point, because strtod expects the point of the process's C locale:
    // 1.25 becomes 125e-2.
    const std::string written =
        (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    const double value = std::strtod(written.c_str(), nullptr);
    // strtod answers infinity for a value too large; one too close to zero is accepted as it comes
    // back.
    if (!std::isfinite(value)) {
        return kConversionOverflow;
    }
    out = value;
    return kConversionOk;
}

// Counts ten-thousandths straight from the decimal digits, rounding half to even. For 1.00015 the
// whole part is 10001 and the rest is 5; as 10001 is odd, the count becomes 10002. For 1.00005 the
// even 10000 stays.
EConversionResult VarCyFromStr(const QString& text, const QLocale& locale, int64_t& out)
{
    SDecimal d;
    const EConversionResult result = ParseDecimal(text, locale, d);
    if (result != kConversionOk) {
        return result;
    }
    constexpr int64_t kUnitDigits = 4;  // ten-thousandths
    constexpr size_t kMaxCountDigits = 19;
    // Adding 4 to the exponent multiplies by ten thousand: 12.5 is 125 with exponent -1, so shift
    // is 3 and the count 125000.
    const int64_t shift = d.exponent + kUnitDigits;
    std::string whole;
    bool roundUp = false;
    const auto size = static_cast<int64_t>(d.digits.size());
    if (d.digits.empty()) {
        whole = "0";
    } else if (shift >= 0) {
        // Tested before the zeros are appended, so that a large exponent cannot build a huge
        // string. The largest count, 2^63, has 19 digits.
        if (size + shift > static_cast<int64_t>(kMaxCountDigits)) {
            return kConversionOverflow;
        }
        whole = d.digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const int64_t keep = size + shift;  // digits left of the unit point
        if (keep < 0) {
            whole = "0";  // below half a unit
        } else {
            // keep is 0 when the first significant digit is also the first one cut off: 0.00006
            // has whole 0 and rest 6, and rounds up to one unit.
            whole = keep > 0 ? d.digits.substr(0, static_cast<size_t>(keep)) : std::string("0");
            const std::string rest = d.digits.substr(static_cast<size_t>(keep));
            if (rest[0] > '5') {
                roundUp = true;
            } else if (rest[0] == '5') {
                // An exact half has nothing but zeros after the 5. Any other digit there rounds up
                // whatever the parity.
                const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string::npos;
                const bool odd = ((whole.back() - '0') % 2) != 0;
                roundUp = beyondHalf || odd;
            }
        }
        if (whole.size() > kMaxCountDigits) {
            return kConversionOverflow;
        }
    }
    uint64_t count = 0;
    for (const char c : whole) {
        if (__builtin_mul_overflow(count, uint64_t{10}, &count) ||
            __builtin_add_overflow(count, static_cast<uint64_t>(c - '0'), &count)) {
            return kConversionOverflow;
        }
    }
    if (roundUp && __builtin_add_overflow(count, uint64_t{1}, &count)) {
        return kConversionOverflow;
    }
    // The negative side reaches one unit further, down to -2^63.
    const uint64_t limit = d.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (count > limit) {
        return kConversionOverflow;
    }
    // Negated while still unsigned, since 2^63 has no positive int64_t to negate.
    out = d.negative ? static_cast<int64_t>(0 - count) : static_cast<int64_t>(count);
    return kConversionOk;
}

EConversionResult VarCyFromR8(double value, int64_t& out)
{
    constexpr double kUnitsPerCurrency = 10000.0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(value)) {
        // Infinity and NaN are a mismatch here, while a finite value out of range is an overflow.
        return kConversionMismatch;
    }
    // nearbyint rounds half to even in the default rounding mode.
    const double units = std::nearbyint(value * kUnitsPerCurrency);
    // 2^63 is exact as a double but one past the largest int64_t, hence >= on one side and < on
    // the other. The test must precede the cast, which is undefined out of range.
    if (units >= kLimit || units < -kLimit) {
        return kConversionOverflow;
    }
    out = static_cast<int64_t>(units);
    return kConversionOk;
}

namespace {

// The text is empty for a colon, and a word comes without the points at its end.
struct SToken {
    enum EKind { kNumber, kWord, kColon };
    EKind kind;
    QString text;
};

// The month of a name in the locale or in English, 1 to 12; 0 for none.
int MonthOfName(const QString& word, const QLocale& locale)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The locale's own names are all tried before the English ones, so they win where a name
    // occurs in both.
    for (const QLocale* l : {&locale, &english}) {
        for (int m = 1; m <= 12; ++m) {
            for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                QString name = l->monthName(m, format);
                // The tokens have lost their closing points, so a short name written with one must
                // lose it too in order to match.
                if (name.endsWith(QLatin1Char('.'))) {
                    name.chop(1);
                }
                if (!name.isEmpty() && word.compare(name, Qt::CaseInsensitive) == 0) {
                    return m;
                }
            }
        }
    }
    return 0;
}

// VarDateFromStr only skips such a word; it does not compare the weekday with the date.
bool IsDayName(const QString& word, const QLocale& locale)
{
    for (int d = 1; d <= 7; ++d) {
        for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            if (word.compare(locale.dayName(d, format), Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

// 0 none, 1 before noon, 2 after noon.
int DayHalfOf(const QString& word, const QLocale& locale)
{
    // The English forms are accepted beside the locale's own text. An empty locale text matches
    // nothing, as a word token has at least one letter.
    for (const QString& am : {locale.amText(), QStringLiteral("AM"), QStringLiteral("A")}) {
        if (word.compare(am, Qt::CaseInsensitive) == 0) {
            return 1;
        }
    }
    for (const QString& pm : {locale.pmText(), QStringLiteral("PM"), QStringLiteral("P")}) {
        if (word.compare(pm, Qt::CaseInsensitive) == 0) {
            return 2;
        }
    }
    return 0;
}

int FullYear(const QString& digits, int twoDigitYearMax)
{
    const int year = digits.toInt();
    if (digits.size() > 2) {
        return year;
    }
    // twoDigitYearMax ends a window of 100 years. With 2049 it starts at 1950: 50 gives 1950,
    // while 49 first gives 1949, which lies before the window and moves to 2049.
    const int first = twoDigitYearMax - 99;
    int full = (first / 100) * 100 + year;
    if (full < first) {
        full += 100;
    }
    return full;
}

}  // namespace

// Takes the time out while walking the tokens and collects the date numbers as text. Their order
// is settled only afterwards, since a month name or a leading year changes it, and the digit count
// helps to tell a year.
EConversionResult VarDateFromStr(const QString& text, const QLocale& locale, bool dateOnly,
                                 double& out, int twoDigitYearMax)
{
    constexpr qsizetype kMaxLength = 256;
    const QString s = text.trimmed();
    if (s.isEmpty() || s.size() > kMaxLength) {
        return kConversionMismatch;
    }
    std::vector<SToken> tokens;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        qsizetype j = i;
        if (IsAsciiDigit(c)) {
            while (j < s.size() && IsAsciiDigit(s.at(j))) {
                ++j;
            }
            tokens.push_back({SToken::kNumber, s.mid(i, j - i)});
        } else if (c.isLetter()) {
            while (j < s.size() && (s.at(j).isLetter() || s.at(j) == QLatin1Char('.'))) {
                ++j;
            }
            QString word = s.mid(i, j - i);
            while (word.endsWith(QLatin1Char('.'))) {
                word.chop(1);
            }
            tokens.push_back({SToken::kWord, word});
        } else if (c == QLatin1Char(':')) {
            // A colon is kept as a token because it marks a time; the separators below leave none.
            tokens.push_back({SToken::kColon, QString()});
            j = i + 1;
        } else if (c.isSpace() || QStringLiteral("/-.,").contains(c)) {
            // These only part the tokens, so 1/2/2024 and 1-2-2024 read alike.
            j = i + 1;
        } else {
            return kConversionMismatch;
        }
        i = j;
    }
    std::vector<QString> dateNumbers;
    int month = 0;
    int timeParts[3] = {0, 0, 0};
    int timeCount = 0;
    int dayHalf = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const SToken& token = tokens[t];
        if (token.kind == SToken::kNumber) {
            // A number begins a time when a colon or a day half follows, as in 9:30 or 9 PM. Only
            // one time is taken; a later number is treated as part of the date.
            const bool startsTime =
                t + 1 < tokens.size() && (tokens[t + 1].kind == SToken::kColon ||
                                          (tokens[t + 1].kind == SToken::kWord &&
                                           DayHalfOf(tokens[t + 1].text, locale) != 0));
            if (startsTime && timeCount == 0) {
                timeParts[timeCount++] = token.text.toInt();
                // Takes minutes and seconds as pairs of colon and number. A colon without a number
                // after it remains and ends in a mismatch.
                while (t + 2 < tokens.size() && tokens[t + 1].kind == SToken::kColon &&
                       tokens[t + 2].kind == SToken::kNumber && timeCount < 3) {
                    timeParts[timeCount++] = tokens[t + 2].text.toInt();
                    t += 2;
                }
                continue;
            }
            if (dateNumbers.size() == 3 || token.text.size() > 4) {
                return kConversionMismatch;
            }
            dateNumbers.push_back(token.text);
        } else if (token.kind == SToken::kWord) {
            // A day half counts only once a time was read; before that the word is tried as a
            // month or day name.
            if (const int half = DayHalfOf(token.text, locale); half != 0 && timeCount > 0) {
                dayHalf = half;
            } else if (const int m = MonthOfName(token.text, locale); m != 0 && month == 0) {
                month = m;
            } else if (!IsDayName(token.text, locale)) {
                return kConversionMismatch;
            }
        } else {
            return kConversionMismatch;
        }
    }
    // The time of day.
    int hour = timeParts[0];
    if (dayHalf != 0) {
        if (hour < 1 || hour > 12) {
            return kConversionMismatch;
        }
        // The remainder turns 12 into 0, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
        hour = (hour % 12) + (dayHalf == 2 ? 12 : 0);
    }
    const QTime time(hour, timeParts[1], timeParts[2]);
    if (timeCount > 0 && !time.isValid()) {
        return kConversionMismatch;
    }
    // The time as a part of the day: 18:00 is 64800 / 86400 = 0.75.
    const double fraction = timeCount > 0 ? QTime(0, 0).secsTo(time) / 86400.0 : 0.0;
    if (dateNumbers.empty() && month == 0) {
        if (timeCount == 0) {
            return kConversionMismatch;
        }
        // A time alone stands on day 0, so only its fraction is returned, or 0 if just the date is
        // wanted.
        out = dateOnly ? 0.0 : fraction;
        return kConversionOk;
    }
    // The date: numbers in the locale's order, a month name in place of one of them.
    const int order = OrderOf(locale, 0x21, 0);  // 0 month-day-year, 1 day-month-year, 2 y-m-d
    const int currentYear = QDate::currentDate().year();
    int year = 0;
    int day = 0;
    // More than two digits, or a value above 31, cannot be a day.
    const auto isYear = [](const QString& n) { return n.size() > 2 || n.toInt() > 31; };
    if (month != 0) {
        if (dateNumbers.size() == 1) {
            day = dateNumbers[0].toInt();
            year = currentYear;
        } else if (dateNumbers.size() == 2) {
            // The day comes before the year, as in 5 March 2024, unless the first number can only
            // be a year, as in 2024 March 5.
            const bool firstIsYear = isYear(dateNumbers[0]);
            day = dateNumbers[firstIsYear ? 1 : 0].toInt();
            year = FullYear(dateNumbers[firstIsYear ? 0 : 1], twoDigitYearMax);
        } else {
            return kConversionMismatch;
        }
    } else if (dateNumbers.size() == 3) {
        // A leading year forces year-month-day in any locale, as in 2024-03-05. The three lines
        // below give the position of each part: 2, 1, 0 for year, month, day in order 1; 0, 1, 2
        // in order 2; 2, 0, 1 otherwise.
        const int first = isYear(dateNumbers[0]) ? 2 : order;
        const int y = first == 2 ? 0 : 2;
        const int m = first == 1 ? 1 : (first == 2 ? 1 : 0);
        const int d = first == 1 ? 0 : (first == 2 ? 2 : 1);
        year = FullYear(dateNumbers[static_cast<size_t>(y)], twoDigitYearMax);
        month = dateNumbers[static_cast<size_t>(m)].toInt();
        day = dateNumbers[static_cast<size_t>(d)].toInt();
    } else if (dateNumbers.size() == 2) {
        // Without a year, order 2 reads month before day, just as order 0 does.
        const bool dayFirst = order == 1;
        day = dateNumbers[dayFirst ? 0 : 1].toInt();
        month = dateNumbers[dayFirst ? 1 : 0].toInt();
        year = currentYear;
    } else {
        return kConversionMismatch;
    }
    constexpr int kFirstYear = 100;
    constexpr int kLastYear = 9999;
    const QDate date(year, month, day);
    // QDate refuses days such as 30 February but accepts years outside this range, so the years
    // are tested apart.
    if (!date.isValid() || year < kFirstYear || year > kLastYear) {
        return kConversionMismatch;
    }
    // 1 January 1900 is day 2. For 29 December 1899 at 18:00, days is -1 and the result -1 - 0.75
    // = -1.75.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    // Before the epoch the time of day still counts forwards.
    out = dateOnly ? days : (days >= 0 ? days + fraction : days - fraction);
    return kConversionOk;
}

}  // namespace qvplatform

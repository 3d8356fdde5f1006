/*
 * Turns amounts, money and percentages written as text into doubles, or into 64-bit counts of
 * 1/10000. A parser first takes its separators and affix forms from a locale or a style; until
 * m_ready is set, parsing answers kParseNotReady. Parse then tries only the configured forms and
 * ParseLenient all of them: SAffixForm::Strip takes off sign, brackets and symbol, Scan reads the
 * bare digits, and the form that matched decides the sign of the result. The status carries both
 * failure and facts about the text, so callers must test it before they use the value.
 */
#include "util/NumberParsers.h"

#include <cmath>
#include <limits>

#include "expressions/ExprFunctions.h"
#include "platform/locale/SystemLocale.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"

namespace ywx {

namespace {

// Locale queries, by the numbers of the locale table.
enum : int {
    kItemDecimal = 0x0E,
    kItemThousand = 0x0F,
    kItemCurrency = 0x14,
    kItemMoneyDecimal = 0x16,
    kItemMoneyThousand = 0x17,
    kItemPositiveCurrencyMode = 0x1B,
    kItemNegativeCurrencyMode = 0x1C,
    kItemNegativeNumberMode = 0x1010,
};

// The longest separator, sign and symbol kept, in UTF-16 units. Longer texts are cut to these
// lengths, not refused.
constexpr qsizetype kSeparatorLength = 3;
constexpr qsizetype kSignLength = 4;
constexpr qsizetype kSymbolLength = 5;
// Significant digits the 64-bit mantissa takes; any run of 19 digits fits exactly.
constexpr int kDigitBudget = 19;
// Whole numbers up to 2^52 convert to double without rounding.
constexpr uint64_t kExactMantissa = uint64_t{1} << 52;
// Currency counts are in ten-thousandths, so 1.5 is 15000.
constexpr double kUnitsPerCurrency = 10000.0;
// One more than the largest int64_t, and exactly representable as a double.
constexpr double kTwoToThe63 = 9223372036854775808.0;
// Exponents may carry exponents of their own; past this depth a letter is no exponent.
constexpr int kMaxExponentDepth = 4;

// Negative amount forms by index: "(n)", "Sn", "nS".
enum : int { kAmountParens = 0, kAmountSignFirst = 1, kAmountSignLast = 2 };

// The form each negative-currency mode selects, by mode 0 to 15.
constexpr int kNegativeCurrencyForm[16] = {0, 2, 7, 8, 1, 3, 4, 9, 3, 2, 9, 8, 5, 6, 0, 1};
// Whether each money form writes its symbol before the number.
constexpr bool kSymbolBefore[CQVBaseMoneyParser::kFormCount] = {
    true, false, true, false, false, true, false, true, true, false, false, true};

QString LocaleText(const QLocale& locale, int item, qsizetype capacity)
{
    return qvplatform::LocaleString(locale, item).left(capacity);
}

// Text that is no number gives 0, which the callers then take as mode 0.
int32_t LocaleNumber(const QLocale& locale, int item)
{
    return qvplatform::LocaleString(locale, item).trimmed().toInt();
}

// The capacity is tested before the character is read, because a full array need not have a
// terminator.
QString StyleText(const char16_t* text, qsizetype capacity)
{
    qsizetype length = 0;
    while (length < capacity && text[length] != u'\0') {
        ++length;
    }
    return QString::fromUtf16(text, length);
}

// An empty separator must never match: Scan would advance by 0 characters and loop forever.
bool MatchAt(QStringView text, qsizetype at, const QString& what)
{
    return !what.isEmpty() && text.mid(at).startsWith(what);
}

// ASCII digits only, since the callers get a digit's value by subtracting '0'.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

double PowerOfTen(double exponent)
{
    return std::pow(10.0, exponent);
}

// The mantissa scaled by ten to the adjustment; below zero the mantissa is first cut to the
// digits a double holds exactly, so that one division gives the nearest value.
double ScaleMantissa(uint64_t mantissa, int64_t adjust)
{
    if (adjust == 0) {
        return static_cast<double>(mantissa);
    }
    if (adjust > 0) {
        // With 21 whole digits the mantissa holds the first 19 and adjust is 2, so the last two
        // digits count as zeros.
        return static_cast<double>(mantissa) * PowerOfTen(static_cast<double>(adjust));
    }
    // 1234567890123456789 with adjust -18 loses three digits here and becomes 1234567890123456
    // with adjust -15. The loop also stops at adjust 0, so digits of the whole part are not cut.
    while (mantissa > kExactMantissa && adjust < 0) {
        mantissa /= 10;
        ++adjust;
    }
    return static_cast<double>(mantissa) / PowerOfTen(static_cast<double>(-adjust));
}

// The scaled mantissa times ten to the exponent. Two steps can pass through infinity or zero on
// the way to a value a double holds (and infinity times zero is no number); then one power of
// the summed exponents gives it. A zero mantissa is zero whatever its exponent.
double WithExponent(uint64_t mantissa, int64_t adjust, double scaled, double power)
{
    // Without this test a zero mantissa times an infinite power would give NaN.
    if (mantissa == 0) {
        return 0;
    }
    const double value = scaled * PowerOfTen(power);
    if (std::isfinite(value) && value != 0) {
        return value;
    }
    // Take a 1 with 400 zeros, then the separator and "e-400": the mantissa is 10^18 and adjust
    // 382, so the scaled value is infinite and the power is 0. The summed exponent is -18, which
    // gives 1.
    return static_cast<double>(mantissa) * PowerOfTen(static_cast<double>(adjust) + power);
}

// Reads unsigned digits in one pass: whole part, separator, fraction, then an optional exponent.
// The value is collected as mantissa times ten to adjust, so that rounding happens at the end and
// not at each digit. A sign is accepted only inside an exponent; the callers must strip any other
// first. out is written only on success.
uint32_t Scan(QStringView text, const QString& decimal, const QString& group, bool exponent,
              int depth, double& out)
{
    uint32_t status = uint32_t{kAmountParsedNumber} | uint32_t{kParseNoFraction};
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Leading zeros are skipped so that they do not use up the digit budget.
    while (i < n && text[i] == QLatin1Char('0')) {
        ++i;
    }
    // Empty text ends here too and counts as 0, so "()" is accepted once its brackets are
    // stripped.
    if (i == n) {
        out = 0;
        return status;
    }

    uint64_t mantissa = 0;
    int budget = kDigitBudget;
    int64_t adjust = 0;
    bool pastDecimal = false;
    while (i < n && budget > 0) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c.unicode() - u'0');
            --budget;
            ++i;
        } else if (MatchAt(text, i, group)) {
            // Groups may stand anywhere in the whole part and their length is not checked: "1,2,3"
            // reads as 123. As the group is tested first, it wins when both separators are the
            // same text.
            i += group.size();
            status |= kParseGrouped;
        } else if (MatchAt(text, i, decimal)) {
            i += decimal.size();
            pastDecimal = true;
            break;
        } else {
            return kParseNotNumber;
        }
    }
    // Whole numbers within the budget end here, as does a text with nothing after its separator,
    // such as "5.".
    if (i == n) {
        out = static_cast<double>(mantissa);
        return status;
    }

    if (!pastDecimal && budget == 0) {
        // Digits beyond the budget only scale the value.
        while (i < n) {
            const QChar c = text[i];
            if (IsDigit(c)) {
                ++adjust;
                ++i;
            } else if (MatchAt(text, i, group)) {
                i += group.size();
                status |= kParseGrouped;
            } else if (MatchAt(text, i, decimal)) {
                // The budget is used up, so the fraction that follows is still checked for digits
                // but changes neither the value nor the status.
                i += decimal.size();
                break;
            } else {
                return kParseNotNumber;
            }
        }
        if (i == n) {
            out = ScaleMantissa(mantissa, adjust);
            return status;
        }
    } else if (mantissa == 0) {
        // Zeros right after the separator cost no budget: they only shift the value.
        while (i < n && text[i] == QLatin1Char('0')) {
            --adjust;
            ++i;
        }
        if (i == n) {
            out = 0;
            return status;
        }
    }

    qsizetype end = n;
    bool hasExponent = false;
    double power = 0;
    // Only text with a decimal separator gets this far, and an exponent needs a sign: "1.5e+3" is
    // read, while "1e+3" and "1.5e3" are not numbers.
    if (exponent && depth < kMaxExponentDepth) {
        qsizetype letter = -1;
        for (qsizetype j = i; j < n; ++j) {
            const QChar c = text[j];
            if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
                // A second letter before any sign is an error. Letters after the sign belong to
                // the nested scan.
                if (letter >= 0) {
                    return kParseNotNumber;
                }
                letter = j;
            } else if (letter >= 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
                double value = 0;
                // The exponent is scanned by the same rules, separators included: in "1.5e+2.e+1"
                // it is 2.e+1, that is 20. The depth count bounds this recursion.
                if (!IsParseSuccess(
                        Scan(text.mid(j + 1), decimal, group, true, depth + 1, value))) {
                    return kParseNotNumber;
                }
                power = c == QLatin1Char('-') ? -value : value;
                hasExponent = true;
                // The fraction stops at the letter. "1.5e+3" leaves mantissa 15 and adjust -1,
                // scaled to 1.5, and the power 3 makes it 1500.
                end = letter;
                break;
            }
        }
    }

    for (; i < end; ++i) {
        const QChar c = text[i];
        // Group separators are not accepted after the decimal one, so "1.234,5" fails when the
        // comma is the group.
        if (!IsDigit(c)) {
            return kParseNotNumber;
        }
        if (budget > 0) {
            const auto digit = static_cast<uint64_t>(c.unicode() - u'0');
            mantissa = mantissa * 10 + digit;
            --adjust;
            --budget;
            // The flag depends on the value and not on the separator: "5.00" keeps
            // kParseNoFraction, "5.01" loses it.
            if (digit != 0) {
                status &= ~static_cast<uint32_t>(kParseNoFraction);
            }
        }
    }

    // For "0.005" the mantissa is 5 and adjust is -3, so the value is 5 / 1000.
    double value = ScaleMantissa(mantissa, adjust);
    if (hasExponent) {
        value = WithExponent(mantissa, adjust, value, power);
    }
    // Infinity passes as a success here; ToCurrency and CheckMoneyRange refuse it later.
    if (std::isnan(value)) {
        return kParseNotNumber;
    }
    out = value;
    return status;
}

}  // namespace

uint32_t ScanNumberText(QStringView text, const QString& decimal, const QString& group,
                        bool exponent, double& out)
{
    return Scan(text, decimal, group, exponent, 0, out);
}

// Takes the affixes off both ends. span changes only on success, so a caller may try the next form
// on the same span.
bool SAffixForm::Strip(QStringView& span) const
{
    // The length comes first so that prefix and suffix cannot claim the same characters.
    if (prefix.size() + suffix.size() > span.size()) {
        return false;
    }
    if (!prefix.isEmpty() && !span.startsWith(prefix)) {
        return false;
    }
    if (!suffix.isEmpty() && !span.endsWith(suffix)) {
        return false;
    }
    QStringView rest = span.mid(prefix.size(), span.size() - prefix.size() - suffix.size());
    // One space at most is dropped, and only on the side the form names; a second one stays and
    // makes the scan fail. With prefix "(" and suffix "%)", "(5 %)" leaves "5".
    if (!rest.isEmpty()) {
        if (spaceMode == kSpaceAfterPrefix && rest.startsWith(QLatin1Char(' '))) {
            rest = rest.mid(1);
        } else if (spaceMode == kSpaceBeforeSuffix && rest.endsWith(QLatin1Char(' '))) {
            rest.chop(1);
        }
    }
    span = rest;
    return true;
}

// CQVParser

uint32_t CQVParser::ScanNumber(QStringView text, double& out) const
{
    return ScanNumberText(text, m_decimal, m_group, m_exponent, out);
}

void CQVParser::SetDecimalSeparator(const QString& text)
{
    m_decimal = text.left(kSeparatorLength);
    // An "e" in a separator could not be told from the exponent letter, so exponents are turned
    // off. A later separator without one does not turn them on again.
    if (m_decimal.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        m_exponent = false;
    }
}

void CQVParser::SetGroupSeparator(const QString& text)
{
    m_group = text.left(kSeparatorLength);
    if (m_group.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        m_exponent = false;
    }
}

// Truncates toward zero: 12.34567 becomes 123456 and -12.34567 becomes -123456. The status passes
// through with its flags, and out stays untouched on failure.
uint32_t CQVParser::ToCurrency(uint32_t status, double value, int64_t& out) const
{
    if (!IsParseSuccess(status)) {
        return status;
    }
    // A count beyond 64 bits would wrap; refuse it rather than convert. Near the limit the
    // product may round up to 2^63, which no count holds either.
    const double count = std::trunc(value * kUnitsPerCurrency);
    if (!std::isfinite(value) || std::fabs(value) > kMaxCurrencyMagnitude ||
        !(std::fabs(count) < kTwoToThe63)) {
        return kParseOutOfRange;
    }
    out = static_cast<int64_t>(count);
    return status;
}

uint32_t CQVParser::ParseToCurrency(const QString& text, int64_t& out)
{
    double value = 0;
    const uint32_t status = Parse(text, value);
    return ToCurrency(status, value, out);
}

uint32_t CQVParser::ParseLenientToCurrency(const QString& text, int64_t& out)
{
    double value = 0;
    const uint32_t status = ParseLenient(text, value);
    return ToCurrency(status, value, out);
}

// CQVAmountParser

void CQVAmountParser::InitFromLocale(const QLocale& locale)
{
    InitFromLocaleWithSign(locale.negativeSign(), locale);
}

void CQVAmountParser::InitFromLocaleWithSign(const QString& sign, const QLocale& locale)
{
    SetDecimalSeparator(LocaleText(locale, kItemDecimal, kSeparatorLength));
    SetGroupSeparator(LocaleText(locale, kItemThousand, kSeparatorLength));
    SetNegativeForms(LocaleNumber(locale, kItemNegativeNumberMode), sign);
}

// Each part comes from the style when its mask bit is set, otherwise from the default locale. The
// sign is the plain hyphen in either case, not the locale's own.
void CQVAmountParser::InitNumberFormat(const CAmountStyle& style)
{
    const QLocale locale;
    const int32_t mode = (style.mask & CAmountStyle::kMaskNegativeOrder) != 0
                             ? style.negativeOrder
                             : LocaleNumber(locale, kItemNegativeNumberMode);
    SetNegativeForms(mode, QStringLiteral("-"));
    SetDecimalSeparator((style.mask & CAmountStyle::kMaskDecimalSep) != 0
                            ? StyleText(style.decimalSep, kSeparatorLength)
                            : LocaleText(locale, kItemDecimal, kSeparatorLength));
    SetGroupSeparator((style.mask & CAmountStyle::kMaskThousandSep) != 0
                          ? StyleText(style.thousandSep, kSeparatorLength)
                          : LocaleText(locale, kItemThousand, kSeparatorLength));
}

// Fills all three forms for ParseLenient and chooses one for Parse. The spaced and unspaced modes
// of a pair share a form, because Strip treats the space as optional: "-5" and "- 5" both match
// the sign-first form. Mode 0 and any unknown mode mean parentheses.
void CQVAmountParser::SetNegativeForms(int32_t mode, const QString& sign)
{
    m_sign = sign.left(kSignLength);
    m_forms[kAmountParens] = {QStringLiteral("("), QStringLiteral(")"), SAffixForm::kNoSpace};
    m_forms[kAmountSignFirst] = {m_sign, QString(), SAffixForm::kSpaceAfterPrefix};
    m_forms[kAmountSignLast] = {QString(), m_sign, SAffixForm::kSpaceBeforeSuffix};
    switch (mode) {
        case 1:
        case 2:
            m_chosen = kAmountSignFirst;
            break;
        case 3:
        case 4:
            m_chosen = kAmountSignLast;
            break;
        default:
            m_chosen = kAmountParens;
            break;
    }
    m_ready = true;
}

// Tries the negative forms from first to last and takes the first that fits. When none fits, the
// whole text is scanned as a positive number, so with parentheses chosen "(5)" gives -5, "5" gives
// 5 and "-5" fails at its sign.
uint32_t CQVAmountParser::ParseForms(const QString& text, double& out, int first, int last)
{
    if (!m_ready) {
        return kParseNotReady;
    }
    QStringView span(text);
    bool negative = false;
    for (int form = first; form <= last; ++form) {
        if (m_forms[static_cast<size_t>(form)].Strip(span)) {
            negative = true;
            break;
        }
    }
    double value = 0;
    const uint32_t status = ScanNumber(span, value);
    if (!IsParseSuccess(status)) {
        return status;
    }
    out = negative ? -value : value;
    return status;
}

uint32_t CQVAmountParser::Parse(const QString& text, double& out)
{
    return ParseForms(text, out, m_chosen, m_chosen);
}

uint32_t CQVAmountParser::ParseLenient(const QString& text, double& out)
{
    return ParseForms(text, out, 0, kFormCount - 1);
}

// CQVBaseMoneyParser

void CQVBaseMoneyParser::InitFromLocaleWithSymbol(const QString& symbol, const QLocale& locale)
{
    SetDecimalSeparator(LocaleText(locale, kItemMoneyDecimal, kSeparatorLength));
    SetGroupSeparator(LocaleText(locale, kItemMoneyThousand, kSeparatorLength));
    m_symbol = symbol.left(kSymbolLength);
    SetMoneyForms(locale.negativeSign(), m_symbol, LocaleNumber(locale, kItemNegativeCurrencyMode),
                  LocaleNumber(locale, kItemPositiveCurrencyMode));
}

void CQVBaseMoneyParser::InitMoneyFormat(const CMoneyStyle& style)
{
    const QLocale locale;
    const uint32_t mask = style.mask;
    SetDecimalSeparator((mask & CMoneyStyle::kMaskDecimalSep) != 0
                            ? StyleText(style.decimalSep, kSeparatorLength)
                            : LocaleText(locale, kItemMoneyDecimal, kSeparatorLength));
    SetGroupSeparator((mask & CMoneyStyle::kMaskThousandSep) != 0
                          ? StyleText(style.thousandSep, kSeparatorLength)
                          : LocaleText(locale, kItemMoneyThousand, kSeparatorLength));
    const int32_t negative = (mask & CMoneyStyle::kMaskNegativeOrder) != 0
                                 ? style.negativeOrder
                                 : LocaleNumber(locale, kItemNegativeCurrencyMode);
    const int32_t positive = (mask & CMoneyStyle::kMaskPositiveOrder) != 0
                                 ? style.positiveOrder
                                 : LocaleNumber(locale, kItemPositiveCurrencyMode);
    const QString symbol = (mask & CMoneyStyle::kMaskCurrency) != 0
                               ? StyleText(style.currency, CMoneyStyle::kCurrencySize - 1)
                               : LocaleText(locale, kItemCurrency, kSymbolLength);
    SetMoneyForms(QStringLiteral("-"), symbol, negative, positive);
}

// Builds the twelve forms from the symbol and sign, then picks one negative and one positive form
// for Parse.
void CQVBaseMoneyParser::SetMoneyForms(const QString& sign, const QString& symbol,
                                       int32_t negativeMode, int32_t positiveMode)
{
    const QString c = symbol.left(kSymbolLength);
    const QString s = sign.left(kSignLength);
    const QString open = QStringLiteral("(");
    const QString close = QStringLiteral(")");
    const QString space = QStringLiteral(" ");
    using F = SAffixForm;
    // The position of a form is its number, which kNegativeCurrencyForm and kSymbolBefore rely on;
    // a reordering here must be repeated in both. A literal space in an affix is required, while
    // the space mode allows an optional one.
    m_forms = {{
        {open + c, close, F::kSpaceAfterPrefix},    // (Cn)
        {open, c + close, F::kSpaceBeforeSuffix},   // (nC)
        {s + c, QString(), F::kSpaceAfterPrefix},   // SCn
        {s, c, F::kSpaceBeforeSuffix},              // SnC
        {QString(), s + c, F::kNoSpace},            // nSC
        {c + space + s, QString(), F::kNoSpace},    // C Sn
        {QString(), s + space + c, F::kNoSpace},    // nS C
        {c + s, QString(), F::kNoSpace},            // CSn
        {c, s, F::kSpaceAfterPrefix},               // CnS
        {QString(), c + s, F::kSpaceBeforeSuffix},  // nCS
        {QString(), c, F::kSpaceBeforeSuffix},      // nC
        {c, QString(), F::kSpaceAfterPrefix},       // Cn
    }};
    // Mode 12 selects form 5, so "$ -5" is stripped to "5". A mode outside the table falls back to
    // form 0, the parentheses.
    m_negative = negativeMode >= 0 && negativeMode < 16 ? kNegativeCurrencyForm[negativeMode] : 0;
    // Modes 1 and 3 put the symbol after the number; any other mode puts it before.
    m_positive = positiveMode == 1 || positiveMode == 3 ? 0 : 1;
    m_ready = true;
}

// The first form whose affixes fit decides: if the rest is then no number, later forms are not
// tried. Unlike ParseForms, it has no fallback to the bare text, so with the symbol "$" a plain
// "5" is refused.
uint32_t CQVBaseMoneyParser::ParseWith(const QString& text, double& out, const int* forms,
                                       int count)
{
    if (!m_ready) {
        return kParseNotReady;
    }
    for (int k = 0; k < count; ++k) {
        const int form = forms[k];
        QStringView span(text);
        if (!m_forms[static_cast<size_t>(form)].Strip(span)) {
            continue;
        }
        double value = 0;
        uint32_t status = ScanNumber(span, value);
        if (!IsParseSuccess(status)) {
            return status;
        }
        out = form < kFirstPositiveForm ? -value : value;
        if (kSymbolBefore[form]) {
            status |= kParseSymbolFirst;
        }
        return status;
    }
    return kParseNotNumber;
}

uint32_t CQVBaseMoneyParser::Parse(const QString& text, double& out)
{
    // The negative form must come first: for "$-5" the positive form would also fit, take only the
    // "$" and fail on the sign.
    const int forms[] = {m_negative, kFirstPositiveForm + m_positive};
    return ParseWith(text, out, forms, 2);
}

uint32_t CQVBaseMoneyParser::ParseLenient(const QString& text, double& out)
{
    // In ascending order the signed and bracketed forms come before the two that have only a
    // symbol.
    static constexpr int kAllForms[kFormCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    return ParseWith(text, out, kAllForms, kFormCount);
}

// CQVMoneyParser

namespace {
uint32_t CheckMoneyRange(uint32_t status, double value)
{
    // Written as a negated comparison so that NaN is refused as well. The value is looked at only
    // after a success, since a failed parse may not have set it.
    if (IsParseSuccess(status) && !(std::fabs(value) <= kMaxCurrencyMagnitude)) {
        return kParseOutOfRange;
    }
    return status;
}
}  // namespace

void CQVMoneyParser::InitFromLocale(const QLocale& locale)
{
    InitFromLocaleWithSymbol(LocaleText(locale, kItemCurrency, kSymbolLength), locale);
}

uint32_t CQVMoneyParser::Parse(const QString& text, double& out)
{
    // out already holds the parsed value when the range check fails, so only the status tells
    // whether it may be used.
    const uint32_t status = CQVBaseMoneyParser::Parse(text, out);
    return CheckMoneyRange(status, out);
}

uint32_t CQVMoneyParser::ParseLenient(const QString& text, double& out)
{
    const uint32_t status = CQVBaseMoneyParser::ParseLenient(text, out);
    return CheckMoneyRange(status, out);
}

// CQVPercentParser

void CQVPercentParser::InitFromLocale(const QLocale& locale)
{
    SetDecimalSeparator(LocaleText(locale, kItemDecimal, kSeparatorLength));
    SetGroupSeparator(LocaleText(locale, kItemThousand, kSeparatorLength));
    // Percentages reuse the money forms with "%" as the symbol: the currency modes place the sign
    // and the symbol, while the separators are those of plain numbers.
    SetMoneyForms(locale.negativeSign(), QStringLiteral("%"),
                  LocaleNumber(locale, kItemNegativeCurrencyMode),
                  LocaleNumber(locale, kItemPositiveCurrencyMode));
}

void RegisterDefaultAmountParser()
{
    // Static, because its address is handed to the registration and must outlive this call. The
    // default locale is read now; calling again sets up the same object anew.
    static CQVAmountParser parser;
    parser.InitFromLocale(QLocale());
    expression::RegisterAmountParser(&parser);
}

}  // namespace ywx

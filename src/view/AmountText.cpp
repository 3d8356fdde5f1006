/*
 * Converts amounts and money to editable text and back, honouring the separators that a field's
 * style sets. Formatting writes the number with its full count of decimals and lets
 * DropSurplusZeros trim the zeros down to the style's count, so non-zero decimals beyond that
 * count stay visible. Parsing goes the other way: ToUserSymbols rewrites the style's symbols into
 * the user's, and the locale conversion then reads the result. The two parsers write their output
 * only on success, whereas the formatters clear theirs first.
 */
#include "view/AmountText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/XVariant.h"
#include "platform/locale/LocaleNumbers.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

constexpr int kAmountDecimals = 9;
constexpr int kMoneyDecimals = 4;
constexpr double kAmountLimit = 1e15;
constexpr qsizetype kSymbolLength = 4;
constexpr qsizetype kCurrencyLength = 7;

// The scan is bounded by the array size, so an array filled to its last element without a
// terminating zero is still read correctly.
template <size_t N>
QString StyleText(const char16_t (&chars)[N])
{
    size_t length = 0;
    while (length < N && chars[length] != 0) {
        ++length;
    }
    return QString::fromUtf16(chars, static_cast<qsizetype>(length));
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The locale object is asked first; without one, or when it has no answer, Qt's default locale
// decides. The result is cut to four characters.
QString UserDecimal(XLocaleInfo* locale)
{
    QString decimal = locale ? locale->GetLocaleText(kLocaleSDecimal) : QString();
    if (decimal.isEmpty()) {
        decimal = QLocale().decimalPoint();
    }
    return decimal.left(kSymbolLength);
}

struct SEntry {
    QString from;
    QString to;
};

// Points into an SEntry owned by the caller, so the entries must live as long as the list of hits.
struct SHit {
    qsizetype position;
    const SEntry* entry;
};

void CollectHits(const QString& text, const SEntry& entry, std::vector<SHit>& hits)
{
    // An empty symbol would be found at every position, and stepping on by its zero length would
    // never end the loop.
    if (entry.from.isEmpty()) {
        return;
    }
    for (qsizetype at = text.indexOf(entry.from); at >= 0;
         at = text.indexOf(entry.from, at + entry.from.size())) {
        hits.push_back({at, &entry});
    }
}

// The text with the style's symbols turned into the user's: its decimal symbol becomes the
// user's, its grouping symbol and currency go.
QString ToUserSymbols(const QString& text, const QString& decimal, const QString& group,
                      const QString& currency, XLocaleInfo* locale)
{
    const QString userDecimal = UserDecimal(locale);
    // When both decimal symbols agree, the empty entry yields no hits and the symbol is copied
    // through unchanged.
    const SEntry decimalEntry{decimal == userDecimal ? QString() : decimal, userDecimal};
    const SEntry groupEntry{group, QString()};
    const SEntry currencyEntry{currency, QString()};
    std::vector<SHit> hits;
    // With decimal "," and grouping "." and a user decimal of ".", "1.234,5" becomes "1234.5".
    // Hits are gathered on the original text because replacing symbol by symbol could delete a "."
    // that had just been put in as the decimal.
    if (decimal != group) {
        CollectHits(text, decimalEntry, hits);
        CollectHits(text, groupEntry, hits);
        CollectHits(text, currencyEntry, hits);
    } else {
        // One symbol for both: only its last occurrence is the decimal point.
        CollectHits(text, groupEntry, hits);
        if (!hits.empty()) {
            // With "." for both, "1.234.5" becomes "1234,5" for a user decimal of ",". If the
            // user's decimal is "." too, the last hit is taken off the list, which leaves that
            // point in the text.
            if (decimal == userDecimal) {
                hits.pop_back();
            } else {
                hits.back().entry = &decimalEntry;
            }
        }
        CollectHits(text, currencyEntry, hits);
    }
    // Stable, so of two hits at the same position the one collected first wins, ahead of the
    // currency.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SHit& a, const SHit& b) { return a.position < b.position; });
    // One pass from the front; a hit inside one replaced already belongs to it.
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (const SHit& hit : hits) {
        // For "5 kr." with currency "kr." and grouping ".", the currency hit at 2 moves copied to
        // 5, and the grouping hit at 4 is passed over.
        if (hit.position < copied) {
            continue;
        }
        result += QStringView(text).mid(copied, hit.position - copied);
        result += hit.entry->to;
        copied = hit.position + hit.entry->from.size();
    }
    result += QStringView(text).mid(copied);
    return result;
}

// Amount and money styles carry the same separator fields under the same
// mask bits; a field the style leaves unset falls back to the user's own.
template <class Style>
QString DecimalFor(const Style& style, XLocaleInfo* locale)
{
    // A style that sets the field to an empty text gets no decimal symbol at all; the fallback
    // depends on the mask bit alone.
    return (style.mask & Style::kMaskDecimalSep) ? StyleText(style.decimalSep)
                                                 : UserDecimal(locale);
}

template <class Style>
QString GroupFor(const Style& style, const QLocale& user)
{
    return (style.mask & Style::kMaskThousandSep) ? StyleText(style.thousandSep)
                                                  : user.groupSeparator();
}

}  // namespace

QString DropSurplusZeros(const QString& text, int maxDecimals, int minDecimals)
{
    // A negative minimum counts as 0, and one above maxDecimals as maxDecimals, which leaves
    // nothing to drop.
    const int keep = std::clamp(minDecimals, 0, maxDecimals);
    if (text.isEmpty() || keep == maxDecimals) {
        return text;
    }
    qsizetype suffixStart = text.size();
    while (suffixStart > 1 && !IsDigit(text.at(suffixStart - 1))) {
        --suffixStart;
    }
    qsizetype zerosStart = suffixStart;
    // The cap on the count protects zeros before the decimal point: "100.000000000" with 9 and 0
    // stops after nine zeros and gives "100".
    while (zerosStart > 0 && text.at(zerosStart - 1) == QLatin1Char('0') &&
           suffixStart - zerosStart < maxDecimals - keep) {
        --zerosStart;
    }
    qsizetype removeStart = zerosStart;
    // Only possible with a minimum of 0 and a fraction of nothing but zeros; the decimal symbol
    // before it then goes as well, whatever its length.
    if (suffixStart - zerosStart == maxDecimals) {
        while (removeStart > 1 && !IsDigit(text.at(removeStart - 1))) {
            --removeStart;
        }
    }
    return text.left(removeStart) + text.mid(suffixStart);
}

bool FormatAmountText(const XVariant& value, const CAmountStyle& style, QString& out,
                      XLocaleInfo* locale)
{
    out.clear();
    if (value.Kind() != kVarNumber || !locale) {
        return true;
    }
    const double number = value.GetDouble();
    // Infinities and NaN end here too, while a magnitude of exactly 1e15 is still formatted.
    if (!std::isfinite(number) || std::fabs(number) > kAmountLimit) {
        out = QStringLiteral("#Overflow");
        return true;
    }
    // Works on a copy, so the caller's style keeps its own settings. Trailing zeros are kept
    // because DropSurplusZeros needs all nine decimals written.
    CAmountStyle full(style);
    full.numDigits = kAmountDecimals;
    full.mask |= CAmountStyle::kMaskNumDigits;
    full.trailingZeros = CAmountStyle::kTrailingZerosKeep;
    full.leadingZero = 0;
    locale->FormatAmount(out, number, &full);
    // A style without a decimal count gets two: 1.5 is written with nine decimals and trimmed to
    // 1.50, while 1.125 keeps its three.
    const int decimals = (style.mask & CAmountStyle::kMaskNumDigits) ? style.numDigits : 2;
    out = DropSurplusZeros(out, kAmountDecimals, decimals);
    return true;
}

bool FormatMoneyText(const XVariant& value, const CMoneyStyle& style, QString& out,
                     XLocaleInfo* locale)
{
    out.clear();
    // The kind is tested first, so GetAmount is called only on a value that holds money.
    if (value.Kind() != kVarAmount || value.GetAmount() == kInvalidMoney || !locale) {
        return true;
    }
    CMoneyStyle full(style);
    full.mask &= CMoneyStyle::kAllFieldsMask;
    full.numDigits = kMoneyDecimals;
    full.mask |= CMoneyStyle::kMaskNumDigits;
    full.trailingZeros = CAmountStyle::kTrailingZerosKeep;
    locale->FormatMoney(out, value.GetAmount(), &full);
    const int decimals = (style.mask & CMoneyStyle::kMaskNumDigits) ? style.numDigits : 2;
    out = DropSurplusZeros(out, kMoneyDecimals, decimals);
    return true;
}

bool ParseAmountText(const QString& text, const CAmountStyle& style, double& out,
                     XLocaleInfo* locale)
{
    const QLocale user;
    const QString decimal = DecimalFor(style, locale);
    const QString group = GroupFor(style, user);
    // An amount has no currency to remove, and the empty text passed for it produces no hits.
    const QString plain = ToUserSymbols(text, decimal, group, QString(), locale);
    double value = 0;
    // The conversion reads by the user's locale, which is why the style's symbols had to be
    // exchanged beforehand.
    if (qvplatform::VarR8FromStr(plain, user, value) != qvplatform::kConversionOk) {
        return false;
    }
    out = value;
    return true;
}

bool ParseMoneyText(const QString& text, const CMoneyStyle& style, int64_t& out,
                    XLocaleInfo* locale)
{
    const QLocale user;
    const QString decimal = DecimalFor(style, locale);
    const QString group = GroupFor(style, user);
    // Without a currency in the style nothing is stripped, and any symbol in the text is left for
    // the conversion to judge.
    const QString currency = (style.mask & CMoneyStyle::kMaskCurrency)
                                 ? StyleText(style.currency).left(kCurrencyLength)
                                 : QString();
    const QString plain = ToUserSymbols(text, decimal, group, currency, locale);
    int64_t value = 0;
    // Too large for money is no value: the text stays as the user typed it.
    if (qvplatform::VarCyFromStr(plain, user, value) != qvplatform::kConversionOk) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace ywx

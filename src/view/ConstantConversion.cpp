/*
 * Turns a constant of one kind into text, a number or a date by way of text: the source is first
 * formatted with the locale, then that text is parsed as the target kind. The field kind helps
 * decide whether the date or the amount reading comes first. Numbers and dates are held one apart,
 * so a date text on day 45000 reads as number 44999, and amount 44999 reads as date 45000.
 */
#include "view/ConstantConversion.h"

#include <QString>
#include <cmath>
#include <optional>

#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// The zero date is day 0; an amount n read as a date is day n + 1.
constexpr double kAmountDateOffset = 1.0;
constexpr double kDateNumberOffset = 1.0;
// More non-digits than this make a text look like a date.
constexpr int kDateLikeNonDigits = 1;

QString ToText(XLocaleInfo& locale, const XVariant& value)
{
    QString text;
    switch (value.Kind()) {
        case kVarText:
            return value.Text();
        case kVarNumber:
            locale.FormatAmount(text, value.GetDouble(), nullptr);
            return text;
        case kVarDate:
            locale.FormatDate(text, value.GetDouble(), QString());
            return text;
        default:
            return QString();
    }
}

int CountNonDigits(const QString& text)
{
    int count = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) {
            ++count;
        }
    }
    return count;
}

std::optional<double> ParseDateDays(XLocaleInfo& locale, const QString& text)
{
    double date = 0.0;
    if (!locale.ParseDate(text, date) || !std::isfinite(date)) {
        return std::nullopt;
    }
    return std::trunc(date);
}

std::optional<double> ParseAmount(XLocaleInfo& locale, const QString& text)
{
    double amount = 0.0;
    if (!locale.ParseAmount(text, amount, nullptr) || !std::isfinite(amount)) {
        return std::nullopt;
    }
    return amount;
}

std::optional<double> ToNumber(XLocaleInfo& locale, const QString& text, int fieldKind)
{
    // One non-digit does not make a date: "1.5" is read as an amount first, while "1/2/2020" has
    // two and is tried as a date. "1,234.5" has two as well, so it is read as an amount only after
    // the date parse fails.
    const bool dateLike = fieldKind == kVarDate || CountNonDigits(text) > kDateLikeNonDigits;
    if (dateLike) {
        if (const auto days = ParseDateDays(locale, text)) {
            return *days - kDateNumberOffset;
        }
    }
    if (const auto amount = ParseAmount(locale, text)) {
        return amount;
    }
    if (fieldKind != kVarDate && !dateLike) {
        if (const auto days = ParseDateDays(locale, text)) {
            return *days - kDateNumberOffset;
        }
    }
    return std::nullopt;
}

std::optional<double> ToDate(XLocaleInfo& locale, const QString& text, int fieldKind)
{
    if (fieldKind == kVarText || fieldKind == kVarDate) {
        double date = 0.0;
        if (locale.ParseDate(text, date) && std::isfinite(date)) {
            return date;
        }
    }
    if (const auto amount = ParseAmount(locale, text)) {
        // The fraction is cut after the shift: 10.6 becomes 11.6 and then day 11. A text parsed
        // directly as a date keeps whatever fraction the parser gives.
        return std::trunc(*amount + kAmountDateOffset);
    }
    if (fieldKind == kVarNumber) {
        double date = 0.0;
        if (locale.ParseDate(text, date) && std::isfinite(date)) {
            return date;
        }
    }
    return std::nullopt;
}

}  // namespace

bool ConvertConstantValue(XLocaleInfo& locale, XVariant& value, int targetKind, int fieldKind)
{
    if (value.Kind() == targetKind) {
        return true;
    }
    std::optional<double> result;
    switch (targetKind) {
        case kVarText:
            // The text is built from the old value before SetString replaces it. This branch
            // succeeds for every source kind, if need be with an empty text.
            value.SetString(ToText(locale, value));
            return true;
        case kVarNumber:
            result = ToNumber(locale, ToText(locale, value), fieldKind);
            break;
        case kVarDate:
            result = ToDate(locale, ToText(locale, value), fieldKind);
            break;
        default:
            break;
    }
    if (!result) {
        value.Clear();
        return false;
    }
    value.SetTypedDouble(*result, static_cast<EVariantKind>(targetKind));
    return true;
}

}  // namespace ywx

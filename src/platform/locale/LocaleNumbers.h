#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace qvplatform {

// A number format as the Windows number formatting describes one: decimals, a leading zero
// before the separator, the grouping (0 none, 1 to 9 groups of that size, 32 a group of three
// and then groups of two), the two separators and the negative order (0 "(1.1)", 1 "-1.1",
// 2 "- 1.1", 3 "1.1-", 4 "1.1 -").
struct SNumberFormat {
    int digits = 2;
    bool leadingZero = true;
    int grouping = 3;
    QString decimalSep = QStringLiteral(".");
    QString thousandSep = QStringLiteral(",");
    int negativeOrder = 1;
};

// A currency format: the number format with the negative order one of the sixteen currency
// orders, the positive order (0 "$1.1", 1 "1.1$", 2 "$ 1.1", 3 "1.1 $") and the symbol.
struct SCurrencyFormat : SNumberFormat {
    int positiveOrder = 0;
    QString symbol = QStringLiteral("$");
};

// The locale's own formats.
SNumberFormat DefaultNumberFormat(const QLocale& locale);
SCurrencyFormat DefaultCurrencyFormat(const QLocale& locale);

// A plain number text ("-1234.5678", as printf's "%f" writes it) in a format, rounded half away
// from zero to its decimals. Nothing when the text is no such number or a field of the format
// is out of its range (more than 9 decimals, an unknown grouping or order, an empty decimal
// separator).
std::optional<QString> FormatNumberString(const QString& number, const SNumberFormat& format);
std::optional<QString> FormatCurrencyString(const QString& number, const SCurrencyFormat& format);

// Results of the text-to-value conversions below.
enum EConversionResult : int {
    kConversionOk = 0,
    kConversionMismatch = 1,  // the text is no value of the kind
    kConversionOverflow = 2,  // the value does not fit
};

// A number typed in the locale's way: blanks around it, a leading or trailing sign or
// parentheses, the locale's group separators between digits, its decimal separator, an
// exponent, and the locale's currency symbol before or after it.
EConversionResult VarR8FromStr(const QString& text, const QLocale& locale, double& out);
// The same as money, a count of ten-thousandths rounded half to even; beyond the 64-bit count
// is an overflow, never a wrap.
EConversionResult VarCyFromStr(const QString& text, const QLocale& locale, int64_t& out);
// A double as money, rounded half to even to ten-thousandths; an overflow beyond the 64-bit
// count and a value that is not finite fail.
EConversionResult VarCyFromR8(double value, int64_t& out);
// A date typed in the locale's way (numbers in the locale's day-month-year order, month names,
// ISO form), as days since 1899-12-30. A time alone gives 0. With dateOnly the time of day is
// dropped. Two-digit years fall in the hundred years that end with twoDigitYearMax.
EConversionResult VarDateFromStr(const QString& text, const QLocale& locale, bool dateOnly,
                                 double& out, int twoDigitYearMax = 2029);

}  // namespace qvplatform

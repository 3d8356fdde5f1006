/*
 * Answers Windows locale queries from a QLocale and converts money counts and dates into the forms
 * the model uses. LocaleString is the centre: some items come straight from QLocale, some are
 * fixed, and the orders are derived. For an order it formats a sample amount, reduces the text to
 * a shape and looks up that shape's place in a pattern table. For dates and times it inspects Qt's
 * format strings instead. No state is kept between calls, so a result depends only on the locale
 * and the item passed in.
 */
#include "platform/locale/SystemLocale.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

namespace qvplatform {

namespace {
// Windows locale query numbers; the same values as the model's locale items.
enum : int {
    kSList = 0x0C,
    kIMeasure = 0x0D,
    kSDecimal = 0x0E,
    kSThousand = 0x0F,
    kSGrouping = 0x10,
    kIDigits = 0x11,
    kILZero = 0x12,
    kSCurrency = 0x14,
    kSMonDecimalSep = 0x16,
    kSMonThousandSep = 0x17,
    kSMonGrouping = 0x18,
    kICurrDigits = 0x19,
    kICurrency = 0x1B,
    kINegCurr = 0x1C,
    kSDate = 0x1D,
    kSTime = 0x1E,
    kSShortDate = 0x1F,
    kSLongDate = 0x20,
    kIDate = 0x21,
    kITime = 0x23,
    kITLZero = 0x25,
    kS1159 = 0x28,
    kS2359 = 0x29,
    kSTimeFormat = 0x1003,
    kITimeMarkPosn = 0x1005,
    kINegNumber = 0x1010,
};

// The first character between two fields of a format, such as the "/" of "dd/MM/yyyy".
QString FieldSeparator(const QString& format, const char* fieldLetters, const char* fallback)
{
    const QLatin1String letters(fieldLetters);
    // A literal in front of the first field is no separator, so nothing counts until a field
    // letter was seen. Quotes and blanks are passed over: "yyyy-MM-dd" gives "-", and a format
    // with only blanks between its fields gives the fallback.
    bool seenField = false;
    for (const QChar c : format) {
        if (letters.contains(c)) {
            seenField = true;
        } else if (seenField && c != QLatin1Char('\'') && !c.isSpace()) {
            return QString(c);
        }
    }
    return QLatin1String(fallback);
}

// Qt's time format in the Windows picture form: "AP" markers become "tt", zones are dropped.
QString WindowsTimeFormat(const QLocale& locale)
{
    QString f = locale.timeFormat(QLocale::LongFormat);
    // The zone letters must go before the markers are rewritten, or this would also delete the
    // "tt" made below. "h:mm:ss AP t" becomes "h:mm:ss AP ", then "h:mm:ss tt " and, trimmed,
    // "h:mm:ss tt".
    f.remove(QLatin1Char('t'));
    f.replace(QStringLiteral("AP"), QStringLiteral("tt"), Qt::CaseInsensitive);
    // A marker written as a single "a" or "A" is replaced too; the look-arounds leave alone a
    // letter that touches a "t".
    f.replace(QRegularExpression(QStringLiteral("(?<!t)[Aa](?!t)")), QStringLiteral("tt"));
    return f.trimmed();
}

// Windows short-date order: 0 month-day-year, 1 day-month-year, 2 year-month-day.
QString DateOrder(const QLocale& locale)
{
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(QLatin1Char('d'));
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    const qsizetype y = f.indexOf(QLatin1Char('y'));
    // Positions decide the order: "yyyy-MM-dd" has y at 0, M at 5 and d at 8 and gives "2",
    // "dd/MM/yyyy" gives "1", and "M/d/yy" falls through to "0". A field that is absent has
    // position -1, which the >= 0 tests keep from passing as the first one.
    if (y >= 0 && y < m && y < d) {
        return QStringLiteral("2");
    }
    if (d >= 0 && d < m) {
        return QStringLiteral("1");
    }
    return QStringLiteral("0");
}
// The shape of a formatted amount: the currency symbol becomes '$', the number 'N', any kind
// of space ' ', so that it can be matched against the Windows pattern tables.
QString AmountShape(const QLocale& locale, const QString& formatted, const QString& number)
{
    QString shape = formatted;
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    if (!symbol.isEmpty()) {
        // The whole symbol collapses to one '$', however many characters it has, so "1,5 €" ends
        // as "N $".
        shape.replace(symbol, QStringLiteral("$"));
    }
    shape.replace(number, QStringLiteral("N"));
    shape.replace(locale.negativeSign(), QStringLiteral("-"));
    // Blanks are unified last, after symbol, number and sign were matched in the locale's own
    // characters. A no-break space before the symbol then compares equal to the plain one in the
    // tables.
    for (QChar& c : shape) {
        if (c.isSpace()) {
            c = QLatin1Char(' ');
        }
    }
    return shape;
}

// The index of shape in patterns as text, else the fallback.
QString PatternIndex(const QString& shape, std::initializer_list<const char*> patterns,
                     const char* fallback)
{
    // The position in the list is the answer, so the order of a table must stay the Windows
    // numbering. In the table for kICurrency the shape "N $" is the fourth entry and gives "3".
    int index = 0;
    for (const char* pattern : patterns) {
        if (shape == QLatin1String(pattern)) {
            return QString::number(index);
        }
        ++index;
    }
    return QLatin1String(fallback);
}
}  // namespace

QString LocaleString(const QLocale& locale, int item)
{
    switch (item) {
        case kIMeasure:
            // Both the US and the UK imperial systems answer "1".
            return locale.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0")
                                                                       : QStringLiteral("1");
        case kSDecimal:
        case kSMonDecimalSep:
            return locale.decimalPoint();
        case kSThousand:
        case kSMonThousandSep:
            return locale.groupSeparator();
        case kSGrouping:
        case kSMonGrouping:
            // This answer, the two decimals and the leading zero below are the same for each
            // locale; QLocale is not asked.
            return QStringLiteral("3;0");
        case kIDigits:
        case kICurrDigits:
            return QStringLiteral("2");
        case kILZero:
            return QStringLiteral("1");
        case kSCurrency:
            return locale.currencySymbol(QLocale::CurrencySymbol);
        case kICurrency: {
            // The number and the amount are both written with one decimal so that the number's
            // text occurs unchanged in the amount. With two decimals in the amount, replacing
            // "1.5" in "$1.50" would leave "$N0", which matches no pattern.
            const QString number = locale.toString(1.5, 'f', 1);
            return PatternIndex(AmountShape(locale, locale.toCurrencyString(1.5, QString(), 1),
                                            number),
                                {"$N", "N$", "$ N", "N $"}, "0");
        }
        case kINegCurr: {
            // The number is formatted without its sign, so the sign or the parentheses stay in the
            // shape and show their place. "-$N" gives "1", "-N $" gives "8" and "(N $)" gives
            // "15".
            const QString number = locale.toString(1.5, 'f', 1);
            return PatternIndex(AmountShape(locale, locale.toCurrencyString(-1.5, QString(), 1),
                                            number),
                                {"($N)", "-$N", "$-N", "$N-", "(N$)", "-N$", "N-$", "N$-", "-N $",
                                 "-$ N", "N $-", "$ N-", "$ -N", "N- $", "($ N)", "(N $)"},
                                "1");
        }
        case kINegNumber: {
            const QString number = locale.toString(1.5, 'f', 1);
            return PatternIndex(AmountShape(locale, locale.toString(-1.5, 'f', 1), number),
                                {"(N)", "-N", "- N", "N-", "N -"}, "1");
        }
        case kSShortDate:
            return locale.dateFormat(QLocale::ShortFormat);
        case kSLongDate:
            return locale.dateFormat(QLocale::LongFormat);
        case kIDate:
            return DateOrder(locale);
        case kSList:
            // Where the comma is the decimal point, a list needs another separator to keep "1,5"
            // one item.
            return locale.decimalPoint() == QLatin1String(",") ? QStringLiteral(";")
                                                               : QStringLiteral(",");
        case kSDate:
            return FieldSeparator(locale.dateFormat(QLocale::ShortFormat), "dMy", "/");
        case kSTime:
            return FieldSeparator(locale.timeFormat(QLocale::ShortFormat), "hHms", ":");
        case kSTimeFormat:
            return WindowsTimeFormat(locale);
        case kITime:
            return locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('H'))
                       ? QStringLiteral("1")
                       : QStringLiteral("0");
        case kITLZero: {
            const QString f = locale.timeFormat(QLocale::ShortFormat);
            return f.contains(QLatin1String("hh")) || f.contains(QLatin1String("HH"))
                       ? QStringLiteral("1")
                       : QStringLiteral("0");
        }
        case kS1159:
            return locale.amText();
        case kS2359:
            return locale.pmText();
        // The marker stands in front only if it is found before the first hour letter: "tt
        // h:mm:ss" gives "1", "h:mm:ss tt" gives "0", and so does a format without a marker.
        case kITimeMarkPosn: {
            const QString f = WindowsTimeFormat(locale);
            const qsizetype mark = f.indexOf(QLatin1String("tt"));
            const qsizetype hour = f.indexOf(QRegularExpression(QStringLiteral("[hH]")));
            return mark >= 0 && hour >= 0 && mark < hour ? QStringLiteral("1")
                                                         : QStringLiteral("0");
        }
        default:
            return QString();
    }
}

QString SystemLocaleString(int item)
{
    return LocaleString(QLocale::system(), item);
}

QString FormatCurrencyCount(const QLocale& locale, int64_t count)
{
    // The marker is tested before the division, which would turn it into an ordinary large
    // negative amount.
    if (count == std::numeric_limits<int64_t>::min()) {
        return QStringLiteral("#Overflow");
    }
    constexpr double kUnitsPerCurrency = 10000.0;
    // A count of 12345 is the amount 1.2345; how many decimals are shown is left to QLocale.
    return locale.toCurrencyString(static_cast<double>(count) / kUnitsPerCurrency);
}

double ToOleDate(const QDateTime& when)
{
    static const QDate kEpoch(1899, 12, 30);
    // Date and time of day are measured apart and joined below: 1899-12-31 12:00 is 1 + 0.5 = 1.5,
    // while 1899-12-29 06:00 is -1 - 0.25 = -1.25. An invalid date and time gives 0, as Qt answers
    // 0 for both distances.
    const double days = static_cast<double>(kEpoch.daysTo(when.date()));
    const double seconds = static_cast<double>(QTime(0, 0).secsTo(when.time()));
    // Negative OLE dates count days backwards but the time of day forwards.
    return days >= 0 ? days + seconds / 86400.0 : days - seconds / 86400.0;
}

double CurrentOleDate()
{
    // This is local wall-clock time, not UTC.
    return ToOleDate(QDateTime::currentDateTime());
}

}  // namespace qvplatform

/*
 * Holds a snapshot of the system's number, date, time and currency formats, along with number
 * formatting helpers. Reload fills the snapshot from the system locale, and Serialize moves it to
 * or from an archive field by field. GetRegSettings gives the shared snapshot, from which
 * ConvertDecimalPoint takes its separator. ReadIntlSetting works apart from the snapshot: it asks
 * the locale by setting name and falls back on a built-in table.
 */
#include "util/RegSettings.h"

#include <QLocale>
#include <cmath>
#include <cstdio>

#include "platform/locale/SystemLocale.h"
#include "util/Archive.h"

namespace ywx {

namespace {

// Ties a setting name to its locale query and its default; a null fallback reads as empty text.
struct SIntlItem {
    const char* name;
    int item;  // the locale query number; 0 when the locale has none
    const char* fallback;
};

// The built-in defaults, and the locale query that answers each name.
constexpr SIntlItem kIntlItems[] = {
    {"sDecimal", 0x0E, "."},
    {"sThousand", 0x0F, ","},
    {"iDigits", 0x11, "2"},
    {"iLZero", 0x12, "1"},
    {"sCurrency", 0x14, "$"},
    {"iCurrDigits", 0x19, "2"},
    {"iCurrency", 0x1B, "1"},
    {"iNegCurr", 0x1C, "5"},
    {"sDate", 0x1D, "-"},
    {"sTime", 0x1E, ":"},
    {"sShortDate", 0x1F, "dd-MM-yy"},
    {"sLongDate", 0x20, "dd MMMM, yyyy"},
    {"iDate", 0x21, "1"},
    {"iTime", 0x23, "1"},
    {"iTLZero", 0x25, "1"},
    {"s1159", 0x28, "AM"},
    {"s2359", 0x29, "PM"},
    {"sTimeFormat", 0x1003, "HH:mm:ss"},
    {"iTimePrefix", 0x1005, "0"},
    {"sMonDecimalSep", 0x16, ","},
    {"sMonThousandSep", 0x17, "\u00A0"},
    {"sList", 0x0C, ","},
    {"iMeasure", 0x0D, nullptr},
};

const SIntlItem* FindItem(const QString& name)
{
    for (const SIntlItem& item : kIntlItems) {
        // Names match exactly, letter case counting, so "sdecimal" finds nothing.
        if (name == QLatin1String(item.name)) {
            return &item;
        }
    }
    return nullptr;
}

QString Item(const QLocale& locale, int item, qsizetype capacity)
{
    return qvplatform::LocaleString(locale, item).left(capacity);
}

// Only the first two characters are parsed, so "123" would give 12; text that does not start with
// a number gives 0.
int32_t Number(const QLocale& locale, int item)
{
    return static_cast<int32_t>(
        std::strtol(Item(locale, item, 2).toLatin1().constData(), nullptr, 10));
}

}  // namespace

QString GetIntlDefault(const QString& name)
{
    const SIntlItem* item = FindItem(name);
    // The defaults are decoded as UTF-8 because one of them, the non-breaking space, is not ASCII.
    // An unknown name and a name without a default both give empty text.
    return item != nullptr && item->fallback != nullptr ? QString::fromUtf8(item->fallback)
                                                        : QString();
}

QString ReadIntlSetting(const QString& name)
{
    const SIntlItem* item = FindItem(name);
    if (item != nullptr && item->item != 0) {
        const QString text = qvplatform::SystemLocaleString(item->item);
        // An empty answer from the locale counts as no answer, so the built-in default takes its
        // place.
        if (!text.isEmpty()) {
            return text;
        }
    }
    return GetIntlDefault(name);
}

CRegSettings::CRegSettings()
{
    Reload();
}

// Reads all fields from one locale object, so they belong together. The built-in defaults are not
// used here: where the locale gives nothing, a text stays empty and a number becomes 0. The last
// argument of Item is the greatest length kept.
void CRegSettings::Reload()
{
    const QLocale locale = QLocale::system();
    decimalSeparator = Item(locale, 0x0E, 3);
    thousandSeparator = Item(locale, 0x0F, 3);
    digits = Number(locale, 0x11);
    leadingZero = Number(locale, 0x12);
    currencySymbol = Item(locale, 0x14, 5);
    currencyDigits = Number(locale, 0x19);
    currencyMode = Number(locale, 0x1B);
    negativeCurrencyMode = Number(locale, 0x1C);
    dateSeparator = Item(locale, 0x1D, 3);
    timeSeparator = Item(locale, 0x1E, 3);
    shortDateFormat = Item(locale, 0x1F, 79);
    longDateFormat = Item(locale, 0x20, 79);
    dateOrder = Number(locale, 0x21);
    timeFormat = Number(locale, 0x23);
    timeLeadingZero = Number(locale, 0x25);
    amDesignator = Item(locale, 0x28, 8);
    pmDesignator = Item(locale, 0x29, 8);
    timeFormatPicture = Item(locale, 0x1003, 79);
    designatorPosition = Number(locale, 0x1005);
    moneyDecimalSeparator = Item(locale, 0x16, 3);
    moneyThousandSeparator = Item(locale, 0x17, 3);
    listSeparator = Item(locale, 0x0C, 3);
}

// Compares field by field, so a new field has to be added here as well as in Reload and Serialize.
bool CRegSettings::Equals(const CRegSettings& o) const
{
    return decimalSeparator == o.decimalSeparator && thousandSeparator == o.thousandSeparator &&
           digits == o.digits && leadingZero == o.leadingZero &&
           currencySymbol == o.currencySymbol && currencyDigits == o.currencyDigits &&
           currencyMode == o.currencyMode && negativeCurrencyMode == o.negativeCurrencyMode &&
           dateSeparator == o.dateSeparator && timeSeparator == o.timeSeparator &&
           shortDateFormat == o.shortDateFormat && longDateFormat == o.longDateFormat &&
           dateOrder == o.dateOrder && timeFormat == o.timeFormat &&
           timeLeadingZero == o.timeLeadingZero && amDesignator == o.amDesignator &&
           pmDesignator == o.pmDesignator && timeFormatPicture == o.timeFormatPicture &&
           designatorPosition == o.designatorPosition &&
           moneyDecimalSeparator == o.moneyDecimalSeparator &&
           moneyThousandSeparator == o.moneyThousandSeparator && listSeparator == o.listSeparator;
}

// One list of calls serves both directions, which keeps writing and reading in the same order.
// That order is the stored layout: moving or inserting a field makes existing archives read
// wrongly.
bool CRegSettings::Serialize(CArchive& ar)
{
    const auto text = [&](QString& s) {
        if (ar.IsStoring()) {
            ar.WriteString(s);
        } else {
            s = ar.ReadString();
        }
    };
    const auto number = [&](int32_t& n) {
        if (ar.IsStoring()) {
            ar.WriteInt32(n);
        } else {
            n = ar.ReadInt32();
        }
    };
    // Read into a copy so that a short archive leaves this snapshot as it was.
    CRegSettings& target = *this;
    CRegSettings loaded(target);
    // Storing works on this object directly; loading fills the copy, which replaces this object
    // only after the failure check.
    CRegSettings& m = ar.IsStoring() ? target : loaded;
    text(m.decimalSeparator);
    text(m.thousandSeparator);
    number(m.digits);
    number(m.leadingZero);
    text(m.currencySymbol);
    number(m.currencyDigits);
    number(m.currencyMode);
    number(m.negativeCurrencyMode);
    text(m.dateSeparator);
    text(m.timeSeparator);
    text(m.shortDateFormat);
    text(m.longDateFormat);
    number(m.dateOrder);
    number(m.timeFormat);
    number(m.timeLeadingZero);
    text(m.amDesignator);
    text(m.pmDesignator);
    text(m.timeFormatPicture);
    number(m.designatorPosition);
    text(m.moneyDecimalSeparator);
    text(m.moneyThousandSeparator);
    text(m.listSeparator);
    // One check after the last field is enough, since nothing read so far has reached this object.
    if (ar.Failed()) {
        return false;
    }
    if (ar.IsLoading()) {
        target.CopyFrom(loaded);
    }
    return true;
}

void CRegSettings::WriteObject(CArchive& ar)
{
    // The class name and schema go ahead of the fields, because ReadObject checks them before it
    // reads any.
    ar.WriteClass(kClassName, kSchema);
    Serialize(ar);
}

std::unique_ptr<CRegSettings> CRegSettings::ReadObject(CArchive& ar)
{
    if (!ar.ReadClass(kClassName, kSchema)) {
        return nullptr;
    }
    // The constructor fills the new object from the system locale first; a successful Serialize
    // then replaces those values. A wrong header or a short archive gives null.
    auto settings = std::make_unique<CRegSettings>();
    if (!settings->Serialize(ar)) {
        return nullptr;
    }
    return settings;
}

CRSSingleton& GetRegSettings()
{
    // Built on the first call and shared by all callers, so a change made through the reference
    // also affects ConvertDecimalPoint.
    static CRSSingleton settings;
    return settings;
}

int ConvertDecimalPoint(QString& text, bool toLocale)
{
    const QString separator = GetRegSettings().decimalSeparator;
    if (separator.isEmpty()) {
        return -1;
    }
    // Only the first character of the separator counts. One character replaces another, so the
    // length stays the same and the returned index is valid in the new text: with a comma as
    // separator, "3.14" becomes "3,14" and the result is 1.
    const QChar from = toLocale ? QLatin1Char('.') : separator.front();
    const QChar to = toLocale ? separator.front() : QLatin1Char('.');
    const qsizetype at = text.lastIndexOf(from);
    if (at < 0) {
        return -1;
    }
    text[at] = to;
    return static_cast<int>(at);
}

int CountIntegerDigits(double value)
{
    double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude)) {
        return 0;
    }
    int count = 0;
    // Divides until the value drops below 1: 123.4 goes to 12.34, 1.234 and 0.1234, which counts
    // 3. A value such as 0.5 counts 0, although it prints with a leading zero.
    while (magnitude >= 1.0) {
        magnitude /= 10.0;
        ++count;
    }
    return count;
}

void TrimTrailingZeros(QString& text)
{
    // Without this test the zeros of a whole number would go too, and "100" would become "1".
    if (!text.contains(QLatin1Char('.'))) {
        return;
    }
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
}

// Prints with at most maxDigits digits in total, where 0 or less means no limit. The fraction is
// shortened before printing so that the last digit is rounded: 123.456 with 3 decimals and 5
// digits has 3 integer digits, leaving 2 decimals and "123.46".
QString FormatFixed(double value, int decimals, int maxDigits)
{
    // More fraction digits than a double holds only print noise.
    decimals = std::clamp(decimals, 0, 20);
    const bool limited = maxDigits > 0;
    if (limited) {
        const int integerDigits = CountIntegerDigits(value);
        if (maxDigits < decimals + integerDigits) {
            decimals = std::max(maxDigits - integerDigits, 0);
        }
    }
    // The largest double has 309 integer digits; with a sign, a point, 20 decimals and the final
    // null it still fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    QString text = QString::fromLatin1(buffer);
    TrimTrailingZeros(text);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // The printed text is counted again because a leading zero takes a digit that
    // CountIntegerDigits left out. With 3 decimals and 3 digits, 0.125 prints as "0.125", which
    // has 4 digits, and is cut without rounding to "0.12".
    if (limited && dot >= 0) {
        const qsizetype integerDigits = text.startsWith(QLatin1Char('-')) ? dot - 1 : dot;
        const qsizetype fractionDigits = text.size() - dot - 1;
        // No room is left for a fraction, so the point goes as well: 0.5 with 1 decimal and 1
        // digit gives "0".
        if (integerDigits >= maxDigits) {
            text.truncate(dot);
        } else if (integerDigits + fractionDigits > maxDigits) {
            text.truncate(dot + 1 + (maxDigits - integerDigits));
        }
    }
    return text;
}

}  // namespace ywx

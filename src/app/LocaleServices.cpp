/*
 * Formats and parses numbers, money, dates, person names and link targets for one locale, and
 * passes report packing and box layout conversion on to free functions. Number formatting copies
 * the locale's default format, lays the style fields named by the style's mask over it, and falls
 * back to the defaults when the platform formatter gives no text. Parsing without a style, or
 * after a style's own parser fails, tries an ordered list of parsers built at first use. The rich
 * text start count belongs to the process rather than to one object, so calls of StartServices and
 * EndServices must pair up.
 */
#include "app/LocaleServices.h"

#include <QDate>
#include <QMutex>
#include <QUrl>
#include <array>
#include <cmath>
#include <optional>

#include "app/BoxLayoutConversion.h"
#include "app/PersonNames.h"
#include "core/CProject.h"
#include "platform/locale/LocaleNumbers.h"
#include "platform/locale/SystemLocale.h"
#include "reports/PackedReports.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "text/DateTimeFormatTable.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/NumberParsers.h"
#include "util/PathUtils.h"

namespace ywx {

namespace {

const QString kOverflowText = QStringLiteral("#Overflow");
// The limit itself still formats. FormatAmount turns larger magnitudes, infinities and NaN into
// the overflow text.
constexpr double kAmountLimit = 1e15;

// The ids the project keeps host options under, with their indexes (-1: the one object).
constexpr std::array<SOptionKey, CLocaleServices::kIdTableCount> kIdTable = {{
    {1204, 0},  {1204, 1},  {1204, 2},  {1204, 3},  {1204, 4},  {1204, 5},  {1204, 6},  {1204, 7},
    {1204, 8},  {1204, 9},  {1204, 10}, {1204, 11}, {1156, -1}, {1175, -1}, {1217, -1}, {1017, -1},
    {1016, -1}, {1135, -1}, {1230, -1}, {1242, -1}, {1222, -1}, {1215, -1}, {1146, -1}, {1211, -1},
    {1153, -1}, {1218, -1}, {1162, -1}, {1158, -1}, {1167, -1}, {1225, -1}, {1226, -1}, {1227, -1},
    {1228, -1}, {1159, -1}, {1231, -1}, {1154, -1}, {1171, -1}, {1213, -1}, {1262, -1}, {1274, -1},
}};

// The process's shared services: how many starts are open, and what failed to start.
struct SSharedServices {
    // Guards count and failures; StartServices and EndServices hold it across the rich text
    // startup and shutdown, so a second thread can't see a count whose work isn't done yet.
    QMutex lock;
    int count = 0;
    // Written when count goes from 0 to 1; later starts answer from it without trying again.
    uint32_t failures = 0;
};
constexpr uint32_t kRichTextFailed = 0x2;

SSharedServices& SharedServices()
{
    // A function-local static is built once, at the first call, even when several threads arrive
    // together.
    static SSharedServices services;
    return services;
}

// A separator or symbol of a style record: up to its terminator, never past its size.
template <size_t N>
QString StyleText(const char16_t (&chars)[N])
{
    // A record that fills its array without a terminator gives N characters; the bound in the loop
    // is what stops the read there.
    size_t length = 0;
    while (length < N && chars[length] != 0) {
        ++length;
    }
    return QString::fromUtf16(chars, static_cast<qsizetype>(length));
}

// Cuts the text to N - 1 units so that the terminator has room. Units after the terminator keep
// their old content, which StyleText doesn't read. An empty text leaves just the terminator.
template <size_t N>
void SetStyleText(char16_t (&chars)[N], const QString& text)
{
    const auto length = std::min<size_t>(N - 1, static_cast<size_t>(text.size()));
    for (size_t i = 0; i < length; ++i) {
        chars[i] = text.at(static_cast<qsizetype>(i)).unicode();
    }
    chars[length] = 0;
}

// The number formatting fields of a style: those its mask gives, the rest the locale's.
template <typename Style>
void ApplyNumberFields(const Style& style, int16_t leadingZeroField, qvplatform::SNumberFormat& f)
{
    // A field whose mask bit is clear may hold anything, so it isn't read into the format. The
    // money path passes its currency format here too, as it extends the number format, and adds
    // its own two fields afterwards.
    const uint32_t mask = style.mask;
    if (mask & Style::kMaskNumDigits) {
        f.digits = style.numDigits;
    }
    if (mask & Style::kMaskLeadingZero) {
        // The field works as a count: 0 asks for the usual single zero before the separator, other
        // values switch it off. FormatAmount then pads positive counts itself with PadIntegerPart.
        f.leadingZero = leadingZeroField == 0;
    }
    if (mask & Style::kMaskGrouping) {
        f.grouping = style.grouping;
    }
    if (mask & Style::kMaskDecimalSep) {
        f.decimalSep = StyleText(style.decimalSep);
    }
    if (mask & Style::kMaskThousandSep) {
        f.thousandSep = StyleText(style.thousandSep);
    }
    if (mask & Style::kMaskNegativeOrder) {
        f.negativeOrder = style.negativeOrder;
    }
}

// Whether the style asks for trailing zeros to be dropped after formatting.
template <typename Style>
bool WantsTrailingZeroStep(const Style& style)
{
    // The step searches for the style's own separator among decimals the style asked for, so these
    // fields must be in the mask. With no decimals, "100" would lose its zeros and become "1".
    constexpr uint32_t kNeeded =
        Style::kMaskTrailingZeros | Style::kMaskDecimalSep | Style::kMaskNumDigits;
    if ((style.mask & kNeeded) != kNeeded || style.numDigits < 1) {
        return false;
    }
    // A digit inside the separator couldn't be told from the digits of the number.
    for (const QChar c : StyleText(style.decimalSep)) {
        if (c.isDigit()) {
            return false;
        }
    }
    return true;
}

// Accepts ASCII digits alone, unlike QChar::isDigit, which also takes the digits of other scripts.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Drops the zeros at the end of the decimals: mode 1 keeps one digit after the separator, mode
// 2 drops the separator too.
QString TrailingZeroStep(const QString& text, int mode, const QString& decimal)
{
    if (mode != CAmountStyle::kTrailingZerosDropKeepOneDigit &&
        mode != CAmountStyle::kTrailingZerosDropAll) {
        return text;
    }
    // The last occurrence counts, because a currency symbol in front may contain the same
    // character.
    const qsizetype lastDecimal = decimal.isEmpty() ? -1 : text.lastIndexOf(decimal);
    qsizetype start = 0;
    // Skips a leading sign, bracket or symbol but stops at the separator. In ".00" the separator
    // thus stays in the core, which then empties and becomes "0".
    while (start < text.size() && !IsDigit(text.at(start)) &&
           (lastDecimal < 0 || start < lastDecimal)) {
        ++start;
    }
    qsizetype end = text.size();
    while (end > start && !IsDigit(text.at(end - 1))) {
        --end;
    }
    QString core = text.mid(start, end - start);
    // Stops at the separator, so zeros of the integer part survive: "$1,250.00" has the core
    // "1,250.00", which shrinks to "1,250." here.
    while (core.endsWith(QLatin1Char('0'))) {
        core.chop(1);
    }
    if (mode == CAmountStyle::kTrailingZerosDropKeepOneDigit) {
        // Reached when the decimals were zeros throughout: "1,250." gets one zero back and ends as
        // "$1,250.0". A core such as "1.5" already has its digit.
        if (!decimal.isEmpty() && core.endsWith(decimal)) {
            core += QLatin1Char('0');
        }
    } else {
        // Removes the separator character by character, as it may be longer than one: "1,250."
        // becomes "1,250". A core that ends in a digit is left alone.
        while (!core.isEmpty() && decimal.contains(core.back())) {
            core.chop(1);
        }
        if (core.isEmpty()) {
            core = QStringLiteral("0");
        }
    }
    return text.left(start) + core + text.mid(end);
}

// The integer part of a formatted amount padded with zeros to n digits; the fraction goes.
QString PadIntegerPart(const QString& text, int n, const QString& decimal, const QString& group)
{
    // Text before the first digit and after the last one is put back unchanged, so the sign or
    // brackets survive. With n = 6, "(1,234.56)" has the core "1,234.56", which is cut to "1,234",
    // loses its separator and gives "(001234)".
    qsizetype start = 0;
    while (start < text.size() && !IsDigit(text.at(start))) {
        ++start;
    }
    qsizetype end = text.size();
    while (end > start && !IsDigit(text.at(end - 1))) {
        --end;
    }
    QString core = text.mid(start, end - start);
    const qsizetype point = decimal.isEmpty() ? -1 : core.indexOf(decimal);
    if (point >= 0) {
        core.truncate(point);
    }
    // Must come before the padding, or the separators would count towards the n digits.
    if (!group.isEmpty()) {
        core.remove(group);
    }
    for (const char16_t c : {u'(', u')', u'-', u' '}) {
        core.remove(QChar(c));
    }
    // rightJustified doesn't shorten, so a number with more than n digits keeps them.
    return text.left(start) + core.rightJustified(n, QLatin1Char('0')) + text.mid(end);
}

// Gives the platform formatter a plain number with nine decimals, no exponent and a period
// whatever the locale: 1234.5 becomes "1234.500000000". It also serves as the text of last resort
// when formatting fails.
QString PlainNumberText(double value)
{
    return QString::asprintf("%.9f", value).trimmed();
}

// The Windows date picture turned into the % codes of the date formatter.
QString DatePictureToPattern(QString p)
{
    // The order matters, as each step works on the result of the one before. Longer runs go first,
    // or "MMMM" would be eaten as two "MM". The capital D is a temporary mark that keeps finished
    // day codes, and % codes already in the picture, away from the single "d" step. "M/d/yyyy"
    // becomes "%#m/%#d/%Y", and "dd.MM.yy" becomes "%d.%m.%y".
    static const std::array<std::pair<const char*, const char*>, 12> kSteps = {{
        {"MMMM", "%B"},
        {"MMM", "%b"},
        {"MM", "%m"},
        {"M", "%#m"},
        {"dd", "%D"},
        {"%d", "%D"},
        {"%#d", "%#D"},
        {"d", "%#d"},
        {"%D", "%d"},
        {"%#D", "%#d"},
        {"yyyy", "%Y"},
        {"yy", "%y"},
    }};
    for (const auto& [from, to] : kSteps) {
        p.replace(QLatin1String(from), QLatin1String(to));
    }
    return p;
}

QString TimePictureToPattern(QString p)
{
    // Here too the longer run precedes the shorter one; the capital codes it leaves don't match
    // the later lower-case steps. "h:mm" becomes "%#I:%M".
    static const std::array<std::pair<const char*, const char*>, 6> kSteps = {{
        {"HH", "%H"},
        {"hh", "%I"},
        {"h", "%#I"},
        {"mm", "%M"},
        {"ss", "%S"},
        {"s", "%#S"},
    }};
    for (const auto& [from, to] : kSteps) {
        p.replace(QLatin1String(from), QLatin1String(to));
    }
    return p;
}

// One or two digits, optional white space and a final "a" or "A": a time the date parser took
// for the morning that is kept from counting as a date.
bool IsBareMorningHour(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    // Reads up to three digits, so that a run of three or more is noticed and refused below.
    while (i < t.size() && i < 3 && IsDigit(t.at(i))) {
        ++i;
    }
    if (i < 1 || i > 2) {
        return false;
    }
    while (i < t.size() && t.at(i).isSpace()) {
        ++i;
    }
    // The letter must be the last character: "9 a" and "12A" pass, "9 am" and a bare "12" don't.
    // The index test comes first and keeps at() within the text.
    return i == t.size() - 1 && (t.at(i) == QLatin1Char('a') || t.at(i) == QLatin1Char('A'));
}

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp");
}

// The scheme of a text that starts with one ("https:", "file:"); a single letter before the
// colon is a drive, not a scheme.
QString SchemeOf(const QString& text)
{
    // A result below 2 covers no colon at all (-1), a leading colon (0) and a drive such as "C:"
    // (1).
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 2) {
        return QString();
    }
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text.at(i);
        // ASCII letters may stand anywhere, digits and "+", "-", "." from the second character on.
        // A space rules the text out, so "my notes: a" has no scheme.
        const bool ok = (c.isLetter() && c.unicode() < 128) ||
                        (i > 0 && ((IsDigit(c)) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                                   c == QLatin1Char('.')));
        if (!ok) {
            return QString();
        }
    }
    // Lower case lets the callers compare with plain literals, so "HTTPS:" counts as "https".
    return text.left(colon).toLower();
}

}  // namespace

CLocaleServices::CLocaleServices(const QLocale& userLocale, const QString& programFolder)
    : m_locale(userLocale),
      m_programFolder(programFolder.isEmpty() ? GetModuleFolder() : programFolder),
      m_collator(userLocale),
      m_numberFormat(qvplatform::DefaultNumberFormat(userLocale)),
      m_currencyFormat(qvplatform::DefaultCurrencyFormat(userLocale))
{
    // CompareTexts and PersonNameSortKey share this collator, so the setting has to be in place
    // before either is used; it keeps texts that differ just in case from comparing equal.
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

CLocaleServices::~CLocaleServices() = default;

uint32_t CLocaleServices::GetLinkColor()
{
    return kDefaultLinkColor;
}

uint32_t CLocaleServices::GetVisitedLinkColor()
{
    return kDefaultVisitedLinkColor;
}

// An empty locale string counts as failure, and out is overwritten either way.
bool CLocaleServices::GetLocaleString(QString& out, int item)
{
    out = qvplatform::LocaleString(m_locale, item);
    return !out.isEmpty();
}

// The pattern holds a date picture and, after a line feed, an optional time picture:
// "M/d/yy\nh:mm" becomes "%#m/%#d/%y %#I:%M". An empty pattern or "%x" means the locale's short
// date. Infinities and NaN leave out empty.
void CLocaleServices::FormatDate(QString& out, double date, const QString& pattern)
{
    QString picture = pattern;  // out may be the same string
    out.clear();
    if (!std::isfinite(date)) {
        return;
    }
    if (picture.isEmpty() || picture == QLatin1String("%x")) {
        picture = qvplatform::LocaleString(m_locale, kLocaleSShortDate);
    }
    // The halves are translated apart because the same letters mean different things: the date
    // steps would take the M of a finished "%M" for a month.
    const qsizetype lineFeed = picture.indexOf(QLatin1Char('\n'));
    QString datePart = DatePictureToPattern(lineFeed < 0 ? picture : picture.left(lineFeed));
    const QString timePart =
        lineFeed < 0 ? QString() : TimePictureToPattern(picture.mid(lineFeed + 1));
    if (datePart.contains(QLatin1String("%y"))) {
        constexpr double kLastDay = 3000000.0;  // far beyond the year 9999
        // Keeps the cast to an integer and the calendar arithmetic below within range; out stays
        // empty for such a date.
        if (std::fabs(date) > kLastDay) {
            return;
        }
        // Day 0 is 30 December 1899. Truncation drops the time of day and keeps the whole day for
        // negative dates too: -1.25 belongs to day -1.
        const int year = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(date))).year();
        // With a maximum of 2029, the years 1930 to 2029 keep two digits; 1929 and 2030 are
        // written in full, since two digits would be read back as another century.
        if (year < kTwoDigitYearMax - 99 || year > kTwoDigitYearMax) {
            datePart.replace(QLatin1String("%y"), QLatin1String("%Y"));
        }
    }
    QString full = datePart;
    if (!timePart.isEmpty()) {
        // A pattern that starts with the line feed has no date half, and then no leading space is
        // added.
        if (!full.isEmpty()) {
            full += QLatin1Char(' ');
        }
        full += timePart;
    }
    out = FormatDateTime(date, full, m_locale);
}

// Reformats a text made of digits, spaces and control characters. Spaces are dropped, control
// characters are kept in place and counted as separators, and any other character returns the text
// as it came, as does an unknown kind. Where separators are present, no punctuation is inserted.
void CLocaleServices::FormatSpecialNumber(QString& out, const QString& textIn, uint32_t kind)
{
    const QString text = textIn;  // out may be the same string
    out.clear();
    if (text.isNull()) {
        return;
    }
    if (kind != kSpecialZipCode && kind != kSpecialZipCode4 && kind != kSpecialPhone &&
        kind != kSpecialSocialSecurity && kind != kSpecialDigitsOnly) {
        out = text;
        return;
    }
    QString kept;
    int separators = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            continue;
        }
        if (IsDigit(c)) {
            ++digits;
        } else if (c.unicode() < 32) {
            ++separators;
        } else {
            out = text;
            return;
        }
        kept += c;
    }
    // Without this, a blank text would be padded into a row of zeros.
    if (digits == 0) {
        out = text;
        return;
    }
    // Counts digits alone, since kept also holds the separators: "1234" padded to 5 becomes
    // "01234".
    const auto padTo = [&](int count) {
        while (kept.size() - separators < count) {
            kept.prepend(QLatin1Char('0'));
        }
    };
    const auto hyphenBeforeLast = [&](qsizetype count) {
        kept.insert(kept.size() - count, QLatin1Char('-'));
    };
    switch (kind) {
        case kSpecialZipCode:
            padTo(5);
            break;
        case kSpecialZipCode4:
            padTo(9);
            // After the padding there are at least nine digits, so "12345678" becomes
            // "01234-5678".
            if (separators == 0) {
                hyphenBeforeLast(4);
            }
            break;
        case kSpecialPhone: {
            constexpr int kTooManyDigits = 20;
            // A run this long isn't laid out as a number; its digits are masked with "#", while
            // separators stay.
            if (digits >= kTooManyDigits) {
                for (QChar& c : kept) {
                    if (IsDigit(c)) {
                        c = QLatin1Char('#');
                    }
                }
                break;
            }
            if (separators != 0) {
                break;
            }
            // The length is saved because the insertions change it, while both tests are about the
            // digits.
            const qsizetype before = kept.size();
            if (before > 4) {
                hyphenBeforeLast(4);
            }
            // Offset 8 spans the last seven digits and the hyphen just inserted: "1234567890"
            // becomes "123456-7890" and then "(123)456-7890". Seven digits stop at "123-4567", and
            // four or fewer stay bare.
            if (before > 7) {
                kept.insert(kept.size() - 8, QLatin1Char(')'));
                kept.prepend(QLatin1Char('('));
            }
            break;
        }
        case kSpecialSocialSecurity:
            padTo(9);
            if (separators == 0) {
                hyphenBeforeLast(4);
                // The 7 counts two digits, the first hyphen and four digits: "123456789" becomes
                // "12345-6789" and then "123-45-6789".
                hyphenBeforeLast(7);
            }
            break;
        default:
            break;
    }
    out = kept;
}

void CLocaleServices::FormatPersonName(QString& out, const QString& name, int32_t format)
{
    out = FormatPersonNameText(name, format);
}

// Formats in three stages: the locale's format with the style's fields laid over it, then either
// trailing zeros dropped or the integer part padded. With no style, the first stage is the whole
// result.
void CLocaleServices::FormatAmount(QString& out, double value, const CAmountStyle* style)
{
    if (!std::isfinite(value) || std::fabs(value) > kAmountLimit) {
        out = kOverflowText;
        return;
    }
    const QString number = PlainNumberText(value);
    const qvplatform::SNumberFormat& defaults = m_numberFormat;
    qvplatform::SNumberFormat format = defaults;
    if (style) {
        ApplyNumberFields(*style, style->leadingZero, format);
    }
    std::optional<QString> text = qvplatform::FormatNumberString(number, format);
    if (!text) {
        // The format is reset as well as the text, because the padding below needs the separators
        // that the text was really written with.
        format = defaults;
        text = qvplatform::FormatNumberString(number, format);
    }
    out = text.value_or(number);
    if (!style) {
        return;
    }
    // A positive leadingZero excludes this step; the padding below discards the decimals instead.
    if (WantsTrailingZeroStep(*style) && style->leadingZero < 1) {
        out = TrailingZeroStep(out, style->trailingZeros, StyleText(style->decimalSep));
    }
    if ((style->mask & CAmountStyle::kMaskLeadingZero) && style->leadingZero > 0) {
        out = PadIntegerPart(out, style->leadingZero, format.decimalSep, format.thousandSep);
    }
}

// The value counts ten-thousandths of the currency unit, so 12500 is 1.25. If the styled format
// gives no text, the locale's default is tried, then the plain number.
void CLocaleServices::FormatMoney(QString& out, int64_t value, const CMoneyStyle* style)
{
    if (value == kInvalidMoney) {
        out = kOverflowText;
        return;
    }
    constexpr double kUnitsPerCurrency = 10000.0;
    const QString number = PlainNumberText(static_cast<double>(value) / kUnitsPerCurrency);
    const qvplatform::SCurrencyFormat& defaults = m_currencyFormat;
    qvplatform::SCurrencyFormat format = defaults;
    if (style) {
        ApplyNumberFields(*style, style->leadingZero, format);
        if (style->mask & CMoneyStyle::kMaskPositiveOrder) {
            format.positiveOrder = style->positiveOrder;
        }
        if (style->mask & CMoneyStyle::kMaskCurrency) {
            format.symbol = StyleText(style->currency);
        }
    }
    std::optional<QString> text = qvplatform::FormatCurrencyString(number, format);
    if (!text) {
        text = qvplatform::FormatCurrencyString(number, defaults);
    }
    out = text.value_or(number);
    if (style && WantsTrailingZeroStep(*style)) {
        out = TrailingZeroStep(out, style->trailingZeros, StyleText(style->decimalSep));
    }
}

// Both names are first brought into the same sort format, so "Doe, Jane" and "Jane Doe" meet as
// equals. The collator's result is reduced to -1, 0 or 1.
int CLocaleServices::ComparePersonNames(const QString& a, const QString& b)
{
    const int result = CompareTexts(FormatPersonNameText(a, kSortPersonNameFormat),
                                    FormatPersonNameText(b, kSortPersonNameFormat));
    return (result > 0) - (result < 0);
}

// Must use the same format and collator as ComparePersonNames, or a sort by key would order names
// differently from a direct comparison.
QCollatorSortKey CLocaleServices::PersonNameSortKey(const QString& name) const
{
    return m_collator.sortKey(FormatPersonNameText(name, kSortPersonNameFormat));
}

int CLocaleServices::CompareTexts(const QString& a, const QString& b) const
{
    return m_collator.compare(a, b);
}

// Writes money without group separators and with the locale's decimal separator, leaving the rest
// of the style in force. The caller's style isn't touched, as the changes go into a copy. Without
// a style or a locale separator, this is plain FormatMoney.
void CLocaleServices::FormatMoneyPlain(QString& out, int64_t value, const CMoneyStyle* style)
{
    const QString decimal = qvplatform::LocaleString(m_locale, kLocaleSDecimal);
    if (!style || decimal.isEmpty()) {
        FormatMoney(out, value, style);
        return;
    }
    CMoneyStyle plain(*style);
    SetStyleText(plain.decimalSep, decimal);
    SetStyleText(plain.thousandSep, QString());
    // Without these bits ApplyNumberFields would ignore the two separators just set. An empty
    // thousand separator counts as given once its bit is on.
    plain.mask |= CMoneyStyle::kMaskDecimalSep | CMoneyStyle::kMaskThousandSep;
    FormatMoney(out, value, &plain);
}

// Sorts a text into web address, file path or neither, and leaves out empty for the last. A
// recognized scheme decides alone; text without one is treated as a path, relative to the program
// folder if it starts with ".\", "./" or a single backslash.
int32_t CLocaleServices::ResolveLinkTarget(const QString& textIn, QString& out)
{
    const QString text = textIn;  // out may be the same string
    out.clear();
    const QString trimmed = text.trimmed();
    const QString scheme = SchemeOf(trimmed);
    if (!scheme.isEmpty()) {
        // Only web addresses and local files are link targets; other schemes could start
        // anything.
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (!url.isValid()) {
            return kLinkTargetNone;
        }
        if (scheme == QLatin1String("file")) {
            out = url.toLocalFile();
            return out.isEmpty() ? kLinkTargetNone : kLinkTargetFile;
        }
        // A web address needs a host. It is returned as written, including outer white space,
        // while paths are returned trimmed or resolved.
        if (IsWebScheme(scheme) && !url.host().isEmpty()) {
            out = text;
            return kLinkTargetWeb;
        }
        return kLinkTargetNone;
    }
    constexpr qsizetype kShortest = 5;
    // Also guarantees that the characters at 0 and 1 exist for the tests below.
    if (trimmed.size() < kShortest) {
        return kLinkTargetNone;
    }
    const auto isSlash = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (trimmed.at(0) == QLatin1Char('.') && isSlash(trimmed.at(1))) {
        out = CombinePath(m_programFolder, trimmed.mid(2));
    } else if (trimmed.at(0) == QLatin1Char('\\') && !isSlash(trimmed.at(1))) {
        out = CombinePath(m_programFolder, trimmed.mid(1));
    } else {
        // A leading "/" is an absolute path here.
        out = trimmed;
    }
    return out.isEmpty() ? kLinkTargetNone : kLinkTargetFile;
}

// The order decides how an ambiguous text is read, because ParseAmountText stops at the first
// success: money comes first, then percent, then plain numbers, and within each group the user's
// locale precedes the system's.
void CLocaleServices::BuildGeneralParsers()
{
    const QLocale locales[] = {m_locale, QLocale::system()};
    const QString dollar = QStringLiteral("$");
    const QString euro = QString(QChar(0x20AC));
    for (const QLocale& locale : locales) {
        auto own = std::make_unique<CQVMoneyParser>();
        own->InitFromLocale(locale);
        const QString symbol = own->GetCurrencySymbol();
        m_parsers.push_back(std::move(own));
        for (const QString& other : {dollar, euro}) {
            // Dollar and euro are tried with the locale's separators as well, but a symbol that
            // the locale already uses needs no second parser.
            if (symbol != other) {
                auto parser = std::make_unique<CQVMoneyParser>();
                parser->InitFromLocaleWithSymbol(other, locale);
                m_parsers.push_back(std::move(parser));
            }
        }
    }
    for (const QLocale& locale : locales) {
        auto parser = std::make_unique<CQVPercentParser>();
        parser->InitFromLocale(locale);
        m_parsers.push_back(std::move(parser));
    }
    for (const QLocale& locale : locales) {
        auto parser = std::make_unique<CQVAmountParser>();
        parser->InitFromLocale(locale);
        m_parsers.push_back(std::move(parser));
    }
}

// Builds the list at the first call and reuses it afterwards. On failure out keeps its value.
bool CLocaleServices::ParseAmountText(const QString& text, double& out)
{
    if (m_parsers.empty()) {
        BuildGeneralParsers();
    }
    const QString trimmed = text.trimmed();
    for (const auto& parser : m_parsers) {
        double value = 0;
        if (IsParseSuccess(parser->Parse(trimmed, value))) {
            out = value;
            return true;
        }
    }
    return false;
}

bool CLocaleServices::ParseMoney(const QString& text, int64_t& out)
{
    double value = 0;
    if (!ParseAmountText(text, value)) {
        return false;
    }
    // Too large for money is a failure, not a value.
    if (std::fabs(value) > kMaxCurrencyMagnitude) {
        return false;
    }
    return qvplatform::VarCyFromR8(value, out) == qvplatform::kConversionOk;
}

// The style's own parser goes first; if it can't read the text, the general parsers get a turn, so
// a style never narrows what is accepted.
bool CLocaleServices::ParseAmount(const QString& text, double& out, const CAmountStyle* style)
{
    if (style) {
        CQVAmountParser parser;
        parser.InitNumberFormat(*style);
        double value = 0;
        if (IsParseSuccess(parser.Parse(text, value))) {
            out = value;
            return true;
        }
    }
    return ParseAmountText(text, out);
}

bool CLocaleServices::ParseMoneyWithStyle(const QString& text, int64_t& out,
                                          const CMoneyStyle* style)
{
    if (style) {
        CQVMoneyParser parser;
        parser.InitMoneyFormat(*style);
        // Without the mask bit the style's currency isn't meaningful, so the locale's symbol
        // stands in.
        const QString symbol = (style->mask & CMoneyStyle::kMaskCurrency)
                                   ? StyleText(style->currency)
                                   : qvplatform::LocaleString(m_locale, kLocaleSCurrency);
        double value = 0;
        bool parsed = IsParseSuccess(parser.Parse(text, value));
        // The same parser is set up anew for the user's locale and then the system's, with the
        // style's symbol, until one reads the text. A value that doesn't convert to money still
        // falls through to ParseMoney.
        for (const QLocale& locale : {m_locale, QLocale::system()}) {
            if (parsed) {
                break;
            }
            parser.InitFromLocaleWithSymbol(symbol, locale);
            parsed = IsParseSuccess(parser.Parse(text, value));
        }
        if (parsed && qvplatform::VarCyFromR8(value, out) == qvplatform::kConversionOk) {
            return true;
        }
    }
    return ParseMoney(text, out);
}

bool CLocaleServices::ParseDate(const QString& text, double& out)
{
    QString written = text;
    // Lets dates with periods be read as dates with slashes: "31.12.2024" is parsed as
    // "31/12/2024".
    written.replace(QLatin1Char('.'), QLatin1Char('/'));
    double value = 0;
    if (qvplatform::VarDateFromStr(written, m_locale, true, value, kTwoDigitYearMax) !=
        qvplatform::kConversionOk) {
        return false;
    }
    // A time alone is no date; "9 a" is not even a time.
    if (value == 0.0 && IsBareMorningHour(text)) {
        return false;
    }
    out = value;
    return true;
}

double CLocaleServices::GetNow()
{
    return qvplatform::CurrentOleDate();
}

// The first open start does the work and its choice of newerRichText holds; later calls just count
// and repeat its outcome. The count rises even on failure, so a failed start needs its EndServices
// too.
bool CLocaleServices::StartServices(bool newerRichText)
{
    SSharedServices& shared = SharedServices();
    QMutexLocker lock(&shared.lock);
    if (shared.count++ == 0) {
        shared.failures = RichTextStartup(newerRichText) ? 0 : kRichTextFailed;
    }
    return shared.failures == 0;
}

void CLocaleServices::EndServices()
{
    // Runs on each call, before the shutdown that the last open start may trigger and before the
    // lock is taken.
    FreeThreadAuxRichEdits();
    SSharedServices& shared = SharedServices();
    QMutexLocker lock(&shared.lock);
    // A surplus call is ignored, which keeps the count from going negative and the shutdown from
    // running twice.
    if (shared.count == 0) {
        return;
    }
    if (--shared.count == 0) {
        RichTextShutdown();
    }
}

namespace {

// Gives null for a null object, one without a data object, or one that isn't a project, so callers
// need a single test.
CProject* ProjectOfObject(XObj* project)
{
    CDataUnknown* data = project ? project->AsDataObject() : nullptr;
    return data ? dynamic_cast<CProject*>(data) : nullptr;
}

}  // namespace

bool CLocaleServices::UnpackReports(XObj* project, const QByteArray& packed)
{
    CProject* target = ProjectOfObject(project);
    // The ywx:: prefix is needed: inside the class the bare name finds this member and hides the
    // free function.
    return target && ywx::UnpackReports(*target, packed, this, this);
}

bool CLocaleServices::PackReports(XObj* project, QByteArray& packed,
                                  expression::IFieldMap* fieldMap)
{
    // Cleared before the checks, so a failed call doesn't leave an earlier result behind.
    packed.clear();
    CProject* source = ProjectOfObject(project);
    if (!source || !fieldMap) {
        return false;
    }
    packed = ywx::PackReports(*source, *fieldMap, this);
    return true;
}

bool CLocaleServices::ConvertBoxLayout(ywxls::ILSBoxLayout* older, ywxl6::ILSBoxLayout* grid,
                                       bool toGrid)
{
    if (!older || !grid) {
        return false;
    }
    ywx::ConvertBoxLayout(older, grid, toGrid);
    return true;
}

// Returns the entry count and, if keys is given, a pointer to the constant table, which the caller
// must not free. An unknown kind gives null and 0.
int32_t CLocaleServices::GetIdTable(int32_t kind, const SOptionKey** keys)
{
    if (kind != kHostOptionKeys) {
        if (keys) {
            *keys = nullptr;
        }
        return 0;
    }
    if (keys) {
        *keys = kIdTable.data();
    }
    return kIdTableCount;
}

}  // namespace ywx

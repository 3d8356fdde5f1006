/*
 * Keeps the fixed date and time layouts as percent-code patterns, prints moments with them and
 * turns them into pictures or back. A stored format word goes through GetPatternOfFormatWord to a
 * pattern, which FormatDateTime fills with a date or PatternToPicture rewrites; the "\n" between
 * date and time parts is copied by the first and split on by the second. The constructor builds
 * the same entries in two orders, by id and by list place, and nothing changes them afterwards.
 * Locale data comes partly from QLocale and partly from LocaleString, queried on each call rather
 * than kept.
 */
#include "text/DateTimeFormatTable.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "platform/locale/SystemLocale.h"

namespace ywx {

namespace {

// Locale queries, by the numbers of the locale table.
enum : int {
    kItemDateSeparator = 0x1D,
    kItemTimeSeparator = 0x1E,
    kItemDateOrder = 0x21,
    kItemTimeFormat = 0x1003,
};

// HasYear and PatternToPicture compare these with a whole date or time part, so only a part that
// is exactly "%x" or "%X" takes their locale branch.
constexpr char16_t kLocaleDate[] = u"%x";
constexpr char16_t kLocaleTime[] = u"%X";

// One family of layouts: the four-digit-year pattern with its id and place, the same with a
// two-digit year, and the layout without year (a null pattern when the family has none).
struct SFamily {
    const char16_t* fourDigit;
    int32_t fourId;
    int32_t fourPosition;
    int32_t twoId;
    int32_t twoPosition;
    const char16_t* noYear;
    int32_t noYearId;
    int32_t noYearPosition;
};

// The ids are stored in chart files: never renumber them.
constexpr SFamily kFamilies[] = {
    {u"%m/%d/%Y", 1, 1, 2, 2, u"%m/%d", 61, 3},
    {u"%m-%d-%Y", 3, 4, 4, 5, u"%m-%d", 62, 6},
    {u"%m.%d.%Y", 5, 7, 6, 8, u"%m.%d", 63, 9},
    {u"%#m/%d/%Y", 7, 10, 8, 11, u"%#m/%d", 64, 12},
    {u"%#m-%d-%Y", 9, 13, 10, 14, u"%#m-%d", 65, 15},
    {u"%#m.%d.%Y", 11, 16, 12, 17, u"%#m.%d", 66, 18},
    {u"%B %#d, %Y", 13, 19, 14, 20, u"%B %#d", 67, 21},
    {u"%b %#d, %Y", 15, 22, 16, 23, u"%b %#d", 68, 24},
    {u"%d/%m/%Y", 17, 25, 18, 26, u"%d/%m", 69, 27},
    {u"%d-%m-%Y", 19, 28, 20, 29, u"%d-%m", 70, 30},
    {u"%d.%m.%Y", 21, 31, 22, 32, u"%d.%m", 71, 33},
    {u"%d/%#m/%Y", 23, 34, 24, 35, u"%d/%#m", 72, 36},
    {u"%d-%#m-%Y", 25, 37, 26, 38, u"%d-%#m", 73, 39},
    {u"%d.%#m.%Y", 27, 40, 28, 41, u"%d.%#m", 74, 42},
    {u"%#d %B, %Y", 29, 43, 30, 44, u"%#d %B", 75, 45},
    {u"%#d-%B-%Y", 31, 46, 32, 47, u"%#d-%B", 76, 48},
    {u"%#d %b, %Y", 33, 49, 34, 50, u"%#d %b", 77, 51},
    {u"%#d-%b-%Y", 35, 52, 36, 53, u"%#d-%b", 78, 54},
    {u"%Y/%m/%d", 37, 55, 49, 56, nullptr, 0, 0},
    {u"%Y-%m-%d", 38, 57, 50, 58, nullptr, 0, 0},
    {u"%Y.%m.%d", 39, 59, 51, 60, nullptr, 0, 0},
    {u"%Y/%#m/%d", 40, 61, 52, 62, nullptr, 0, 0},
    {u"%Y-%#m-%d", 41, 63, 53, 64, nullptr, 0, 0},
    {u"%Y.%#m.%d", 42, 65, 54, 66, nullptr, 0, 0},
    {u"%Y/%B/%d", 43, 67, 55, 68, u"%B/%d", 79, 69},
    {u"%Y-%B-%d", 44, 70, 56, 71, u"%B-%d", 80, 72},
    {u"%Y.%B.%d", 45, 73, 57, 74, u"%B.%d", 81, 75},
    {u"%Y/%b/%d", 46, 76, 58, 77, u"%b/%d", 82, 78},
    {u"%Y-%b-%d", 47, 79, 59, 80, u"%b-%d", 83, 81},
    {u"%Y.%b.%d", 48, 82, 60, 83, u"%b.%d", 84, 84},
};

// The index in this array is the time index of a format word: index 2 is "%I:%M %p".
constexpr const char16_t* kTimePatterns[CDateTimeFormatTable::kTimeCount] = {
    kLocaleTime, u"%H:%M", u"%I:%M %p", u"%H:%M:%S", u"%I:%M:%S %p"};

// The OLE dates of 1 January 100 and of the day after 31 December 9999.
constexpr double kFirstDate = -657434.0;
// An exclusive bound, since 2958465.5 is still noon on 31 December 9999.
constexpr double kEndDate = 2958466.0;
constexpr int64_t kSecondsPerDay = 86400;

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Qt's long time format without its time-zone part, the form "%X" shows.
QString LocaleTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removing the "t" can leave a blank at the end, as "h:mm:ss AP t" becomes "h:mm:ss AP ", so
    // the result is trimmed afterwards.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// Adds at most one leading zero, which suits values from 0 to 99: 5 gives "05" when padded and "5"
// when not.
void AppendNumber(QString& out, int value, bool padded)
{
    if (padded && value < 10) {
        out += QLatin1Char('0');
    }
    out += QString::number(value);
}

}  // namespace

// Expands each family into two or three entries and stores each at the index equal to its id. The
// 30 families give 60 layouts with a year and 24 without, which with id 0 makes exactly kDateCount
// entries. A new family therefore needs unused ids and places and a larger count.
CDateTimeFormatTable::CDateTimeFormatTable()
{
    m_byId.resize(kDateCount);
    // Id 0 has no family, because its layout depends on the locale; it also takes list place 0.
    m_byId[0] = {Text(kLocaleDate), 0, 0, 0};
    for (const SFamily& family : kFamilies) {
        const QString four = Text(family.fourDigit);
        m_byId[static_cast<size_t>(family.fourId)] = {four, family.fourId, family.fourPosition, 0};
        QString two = four;
        // The two-digit layout is derived, not listed: "%B %#d, %Y" with id 13 also yields "%B
        // %#d, %y" with id 14 at place 20.
        two.replace(QStringLiteral("%Y"), QStringLiteral("%y"));
        m_byId[static_cast<size_t>(family.twoId)] = {two, family.twoId, family.twoPosition, 0};
        if (family.noYear != nullptr) {
            // The last value links to the list place of the four-digit layout. Those places start
            // at 1, which leaves 0 free to mean that there is no link.
            m_byId[static_cast<size_t>(family.noYearId)] = {
                Text(family.noYear), family.noYearId, family.noYearPosition, family.fourPosition};
        }
    }
    m_byPosition = m_byId;
    // After the sort an entry's index equals its position, and the lookups by place index the
    // vector directly. This holds only while the positions run from 0 to 84 with no gap or
    // duplicate.
    std::sort(m_byPosition.begin(), m_byPosition.end(),
              [](const SDatePatternEntry& a, const SDatePatternEntry& b) {
                  return static_cast<uint32_t>(a.position) < static_cast<uint32_t>(b.position);
              });
    for (const char16_t* pattern : kTimePatterns) {
        m_time.append(Text(pattern));
    }
}

// Ids and places differ, so one must not be used for the other: place 55 holds "%Y/%m/%d", whose
// id is 37.
int32_t CDateTimeFormatTable::GetDateIdAt(int32_t position) const
{
    if (position < 0 || position >= kDateCount) {
        return 0;
    }
    return m_byPosition[static_cast<size_t>(position)].id;
}

int32_t CDateTimeFormatTable::GetDatePosition(int32_t id) const
{
    if (id < 0 || id >= kDateCount) {
        return 0;
    }
    return m_byId[static_cast<size_t>(id)].position;
}

// A result of 0 is ambiguous: it is both the place of "%x" and the answer for an unknown pattern.
// A caller that must tell them apart has to compare the pattern itself.
int32_t CDateTimeFormatTable::FindDatePosition(const QString& pattern) const
{
    for (const SDatePatternEntry& entry : m_byPosition) {
        if (entry.pattern == pattern) {
            return entry.position;
        }
    }
    return 0;
}

int32_t CDateTimeFormatTable::FindTimeIndex(const QString& pattern) const
{
    const qsizetype index = m_time.indexOf(pattern);
    // A pattern that is not listed falls back to index 0, the locale's own time form.
    return index < 0 ? 0 : static_cast<int32_t>(index);
}

QString CDateTimeFormatTable::GetDatePatternAt(int32_t position) const
{
    if (position < 0 || position >= kDateCount) {
        position = 0;
    }
    return m_byPosition[static_cast<size_t>(position)].pattern;
}

QString CDateTimeFormatTable::GetTimePattern(int32_t index) const
{
    if (index < 0 || index >= kTimeCount) {
        index = 0;
    }
    return m_time[index];
}

// Splits the word into its id in the low seven bits and, if the time bit is set, the time index in
// the seven bits above. For example 0x410D has id 13, index 2 and the time bit, giving "%B %#d,
// %Y", "\n" and "%I:%M %p".
QString CDateTimeFormatTable::GetPatternOfFormatWord(uint16_t word) const
{
    int32_t id = word & kDateWordIdMask;
    // The seven id bits reach 127 but the ids end at 84, so larger values become the locale's
    // short date instead of indexing past the vector.
    if (id >= kDateCount) {
        id = 0;
    }
    QString pattern = m_byId[static_cast<size_t>(id)].pattern;
    if ((word & kDateWordWithTime) != 0) {
        const int32_t index = (word >> kDateWordTimeShift) & kDateWordTimeMask;
        pattern += QLatin1Char('\n');
        pattern += GetTimePattern(index);
    }
    return pattern;
}

bool CDateTimeFormatTable::HasYear(const QString& pattern, const QLocale& locale) const
{
    if (pattern == QStringView(kLocaleDate)) {
        // The pattern "%x" says nothing about its year, so the locale's own picture is searched
        // for a "y".
        return locale.dateFormat(QLocale::ShortFormat)
            .contains(QLatin1Char('y'), Qt::CaseInsensitive);
    }
    return pattern.contains(QLatin1String("%y")) || pattern.contains(QLatin1String("%Y"));
}

// The result comes in two notations: id 0 gives a picture such as "dd/MM/yyyy", while the other
// paths give a percent pattern. Callers have to handle both.
QString CDateTimeFormatTable::GetYearForm(const QString& pattern, const QLocale& locale) const
{
    const auto found = std::find_if(m_byId.begin(), m_byId.end(), [&](const SDatePatternEntry& e) {
        return e.pattern == pattern;
    });
    if (found == m_byId.end()) {
        return Text(kLocaleDate);
    }
    if (found->id == 0) {
        const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
        // Day and month keep the padding of the locale's short date, and only the year is forced
        // to four digits. A short date of "d/MM/yy" with separator "/" and order "1" gives
        // "d/MM/yyyy".
        const QString day =
            shortDate.contains(QLatin1String("dd")) ? QStringLiteral("dd") : QStringLiteral("d");
        const QString month =
            shortDate.contains(QLatin1String("MM")) ? QStringLiteral("MM") : QStringLiteral("M");
        const QString year = QStringLiteral("yyyy");
        QString separator = qvplatform::LocaleString(locale, kItemDateSeparator).left(3);
        if (separator.isEmpty()) {
            separator = QStringLiteral(".");
        }
        // "1" puts the day first and "2" the year first; any other answer, an empty one included,
        // puts the month first.
        const QString order = qvplatform::LocaleString(locale, kItemDateOrder);
        if (order == QLatin1String("1")) {
            return day + separator + month + separator + year;
        }
        if (order == QLatin1String("2")) {
            return year + separator + month + separator + day;
        }
        return month + separator + day + separator + year;
    }
    // yearForm is a list place, so it must index m_byPosition. For "%d/%m" it is 25, where that
    // vector holds "%d/%m/%Y", while id 25 is "%d-%#m-%Y".
    if (found->yearForm != 0) {
        return m_byPosition[static_cast<size_t>(found->yearForm)].pattern;
    }
    return Text(kLocaleDate);
}

void CDateTimeFormatTable::FillDateList(QStringList& lines, const QLocale& locale) const
{
    const double sample = DateListSampleMoment();
    for (const SDatePatternEntry& entry : m_byPosition) {
        lines.append(FormatDateTime(sample, entry.pattern, locale));
    }
    // The caller's list may already hold lines, so the first new one is found by counting back
    // from the end.
    lines[lines.size() - kDateCount] += QLatin1Char('*');
}

void CDateTimeFormatTable::FillTimeList(QStringList& lines, const QLocale& locale) const
{
    const double sample = DateListSampleMoment();
    for (const QString& pattern : m_time) {
        lines.append(FormatDateTime(sample, pattern, locale));
    }
    lines[lines.size() - kTimeCount] += QLatin1Char('*');
}

const CDateTimeFormatTable& GetDateTimeFormatTable()
{
    // The static is initialised once, even if several threads arrive together, and being const it
    // can then be read without a lock.
    static const CDateTimeFormatTable table;
    return table;
}

double DateListSampleMoment()
{
    // Day 31 cannot be mistaken for a month, and month 1 shows whether a layout pads its numbers.
    return qvplatform::ToOleDate(QDateTime(QDate(2006, 1, 31), QTime(12, 30, 55)));
}

QString FormatDateTime(double date, const QString& pattern, const QLocale& locale)
{
    // The test comes before the casts below, which need a finite value of limited size. The lower
    // bound is one day further down because negative dates count their time of day away from zero:
    // -657434.5 is noon on 1 January 100.
    if (!std::isfinite(date) || date <= kFirstDate - 1.0 || date >= kEndDate) {
        return QString();
    }
    // The whole part counts days, also backwards; the fraction is the time of day either way.
    const double whole = std::trunc(date);
    // For -1.25 the whole part is -1 and the fraction gives 21600 seconds, so the moment is 06:00
    // on 29 December 1899.
    int64_t seconds = std::llround(std::fabs(date - whole) * static_cast<double>(kSecondsPerDay));
    QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which must become midnight of
    // the next day because QTime would wrap to 00:00 on the same one.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        day = day.addDays(1);
    }
    // The carry above can push the last moments of 9999 into the year 10000, which the first range
    // test cannot see.
    if (!day.isValid() || day.year() < 100 || day.year() > 9999) {
        return QString();
    }
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));

    QString out;
    out.reserve(pattern.size() * 2);
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        // A "%" at the very end starts no code and is copied like ordinary text.
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        qsizetype at = i + 1;
        const bool bare = pattern[at] == QLatin1Char('#');
        if (bare) {
            ++at;
            if (at >= n) {
                // The pattern ends in "%#" with no letter after it, so both characters are kept as
                // written.
                out += QStringView(pattern).mid(i);
                break;
            }
        }
        const bool padded = !bare;
        // On the 12-hour clock, hours 0 and 12 both show as 12, and hour 13 shows as 1.
        const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        switch (pattern[at].unicode()) {
            case u'x':
                out += locale.toString(day, QLocale::ShortFormat);
                break;
            case u'X':
                out += locale.toString(time, LocaleTimeFormat(locale));
                break;
            case u'B':
                out += locale.monthName(day.month(), QLocale::LongFormat);
                break;
            case u'b':
                out += locale.monthName(day.month(), QLocale::ShortFormat);
                break;
            case u'Y':
                out += QString::number(day.year());
                break;
            case u'y':
                AppendNumber(out, day.year() % 100, padded);
                break;
            case u'm':
                AppendNumber(out, day.month(), padded);
                break;
            case u'd':
                AppendNumber(out, day.day(), padded);
                break;
            case u'H':
                AppendNumber(out, time.hour(), padded);
                break;
            case u'I':
                AppendNumber(out, hour12, padded);
                break;
            case u'M':
                AppendNumber(out, time.minute(), padded);
                break;
            case u'S':
                AppendNumber(out, time.second(), padded);
                break;
            case u'p':
                out += time.hour() < 12 ? locale.amText() : locale.pmText();
                break;
            case u'%':
                out += QLatin1Char('%');
                break;
            default:
                // Copies the unknown code from its "%" through its letter, including a "#" between
                // them.
                out += QStringView(pattern).mid(i, at - i + 1);
                break;
        }
        // Moves to the last character of the code; the loop's own increment then steps past it.
        i = at;
    }
    return out;
}

// Splits at the first "\n", converts each part and joins them with a blank: "%d.%#m.%Y\n%H:%M"
// becomes "dd.M.yyyy HH:mm".
QString PatternToPicture(const QString& pattern, bool* localeDateOnly, const QLocale& locale)
{
    const qsizetype split = pattern.indexOf(QLatin1Char('\n'));
    QString datePart = split < 0 ? pattern : pattern.left(split);
    QString timePart = split < 0 ? QString() : pattern.mid(split + 1);
    bool dateOnly = false;

    // An empty date part counts as "%x", so a pattern made of "\n" and a time still gets the
    // locale's short date in front.
    if (datePart.isEmpty() || datePart == QStringView(kLocaleDate)) {
        datePart = locale.dateFormat(QLocale::ShortFormat);
        dateOnly = timePart.isEmpty();
    } else {
        static const char* const kDateCodes[][2] = {
            {"%B", "MMMM"}, {"%b", "MMM"},  {"%m", "MM"}, {"%#m", "M"}, {"%d", "dd"},
            {"%#d", "d"},   {"%Y", "yyyy"}, {"%y", "yy"}, {"%#y", "y"},
        };
        // The order of the replacements does not matter: no code is contained in another, and the
        // inserted letters have no "%" that a later round could match.
        for (const auto& code : kDateCodes) {
            datePart.replace(QLatin1String(code[0]), QLatin1String(code[1]));
        }
    }
    if (!timePart.isEmpty()) {
        if (timePart == QStringView(kLocaleTime)) {
            // The locale's time format is already a picture, so it skips the code replacement.
            timePart = qvplatform::LocaleString(locale, kItemTimeFormat);
        } else {
            static const char* const kTimeCodes[][2] = {
                {"%H", "HH"}, {"%#H", "H"}, {"%I", "hh"}, {"%#I", "h"}, {"%M", "mm"},
                {"%#M", "m"}, {"%S", "ss"}, {"%#S", "s"}, {"%p", "tt"},
            };
            for (const auto& code : kTimeCodes) {
                timePart.replace(QLatin1String(code[0]), QLatin1String(code[1]));
            }
        }
    }
    if (localeDateOnly != nullptr) {
        *localeDateOnly = dateOnly;
    }
    if (timePart.isEmpty()) {
        return datePart;
    }
    return datePart + QLatin1Char(' ') + timePart;
}

// Builds the pattern from the codes found in the picture, not by position: "h:mm:ss tt" with ":"
// gives "%#I:%M:%S %p", or "%#I:%M %p" without seconds.
QString TimePatternFromPicture(const QString& picture, const QString& separator,
                               bool withoutSeconds)
{
    const QString sep =
        separator.size() == 1 || separator.size() == 2 ? separator : QStringLiteral(":");
    QString pattern;
    // The longer run is tested first because "hh" also contains "h". Case matters: "h" is the
    // 12-hour clock and "H" the 24-hour one, and a picture with neither gets "%H".
    if (picture.contains(QLatin1String("hh"))) {
        pattern = QStringLiteral("%I");
    } else if (picture.contains(QLatin1Char('h'))) {
        pattern = QStringLiteral("%#I");
    } else if (picture.contains(QLatin1Char('H')) && !picture.contains(QLatin1String("HH"))) {
        pattern = QStringLiteral("%#H");
    } else {
        pattern = QStringLiteral("%H");
    }
    pattern += sep;
    pattern += picture.contains(QLatin1String("mm")) ? QStringLiteral("%M") : QStringLiteral("%#M");
    if (!withoutSeconds) {
        pattern += sep;
        if (picture.contains(QLatin1String("ss"))) {
            pattern += QStringLiteral("%S");
        } else if (picture.contains(QLatin1Char('s'))) {
            pattern += QStringLiteral("%#S");
        }
    }
    // The day-time designator goes last, wherever the picture has it.
    if (picture.contains(QLatin1String("tt"))) {
        pattern += QStringLiteral(" %p");
    }
    return pattern;
}

QString LocaleTimePattern(bool withoutSeconds, const QLocale& locale)
{
    return TimePatternFromPicture(qvplatform::LocaleString(locale, kItemTimeFormat),
                                  qvplatform::LocaleString(locale, kItemTimeSeparator),
                                  withoutSeconds);
}

}  // namespace ywx

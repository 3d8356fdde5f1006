#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ywx {

// Bits of a date format word. The date id and the time index are stored in chart files, so
// their numbering never changes.
enum EDateFormatWord : uint16_t {
    kDateWordIdMask = 0x7F,
    kDateWordTimeShift = 7,
    kDateWordTimeMask = 0x7F,
    kDateWordWithTime = 0x4000,
    kDateWordLabel = 0x8000,
};

// One of the fixed date layouts: its pattern, its stored id, its place in the dialog's list, and
// for a layout without year the list place of the same layout with a four-digit year (else 0).
struct SDatePatternEntry {
    QString pattern;
    int32_t id = 0;
    int32_t position = 0;
    int32_t yearForm = 0;
};

// The fixed date and time layouts, as patterns of the codes FormatDateTime knows. Id 0 and time
// index 0 stand for the user's own short date and time forms.
class CDateTimeFormatTable {
public:
    static constexpr int32_t kDateCount = 85;
    static constexpr int32_t kTimeCount = 5;

    CDateTimeFormatTable();

    // Out-of-range arguments answer 0, or the pattern of 0.
    int32_t GetDateIdAt(int32_t position) const;
    int32_t GetDatePosition(int32_t id) const;
    // The first list place, or time index, whose pattern is exactly this one; 0 for none.
    int32_t FindDatePosition(const QString& pattern) const;
    int32_t FindTimeIndex(const QString& pattern) const;
    QString GetDatePatternAt(int32_t position) const;
    QString GetTimePattern(int32_t index) const;
    // The date pattern of the word's id and, when the word asks for the time, "\n" and the time
    // pattern of its index.
    QString GetPatternOfFormatWord(uint16_t word) const;
    // Whether dates shown with the pattern show their year; "%x" follows the locale's short
    // date form.
    bool HasYear(const QString& pattern, const QLocale& locale = QLocale()) const;
    // The same layout with a four-digit year; "%x" gives the locale's short date as a picture
    // with a four-digit year; a pattern of no family gives "%x".
    QString GetYearForm(const QString& pattern, const QLocale& locale = QLocale()) const;
    // One line per layout in list order, the sample moment shown in it, "*" after the first.
    void FillDateList(QStringList& lines, const QLocale& locale = QLocale()) const;
    void FillTimeList(QStringList& lines, const QLocale& locale = QLocale()) const;

    const std::vector<SDatePatternEntry>& EntriesById() const { return m_byId; }

private:
    std::vector<SDatePatternEntry> m_byId;
    std::vector<SDatePatternEntry> m_byPosition;
    QStringList m_time;
};

// The one table, made on first use.
const CDateTimeFormatTable& GetDateTimeFormatTable();

// The moment the layout lists show: 31 January 2006, 12:30:55, as days since 1899-12-30.
double DateListSampleMoment();

// A date (days since 1899-12-30, time of day in the fraction) in the pattern, with the month
// names, day-time designators and short forms of the locale. Codes: %x %X %B %b %Y %y %#y %m
// %#m %d %#d %H %#H %I %#I %M %#M %S %#S %p and %%; any other text stays as written. A date
// outside the years 100 to 9999 gives "".
QString FormatDateTime(double date, const QString& pattern, const QLocale& locale = QLocale());

// The pattern (date part, optionally "\n" and a time part) as a date and time picture of the
// "d MMMM, yyyy hh:mm tt" kind. localeDateOnly, when given, tells whether the picture is the
// locale's short date alone.
QString PatternToPicture(const QString& pattern, bool* localeDateOnly = nullptr,
                         const QLocale& locale = QLocale());

// A time pattern equivalent to the locale's time format.
QString LocaleTimePattern(bool withoutSeconds, const QLocale& locale = QLocale());
// The same from a time picture ("h:mm:ss tt") and its separator (used when it has one or two
// characters, else ":").
QString TimePatternFromPicture(const QString& picture, const QString& separator,
                               bool withoutSeconds);

}  // namespace ywx

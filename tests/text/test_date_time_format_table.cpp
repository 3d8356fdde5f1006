/*
 * Checks the table that ties date ids, list places and packed format words to percent-style
 * patterns, and the functions that turn such patterns into locale pictures and finished text. A
 * format word carries the id, while the position is the row in the dialog list; the first test
 * makes sure the two orders agree. Later tests lean on that when they go from id to place to
 * pattern. Most expected texts use a fixed locale, so they do not depend on the machine's
 * settings.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <set>

#include "platform/locale/SystemLocale.h"
#include "text/DateTimeFormatTable.h"

using namespace ywx;

namespace {
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
}  // namespace

TEST(DateTimeFormatTable, IdsPositionsAndYearForms)
{
    const CDateTimeFormatTable& table = GetDateTimeFormatTable();
    // Every id and every list place is used once, and the two orders agree.
    std::set<int32_t> positions;
    std::set<QString> patterns;
    for (int32_t id = 0; id < CDateTimeFormatTable::kDateCount; ++id) {
        const SDatePatternEntry& entry = table.EntriesById()[static_cast<size_t>(id)];
        EXPECT_EQ(entry.id, id);
        EXPECT_FALSE(entry.pattern.isEmpty()) << id;
        positions.insert(entry.position);
        patterns.insert(entry.pattern);
        EXPECT_EQ(table.GetDateIdAt(table.GetDatePosition(id)), id);
        EXPECT_EQ(table.GetDatePatternAt(entry.position), entry.pattern);
        EXPECT_EQ(table.FindDatePosition(entry.pattern), entry.position);
    }
    EXPECT_EQ(positions.size(), 85u);
    // 85 distinct places with 84 as the highest fill 0 to 84 without a gap, provided none is
    // negative.
    EXPECT_EQ(*positions.rbegin(), 84);
    EXPECT_EQ(patterns.size(), 85u);

    EXPECT_EQ(table.GetDatePatternAt(43), "%#d %B, %Y");
    EXPECT_EQ(table.GetDateIdAt(56), 49);  // "%y/%m/%d"
    EXPECT_EQ(table.GetDatePosition(84), 84);
    // Out of range: 0, or the pattern of 0.
    EXPECT_EQ(table.GetDateIdAt(85), 0);
    EXPECT_EQ(table.GetDatePosition(-1), 0);
    EXPECT_EQ(table.GetDatePatternAt(200), "%x");
    EXPECT_EQ(table.GetTimePattern(5), "%X");
    EXPECT_EQ(table.FindDatePosition("%q"), 0);
    EXPECT_EQ(table.FindTimeIndex("%I:%M:%S %p"), 4);
    EXPECT_EQ(table.FindTimeIndex("%I"), 0);

    // The low 7 bits hold the date id and the bits from 7 up the time index, which counts only
    // when 0x4000 is set. So 0x4002 is id 2 with time 0, while 0x0182 is id 2 with time 3 ignored.
    // Id 100 and time 9 are out of range and fall back to entry 0.
    EXPECT_EQ(table.GetPatternOfFormatWord(0x4002), "%m/%d/%y\n%X");
    EXPECT_EQ(table.GetPatternOfFormatWord(0x0182), "%m/%d/%y");
    EXPECT_EQ(table.GetPatternOfFormatWord(100), "%x");
    EXPECT_EQ(table.GetPatternOfFormatWord(0x4000 | (2 << 7) | 29), "%#d %B, %Y\n%I:%M %p");
    EXPECT_EQ(table.GetPatternOfFormatWord(0xC000 | (9 << 7) | 1), "%m/%d/%Y\n%X");

    // A day and month pattern gets the year on the side that suits its order, and the other inputs
    // here yield %x. With a locale, %x comes back as a picture with a four-digit year, not as a
    // pattern.
    EXPECT_EQ(table.GetYearForm("%d.%m"), "%d.%m.%Y");
    EXPECT_EQ(table.GetYearForm("%b.%d"), "%Y.%b.%d");
    EXPECT_EQ(table.GetYearForm("%m/%d/%y"), "%x");
    EXPECT_EQ(table.GetYearForm("%m/%d/%Y"), "%x");
    EXPECT_EQ(table.GetYearForm("anything"), "%x");
    EXPECT_EQ(table.GetYearForm("%x", kEnglish), "M/d/yyyy");
    EXPECT_EQ(table.GetYearForm("%x", QLocale(QLocale::German, QLocale::Germany)), "dd.MM.yyyy");

    EXPECT_FALSE(table.HasYear("%#d %B"));
    EXPECT_TRUE(table.HasYear("%y-%m-%d"));
    EXPECT_TRUE(table.HasYear("%x", kEnglish));
}

TEST(DateTimeFormatTable, Pictures)
{
    const CDateTimeFormatTable& table = GetDateTimeFormatTable();
    bool dateOnly = true;
    EXPECT_EQ(PatternToPicture(table.GetDatePatternAt(table.GetDatePosition(29)) + "\n" +
                                   table.GetTimePattern(2),
                               &dateOnly),
              "d MMMM, yyyy hh:mm tt");
    EXPECT_FALSE(dateOnly);
    EXPECT_EQ(PatternToPicture("%#m/%#d/%#y\n%#H:%#M:%#S"), "M/d/y H:m:s");
    EXPECT_EQ(PatternToPicture("%x", &dateOnly, kEnglish), "M/d/yy");
    EXPECT_TRUE(dateOnly);
    EXPECT_EQ(PatternToPicture("\n%X", &dateOnly, kEnglish),
              "M/d/yy " + qvplatform::LocaleString(kEnglish, 0x1003));
    EXPECT_FALSE(dateOnly);

    EXPECT_EQ(TimePatternFromPicture("h:mm:ss tt", ":", false), "%#I:%M:%S %p");
    EXPECT_EQ(TimePatternFromPicture("HH:mm:ss", ":", false), "%H:%M:%S");
    EXPECT_EQ(TimePatternFromPicture("HH:mm:ss", ":", true), "%H:%M");
    EXPECT_EQ(TimePatternFromPicture("H.m", ".", false), "%#H.%#M.");
    EXPECT_EQ(TimePatternFromPicture("hh:mm", ":::", false), "%I:%M:");
    EXPECT_EQ(table.FindTimeIndex(TimePatternFromPicture("HH:mm:ss", ":", false)), 3);
    EXPECT_EQ(table.FindTimeIndex(TimePatternFromPicture("HH:mm:ss", ":", true)), 1);
}

TEST(DateTimeFormatTable, FormatsDatesWithTheLocale)
{
    const double sample = DateListSampleMoment();
    // Day 38748 counted from 1899-12-30 is 2006-01-31, and the fraction is 45055 seconds, or
    // 12:30:55.
    EXPECT_DOUBLE_EQ(sample, 38748.0 + (12 * 3600 + 30 * 60 + 55) / 86400.0);
    // An unknown escape such as %q and a %# cut off at the end are copied as they stand, while %%
    // gives one percent sign.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"%B %#d, %Y", "January 31, 2006"},
        {"%#I:%M:%S %p", "12:30:55 PM"},
        {"%d.%#m.%y", "31.1.06"},
        {"%b-%d %H:%#M:%S", "Jan-31 12:30:55"},
        {"%#y|%%|%q|%#", "6|%|%q|%#"},
        {"%I %p", "12 PM"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(sample, c.pattern, kEnglish), c.text) << c.pattern;
    }
    EXPECT_EQ(FormatDateTime(sample, "%x", kEnglish),
              kEnglish.toString(QDate(2006, 1, 31), QLocale::ShortFormat));
    EXPECT_EQ(FormatDateTime(sample, "%B", QLocale(QLocale::German, QLocale::Germany)), "Januar");

    // Early morning, a time that rounds up to midnight, and dates before 1899 whose fraction
    // still counts forward.
    EXPECT_EQ(FormatDateTime(38748.0 + 5 * 60 / 86400.0, "%#I:%M %p %H", kEnglish), "12:05 AM 00");
    // The fraction is about 86399.991 seconds, which rounds to 86400 and so must carry into the
    // next day.
    EXPECT_EQ(FormatDateTime(38748.9999999, "%Y-%m-%d %H:%M:%S", kEnglish), "2006-02-01 00:00:00");
    // The whole part -1 is 1899-12-29, and the 0.25 adds six hours to it instead of taking them
    // away.
    EXPECT_EQ(FormatDateTime(-1.25, "%Y-%m-%d %H:%M", kEnglish), "1899-12-29 06:00");

    // Only the years 100 to 9999.
    EXPECT_EQ(FormatDateTime(-657434.0, "%Y-%m-%d", kEnglish), "100-01-01");
    EXPECT_EQ(FormatDateTime(-657435.0, "%Y", kEnglish), "");
    EXPECT_EQ(FormatDateTime(2958465.5, "%Y-%m-%d", kEnglish), "9999-12-31");
    EXPECT_EQ(FormatDateTime(2958466.0, "%Y", kEnglish), "");
    // Comparisons with NaN are false in both directions, so a plain range check can miss it.
    EXPECT_EQ(FormatDateTime(std::numeric_limits<double>::quiet_NaN(), "%Y", kEnglish), "");
    EXPECT_EQ(FormatDateTime(1e300, "%Y", kEnglish), "");
}

TEST(DateTimeFormatTable, DialogLists)
{
    const CDateTimeFormatTable& table = GetDateTimeFormatTable();
    QStringList dates;
    table.FillDateList(dates, kEnglish);
    ASSERT_EQ(dates.size(), 85);
    // The star marks the first row, whose %x follows the locale.
    EXPECT_TRUE(dates.front().endsWith('*'));
    EXPECT_EQ(dates[1], "01/31/2006");
    EXPECT_EQ(dates[43], "31 January, 2006");
    QStringList times;
    table.FillTimeList(times, kEnglish);
    ASSERT_EQ(times.size(), 5);
    EXPECT_TRUE(times.front().endsWith('*'));
    EXPECT_EQ(times[4], "12:30:55 PM");
}

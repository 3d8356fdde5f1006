/*
 * Checks formatting numbers and currency from text, and reading doubles, money and dates the way a
 * locale writes them. Formatting returns an optional that is empty on failure, while reading
 * returns a result code and fills an output argument. Money is a whole count of ten-thousandths
 * and a date is a count of days with the time as its fraction. Outputs are compared only where a
 * case is meant to succeed.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <limits>

#include "platform/locale/LocaleNumbers.h"

using namespace qvplatform;

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Day 0 is 30 December 1899, so 1 January 1900 is 2.
double Day(int y, int m, int d)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

SNumberFormat Format(int digits, int grouping = 3, int negativeOrder = 1, bool leadingZero = true)
{
    SNumberFormat f;
    f.digits = digits;
    f.grouping = grouping;
    f.negativeOrder = negativeOrder;
    f.leadingZero = leadingZero;
    return f;
}

}  // namespace

// The number goes in as text. Halves round away from zero here, 0.125 to 0.13, and a carry may add
// a digit, 9.995 to 10.00. Grouping 3 repeats groups of three; 32 takes three digits once and then
// twos, so 1234567 becomes 12,34,567; 0 turns grouping off. Without a leading zero 0.5 is ".50",
// but a result with no decimals keeps its "0".
TEST(LocaleNumbersTest, NumbersRoundGroupAndSign)
{
    struct SCase {
        const char* number;
        SNumberFormat format;
        const char* expected;
    } const cases[] = {
        {"1234.5", Format(2), "1,234.50"},
        {"0.125", Format(2), "0.13"},
        {"9.995", Format(2), "10.00"},
        {"-0.001", Format(2), "0.00"},  // nothing negative is left after rounding
        {"0.5", Format(2, 3, 1, false), ".50"},
        {"0.4", Format(0, 3, 1, false), "0"},
        {"1234567", Format(0, 32), "12,34,567"},
        {"123456789", Format(0, 32), "12,34,56,789"},
        {"1234567", Format(0, 3), "1,234,567"},
        {"123456", Format(0, 3), "123,456"},
        {"12345", Format(0, 2), "1,23,45"},
        {"-1234", Format(0, 3), "-1,234"},
        {"1234567", Format(0, 0), "1234567"},
        {"-1.5", Format(1, 3, 0), "(1.5)"},
        {"-1.5", Format(1, 3, 2), "- 1.5"},
        {"-1.5", Format(1, 3, 3), "1.5-"},
        {"-1.5", Format(1, 3, 4), "1.5 -"},
    };
    for (const SCase& c : cases) {
        // A failed format turns into the text "fail", which matches no expected string and so
        // shows up as an ordinary mismatch.
        EXPECT_EQ(FormatNumberString(QString::fromLatin1(c.number), c.format).value_or("fail"),
                  QString::fromLatin1(c.expected))
            << c.number;
    }
}

TEST(LocaleNumbersTest, FormatsOutOfRangeAndBadNumbersFail)
{
    EXPECT_FALSE(FormatNumberString(QStringLiteral("1"), Format(10)));
    // The grouping value is not simply capped: 11 is refused although 32 is accepted.
    EXPECT_FALSE(FormatNumberString(QStringLiteral("1"), Format(2, 11)));
    EXPECT_FALSE(FormatNumberString(QStringLiteral("1"), Format(2, 3, 5)));
    EXPECT_FALSE(FormatNumberString(QStringLiteral("nan"), Format(2)));
    EXPECT_FALSE(FormatNumberString(QStringLiteral("1.2.3"), Format(2)));
    SCurrencyFormat money;
    // The currency orders run further than those of plain numbers: 15 is used below and 16 is
    // refused, against 4 and 5 for numbers.
    money.negativeOrder = 16;
    EXPECT_FALSE(FormatCurrencyString(QStringLiteral("1"), money));
}

TEST(LocaleNumbersTest, CurrencyOrdersPlaceSymbolAndSign)
{
    SCurrencyFormat f;
    f.digits = 1;
    struct SCase {
        int positive;
        int negative;
        const char* number;
        const char* expected;
    } const cases[] = {
        {0, 0, "1.1", "$1.1"},    {1, 0, "1.1", "1.1$"},     {2, 0, "1.1", "$ 1.1"},
        {3, 0, "1.1", "1.1 $"},   {0, 0, "-1.1", "($1.1)"},  {0, 5, "-1.1", "-1.1$"},
        {0, 8, "-1.1", "-1.1 $"}, {0, 12, "-1.1", "$ -1.1"}, {0, 15, "-1.1", "(1.1 $)"},
    };
    for (const SCase& c : cases) {
        // Both orders are set each time, but the sign of the number decides which one applies, so
        // the other stays 0 in the table.
        f.positiveOrder = c.positive;
        f.negativeOrder = c.negative;
        EXPECT_EQ(FormatCurrencyString(QString::fromLatin1(c.number), f).value_or("fail"),
                  QString::fromLatin1(c.expected));
    }
}

// The same marks change roles with the locale: "1.234,5" in German is 1234.5. A minus may stand
// before or after, and parentheses also mean negative. A group separator can't come first, and a
// number too large for a double is an overflow, not infinity.
TEST(LocaleNumbersTest, DoublesReadInTheLocalesWay)
{
    struct SCase {
        const QLocale* locale;
        const char* text;
        EConversionResult result;
        double value;
    } const cases[] = {
        {&kUs, "1,234.5", kConversionOk, 1234.5}, {&kUs, "  -12 ", kConversionOk, -12},
        {&kUs, "(12)", kConversionOk, -12},       {&kUs, "12-", kConversionOk, -12},
        {&kUs, "$5.25", kConversionOk, 5.25},     {&kUs, "1.5e+2", kConversionOk, 150},
        {&kUs, ".5", kConversionOk, 0.5},         {&kGerman, "1.234,5", kConversionOk, 1234.5},
        {&kUs, "1e400", kConversionOverflow, 0},  {&kUs, "", kConversionMismatch, 0},
        {&kUs, "abc", kConversionMismatch, 0},    {&kUs, "12abc", kConversionMismatch, 0},
        {&kUs, "1e", kConversionMismatch, 0},     {&kUs, ",5", kConversionMismatch, 0},
    };
    for (const SCase& c : cases) {
        double value = -1;
        EXPECT_EQ(VarR8FromStr(QString::fromLatin1(c.text), *c.locale, value), c.result) << c.text;
        if (c.result == kConversionOk) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(LocaleNumbersTest, MoneyRoundsHalfToEvenAndNeverWraps)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct SCase {
        const char* text;
        EConversionResult result;
        int64_t value;
    } const cases[] = {
        {"1.23455", kConversionOk, 12346},
        {"1.23445", kConversionOk, 12344},
        {"1.234451", kConversionOk, 12345},
        {"0.00005", kConversionOk, 0},
        {"0.00015", kConversionOk, 2},
        {"-2.5e-4", kConversionOk, -2},
        {"0.000001", kConversionOk, 0},
        {"1e-99999", kConversionOk, 0},
        {"922,337,203,685,477.5807", kConversionOk, kMax},
        {"-922337203685477.5808", kConversionOk, kMin},
        {"922337203685477.5808", kConversionOverflow, 0},
        {"1e30", kConversionOverflow, 0},
        {"99999999999999999999999", kConversionOverflow, 0},
        {"money", kConversionMismatch, 0},
    };
    for (const SCase& c : cases) {
        int64_t value = -7;
        EXPECT_EQ(VarCyFromStr(QString::fromLatin1(c.text), kUs, value), c.result) << c.text;
        if (c.result == kConversionOk) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    int64_t count = 0;
    EXPECT_EQ(VarCyFromR8(-1.25, count), kConversionOk);
    EXPECT_EQ(count, -12500);
    EXPECT_EQ(VarCyFromR8(1e300, count), kConversionOverflow);
    EXPECT_EQ(VarCyFromR8(std::nan(""), count), kConversionMismatch);
}

// With the date-only flag set, a time is read but dropped: "9:30" gives 0, yet "13:75" still
// fails. Two-digit years split between 29, read as 2029, and 30, read as 1930. "3/5" is 5 March in
// the US order, and "5/3" is the same day in the German one.
TEST(LocaleNumbersTest, DatesReadInTheLocalesOrder)
{
    struct SCase {
        const QLocale* locale;
        const char* text;
        bool ok;
        double value;
    } const cases[] = {
        {&kUs, "3/5/2020", true, Day(2020, 3, 5)},
        {&kGerman, "5/3/2020", true, Day(2020, 3, 5)},
        {&kUs, "March 5, 2020", true, Day(2020, 3, 5)},
        {&kUs, "5 Mar 2020", true, Day(2020, 3, 5)},
        {&kUs, "2020-03-05", true, Day(2020, 3, 5)},
        {&kUs, "3/5/29", true, Day(2029, 3, 5)},
        {&kUs, "3/5/30", true, Day(1930, 3, 5)},
        {&kUs, "3/5/2020 14:30", true, Day(2020, 3, 5)},
        {&kUs, "9:30", true, 0},
        {&kUs, "9 pm", true, 0},
        {&kUs, "2/30/2020", false, 0},
        {&kUs, "13:75", false, 0},
        {&kUs, "hello", false, 0},
        {&kUs, "1/2/3/4", false, 0},
        {&kUs, "3/5/99999", false, 0},
        {&kUs, "", false, 0},
    };
    for (const SCase& c : cases) {
        double value = -1;
        const EConversionResult r =
            VarDateFromStr(QString::fromLatin1(c.text), *c.locale, true, value);
        // Only success or failure is compared, not which error code came back.
        EXPECT_EQ(r == kConversionOk, c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    double withTime = 0;
    // With the flag off the time stays as a fraction of a day: 6 pm is 18 of 24 hours, or 0.75.
    ASSERT_EQ(VarDateFromStr(QStringLiteral("3/5/2020 6:00 pm"), kUs, false, withTime),
              kConversionOk);
    EXPECT_DOUBLE_EQ(withTime, Day(2020, 3, 5) + 0.75);
}

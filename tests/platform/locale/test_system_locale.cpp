/*
 * Checks the strings LocaleString gives for locale ids and the day numbers ToOleDate gives for
 * date-times. Each locale is built by language and country, so the expected strings do not hang on
 * the machine's own settings.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "util/XLocaleInfo.h"
#include "platform/locale/SystemLocale.h"

using namespace qvplatform;

TEST(SystemLocaleTest, MeasureAndSeparatorsFollowTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(QStringLiteral("0"), LocaleString(german, ywx::kLocaleIMeasure));
    EXPECT_EQ(QStringLiteral("1"), LocaleString(us, ywx::kLocaleIMeasure));
    EXPECT_EQ(QStringLiteral(","), LocaleString(german, ywx::kLocaleSDecimal));
    EXPECT_EQ(QStringLiteral("."), LocaleString(us, ywx::kLocaleSDecimal));
    EXPECT_EQ(QStringLiteral("1"), LocaleString(german, ywx::kLocaleIDate));
    EXPECT_EQ(QStringLiteral("0"), LocaleString(us, ywx::kLocaleIDate));
    // An id without a value gives an empty string, not a default such as 0.
    EXPECT_TRUE(LocaleString(us, 0x7777).isEmpty());
}

TEST(SystemLocaleTest, CurrencyAndNegativeFormsFollowTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(QStringLiteral("0"), LocaleString(us, ywx::kLocaleICurrency));      // $1.5
    EXPECT_EQ(QStringLiteral("3"), LocaleString(german, ywx::kLocaleICurrency));  // 1,5 €
    EXPECT_EQ(QStringLiteral("0"), LocaleString(us, ywx::kLocaleINegCurr));       // ($1.5)
    EXPECT_EQ(QStringLiteral("8"), LocaleString(german, ywx::kLocaleINegCurr));   // -1,5 €
    EXPECT_EQ(QStringLiteral("1"), LocaleString(us, ywx::kLocaleINegNumber));
}

TEST(SystemLocaleTest, OleDates)
{
    EXPECT_DOUBLE_EQ(0.0, ToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))));
    // 1 January 1900 is two days after day 0, 30 December 1899, and 6 of 24 hours add 0.25.
    EXPECT_DOUBLE_EQ(2.25, ToOleDate(QDateTime(QDate(1900, 1, 1), QTime(6, 0))));
    // Before day 0 the days count down but the time still counts forward: day -1 at 0.25 is
    // written -1.25, where a plain sum would give -0.75.
    EXPECT_DOUBLE_EQ(-1.25, ToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))));
    EXPECT_DOUBLE_EQ(45658.5, ToOleDate(QDateTime(QDate(2025, 1, 1), QTime(12, 0))));
}

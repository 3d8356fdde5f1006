/*
 * Checks that a count of ten-thousandths, such as 12345000 for 1234.5, is written as the locale
 * writes currency, and that the smallest int64_t gives the overflow marker.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "platform/locale/SystemLocale.h"

namespace {

TEST(CurrencyCountTest, OverflowMarkerAndLocaleForm)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(QStringLiteral("#Overflow"),
              qvplatform::FormatCurrencyCount(us, std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(us.toCurrencyString(1234.5), qvplatform::FormatCurrencyCount(us, 12345000));
    EXPECT_EQ(us.toCurrencyString(-0.01), qvplatform::FormatCurrencyCount(us, -100));
}

}  // namespace

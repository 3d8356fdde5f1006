/*
 * Checks how ConvertConstantValue rewrites an XVariant in place to a requested kind. The tests
 * build a value, convert it through the fixture's locale services, then read back the return flag,
 * the kind and the content. A failed conversion is expected to leave the value as kVarEmpty, so
 * the old content is gone after a false result.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "app/LocaleServices.h"
#include "core/XVariant.h"
#include "view/ConstantConversion.h"

namespace {

using namespace ywx;

class ConstantConversionTest : public testing::Test {
protected:
    // The expected texts depend on US English: 12/31/2000 is read month first and 2.5 has a point
    // as its decimal separator.
    XPtr<CLocaleServices> m_locale{
        new CLocaleServices(QLocale(QLocale::English, QLocale::UnitedStates))};
};

TEST_F(ConstantConversionTest, TextToNumberAndDate)
{
    struct Case {
        const char* text;
        int target;
        int fieldKind;
        bool ok;
        double expected;
    };
    const Case cases[] = {
        // Two non-digits read as a date: the days since the zero date, less one.
        {"12/31/2000", kVarNumber, kVarNumber, true, 36890.0},
        {"12/31/2000", kVarNumber, kVarText, true, 36890.0},
        {"2.5", kVarNumber, kVarText, true, 2.5},
        // An amount read as a date is that many days after the zero date, plus one.
        {"3", kVarDate, kVarNumber, true, 4.0},
        {"12/31/2000", kVarDate, kVarDate, true, 36891.0},
        {"abc", kVarDate, kVarText, false, 0.0},
        {"abc", kVarNumber, kVarNumber, false, 0.0},
    };
    for (const Case& c : cases) {
        XVariant value = XVariant::InitString(QString::fromLatin1(c.text));
        EXPECT_EQ(ConvertConstantValue(*m_locale, value, c.target, c.fieldKind), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value.Kind(), c.target) << c.text;
            EXPECT_DOUBLE_EQ(value.GetDouble(), c.expected) << c.text;
        } else {
            EXPECT_EQ(value.Kind(), kVarEmpty) << c.text;
        }
    }
}

TEST_F(ConstantConversionTest, ValuesToTextAndUnchangedKinds)
{
    // Text from a number gets two decimals here, so 2.5 becomes 2.50.
    XVariant number = XVariant::InitTypedDouble(2.5, kVarNumber);
    ASSERT_TRUE(ConvertConstantValue(*m_locale, number, kVarText, kVarText));
    EXPECT_EQ(number.Text(), QStringLiteral("2.50"));

    XVariant date = XVariant::InitTypedDouble(36891.0, kVarDate);
    ASSERT_TRUE(ConvertConstantValue(*m_locale, date, kVarText, kVarText));
    EXPECT_EQ(date.Text(), QStringLiteral("12/31/00"));

    // A flag converts successfully yet yields an empty text, so true from the call does not
    // promise visible content.
    XVariant flag = XVariant::InitBool(true);
    ASSERT_TRUE(ConvertConstantValue(*m_locale, flag, kVarText, kVarText));
    EXPECT_EQ(flag.Kind(), kVarText);
    EXPECT_TRUE(flag.Text().isEmpty());

    // Source and target kind are equal, so the number stays 7.0 although the field kind is text.
    XVariant same = XVariant::InitTypedDouble(7.0, kVarNumber);
    EXPECT_TRUE(ConvertConstantValue(*m_locale, same, kVarNumber, kVarText));
    EXPECT_DOUBLE_EQ(same.GetDouble(), 7.0);

    // Same step of one as for typed text: date 36891 becomes number 36890.
    XVariant date2 = XVariant::InitTypedDouble(36891.0, kVarDate);
    ASSERT_TRUE(ConvertConstantValue(*m_locale, date2, kVarNumber, kVarNumber));
    EXPECT_DOUBLE_EQ(date2.GetDouble(), 36890.0);

    XVariant other = XVariant::InitString(QStringLiteral("x"));
    EXPECT_FALSE(ConvertConstantValue(*m_locale, other, kVarBool, kVarText));
    EXPECT_EQ(other.Kind(), kVarEmpty);
}

}  // namespace

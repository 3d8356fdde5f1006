/*
 * Checks the text that CLocaleServices makes of dates, numbers, money, names and links, and the
 * values it reads back from typed text. Each test gets a fresh service object set to United States
 * English, so the expected strings don't depend on the machine's own settings. The services write
 * into a string or number the caller passes in, and many checks fill it beforehand to show that
 * old content is replaced. Where a style is passed, its mask selects the fields that override the
 * user's own format; a null style leaves that format as it is.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/LocaleServices.h"
#include "core/XPtr.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/StyleChars.h"
#include "text/RichTextStartup.h"

using namespace ywx;
using qvtest::SetChars;

namespace {

// Ends in a slash, because the link tests build their expected paths by plain joining.
const QString kProgramFolder = QStringLiteral("/opt/quorvin/");

// Gives a date as the count of days since 30 December 1899, the form the services take: 1 January
// 1900 is 2. The time of day goes in the fraction, so adding 0.5 means noon.
double Day(int y, int m, int d)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

class LocaleServicesTest : public ::testing::Test {
protected:
    XPtr<CLocaleServices> m_services{
        new CLocaleServices(QLocale(QLocale::English, QLocale::UnitedStates), kProgramFolder)};
    CLocaleServices& S() { return *m_services; }

    // Lets a check stand on one line. A null style asks for the user's own number format.
    QString Amount(double value, const CAmountStyle* style)
    {
        QString out;
        S().FormatAmount(out, value, style);
        return out;
    }
};

}  // namespace

TEST_F(LocaleServicesTest, DatesFollowThePictureAndTheTwoDigitYearWindow)
{
    // With "yy", years 1930 to 2029 print two digits and years outside print four, so 2029 gives
    // "29" but 2030 gives "2030". A line break in the pattern parts the date from the time: it
    // comes out as one space, or as nothing when the date part is empty. The fraction 0.5 + 5/1440
    // is five minutes past noon. NaN, infinity and days far out of range, such as 3000000 days
    // after 2006, give an empty text.
    struct SCase {
        double date;
        const char* pattern;
        const char* expected;
    } const cases[] = {
        {Day(1929, 3, 5), "dd/MM/yy", "05/03/1929"},
        {Day(1995, 3, 5), "dd/MM/yy", "05/03/95"},
        {Day(2029, 12, 31), "d/M/yy", "31/12/29"},
        {Day(2030, 1, 1), "d/M/yy", "1/1/2030"},
        {Day(2006, 1, 31) + 0.5 + 5.0 / 1440, "d MMMM yyyy\nHH:mm", "31 January 2006 12:05"},
        {Day(2006, 1, 31) + 0.25, "\nh:mm", "6:00"},
        {Day(2006, 1, 31), "MMM d", "Jan 31"},
        {std::nan(""), "dd/MM/yy", ""},
        {std::numeric_limits<double>::infinity(), "yyyy", ""},
        {Day(2006, 1, 31) + 3000000, "dd/MM/yy", ""},
        {Day(2006, 1, 31) + 3000000, "yyyy", ""},
        {-700000, "yyyy", ""},
    };
    // The old content must go even when the date can't be formatted.
    for (const auto& c : cases) {
        QString out = QStringLiteral("stale");
        S().FormatDate(out, c.date, QString::fromLatin1(c.pattern));
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.pattern;
    }
    // An empty pattern and "%x" both mean the user's short date.
    QString shortDate;
    QString percentX;
    S().FormatDate(shortDate, Day(2006, 1, 31), QString());
    S().FormatDate(percentX, Day(2006, 1, 31), QStringLiteral("%x"));
    EXPECT_EQ(shortDate, QStringLiteral("1/31/06"));
    EXPECT_EQ(percentX, shortDate);
}

TEST_F(LocaleServicesTest, SpecialNumbersAreLaidOutByKind)
{
    // Missing digits are filled with zeros on the left: "12345678" becomes 012345678 and then
    // "01234-5678" or "012-34-5678". Blanks between digits are dropped, but a text with a hyphen,
    // a tab or a letter comes back unchanged, as does a blank one or one of kind 7. The phone
    // number of twenty digits turns into twenty "#" signs.
    struct SCase {
        const char* text;
        uint32_t kind;
        const char* expected;
    } const cases[] = {
        {"555 123 4567", kSpecialPhone, "(555)123-4567"},
        {"555-123-4567", kSpecialPhone, "555-123-4567"},
        {"1234567", kSpecialPhone, "123-4567"},
        {"12345678901234567890", kSpecialPhone, "####################"},
        {"555\t1234", kSpecialPhone, "555\t1234"},
        {"501", kSpecialZipCode, "00501"},
        {"12345678", kSpecialZipCode4, "01234-5678"},
        {"12345678", kSpecialSocialSecurity, "012-34-5678"},
        {"12 34", kSpecialDigitsOnly, "1234"},
        {"  ", kSpecialZipCode, "  "},
        {"12a", kSpecialZipCode, "12a"},
        {"12345", 7, "12345"},
    };
    for (const auto& c : cases) {
        QString out;
        S().FormatSpecialNumber(out, QString::fromLatin1(c.text), c.kind);
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.text << " kind " << c.kind;
    }
    QString out = QStringLiteral("stale");
    S().FormatSpecialNumber(out, QString(), kSpecialPhone);
    EXPECT_TRUE(out.isEmpty());
    // Formatting a text in place.
    out = QStringLiteral("501");
    // Input and output are the same string here, so the service must not clear the output before
    // it has read the input. The link call below relies on the same rule.
    S().FormatSpecialNumber(out, out, kSpecialZipCode);
    EXPECT_EQ(out, QStringLiteral("00501"));
    out = QStringLiteral("./docs/a.pdf");
    EXPECT_EQ(S().ResolveLinkTarget(out, out), kLinkTargetFile);
    EXPECT_EQ(out, kProgramFolder + QStringLiteral("docs/a.pdf"));
}

TEST_F(LocaleServicesTest, AmountsOverflowPadAndDropTrailingZeros)
{
    // The limit itself still formats: 1e15 is printed in full, while 2e15 of either sign and NaN
    // give the marker.
    EXPECT_EQ(Amount(2e15, nullptr), QStringLiteral("#Overflow"));
    EXPECT_EQ(Amount(-2e15, nullptr), QStringLiteral("#Overflow"));
    EXPECT_EQ(Amount(std::nan(""), nullptr), QStringLiteral("#Overflow"));
    EXPECT_EQ(Amount(1e15, nullptr), QStringLiteral("1,000,000,000,000,000.00"));
    EXPECT_EQ(Amount(-1234.5, nullptr), QStringLiteral("-1,234.50"));

    // Only the leading zero field is in the mask. The number is padded to six digits, the minus
    // sign is not counted among them, and the fraction is left out: -1234.5 gives "-001234".
    CAmountStyle padded(CAmountStyle::kMaskLeadingZero);
    SetChars(padded.decimalSep, u".");
    padded.numDigits = 2;
    padded.leadingZero = 6;
    EXPECT_EQ(Amount(123.45, &padded), QStringLiteral("000123"));
    EXPECT_EQ(Amount(-1234.5, &padded), QStringLiteral("-001234"));

    CAmountStyle trimmed(CAmountStyle::kMaskTrailingZeros | CAmountStyle::kMaskDecimalSep |
                         CAmountStyle::kMaskNumDigits);
    SetChars(trimmed.decimalSep, u",");
    trimmed.numDigits = 2;
    trimmed.leadingZero = 0;
    // Mode 0 keeps both decimals, "12,00". Mode 1 drops trailing zeros but leaves one digit after
    // the separator, "12,0". Mode 2 drops the separator too, "12", yet the zero in front of it
    // stays, so 0.0 gives "0".
    struct SCase {
        int16_t mode;
        double value;
        const char* expected;
    } const cases[] = {
        {1, 12.5, "12,5"}, {1, 12.0, "12,0"},  {2, 12.5, "12,5"},
        {2, 12.0, "12"},   {0, 12.0, "12,00"}, {2, 0.0, "0"},
    };
    for (const auto& c : cases) {
        trimmed.trailingZeros = c.mode;
        EXPECT_EQ(Amount(c.value, &trimmed), QString::fromLatin1(c.expected))
            << "mode " << c.mode << " value " << c.value;
    }

    // A style the number formatting refuses falls back to the user's own format.
    CAmountStyle refused(CAmountStyle::kMaskNegativeOrder);
    refused.negativeOrder = 9;
    EXPECT_EQ(Amount(-2, &refused), QStringLiteral("-2.00"));
}

TEST_F(LocaleServicesTest, MoneyFormatsWithTheStylesSymbolAndOrders)
{
    QString out;
    // Money is a whole number of ten-thousandths, so 12345000 stands for 1234.50. The invalid
    // value has its own marker text.
    S().FormatMoney(out, kInvalidMoney, nullptr);
    EXPECT_EQ(out, QStringLiteral("#Overflow"));
    S().FormatMoney(out, 12345000, nullptr);
    EXPECT_EQ(out, QStringLiteral("$1,234.50"));

    CMoneyStyle euro(CMoneyStyle::kAllFieldsMask);
    SetChars(euro.decimalSep, u",");
    SetChars(euro.thousandSep, u".");
    SetChars(euro.currency, u"EUR");
    euro.grouping = 3;
    euro.numDigits = 2;
    // Order 3 puts the symbol after the number with a space, and order 8 does the same behind a
    // leading minus sign.
    euro.positiveOrder = 3;
    euro.negativeOrder = 8;
    euro.trailingZeros = 2;
    S().FormatMoney(out, 12345000, &euro);
    EXPECT_EQ(out, QStringLiteral("1.234,5 EUR"));
    S().FormatMoney(out, -120000, &euro);
    EXPECT_EQ(out, QStringLiteral("-12 EUR"));

    euro.trailingZeros = 0;
    // The plain form keeps the style's symbol and its place, but uses a point for decimals and no
    // grouping, although the style asks for "," and ".".
    S().FormatMoneyPlain(out, 12345000, &euro);
    EXPECT_EQ(out, QStringLiteral("1234.50 EUR"));
}

TEST_F(LocaleServicesTest, NamesCompareByTheirSortForm)
{
    // The surname decides, whether it is written last or before a comma, so Adams comes before
    // Brown although Zoe follows Al. Letter case and doubled blanks make no difference.
    EXPECT_LT(S().ComparePersonNames(QStringLiteral("Zoe Adams"), QStringLiteral("Al Brown")), 0);
    EXPECT_GT(S().ComparePersonNames(QStringLiteral("Brown, Al"), QStringLiteral("zoe adams")), 0);
    EXPECT_EQ(S().ComparePersonNames(QStringLiteral("al  brown"), QStringLiteral("Brown, Al")), 0);

    // A sort by keys gives the order of the comparison.
    const QStringList names = {QStringLiteral("Carl Zeiss"), QStringLiteral("Anna Berg"),
                               QStringLiteral("Bo Adler"), QStringLiteral("Ludwig van der Rohe")};
    // The name travels with its key, since a sort key can't be turned back into text.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    for (const QString& name : names) {
        keyed.emplace_back(S().PersonNameSortKey(name), name);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    for (const auto& entry : keyed) {
        sorted << entry.second;
    }
    EXPECT_EQ(sorted,
              (QStringList{QStringLiteral("Bo Adler"), QStringLiteral("Anna Berg"),
                           QStringLiteral("Ludwig van der Rohe"), QStringLiteral("Carl Zeiss")}));
}

TEST_F(LocaleServicesTest, LinkTargetsAreFilesOrWebAddressesOnly)
{
    // One leading "./", ".\" or "\" is replaced by the program folder, and the separators after it
    // stay as typed. Two backslashes, a leading slash or a drive letter mark a full path, which is
    // kept. A file address becomes a local path with "%20" decoded. Other schemes, a bare word and
    // a web scheme without a host give no target and an empty text.
    struct SCase {
        const char* text;
        int32_t kind;
        QString expected;
    } const cases[] = {
        {"./docs/a.pdf", kLinkTargetFile, kProgramFolder + QStringLiteral("docs/a.pdf")},
        {".\\docs\\a.pdf", kLinkTargetFile, kProgramFolder + QStringLiteral("docs\\a.pdf")},
        {"\\docs\\a.pdf", kLinkTargetFile, kProgramFolder + QStringLiteral("docs\\a.pdf")},
        {"\\\\server\\share\\a.pdf", kLinkTargetFile, QStringLiteral("\\\\server\\share\\a.pdf")},
        {"/srv/charts/a.pdf", kLinkTargetFile, QStringLiteral("/srv/charts/a.pdf")},
        {"C:\\docs\\a.pdf", kLinkTargetFile, QStringLiteral("C:\\docs\\a.pdf")},
        {"file:///tmp/a%20b.png", kLinkTargetFile, QStringLiteral("/tmp/a b.png")},
        {"https://x/p.png", kLinkTargetWeb, QStringLiteral("https://x/p.png")},
        {"ftp://host/file", kLinkTargetWeb, QStringLiteral("ftp://host/file")},
        {"abc", kLinkTargetNone, QString()},
        {"  ", kLinkTargetNone, QString()},
        {"javascript:alert(1)", kLinkTargetNone, QString()},
        {"mailto:someone@example.com", kLinkTargetNone, QString()},
        {"smb://server/share", kLinkTargetNone, QString()},
        {"http:relative", kLinkTargetNone, QString()},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("stale");
        EXPECT_EQ(S().ResolveLinkTarget(QString::fromLatin1(c.text), out), c.kind) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST_F(LocaleServicesTest, TypedValuesParseInTheUsersForms)
{
    int64_t money = 0;
    EXPECT_TRUE(S().ParseMoney(QStringLiteral("$1,234.50 "), money));
    EXPECT_EQ(money, 12345000);
    EXPECT_TRUE(S().ParseMoney(QStringLiteral("-12"), money));
    EXPECT_EQ(money, -120000);
    // The fifth decimal is beyond what money can hold: 7.00004 is 70000.4 ten-thousandths and is
    // stored as 70000.
    EXPECT_TRUE(S().ParseMoney(QStringLiteral("7.00004"), money));
    EXPECT_EQ(money, 70000);
    EXPECT_FALSE(S().ParseMoney(QStringLiteral("abc"), money));
    // Too large for money fails rather than giving the overflow marker.
    EXPECT_FALSE(S().ParseMoney(QStringLiteral("1000000000000000000"), money));
    // 10^18 in ten-thousandths would be 10^22, while a signed 64-bit number ends near 9.2 * 10^18.
    EXPECT_FALSE(S().ParseMoneyWithStyle(QStringLiteral("1000000000000000000"), money, nullptr));

    double number = 0;
    EXPECT_TRUE(S().ParseAmount(QStringLiteral("1,234.5"), number, nullptr));
    EXPECT_DOUBLE_EQ(number, 1234.5);
    CAmountStyle comma(CAmountStyle::kMaskDecimalSep | CAmountStyle::kMaskThousandSep);
    SetChars(comma.decimalSep, u",");
    SetChars(comma.thousandSep, u".");
    // The style swaps the two marks, so the point groups thousands and the comma starts the
    // decimals.
    EXPECT_TRUE(S().ParseAmount(QStringLiteral("1.234,5"), number, &comma));
    EXPECT_DOUBLE_EQ(number, 1234.5);
    EXPECT_FALSE(S().ParseAmount(QStringLiteral("twelve"), number, &comma));

    CMoneyStyle marks(CMoneyStyle::kMaskCurrency | CMoneyStyle::kMaskPositiveOrder);
    SetChars(marks.currency, u"DM");
    marks.positiveOrder = 1;
    EXPECT_TRUE(S().ParseMoneyWithStyle(QStringLiteral("5DM"), money, &marks));
    EXPECT_EQ(money, 50000);
    // The user's own symbol is still accepted beside the style's "DM".
    EXPECT_TRUE(S().ParseMoneyWithStyle(QStringLiteral("$6"), money, &marks));
    EXPECT_EQ(money, 60000);
}

TEST_F(LocaleServicesTest, DatesParseWithPointsAsSlashes)
{
    double date = -1;
    // The month is read first, as in the user's locale, so this is 5 March.
    EXPECT_TRUE(S().ParseDate(QStringLiteral("3.5.2020"), date));
    EXPECT_DOUBLE_EQ(date, Day(2020, 3, 5));
    // A time alone parses, but the result is exactly day zero: the time itself is not kept.
    EXPECT_TRUE(S().ParseDate(QStringLiteral("9:30"), date));
    EXPECT_EQ(date, 0.0);
    for (const char* text : {"9 a", "12a", "12 A", "nonsense", ""}) {
        EXPECT_FALSE(S().ParseDate(QString::fromLatin1(text), date)) << text;
    }
}

TEST_F(LocaleServicesTest, IdTableAndSharedServices)
{
    const SOptionKey* keys = nullptr;
    // The return value is the number of entries behind the pointer. An unknown table number gives
    // 0 and also resets the pointer to null, as the second call shows.
    ASSERT_EQ(S().GetIdTable(1, &keys), 40);
    ASSERT_NE(keys, nullptr);
    // The first twelve entries share one code and are told apart by their index.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(keys[i].code, 1204);
        EXPECT_EQ(keys[i].index, i);
    }
    EXPECT_EQ(keys[12].code, 1156);
    EXPECT_EQ(keys[39].code, 1274);
    EXPECT_EQ(keys[39].index, -1);
    EXPECT_EQ(S().GetIdTable(2, &keys), 0);
    EXPECT_EQ(keys, nullptr);

    EXPECT_EQ(S().GetLinkColor(), 0x00FF0000u);
    EXPECT_EQ(S().GetVisitedLinkColor(), 0x00800080u);
    QString decimal;
    EXPECT_TRUE(S().GetLocaleString(decimal, kLocaleSDecimal));
    EXPECT_EQ(decimal, QStringLiteral("."));
    // An identifier the service doesn't know is reported by false.
    EXPECT_FALSE(S().GetLocaleString(decimal, 0x7777));

    // Counted: the last end stops what the first start started.
    EXPECT_TRUE(S().StartServices(true));
    // After two starts the count is two, so the first end leaves rich text running and the second
    // stops it.
    EXPECT_TRUE(S().StartServices(true));
    EXPECT_TRUE(IsRichTextStarted());
    S().EndServices();
    EXPECT_TRUE(IsRichTextStarted());
    S().EndServices();
    EXPECT_FALSE(IsRichTextStarted());
    S().EndServices();  // one end too many changes nothing
    EXPECT_FALSE(IsRichTextStarted());
}

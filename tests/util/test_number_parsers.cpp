/*
 * Runs the number scanner and the amount, money and percent parsers over tables of texts with the
 * status and value each must give. ScanNumberText reads bare digits, separators and exponents; the
 * parsers add signs, parentheses and symbols around them. Parse takes the forms chosen by the
 * modes, ParseLenient also takes others, and the currency variants give a 64-bit count of
 * ten-thousandths. A parser needs its separators and forms set first, by hand, from a locale or
 * from a style.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "expressions/ExprFunctions.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "util/NumberParsers.h"

using namespace ywx;

namespace {

constexpr uint32_t kFail = kParseNotNumber;

CQVAmountParser AmountParser()
{
    // Set up by hand so that the results do not depend on the locale of the machine. Negative mode
    // 1 is the leading sign.
    CQVAmountParser parser;
    parser.SetDecimalSeparator(".");
    parser.SetGroupSeparator(",");
    parser.SetNegativeForms(1, "-");
    return parser;
}

CQVMoneyParser MoneyParser()
{
    CQVMoneyParser parser;
    parser.SetDecimalSeparator(".");
    parser.SetGroupSeparator(",");
    // The two modes are for negative and positive amounts: 0 and 0 stand for ($5) and $5.
    parser.SetMoneyForms("-", "$", 0, 0);
    return parser;
}

// The value counts for a success or an out-of-range status; for other statuses it is ignored.
struct SCase {
    const char* text;
    uint32_t status;
    double value;
};

void ExpectCases(const char* label, const std::vector<SCase>& cases,
                 const std::function<uint32_t(const QString&, double&)>& parse)
{
    for (const SCase& c : cases) {
        // No case expects -777, so finding it afterwards proves that the parser left the output
        // alone.
        double value = -777;
        const uint32_t status = parse(QString::fromUtf8(c.text), value);
        EXPECT_EQ(status, c.status) << label << " \"" << c.text << "\"";
        // Out of range is no success, yet the value is still written and therefore compared.
        if (IsParseSuccess(c.status) || c.status == kParseOutOfRange) {
            EXPECT_DOUBLE_EQ(value, c.value) << label << " \"" << c.text << "\"";
        } else {
            EXPECT_EQ(value, -777) << label << " \"" << c.text << "\" wrote a value on failure";
        }
    }
}

}  // namespace

TEST(NumberParsers, ScanDigitsSeparatorsAndExponent)
{
    const auto scan = [](const QString& text, double& out) {
        return ScanNumberText(text, ".", ",", true, out);
    };
    // Groups need not have three digits, so 1,2,3 is 123. An exponent needs a decimal separator
    // before it and a sign after the letter: 1.5e+3 is read, 1e+3 and 1.5e3 are not. The exponent
    // is scanned by the same rules, which is why 1.5e+3e+1 fails on its inner 3e+1. A missing
    // exponent, as in 1.5e+, counts as none. In this table 0x10 goes with a group separator, and
    // 0x20 with numbers that keep no fraction before the exponent.
    ExpectCases("scan",
                {
                    {"007", 0x24, 7},
                    {"000", 0x24, 0},
                    {"0.000", 0x24, 0},
                    {"", 0x24, 0},
                    {"12.", 0x24, 12},
                    {"0.5", 0x04, 0.5},
                    {"1,234.5", 0x14, 1234.5},
                    {"1,2,3", 0x34, 123},
                    {"1.50", 0x04, 1.5},
                    {"1.5e+3", 0x04, 1500},
                    {"2.5e-2", 0x04, 0.025},
                    {"1.5e+", 0x04, 1.5},
                    {"1.5e3", kFail, 0},
                    {"1e+3", kFail, 0},
                    {"1.5e+3e+1", kFail, 0},
                    {"1.5e+x", kFail, 0},
                    {"12a", kFail, 0},
                    {"1.2.3", kFail, 0},
                    {" 1", kFail, 0},
                    {"1234567890123456789012345", 0x24, 1.234567890123456789e24},
                    {"9999999999999999999", 0x24, 9999999999999999999.0},
                    {"12345678901234567890.5", 0x24, 1.2345678901234567890e19},
                    {"0.1234567890123456789012", 0x04, 0.1234567890123456},
                    {"0.000000000000000000000001", 0x04, 1e-24},
                },
                scan);
    double out = 0;
    // Past its budget a fraction still has to be digits.
    EXPECT_EQ(ScanNumberText(QStringLiteral("1.12345678901234567890x"), ".", ",", true, out),
              kFail);
    // Without the exponent switch the letter is just a wrong character.
    EXPECT_EQ(ScanNumberText(QStringLiteral("1.5e+3"), ".", ",", false, out), kFail);
    // Multi-character separators, and group tested before decimal.
    EXPECT_EQ(ScanNumberText(QStringLiteral("1'000,25"), ",", "'", true, out), 0x14u);
    EXPECT_DOUBLE_EQ(out, 1000.25);
    // The single dot matches as a group separator twice, before the double dot is tried as the
    // decimal one, so the result is 15 and not 1.5.
    EXPECT_EQ(ScanNumberText(QStringLiteral("1..5"), "..", ".", false, out), 0x34u);
    EXPECT_DOUBLE_EQ(out, 15);
    // An empty group separator accepts no grouping.
    EXPECT_EQ(ScanNumberText(QStringLiteral("1,234"), ".", "", true, out), kFail);
    // Nested exponents stop at a fixed depth rather than following the text.
    QString deep = QStringLiteral("1.0");
    for (int i = 0; i < 50; ++i) {
        deep += QStringLiteral("e+1.0");
    }
    EXPECT_EQ(ScanNumberText(deep, ".", ",", true, out), kFail);
}

// Exponents that pass through infinity or zero on the way: the value is a number or the scan
// fails, never NaN reported as success.
TEST(NumberParsers, ExtremeExponentsGiveNumbers)
{
    const auto scan = [](const QString& text, double& out) {
        return ScanNumberText(text, ".", ",", true, out);
    };
    // A double ends near 1.8e308, so 1 with 400 zeros overflows and a factor of 1e-400 is zero;
    // multiplied plainly they would give NaN instead of 1. The other text is 1e-401 times 1e400,
    // which is 0.1. Both strings are named variables because the cases keep only pointers to their
    // characters.
    const std::string big = "1" + std::string(400, '0') + ".e-400";
    const std::string tiny = "0." + std::string(400, '0') + "1e+400";
    // In the first text the exponent is itself infinite, and zero times infinity would be NaN, so
    // a zero has to stay zero. Other numbers go to infinity or to 0 with a success status.
    ExpectCases("scan",
                {
                    {"0.e+1.e+400", 0x24, 0},
                    {"14.e532+.e+324.30", 0x24, 14},
                    {"1.5e+1.e+400", 0x04, std::numeric_limits<double>::infinity()},
                    {"1.5e-1.e+400", 0x04, 0},
                    {big.c_str(), 0x24, 1},
                    {tiny.c_str(), 0x04, 0.1},
                },
                scan);

    CQVPercentParser percent;
    percent.SetDecimalSeparator(".");
    // The group separator is set although it is empty: the parser is then ready but accepts no
    // grouping.
    percent.SetGroupSeparator(QString());
    percent.SetMoneyForms("-", "%", 0, 0);
    const QString text = QStringLiteral("(%14.e532+.e+324.30)");
    double value = 0;
    EXPECT_EQ(percent.ParseLenient(text, value), 0x2Cu);
    EXPECT_DOUBLE_EQ(value, -14);
    int64_t count = 0;
    EXPECT_EQ(percent.ParseLenientToCurrency(text, count), 0x2Cu);
    // The parentheses make -14, and times 10000 that is -140000.
    EXPECT_EQ(count, -140000);
}

TEST(NumberParsers, AmountStrictAndLenient)
{
    CQVAmountParser parser = AmountParser();
    // The lambdas hold the parser by reference, so the later mode changes apply to them as well.
    const auto strict = [&](const QString& t, double& v) { return parser.Parse(t, v); };
    const auto lenient = [&](const QString& t, double& v) { return parser.ParseLenient(t, v); };
    // Mode 1 allows one blank after the sign but not two, and refuses the parentheses and the
    // trailing sign that the lenient call accepts.
    ExpectCases("strict",
                {{"1,234.5", 0x14, 1234.5},
                 {"-1,234.50", 0x14, -1234.5},
                 {"- 12", 0x24, -12},
                 {"-  12", kFail, 0},
                 {"(12)", kFail, 0},
                 {"12-", kFail, 0},
                 {"007", 0x24, 7},
                 {"", 0x24, 0}},
                strict);
    ExpectCases("lenient",
                {{"(12)", 0x24, -12},
                 {"12-", 0x24, -12},
                 {"12 -", 0x24, -12},
                 {"-12", 0x24, -12},
                 {"( 12)", kFail, 0}},
                lenient);

    // The mode picks the strict form.
    parser.SetNegativeForms(3, "-");
    ExpectCases("mode 3", {{"12-", 0x24, -12}, {"-12", kFail, 0}}, strict);
    parser.SetNegativeForms(0, "-");
    ExpectCases("mode 0", {{"(12)", 0x24, -12}, {"-12", kFail, 0}}, strict);
    // A mode outside the known range falls back to form 0.
    parser.SetNegativeForms(9, "-");
    EXPECT_EQ(parser.GetChosenForm(), 0);
}

TEST(NumberParsers, NotReadyAndSeparatorSwitches)
{
    CQVAmountParser amount;
    CQVMoneyParser money;
    CQVPercentParser percent;
    double value = 5;
    // A parser without separators and forms refuses even plain text and leaves the value at 5.
    EXPECT_EQ(amount.Parse("1", value), kParseNotReady);
    EXPECT_EQ(money.ParseLenient("$1", value), kParseNotReady);
    EXPECT_EQ(percent.Parse("1%", value), kParseNotReady);
    EXPECT_EQ(value, 5);

    CQVAmountParser parser = AmountParser();
    EXPECT_TRUE(parser.IsExponentOn());
    parser.SetGroupSeparator("Every");  // cut to three characters, holding an "E"
    EXPECT_EQ(parser.GetGroupSeparator(), "Eve");
    // A separator that contains the exponent letter would make the text ambiguous, so exponents
    // are switched off and 1.5e+3 is no number any more.
    EXPECT_FALSE(parser.IsExponentOn());
    EXPECT_EQ(parser.Parse("1.5e+3", value), kFail);
}

TEST(NumberParsers, MoneyForms)
{
    CQVMoneyParser parser = MoneyParser();
    const auto strict = [&](const QString& t, double& v) { return parser.Parse(t, v); };
    const auto lenient = [&](const QString& t, double& v) { return parser.ParseLenient(t, v); };
    // The symbol is required, so 5 and the empty text fail, while $ alone is an empty number and
    // gives 0. The upper limit comes from the 64-bit count: its largest value divided by 10000 is
    // 922337203685477.5807, so the amount ending in 477 fits and the one ending in 478 does not.
    ExpectCases("strict",
                {{"$1,234.50", 0x1C, 1234.5},
                 {"($1,234.50)", 0x1C, -1234.5},
                 {"$ 5", 0x2C, 5},
                 {"-$5", kFail, 0},
                 {"5", kFail, 0},
                 {"", kFail, 0},
                 {"$", 0x2C, 0},
                 {"$x", kFail, 0},
                 {"$922337203685477", 0x2C, 922337203685477.0},
                 {"$922337203685478", kParseOutOfRange, 922337203685478.0},
                 {"($922337203685478)", kParseOutOfRange, -922337203685478.0}},
                strict);
    // The sign may stand on either side of the number or the symbol, but the symbol must still be
    // there. The status has 0x08 where the symbol comes before the number and lacks it where it
    // comes after.
    ExpectCases("lenient",
                {{"-$5", 0x2C, -5},
                 {"5 $", 0x24, 5},
                 {"5$", 0x24, 5},
                 {"(5 $)", 0x24, -5},
                 {"5-$", 0x24, -5},
                 {"$ -5", 0x2C, -5},
                 {"5- $", 0x24, -5},
                 {"$-5", 0x2C, -5},
                 {"$5-", 0x2C, -5},
                 {"5$-", 0x24, -5},
                 {"5 $-", 0x24, -5},
                 {"-5$", 0x24, -5},
                 {"5", kFail, 0}},
                lenient);
    double value = 0;
    EXPECT_EQ(parser.ParseLenient("$-", value), 0x2Cu);
    // The empty number is negated to -0.0, which compares equal to 0, so only the sign bit shows
    // that the minus was seen.
    EXPECT_TRUE(std::signbit(value));

    // Negative modes map onto the forms; positive modes 1 and 3 put the symbol after.
    const int expected[16] = {0, 2, 7, 8, 1, 3, 4, 9, 3, 2, 9, 8, 5, 6, 0, 1};
    for (int mode = 0; mode < 16; ++mode) {
        parser.SetMoneyForms("-", "$", mode, mode % 4);
        EXPECT_EQ(parser.GetChosenNegativeForm(), expected[mode]) << mode;
        EXPECT_EQ(parser.GetChosenPositiveForm(), mode % 4 == 1 || mode % 4 == 3 ? 0 : 1);
    }
    parser.SetMoneyForms("-", "$", 16, 7);
    // Both modes were out of range and act like mode 0: form 0 for negative amounts and form 1,
    // the symbol before, for positive ones.
    EXPECT_EQ(parser.GetChosenNegativeForm(), 0);
    EXPECT_EQ(parser.GetChosenPositiveForm(), 1);
    // Long symbols and signs are cut.
    parser.SetMoneyForms("-----", "EURO$$", 0, 0);
    // The symbol keeps five characters and the sign four. Form 2 puts the sign before the symbol,
    // so its prefix can reach nine characters.
    EXPECT_EQ(parser.GetForm(CQVBaseMoneyParser::kSymbolBeforeForm).prefix, "EURO$");
    EXPECT_EQ(parser.GetForm(2).prefix, "----EURO$");
}

TEST(NumberParsers, PercentUsesNumberSeparators)
{
    CQVPercentParser parser;
    parser.SetDecimalSeparator(".");
    parser.SetGroupSeparator(",");
    parser.SetMoneyForms("-", "%", 0, 0);
    const auto strict = [&](const QString& t, double& v) { return parser.Parse(t, v); };
    const auto lenient = [&](const QString& t, double& v) { return parser.ParseLenient(t, v); };
    // Positive mode 0 wants the percent sign in front, so 12.5% passes only the lenient call. The
    // value is not divided by 100.
    ExpectCases("strict", {{"12.5%", kFail, 0}, {"%12.5", 0x0C, 12.5}}, strict);
    ExpectCases("lenient", {{"12.5%", 0x04, 12.5}, {"-%12.5", 0x0C, -12.5}}, lenient);

    CQVPercentParser us;
    us.InitFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    double value = 0;
    EXPECT_EQ(us.ParseLenient("1,200.5%", value), 0x14u);
    EXPECT_DOUBLE_EQ(value, 1200.5);
}

TEST(NumberParsers, CurrencyConversions)
{
    CQVMoneyParser money = MoneyParser();
    int64_t count = -1;
    EXPECT_EQ(money.ParseToCurrency("$1.23456", count), 0x0Cu);
    // The product is 12345.6 and the rest is cut off toward zero, so the negative amount below
    // gives -12345 and not -12346.
    EXPECT_EQ(count, 12345);
    EXPECT_EQ(money.ParseLenientToCurrency("-$1.23456", count), 0x0Cu);
    EXPECT_EQ(count, -12345);
    count = 9;
    EXPECT_EQ(money.ParseToCurrency("5", count), kFail);
    // A failed conversion leaves the caller's count as it was.
    EXPECT_EQ(count, 9);

    // Amounts and percentages have no range check of their own; the conversion refuses what a
    // 64-bit count cannot hold instead of wrapping.
    CQVAmountParser amount = AmountParser();
    EXPECT_EQ(amount.ParseToCurrency("922337203685477", count), 0x24u);
    // The exact product 9223372036854770000 is not representable as a double, where neighbours are
    // 1024 apart at this size. The expected count is therefore computed in doubles too.
    EXPECT_EQ(count, static_cast<int64_t>(922337203685477.0 * 10000.0));
    count = 9;
    // One unit more gives 9223372036854780000, which is above the largest 64-bit value,
    // 9223372036854775807.
    EXPECT_EQ(amount.ParseToCurrency("922337203685478", count), kParseOutOfRange);
    EXPECT_EQ(amount.ParseLenientToCurrency("(1.0e+300)", count), kParseOutOfRange);
    EXPECT_EQ(amount.ParseToCurrency("1.0e+999", count), kParseOutOfRange);
    EXPECT_EQ(count, 9);
}

TEST(NumberParsers, SetUpFromLocaleAndStyles)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    CQVAmountParser amount;
    amount.InitFromLocale(us);
    EXPECT_EQ(amount.GetDecimalSeparator(), ".");
    EXPECT_EQ(amount.GetGroupSeparator(), ",");
    double value = 0;
    EXPECT_EQ(amount.Parse("-1,234.5", value), 0x14u);
    EXPECT_DOUBLE_EQ(value, -1234.5);

    CQVMoneyParser money;
    money.InitFromLocale(us);
    EXPECT_EQ(money.GetCurrencySymbol(), "$");
    EXPECT_EQ(money.Parse("$12.50", value), 0x0Cu);
    EXPECT_DOUBLE_EQ(value, 12.5);

    CAmountStyle amountStyle(0);
    // The mask names the style fields that are set.
    amountStyle.mask = CAmountStyle::kMaskDecimalSep | CAmountStyle::kMaskThousandSep |
                       CAmountStyle::kMaskNegativeOrder;
    std::u16string_view(u",").copy(amountStyle.decimalSep, 1);
    // The copy of a string view writes no terminator, so it is added by hand here and for the
    // other style texts.
    amountStyle.decimalSep[1] = 0;
    std::u16string_view(u".").copy(amountStyle.thousandSep, 1);
    amountStyle.thousandSep[1] = 0;
    amountStyle.negativeOrder = 3;
    // The style replaces the separators and the sign order taken from the locale: the comma is now
    // the decimal separator and order 3 puts the minus at the end.
    amount.InitNumberFormat(amountStyle);
    EXPECT_EQ(amount.Parse("1.234,5-", value), 0x14u);
    EXPECT_DOUBLE_EQ(value, -1234.5);

    CMoneyStyle moneyStyle(0);
    moneyStyle.mask = CMoneyStyle::kMaskDecimalSep | CMoneyStyle::kMaskThousandSep |
                      CMoneyStyle::kMaskNegativeOrder | CMoneyStyle::kMaskPositiveOrder |
                      CMoneyStyle::kMaskCurrency;
    std::u16string_view(u",").copy(moneyStyle.decimalSep, 1);
    moneyStyle.decimalSep[1] = 0;
    std::u16string_view(u" ").copy(moneyStyle.thousandSep, 1);
    moneyStyle.thousandSep[1] = 0;
    std::u16string_view(u"\u20AC").copy(moneyStyle.currency, 1);
    moneyStyle.currency[1] = 0;
    moneyStyle.negativeOrder = 8;  // -n €
    moneyStyle.positiveOrder = 3;  // n €
    // The euro sign goes into the forms that the texts below are matched against, while
    // GetCurrencySymbol still answers with the symbol from the locale.
    money.InitMoneyFormat(moneyStyle);
    EXPECT_EQ(money.GetCurrencySymbol(), "$");  // the kept symbol stays
    EXPECT_EQ(money.Parse(QString::fromUtf8("-12,50 €"), value), 0x04u);
    EXPECT_DOUBLE_EQ(value, -12.5);
    // The blank plays two parts here: the first separates the thousands and the second stands
    // before the symbol.
    EXPECT_EQ(money.Parse(QString::fromUtf8("1 234,50 €"), value), 0x14u);
    EXPECT_DOUBLE_EQ(value, 1234.5);
}

TEST(NumberParsers, ExpressionsReadAmountsThroughTheRegisteredParser)
{
    // The locale is set before the parser is registered, so the comma and the dot mean the same on
    // every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RegisterDefaultAmountParser();
    double value = 0;
    EXPECT_TRUE(expression::ParseAmountText("1,234.5", value));
    EXPECT_DOUBLE_EQ(value, 1234.5);
    // Letters after the number make the whole text fail; the leading 12 is not accepted on its
    // own.
    EXPECT_FALSE(expression::ParseAmountText("12 apples", value));
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later.
    QLocale::setDefault(QLocale::system());
}

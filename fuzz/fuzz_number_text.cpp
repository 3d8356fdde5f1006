// Fuzzes the parsers of typed numbers: the input, as UTF-8 text, goes through the amount, money
// and percent parsers, strict and lenient, and through the currency conversion. A success must
// give a value, and a currency count must never pass the 64-bit range.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "util/NumberParsers.h"

namespace {

constexpr size_t kMaxInput = 1 << 12;

void Check(ywx::CQVParser& parser, const QString& text)
{
    double value = 0;
    const uint32_t strict = parser.Parse(text, value);
    if (ywx::IsParseSuccess(strict) && std::isnan(value)) {
        std::abort();
    }
    const uint32_t lenient = parser.ParseLenient(text, value);
    if (ywx::IsParseSuccess(lenient) && std::isnan(value)) {
        std::abort();
    }
    int64_t count = 0;
    if (ywx::IsParseSuccess(parser.ParseLenientToCurrency(text, count)) && count == INT64_MIN) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ywx::CQVAmountParser amount;
    amount.SetDecimalSeparator(QStringLiteral("."));
    amount.SetGroupSeparator(QStringLiteral(","));
    amount.SetNegativeForms(static_cast<int32_t>(size % 5), QStringLiteral("-"));
    Check(amount, text);
    ywx::CQVMoneyParser money;
    money.SetDecimalSeparator(QStringLiteral(","));
    money.SetGroupSeparator(QStringLiteral("."));
    money.SetMoneyForms(QStringLiteral("-"), QStringLiteral("$"), static_cast<int32_t>(size % 16),
                        static_cast<int32_t>(size % 4));
    Check(money, text);
    ywx::CQVPercentParser percent;
    percent.SetDecimalSeparator(QStringLiteral("."));
    percent.SetGroupSeparator(QString());
    percent.SetMoneyForms(QStringLiteral("-"), QStringLiteral("%"), 0, 0);
    Check(percent, text);
    return 0;
}

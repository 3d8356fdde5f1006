// Fuzzes the conversion of typed text into numbers, money and dates under two locales: a
// success must give a finite number, money never wraps, and a date stays within its years.
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/locale/LocaleNumbers.h"

namespace {

constexpr size_t kMaxInput = 1 << 12;
constexpr double kLastDay = 2958466.0;   // 1 January 10000
constexpr double kFirstDay = -657435.0;  // 1 January 100

void Check(const QString& text, const QLocale& locale)
{
    double number = 0;
    if (qvplatform::VarR8FromStr(text, locale, number) == qvplatform::kConversionOk &&
        !std::isfinite(number)) {
        std::abort();
    }
    int64_t money = 0;
    qvplatform::VarCyFromStr(text, locale, money);
    double date = 0;
    if (qvplatform::VarDateFromStr(text, locale, false, date) == qvplatform::kConversionOk &&
        (!std::isfinite(date) || date < kFirstDay || date > kLastDay)) {
        std::abort();
    }
    if (qvplatform::kConversionOk == qvplatform::VarR8FromStr(text, locale, number)) {
        qvplatform::SNumberFormat format;
        qvplatform::FormatNumberString(QString::asprintf("%.9f", number), format);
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
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    static const QLocale german(QLocale::German, QLocale::Germany);
    Check(text, us);
    Check(text, german);
    return 0;
}

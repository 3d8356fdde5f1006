#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace qvplatform {

// The user's regional settings, answered from QLocale under the Windows query numbers that
// the model uses as keys (0x0D measure, 0x0E decimal point, …). Unknown items answer "".
QString LocaleString(const QLocale& locale, int item);
QString SystemLocaleString(int item);

// A currency amount given as a signed count of 1/10000 in the locale's currency format;
// the smallest 64-bit count, which marks an overflow, gives "#Overflow".
QString FormatCurrencyCount(const QLocale& locale, int64_t count);

// A date and time as days since 1899-12-30 (the OLE date), to the second.
double ToOleDate(const QDateTime& when);
double CurrentOleDate();

}  // namespace qvplatform

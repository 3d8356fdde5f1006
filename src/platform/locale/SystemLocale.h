#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qvplatform {

// The user's regional settings, answered from QLocale under the Windows query numbers that
// the model uses as keys (0x0D measure, 0x0E decimal point, …). Unknown items answer "".
QString LocaleString(const QLocale& locale, int item);
QString SystemLocaleString(int item);

// A date and time as days since 1899-12-30 (the OLE date), to the second.
double ToOleDate(const QDateTime& when);
double CurrentOleDate();

}  // namespace qvplatform

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qvplatform {

// BytesToText and TextToBytes through the code page's converter, for every code page: the
// reference the table-driven paths of windows-1252 and UTF-8 give the same answers as.
QString BytesToTextByConverter(QByteArrayView bytes, int codePage);
QByteArray TextToBytesByConverter(QStringView text, int codePage, bool* lossless = nullptr);

}  // namespace qvplatform

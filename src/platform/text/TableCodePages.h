#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qvplatform {

// windows-1252 and UTF-8 by tables and rules of their own, with no converter: chart texts are
// converted in bulk while a file is read, and a converter's per-call cost outweighs the work.
// They answer exactly as the ICU converters do through BytesToText and TextToBytes: undefined
// input becomes U+FFFD one way and '?' the other, and the characters a converter drops when it
// cannot write them (default-ignorable ones) are dropped here too.

QString Windows1252ToText(QByteArrayView bytes);
// lossless, when given, is cleared when a character is written as '?' (never set).
QByteArray TextToWindows1252(QStringView text, bool* lossless);

QString Utf8ToText(QByteArrayView bytes);
QByteArray TextToUtf8(QStringView text, bool* lossless);

}  // namespace qvplatform

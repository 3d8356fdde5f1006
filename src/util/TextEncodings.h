#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace ywx {

class XVariant;

// Splits a text into runs of characters that share code pages. sets (emptied first) receives
// one code-page set per run and lengths (appended to) the run's length in UTF-16 units; either
// may be null. Answers the first run's set; an empty text gives one run of length 0 and set 0.
uint32_t GetStringCodePages(QStringView text, QList<uint32_t>* sets, QList<int32_t>* lengths);

// The same with one code page per run, the ANSI code page preferred; 0 where none can hold a run.
int GetStringCodePage(QStringView text, QList<uint32_t>* pages, QList<int32_t>* lengths);

// The code page of a GDI character set: the ANSI code page for the ANSI and default sets (with
// that code page's character set into charsetOut when given), 950 for the symbol set, else the
// charset table's, 0 when it has none.
int CharsetToCodePage(uint8_t charset, uint8_t* charsetOut = nullptr);

// The character set of a code page (0: the ANSI code page); 0 when the table has none.
uint8_t CodePageToCharset(int codePage);

// Reads a text stored in a byte-array value: UTF-16 after the marks 0xFF 0xFE when there are
// more than two bytes, else ANSI bytes up to the first zero. Other values give an empty text.
void ByteArrayToText(const XVariant& value, QString& text);

// Stores a text in a byte-array value: as ANSI bytes when the ANSI code page holds it exactly,
// else as 0xFF 0xFE followed by its UTF-16 units.
void TextToByteArray(QStringView text, XVariant& value);

// Turns every run of carriage returns and line feeds that follows other text into one space and
// drops such runs at the start. Answers the new length.
qsizetype CollapseLineBreaks(QString& text);
qsizetype CollapseLineBreaksA(QByteArray& text);

// Deletes every line feed, keeping carriage returns.
void RemoveLineFeeds(QString& text);

}  // namespace ywx

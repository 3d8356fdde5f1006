#pragma once

#include <QString>

namespace nmExport {

// The generation in a registered "CurVer" value such as "Word.Application.11": the number after
// its last ".", or the whole value when it has none; 0 for an empty or unreadable value.
int ParseWordCurVer(const QString& value);

// The generation of the word processor registered on this machine; 0 when none is.
int GetWordVersion();

// Sends the clipboard's text into a new word-processor document, saved under `path` when one is
// given, and shows it or closes the word processor. False, without a message, when no usable
// word processor is registered; the caller decides what to say.
bool PasteIntoWordDocument(const QString* path, bool show);

}  // namespace nmExport

#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>

namespace qvplatform {

enum class ERtfReadResult {
    kOk,
    kNotRtf,      // the text does not start an RTF document; nothing was read
    kTooDeep,     // groups nested deeper than the cap; the text up to there was kept
    kUnbalanced,  // the input ended inside a group; the text read was kept
    kTooLarge,    // the input is longer than the cap (nothing was read) or holds more runs and
                  // paragraphs than the cap (the text up to there was kept)
};

// Nesting cap of RTF groups; deeper input ends the read.
inline constexpr int kRtfMaxGroupDepth = 256;
// Caps that bound the memory a read takes: every run read holds a format of its own until it is
// inserted, so the input's length alone does not bound it.
inline constexpr qsizetype kRtfMaxInputUnits = qsizetype{16} * 1024 * 1024;
inline constexpr int kRtfMaxRuns = 250000;

// True when the text starts an RTF document ("{\rtf", leading white space allowed).
bool LooksLikeRtf(QStringView text);

// Reads an RTF document and inserts its text at the cursor. Units up to 0xFF are the bytes of
// the document; a wider unit stands for itself. Character properties the RTF leaves unset come
// from the base format (also what \plain returns to); paragraph properties from the block at
// the cursor. With wholeDocument every paragraph takes its RTF format and a \par that ends the
// document closes its last paragraph instead of opening an empty one; otherwise only the
// paragraphs the RTF closes take its format, and the rest of the paragraph at the cursor keeps
// its own. Unknown control words and destinations are skipped.
ERtfReadResult ReadRtf(QStringView rtf, QTextCursor& cursor, const QTextCharFormat& base,
                       bool wholeDocument);

}  // namespace qvplatform

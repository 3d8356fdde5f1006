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
};

// Nesting cap of RTF groups; deeper input ends the read.
inline constexpr int kRtfMaxGroupDepth = 256;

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

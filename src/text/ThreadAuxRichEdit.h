#pragma once

#include <QSize>
#include <QStringView>

namespace ywx {

class CAuxRichEdit;
class CTextStyle;

// The calling thread's hidden edit: slot 1 wraps words at its width, slot 0 breaks lines only at
// paragraph marks. Made on first use; null only before rich text has started.
CAuxRichEdit* GetThreadAuxRichEdit(bool wordWrap);
// The slot-0 edit when the thread has one; never makes one.
CAuxRichEdit* GetThreadAuxRichEditIfAny();
// Destroys the calling thread's edits.
void FreeThreadAuxRichEdits();

// Gives an edit a style: its character format as the default format, its paragraph format to
// the current paragraphs; a format with an empty mask is left out.
void ApplyStyleToEdit(CAuxRichEdit& edit, const CTextStyle& style);

// The size in screen pixels that a formatted text takes laid out at a width: the natural
// extent, with a wrapped text never narrower than its widest word. False, with nothing written,
// for an empty text.
bool MeasureRichText(const CTextStyle& style, QStringView text, int width, int height, QSize& size,
                     int* lineCount = nullptr);

// The width of the widest word of the text in the slot-0 edit; the spaces between words become
// line breaks in that text.
int GetWidestWordWidth();

}  // namespace ywx

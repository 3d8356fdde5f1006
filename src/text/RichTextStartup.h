#pragma once

#include <QString>

namespace ywx {

// Starts rich text for the process: fixes the rich edit class name and opens the per-thread
// slots of the hidden edits. Called once by the drawing services' start-up.
bool RichTextStartup(bool useRichEdit41);
// Frees the calling thread's hidden edits and closes the slots.
void RichTextShutdown();
bool IsRichTextStarted();
// Whether the hidden edits may be made: until the first shutdown they are, started or not. The
// model reads and writes page texts and free texts through rich text as it loads a file, and a
// file read before the start-up (by a tool, a test or a worker) must not lose them; nothing
// has to be loaded for the edits here.
bool IsRichTextAvailable();

void SetRichEditClassName(const QString& name);
QString GetRichEditClassName();

}  // namespace ywx

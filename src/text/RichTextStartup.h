#pragma once

#include <QString>

namespace ywx {

// Starts rich text for the process: fixes the rich edit class name and opens the per-thread
// slots of the hidden edits. Called once by the drawing services' start-up.
bool RichTextStartup(bool useRichEdit41);
// Frees the calling thread's hidden edits and closes the slots.
void RichTextShutdown();
bool IsRichTextStarted();

void SetRichEditClassName(const QString& name);
QString GetRichEditClassName();

}  // namespace ywx

#pragma once

#include <QString>

class QWidget;

namespace ywx {

// Prints a plain text (tabs as blanks, CR LF as line breaks, paged) under the document name,
// asking for the printer first. False when nothing could be printed.
bool PrintSubChartTreeText(QWidget* parent, const QString& text, const QString& documentName);

}  // namespace ywx

#pragma once

#include <QString>

class QWidget;

namespace ywx {

// Prints a plain text (tabs as blanks, CR LF as line breaks, paged) under the document name.
// The text printer is not part of the program yet: until it is, nothing is printed and the
// answer is false.
bool PrintSubChartTreeText(QWidget* parent, const QString& text, const QString& documentName);

}  // namespace ywx

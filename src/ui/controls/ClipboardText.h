#pragma once

#include <QString>

class QClipboard;
class QWidget;

namespace nmQVUI {

// The application's clipboard; null without a GUI application (a console run has none).
QClipboard* AppClipboard();

// Places the text on the clipboard as plain text; false when there is no clipboard. The OLE
// flag of the older program has no meaning here: every clipboard is the same one.
bool PutTextOnClipboard(const QString& text, bool throughOle = false);

// Readies tab-separated clipboard text for a spreadsheet paste: a cell that starts with a
// double quote gets three more, so that the spreadsheet keeps the quote it would otherwise take
// as the start of a quoted cell. The very first cell is left alone, as is a clipboard without
// text.
void QuoteClipboardCellStarts();
// The same change on a text.
QString QuoteCellStarts(const QString& text);

// Selects start to end in a line edit or text edit (end -1: to the end; start -1: no
// selection) and, unless noScroll, brings the cursor into view.
void SetEditSelection(QWidget* edit, int start, int end, bool noScroll);

}  // namespace nmQVUI

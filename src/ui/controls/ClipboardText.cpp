/*
 * Writes plain text to the application's clipboard, readies copied table text for pasting, and
 * sets selections in Qt's edit widgets. Clipboard work starts at AppClipboard, whose null makes
 * the callers stop. QuoteClipboardCellStarts reads the text, runs it through QuoteCellStarts and
 * writes it back with PutTextOnClipboard, which leaves plain text as the only format.
 */
#include "ui/controls/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace nmQVUI {

namespace {

// Puts the cursor's selection from start to end in a document of the given length.
template <typename Edit>
void SelectInDocument(Edit* edit, int start, int end, bool noScroll)
{
    QTextCursor cursor = edit->textCursor();
    // characterCount includes the closing paragraph separator: "abc" counts 4, so the last cursor
    // position is 3, and an empty document gives 0.
    const int length = cursor.document()->characterCount() - 1;
    if (start < 0) {
        cursor.clearSelection();
    } else {
        const int to = end < 0 ? length : std::min(end, length);
        cursor.setPosition(std::min(start, length));
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    edit->setTextCursor(cursor);
    if (!noScroll) {
        edit->ensureCursorVisible();
    }
}

}  // namespace

QClipboard* AppClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

bool PutTextOnClipboard(const QString& text, bool /*throughOle*/)
{
    QClipboard* clipboard = AppClipboard();
    if (clipboard == nullptr) {
        return false;
    }
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of data, so it must not be deleted here.
    clipboard->setMimeData(data);
    return true;
}

QString QuoteCellStarts(const QString& text)
{
    static const QString kQuotes = QStringLiteral("\"\"\"\"");
    QString result = text;
    // One quote becomes four after a tab or CR LF, but not after a lone LF. A second run would act
    // on the result again, turning four into seven.
    result.replace(QStringLiteral("\t\""), QStringLiteral("\t") + kQuotes);
    result.replace(QStringLiteral("\r\n\""), QStringLiteral("\r\n") + kQuotes);
    return result;
}

void QuoteClipboardCellStarts()
{
    QClipboard* clipboard = AppClipboard();
    if (clipboard == nullptr) {
        return;
    }
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr || !data->hasText()) {
        return;
    }
    const QString text = data->text();
    if (text.isEmpty()) {
        return;
    }
    PutTextOnClipboard(QuoteCellStarts(text), false);
}

void SetEditSelection(QWidget* edit, int start, int end, bool noScroll)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        const int length = static_cast<int>(line->text().size());
        if (start < 0) {
            line->deselect();
            return;
        }
        const int from = std::min(start, length);
        // With 10 characters, start 4 and end -1 give to = 10 and a length of 6; start 4 and end 2
        // give -2, a selection that runs backwards.
        const int to = end < 0 ? length : std::min(end, length);
        // A line edit always keeps its cursor in view; the no-scroll flag cannot hold it.
        line->setSelection(from, to - from);
        return;
    }
    if (auto* text = qobject_cast<QTextEdit*>(edit)) {
        SelectInDocument(text, start, end, noScroll);
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        SelectInDocument(plain, start, end, noScroll);
    }
}

}  // namespace nmQVUI

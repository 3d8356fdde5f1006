/*
 * A dialog's rich edit for text with field tags, which routes its edits past the tag checks of its
 * base class. Delete, Backspace, the clipboard keys and typed characters are caught in the key
 * handler, checked against the tags, and only then carried out or handed to the base edit. Pasting
 * goes through the thread's hidden edit, which reduces the clipboard to plain text before it
 * replaces the selection. The text document is attached in the constructor and released in the
 * destructor.
 */
#include "text/ui/CTagRichEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>

#include "platform/text/RtfWriter.h"
#include "text/CAuxRichEdit.h"
#include "text/RichTextConversions.h"
#include "text/ThreadAuxRichEdit.h"

namespace ywx {

CTagRichEdit::CTagRichEdit(QWidget* parent) : CFieldTagControl(parent)
{
    // Text is dropped into it as never: tags would arrive as plain values.
    setAcceptDrops(false);
    AttachTextDocument();
}

CTagRichEdit::~CTagRichEdit()
{
    ReleaseTextDocument();
}

bool CTagRichEdit::SubclassDlgItem(QWidget* control)
{
    if (!control || !control->parentWidget()) {
        return false;
    }
    QWidget* dialog = control->parentWidget();
    setParent(dialog);
    setObjectName(control->objectName());
    setGeometry(control->geometry());
    if (QLayout* layout = dialog->layout()) {
        // The layout hands back the item that held the old control, and the caller owns it.
        // Deleting the item frees only that, not the widget, which is hidden below and stays with
        // the dialog.
        delete layout->replaceWidget(control, this);
    }
    control->hide();
    show();
    return AttachTextDocument();
}

void CTagRichEdit::StreamOutRtf(QString& out) const
{
    out = qvplatform::WriteRtf(*document());
}

void CTagRichEdit::StreamInRtf(QStringView rtf)
{
    ReplaceContent(rtf, EProtectedChange::StreamIn);
}

void CTagRichEdit::StreamOutText(QString& out) const
{
    out.clear();
    // The raw text keeps no-break spaces, which Qt's plain text would turn into ordinary ones, but
    // it marks line ends with Unicode separators, hence the translation below.
    const QString raw = document()->toRawText();
    out.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
}

void CTagRichEdit::SetTextEx(QStringView text)
{
    ReplaceContent(text, EProtectedChange::SetText);
}

void CTagRichEdit::Paste()
{
    if (isReadOnly()) {
        return;
    }
    // The clipboard passes through the thread's hidden edit, which takes its plain text only.
    CAuxRichEdit* aux = GetThreadAuxRichEdit(false);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!aux || !data || !data->hasText()) {
        return;
    }
    // The hidden edit is shared within the thread, so what an earlier paste left in it has to go
    // first.
    aux->RichEditSetTextEx(u"");
    qvplatform::CharFormat format;
    InitDefaultCharFormat(format);
    aux->SetCharFormat(format, SCF_DEFAULT);
    aux->ReplaceSelPlainText(data->text());
    QString text;
    aux->StreamOutText(text);
    ReplaceSelection(text, true, EProtectedChange::ReplaceSel);
}

void CTagRichEdit::Cut()
{
    if (isReadOnly()) {
        return;
    }
    SetCutAllowed(true);
    // This cursor is a copy used for the check alone. The cut itself works on the control's live
    // selection, so a selection that the check has changed is the one that is cut.
    const QTextCursor cursor = textCursor();
    CheckProtectedChange(EProtectedChange::Cut, 0, cursor.selectionStart(), cursor.selectionEnd(),
                         false);
    cut();
    SetCutAllowed(false);
}

bool CTagRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void CTagRichEdit::insertFromMimeData(const QMimeData* source)
{
    // Only the clipboard is pasted from (nothing is dropped), and only its plain text or what
    // the paste command makes of it comes in.
    if (source && source == QGuiApplication::clipboard()->mimeData() && source->hasText()) {
        Paste();
    }
}

void CTagRichEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    RecordKeyDown(key);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool control = (mods & Qt::ControlModifier) != 0;
    const bool shift = (mods & Qt::ShiftModifier) != 0;

    // Delete and Backspace come before any test of Shift and Control: Shift+Delete deletes.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        event->accept();
        if (isReadOnly() || GetTextLength() == 0) {
            return;
        }
        const QTextCursor cursor = textCursor();
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        // Two or more selected characters, such as 3..5, are replaced here in one undoable step. A
        // single one, such as 3..4, takes the key path below.
        if (start + 1 < end) {
            ReplaceSelection(QString(), true, EProtectedChange::ReplaceSel);
            return;
        }
        // The character the key removes.
        int changeStart = start;
        int changeEnd = end;
        // With no selection the range is worked out from the key: at caret 4, Delete checks 4..5
        // and Backspace checks 3..4.
        if (start == end) {
            if (key == Qt::Key_Delete) {
                changeEnd = start + 1;
            } else {
                changeStart = start - 1;
            }
        }
        CheckProtectedChange(EProtectedChange::KeyDown, key, changeStart, changeEnd, false);
        // Shift is taken off because Qt reads Shift+Delete as a cut, which would put the text on
        // the clipboard.
        QKeyEvent plain(QEvent::KeyPress, key, mods & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        CFieldTagControl::keyPressEvent(&plain);
        return;
    }
    if (control && key == Qt::Key_V) {
        event->accept();
        Paste();
        return;
    }
    if (control && key == Qt::Key_X) {
        event->accept();
        Cut();
        return;
    }
    if (!control && shift && key == Qt::Key_Insert) {
        event->accept();
        Paste();
        return;
    }
    // Typed text (keypad plus and minus included) is checked against the tags before it goes in.
    const QString text = event->text();
    // A true answer from the tag check means that the key is finished with, so the base edit must
    // not insert the character as well.
    if (!control && !isReadOnly() && !text.isEmpty() && text.at(0).isPrint() &&
        BeforeTypedText(text)) {
        event->accept();
        return;
    }
    CFieldTagControl::keyPressEvent(event);
}

}  // namespace ywx

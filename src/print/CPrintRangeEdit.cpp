/*
 * Filters typing so that a page list such as "1-3,7" can be entered but letters and blanks cannot.
 * keyPressEvent tests each character a key press carries and either swallows the whole press or
 * leaves it to QLineEdit. Pasted text is not filtered, since Ctrl+V arrives as one control
 * character.
 */
#include "print/CPrintRangeEdit.h"

#include <QKeyEvent>

namespace ywx {

namespace {

// The control characters the edit keeps: Ctrl+C, Backspace, Ctrl+V, Ctrl+X and Ctrl+Z.
constexpr char16_t kCtrlC = 3;
constexpr char16_t kBackspace = 8;
// Ctrl with a letter types the letter's place in the alphabet: V is the 22nd.
constexpr char16_t kCtrlV = 22;
constexpr char16_t kCtrlX = 24;
constexpr char16_t kCtrlZ = 26;

// These keys can carry control characters, such as 13 for Return, which the filter would drop.
bool IsDialogKey(int key)
{
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

}  // namespace

CPrintRangeEdit::CPrintRangeEdit(QWidget* parent) : QLineEdit(parent) {}

bool CPrintRangeEdit::IsAcceptedChar(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return true;
    }
    switch (c) {
        case u',':
        case u'-':
        case kCtrlC:
        case kBackspace:
        case kCtrlV:
        case kCtrlX:
        case kCtrlZ:
            return true;
        default:
            return false;
    }
}

void CPrintRangeEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty() && !IsDialogKey(event->key())) {
        for (const QChar c : text) {
            if (!IsAcceptedChar(c.unicode())) {
                // Accepting without calling the base class marks the key as handled, so it is not
                // typed and does not travel on to the parent.
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace ywx

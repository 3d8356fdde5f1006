/*
 * Filters typing in a length edit so that a refused key leaves the text as it was. keyPressEvent
 * first rejects characters that cannot occur, then lets the base edit apply the key and has
 * CheckText judge the resulting text, restoring the old text and selection if it fails. SetValue
 * and GetValue convert between the text and a double with the same decimal separator that the
 * filter accepts.
 */
#include "print/CDblEd.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

#include "print/PageSetupControls.h"
#include "print/PageSetupFeedback.h"
#include "util/RegSettings.h"

namespace ywx {

namespace {

// One guard for every instance: a key handled by one edit never runs the filter again.
bool g_inKeyFilter = false;

constexpr int kMaxDigitsShown = 8;

}  // namespace

CDblEd::CDblEd(QWidget* parent) : CSpinEdit(parent), m_unit(CUnit::kInch)
{
    m_parser.InitFromLocaleWithSign(QStringLiteral("-"), QLocale());
    m_parser.SetGroupSeparator(QString());
    m_decimal = m_parser.GetDecimalSeparator();
}

void CDblEd::SetValue(double x)
{
    QString text = FormatFixed(x, m_unit.GetPrecision(), kMaxDigitsShown);
    text.replace(QLatin1Char('.'), m_decimal);
    setText(text);
}

double CDblEd::GetValue()
{
    double value = 0.0;
    if (!IsParseSuccess(m_parser.Parse(text(), value))) {
        return 0.0;
    }
    return value;
}

void CDblEd::SetUnitLabel(QWidget* parent, int id) const
{
    if (auto* label = FindControl<QLabel>(parent, id)) {
        label->setText(QStringLiteral("[%1]").arg(m_unit.GetName()));
    }
}

bool CDblEd::PassesFirstTest(QKeyEvent* event) const
{
    if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste) ||
        event->matches(QKeySequence::Undo)) {
        return true;
    }
    const QString typed = event->text();
    if (typed.size() != 1) {
        return false;
    }
    const QChar c = typed[0];
    if (c.isDigit() || m_decimal.contains(c)) {
        return true;
    }
    // These pass as single characters only; whether the whole text is a number is left to
    // CheckText.
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(' ');
}

bool CDblEd::CheckText()
{
    QString text = this->text();
    if (m_decimal.size() > 1) {
        // A separator of several characters typed one at a time is completed at once.
        const qsizetype start = text.indexOf(m_decimal[0]);
        if (start >= 0 && text.mid(start, m_decimal.size()) != m_decimal) {
            // With the separator "::" and the text "3:5", one character matches, so it is replaced
            // by the whole separator, giving "3::5" with the cursor at 3, before the 5.
            qsizetype length = 1;
            while (length < m_decimal.size() && start + length < text.size() &&
                   text[start + length] == m_decimal[length]) {
                ++length;
            }
            if (length < m_decimal.size()) {
                text.replace(start, length, m_decimal);
                setText(text);
                setCursorPosition(static_cast<int>(start + m_decimal.size()));
            }
        }
    }
    // A cleared edit is allowed while typing; it reads as 0.
    if (text.trimmed().isEmpty()) {
        return true;
    }
    double value = 0.0;
    if (!IsParseSuccess(m_parser.Parse(text, value))) {
        return false;
    }
    return value >= 0.0 || AllowsNegative();
}

void CDblEd::keyPressEvent(QKeyEvent* event)
{
    // Keys that type nothing (arrows, Home, Delete) move or delete as usual.
    const bool typesText = !event->text().isEmpty() || event->key() == Qt::Key_Backspace;
    // While the guard is set, a nested key event goes straight to the base class, without a second
    // check or beep.
    if (g_inKeyFilter || !typesText) {
        CSpinEdit::keyPressEvent(event);
        return;
    }
    if (!PassesFirstTest(event)) {
        event->accept();
        PageSetupBeep();
        return;
    }
    // Taken before the base class applies the key, because the result can only be judged
    // afterwards and a refusal must put everything back.
    const QString oldText = text();
    const int oldCursor = cursorPosition();
    const int oldSelStart = selectionStart();
    const int oldSelLength = static_cast<int>(selectedText().size());
    g_inKeyFilter = true;
    CSpinEdit::keyPressEvent(event);
    const bool ok = CheckText();
    g_inKeyFilter = false;
    if (!ok) {
        setText(oldText);
        // Replacing the text drops the selection, so it is set again; the old cursor position is
        // used only when nothing was selected.
        if (oldSelStart >= 0 && oldSelLength > 0) {
            setSelection(oldSelStart, oldSelLength);
        } else {
            setCursorPosition(oldCursor);
        }
        PageSetupBeep();
    }
}

}  // namespace ywx

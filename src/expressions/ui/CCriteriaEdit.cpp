#include "expressions/ui/CCriteriaEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

namespace ywx {

namespace {

// The copy or paste key that the box keeps for itself: Ctrl (alone) with C or V.
enum class EClipboardKey { kNone, kCopy, kPaste };

EClipboardKey ClipboardKeyOf(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers != Qt::ControlModifier) {
        return EClipboardKey::kNone;
    }
    switch (key.key()) {
        case Qt::Key_C:
            return EClipboardKey::kCopy;
        case Qt::Key_V:
            return EClipboardKey::kPaste;
        default:
            return EClipboardKey::kNone;
    }
}

}  // namespace

CCriteriaEdit::CCriteriaEdit(QWidget* parent)
    : QComboBox(parent), m_listModel(new QStringListModel(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A list of many values is neither measured for the box's size nor item by item.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setModel(m_listModel);
    if (auto* list = qobject_cast<QListView*>(view())) {
        list->setUniformItemSizes(true);
    }
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
}

CCriteriaEdit::~CCriteriaEdit() = default;

void CCriteriaEdit::ClearValues()
{
    m_values.clear();
    m_keptText = currentText();
    m_listModel->setStringList({});
    RestoreKeptText();
}

void CCriteriaEdit::ShowValues()
{
    m_keptText = currentText();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(m_values.size()));
    for (const CriteriaValueEntry& entry : m_values) {
        texts.append(entry.displayText);
    }
    m_listModel->setStringList(texts);
    RestoreKeptText();
}

void CCriteriaEdit::SetValues(const CriteriaValueSet& values)
{
    ClearValues();
    m_values = values;
    ShowValues();
}

void CCriteriaEdit::RestoreKeptText()
{
    // No list entry is current: the box shows what the user typed, not the first value.
    if (currentIndex() != -1) {
        setCurrentIndex(-1);
    }
    if (lineEdit()->text() != m_keptText) {
        lineEdit()->setText(m_keptText);
    }
    lineEdit()->deselect();
}

bool CCriteriaEdit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const EClipboardKey key = ClipboardKeyOf(*static_cast<QKeyEvent*>(event));
        if (key != EClipboardKey::kNone) {
            // Claimed before any window shortcut can take it, done on the key press.
            event->accept();
            if (type == QEvent::KeyPress) {
                if (key == EClipboardKey::kCopy) {
                    lineEdit()->copy();
                } else {
                    lineEdit()->paste();
                }
            }
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CCriteriaEdit::resizeEvent(QResizeEvent* event)
{
    const QString typed = currentText();
    const bool selected = lineEdit()->hasSelectedText();
    QComboBox::resizeEvent(event);
    if (lineEdit()->text() != typed) {
        lineEdit()->setText(typed);
    }
    if (!selected) {
        lineEdit()->deselect();
    }
}

}  // namespace ywx

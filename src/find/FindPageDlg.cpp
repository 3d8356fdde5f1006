/*
 * Gives the find window's pages their shared plumbing: controls looked up by id, data moved
 * between members and controls, and focus and key events passed on. UpdateData guards the exchange
 * and calls the virtual DoDataExchange, where a page can use the Exchange helpers; the first load
 * happens in OnInitDialog, when the page's own override can be reached.
 */
#include "find/FindPageDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "find/FindProcessors.h"
#include "ui/dialogs/DialogUnits.h"

namespace nsFind {

QString FindControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

CFindPageDlg::CFindPageDlg(IFindProcessor* processor, QWidget* parent, const QSize& sizeUnits)
    : CHelpDlg(parent), m_processor(processor)
{
    // Plain widget flags place the page inside its parent instead of in a window of its own.
    setWindowFlags(Qt::Widget);
    const QRect size = ywx::MapDialogRect(*this, QRect(QPoint(0, 0), sizeUnits));
    setFixedSize(size.width(), size.height());
}

IFindSettingsContainer* CFindPageDlg::GetContainer() const
{
    return m_processor != nullptr ? m_processor->GetSettingsContainer() : nullptr;
}

bool CFindPageDlg::UpdateData(bool save)
{
    // Filling a control may notify again; one exchange at a time.
    if (m_exchanging) {
        return false;
    }
    m_exchanging = true;
    DoDataExchange(save);
    m_exchanging = false;
    return true;
}

QWidget* CFindPageDlg::GetDlgItem(int id) const
{
    // Only direct children are searched, so a control nested in another widget is not found by its
    // id.
    return findChild<QWidget*>(FindControlName(id), Qt::FindDirectChildrenOnly);
}

void CFindPageDlg::OnInitDialog()
{
    UpdateData(false);
    CHelpDlg::OnInitDialog();
}

void CFindPageDlg::DoDataExchange(bool /*save*/) {}

void CFindPageDlg::WatchFocus(std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls) {
        if (control != nullptr) {
            control->installEventFilter(this);
        }
    }
}

bool CFindPageDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The type check makes the cast valid. The event still goes to the base, so the control gets
    // its focus as usual.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        OnControlFocused(static_cast<QWidget*>(watched));
    }
    return CHelpDlg::eventFilter(watched, event);
}

void CFindPageDlg::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels on to the parent widget; the base class does not see these
    // three keys.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // The find window decides what the key does on the current page.
            event->ignore();
            return;
        default:
            CHelpDlg::keyPressEvent(event);
    }
}

void CFindPageDlg::ExchangeText(bool save, QLineEdit* edit, QString& value)
{
    if (edit == nullptr) {
        return;
    }
    // Loading skips an unchanged text, because setText would move the user's cursor to the end.
    if (save) {
        value = edit->text();
    } else if (edit->text() != value) {
        edit->setText(value);
    }
}

void CFindPageDlg::ExchangeCheck(bool save, QAbstractButton* box, int& value)
{
    if (box == nullptr) {
        return;
    }
    if (save) {
        value = box->isChecked() ? 1 : 0;
    } else {
        // Only 1 shows as checked: a value of 2 clears the box, and the next save turns it into 0.
        box->setChecked(value == 1);
    }
}

void CFindPageDlg::ExchangeRadio(bool save, QButtonGroup* group, int& value)
{
    if (group == nullptr) {
        return;
    }
    const QList<QAbstractButton*> buttons = group->buttons();
    if (save) {
        // The value is the button's position in the group's list, not its button id; -1 stays when
        // none is checked.
        value = -1;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked()) {
                value = int(i);
                break;
            }
        }
        return;
    }
    // An exclusive group cannot uncheck its last button: a value of none clears them all.
    group->setExclusive(false);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        buttons[i]->setChecked(i == value);
    }
    group->setExclusive(true);
}

}  // namespace nsFind

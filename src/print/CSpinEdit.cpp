/*
 * Carries the edit's enabled state over to its buddy buttons, once when they are attached and
 * again whenever it changes.
 */
#include "print/CSpinEdit.h"

#include <QEvent>

#include "print/CSpinButton.h"

namespace ywx {

CSpinEdit::CSpinEdit(QWidget* parent) : QLineEdit(parent) {}

void CSpinEdit::SetBuddySpin(CSpinButton* spin)
{
    m_spin = spin;
    if (m_spin) {
        m_spin->setEnabled(isEnabled());
    }
}

void CSpinEdit::changeEvent(QEvent* event)
{
    // The guarded pointer turns null if the buttons are destroyed first.
    if (event->type() == QEvent::EnabledChange && m_spin) {
        m_spin->setEnabled(isEnabled());
        m_spin->update();
    }
    QLineEdit::changeEvent(event);
}

}  // namespace ywx

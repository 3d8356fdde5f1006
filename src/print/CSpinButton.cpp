/*
 * Stacks two arrow buttons without a gap and passes each click to Spin with a fixed delta, which
 * reaches the owner through its handler. Until a handler is set, clicks have no effect.
 */
#include "print/CSpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ywx {

CSpinButton::CSpinButton(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_up, m_down}) {
        // Clicking an arrow leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // Holding a button down repeats clicked, so one press can call the handler many times.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { Spin(kUpDelta); });
    connect(m_down, &QToolButton::clicked, this, [this] { Spin(kDownDelta); });
}

}  // namespace ywx

#include "ui/toolbars/CQVExtMenuBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

namespace nmQVUI::ToolBar {

void CQVExtMenuBar::Create(QWidget* frame)
{
    setParent(frame);
    m_created = true;
}

void CQVExtMenuBar::DestroyWindow()
{
    hide();
    setParent(nullptr);
    m_created = false;
}

QSize CQVExtMenuBar::DocumentButtonSize(QSize captionButton, bool vertical)
{
    if (vertical) {
        return {kButtonSide, std::max(kMinButtonLength, captionButton.height() + 2)};
    }
    return {std::max(kMinButtonLength, captionButton.width() + 2), kButtonSide};
}

bool CQVExtMenuBar::TranslateKey(const QKeyEvent& event)
{
    if (!m_created || event.type() != QEvent::KeyPress || !(event.modifiers() & Qt::AltModifier) ||
        event.text().isEmpty()) {
        return false;
    }
    const QString key = event.text().toLower();
    for (QAction* action : actions()) {
        const QString text = action->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (action->menu() && amp >= 0 && amp + 1 < text.size() &&
            text.mid(amp + 1, 1).toLower() == key) {
            // A bar that is not on screen has nowhere to open the menu.
            if (isVisible()) {
                setActiveAction(action);
            }
            return true;
        }
    }
    return false;
}

}  // namespace nmQVUI::ToolBar

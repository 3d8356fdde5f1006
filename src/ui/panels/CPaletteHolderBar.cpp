/*
 * Wraps one panel window in a dock widget and keeps the two in step. AttachPalette installs the
 * window, the caption and the recorded visibility; from then on event() passes the bar's own
 * showing and hiding to the panel. The bar holds the panel by a plain pointer and does not delete
 * it, so DetachPalette has to run before a panel goes away. While attached, the panel's minimum
 * size bounds both the floating size and the bar's minimum size hint.
 */
#include "ui/panels/CPaletteHolderBar.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>

#include "panels/common/CQVPalette.h"

namespace nmQVUI {

CPaletteHolderBar::CPaletteHolderBar(int controlId, QWidget* parent)
    : QDockWidget(parent), m_controlId(controlId)
{
    setObjectName(QString::number(controlId));
    // A bar that floats starts at its floating size, whatever it had while docked.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // A default QSize is invalid, so until SetFloatingSize is called the bar keeps the size it
        // has.
        if (floating && m_floatingSize.isValid()) {
            resize(m_floatingSize);
        }
    });
}

void CPaletteHolderBar::AttachPalette(ywx::CQVPalette* palette, bool shown)
{
    m_palette = palette;
    if (!palette) {
        return;
    }
    if (QWidget* window = palette->GetWnd()) {
        setWidget(window);
    }
    QString caption;
    palette->GetCaption(caption);
    setWindowTitle(caption);
    // The Find by Photo bar is shown and hidden by its own commands only, never from the
    // frame's menu of bars.
    toggleViewAction()->setVisible(palette->GetPaletteId() != ywx::CQVPalette::kFindByPhoto);
    palette->RecordShownState(shown);
}

void CPaletteHolderBar::SetFloatingSize(const QSize& size)
{
    // Each dimension is raised separately: 200x300 with a minimum of 250x100 gives 250x300.
    m_floatingSize = m_palette ? size.expandedTo(m_palette->GetMinSize()) : size;
}

void CPaletteHolderBar::SetDockedSize(int size, Qt::Orientation orientation)
{
    m_dockedSize = size;
    m_dockedOrientation = orientation;
}

QSize CPaletteHolderBar::sizeHint() const
{
    QSize hint = QDockWidget::sizeHint();
    // A docked size of 0 leaves Qt's hint alone, and so does floating; otherwise only the
    // dimension named by the orientation is replaced.
    if (m_dockedSize > 0 && !isFloating()) {
        if (m_dockedOrientation == Qt::Horizontal) {
            hint.setWidth(m_dockedSize);
        } else {
            hint.setHeight(m_dockedSize);
        }
    }
    return hint;
}

int CPaletteHolderBar::GetDockState() const
{
    return isFloating() ? kFloatingState : kDocked;
}

int CPaletteHolderBar::GetDockSide() const
{
    if (isFloating()) {
        return kFloating;
    }
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame) {
        return kSideNone;
    }
    switch (frame->dockWidgetArea(const_cast<CPaletteHolderBar*>(this))) {
        case Qt::LeftDockWidgetArea:
            return kLeft;
        case Qt::TopDockWidgetArea:
            return kTop;
        case Qt::RightDockWidgetArea:
            return kRight;
        case Qt::BottomDockWidgetArea:
            return kBottom;
        default:
            return kSideNone;
    }
}

QSize CPaletteHolderBar::minimumSizeHint() const
{
    const QSize own = QDockWidget::minimumSizeHint();
    return m_palette ? own.expandedTo(m_palette->GetMinSize()) : own;
}

bool CPaletteHolderBar::event(QEvent* event)
{
    // The dock widget handles the event first, so the panel hears of a change the bar has already
    // processed.
    const bool handled = QDockWidget::event(event);
    // Only the bar's own showing and hiding count, not its frame's.
    if (m_palette && event->type() == QEvent::ShowToParent) {
        m_palette->PassShownState(true);
    } else if (m_palette && event->type() == QEvent::HideToParent) {
        m_palette->PassShownState(false);
    }
    return handled;
}

}  // namespace nmQVUI

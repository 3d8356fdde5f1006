/*
 * Shows the picture of a dragged row in a translucent label window of its own that follows the
 * pointer. Begin stores the picture, Show makes the window on first use, and Move places it so
 * that the hot spot stays under the pointer.
 */
#include "panels/CDragImage.h"

#include <QLabel>
#include <QWidget>

namespace nmQVUI {

CDragImage::~CDragImage()
{
    End();
}

void CDragImage::Begin(const QPixmap& image, const QPoint& hotSpot, int item)
{
    End();
    m_image = image;
    m_hotSpot = hotSpot;
    m_item = item;
    m_shown = false;
}

void CDragImage::Show(QWidget* window, const QPoint& clientPoint)
{
    if (m_shown || window == nullptr) {
        return;
    }
    if (!m_label) {
        // A frameless top window the pointer passes through, so the list keeps its events.
        m_label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setAttribute(Qt::WA_ShowWithoutActivating);
        m_label->setWindowOpacity(0.7);
    }
    m_label->setPixmap(m_image);
    m_label->resize(m_image.size());
    // Set before Move, which ignores a picture that is not shown.
    m_shown = true;
    Move(window, clientPoint);
    m_label->show();
}

void CDragImage::Move(QWidget* window, const QPoint& clientPoint)
{
    if (m_shown && m_label && window != nullptr) {
        // Pointer at screen (500, 300), hot spot (10, 5): the corner goes to (490, 295).
        m_label->move(window->mapToGlobal(clientPoint) - m_hotSpot);
    }
}

void CDragImage::Hide(QWidget* /*window*/)
{
    if (!m_shown) {
        return;
    }
    if (m_label) {
        m_label->hide();
    }
    m_shown = false;
}

void CDragImage::End()
{
    // Deletion clears the QPointer, so a second End deletes null.
    delete m_label.data();
    m_image = QPixmap();
}

QPoint CDragImage::ShownAt() const
{
    return m_shown && m_label ? m_label->pos() : QPoint();
}

}  // namespace nmQVUI

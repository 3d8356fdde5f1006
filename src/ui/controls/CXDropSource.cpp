#include "ui/controls/CXDropSource.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace nmQVUI {

bool ShellDragImage::Attach(QDrag& drag)
{
    if (m_attached || m_image.isNull() || m_image.size().isEmpty()) {
        return false;
    }
    drag.setPixmap(m_image);
    drag.setHotSpot(m_cursorOffset);
    m_attached = true;
    return true;
}

CXDropSource::CXDropSource(const QPixmap& image) : m_shellImage(kCursorOffset)
{
    m_shellImage.InitializeFromImage(image);
}

Qt::DropAction CXDropSource::DoDragDrop(QMimeData* data, QWidget* from, Qt::DropActions allowed)
{
    if (!data) {
        return Qt::IgnoreAction;
    }
    if (!from) {
        delete data;
        return Qt::IgnoreAction;
    }
    // The drag and drop manager deletes the drag, and the drag its data, once it is over.
    auto* drag = new QDrag(from);
    drag->setMimeData(data);
    m_shellImage.Attach(*drag);
    return drag->exec(allowed);
}

}  // namespace nmQVUI

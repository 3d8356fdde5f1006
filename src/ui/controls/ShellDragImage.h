#pragma once

#include <QPixmap>
#include <QPoint>

class QDrag;

namespace nmQVUI {

// The picture that follows the cursor in a drag, with the cursor's place relative to it. It is
// given to the drag once, and only when it has a size.
class ShellDragImage {
public:
    explicit ShellDragImage(QPoint cursorOffset) : m_cursorOffset(cursorOffset) {}

    void InitializeFromImage(const QPixmap& image) { m_image = image; }
    // False when the picture was given already or is empty.
    bool Attach(QDrag& drag);

    const QPixmap& GetImage() const { return m_image; }
    QPoint GetCursorOffset() const { return m_cursorOffset; }
    bool IsAttached() const { return m_attached; }

private:
    QPixmap m_image;
    QPoint m_cursorOffset;
    bool m_attached = false;
};

}  // namespace nmQVUI

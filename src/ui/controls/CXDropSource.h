#pragma once

#include <QPixmap>

#include "ui/controls/ShellDragImage.h"

class QMimeData;
class QWidget;

namespace nmQVUI {

// The source side of a list drag: it runs the drag with the composed picture.
class CXDropSource {
public:
    // Where the cursor sits relative to the drag picture.
    static constexpr QPoint kCursorOffset{-10, 0};

    explicit CXDropSource(const QPixmap& image);

    // Runs the drag of the data (which the drag takes) from the widget; the action the drop
    // took, none when nothing accepted it.
    Qt::DropAction DoDragDrop(QMimeData* data, QWidget* from, Qt::DropActions allowed);

    // Set when the drag ended by cancellation. The platform's drag reports a cancelled drag as
    // one that nothing accepted, so a drag of this kind never sets it by itself.
    bool m_cancelled = false;
    ShellDragImage& GetShellImage() { return m_shellImage; }

private:
    ShellDragImage m_shellImage;
};

}  // namespace nmQVUI

#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QLabel;
class QWidget;

namespace nmQVUI {

// The picture of a dragged row that follows the pointer over a list. The list takes it away
// before it repaints its rows and shows it again afterwards.
class CDragImage {
public:
    CDragImage() = default;
    ~CDragImage();
    CDragImage(const CDragImage&) = delete;
    CDragImage& operator=(const CDragImage&) = delete;

    // Takes the picture of the row and the point of it under the pointer; shows nothing yet.
    void Begin(const QPixmap& image, const QPoint& hotSpot, int item);
    // Draws the picture at the point, in the window's client coordinates; nothing when shown.
    void Show(QWidget* window, const QPoint& clientPoint);
    // Moves a shown picture.
    void Move(QWidget* window, const QPoint& clientPoint);
    // Takes the picture away; nothing when it is not shown.
    void Hide(QWidget* window);
    // Ends the drag and lets the picture go; the item stays.
    void End();

    bool IsShown() const { return m_shown; }
    int GetItem() const { return m_item; }
    bool HasImage() const { return !m_image.isNull(); }
    // Where the picture's top-left corner is on the screen while shown.
    QPoint ShownAt() const;

private:
    QPixmap m_image;
    QPoint m_hotSpot;
    int m_item = -1;
    bool m_shown = false;
    QPointer<QLabel> m_label;
};

}  // namespace nmQVUI

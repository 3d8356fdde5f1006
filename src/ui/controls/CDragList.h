#pragma once

#include <QPoint>
#include <QTreeWidget>
#include <functional>

#include "panels/CDragImage.h"

namespace nmQVUI {

// A report list whose rows the user reorders by dragging them with the left button. A click
// on a row's check box is also told to the owner.
class CDragList : public QTreeWidget {
public:
    explicit CDragList(bool dragEnabled, QWidget* parent = nullptr);

    // A click on a row's check box; the list's control id goes with it.
    void SetStateClickHandler(std::function<void(int controlId)> handler)
    {
        m_onStateClick = std::move(handler);
    }
    // Row changes as the owner hears them; none reach it while a drag runs.
    void SetItemChangedHandler(std::function<void()> handler)
    {
        m_onItemChanged = std::move(handler);
    }
    void SetControlId(int id) { m_controlId = id; }

    bool IsDragging() const { return m_dragging; }
    const CDragImage& GetDragImage() const { return m_dragImage; }

    // Drops the dragged row at the point, in viewport coordinates.
    virtual void EndDrag(const QPoint& point);
    // Moves the source row to the target index, keeping its texts, data and check state;
    // nothing when the two are equal.
    virtual void MoveItem(int target, int source);
    // Marks the row under the point as the drop row.
    virtual void DragTo(const QPoint& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BeginDrag(const QPoint& point);
    // Repaints the rows, then shows the drag picture over them.
    void ShowDragImage();
    bool OnCheckBox(const QPoint& point) const;
    void ItemChanged();

    CDragImage m_dragImage;
    bool m_dragging = false;
    bool m_dragEnabled;
    int m_controlId = 0;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    int m_pressRow = -1;
    bool m_pressOnCheck = false;
    std::function<void(int)> m_onStateClick;
    std::function<void()> m_onItemChanged;
};

}  // namespace nmQVUI

#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

namespace ywx {

class QVSECPanView;

// The help topic of the overview window.
inline constexpr int kHelpTopicOverview = 346;
// Its default caption, by string id.
inline constexpr int kStrThumbnailWindow = 3001;

// The small floating window that shows the whole chart of a pan view scaled down, with a red
// frame around the part the view shows. Dragging the frame scrolls the view along, a click
// elsewhere centres the view there, and the wheel zooms the view. The owner draws the chart
// into a cached picture, redone when the chart or the window's size changes; the frame is
// painted over it.
class QVSECPanWnd : public QWidget {
public:
    // Width of the frame, logical units of the owner.
    static constexpr int kFrameWidth = 16;

    explicit QVSECPanWnd(QVSECPanView* owner);
    ~QVSECPanWnd() override;
    QVSECPanWnd(const QVSECPanWnd&) = delete;
    QVSECPanWnd& operator=(const QVSECPanWnd&) = delete;

    // Places the window's client area at the screen rectangle with the caption.
    virtual bool Create(QRect screenRect, const QString& caption);

    QVSECPanView* GetOwner() const { return m_owner; }
    // The owner forgets the window.
    void ClearOwner() { m_owner = nullptr; }

    // The frame, in the owner's logical units; an axis on which it is wider than the window
    // starts at the window's edge.
    void SetVisibleRect(int left, int top, int right, int bottom);
    QRect GetVisibleRect() const { return m_visibleRect; }
    // Drops the cached picture and repaints through the owner.
    void Refresh();
    // Marks the cached picture stale and schedules a repaint.
    void InvalidatePicture();
    // Client pixels to the owner's logical units and back, through the overview mapping.
    QPoint DeviceToLogical(QPoint client) const;
    QPoint LogicalToDevice(QPoint logical) const;
    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Draws the frame over the picture.
    void DrawVisibleRect(QPainter& painter);
    // Works out how far the cursor may take the frame: it stays on the drawn thumbnail.
    void ClipToThumbnail();
    // The point held within the drag range.
    QPoint ClampToDrag(QPoint client) const;
    // Moves the frame, same size, so that the grabbed point lies at the logical point.
    void MoveFrameTo(QPoint logical);
    void EndDrag();
    void ShowHelp();
    void RenderPicture();

    QVSECPanView* m_owner = nullptr;
    QRect m_visibleRect;
    QPoint m_grabOffset{0, 0};
    bool m_dragging = false;
    bool m_buttonDown = false;
    QPoint m_buttonDownPoint{0, 0};
    // Cursor range of the running drag, client pixels, inclusive.
    QPoint m_dragMin{0, 0};
    QPoint m_dragMax{0, 0};
    QImage m_picture;
    bool m_pictureValid = false;
};

}  // namespace ywx

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

namespace ywx {

// What draws a chart tooltip: the tooltip window asks it whether there is anything to show, how
// large it is, paints it, places it at its anchor and tells it when the tooltip hides. The
// window itself shows no text of its own.
class IXToolTipRender {
public:
    virtual ~IXToolTipRender() = default;

    // The content size in pixels; maximum is the work area less the window's reserve, or null
    // when that is not positive.
    virtual void Measure(QSize& out, const QSize* maximum) = 0;
    // Paints the content into the rectangle the window reserved.
    virtual void Paint(QPainter& painter, const QRect& rect) = 0;
    // Asked before the window shows; false suppresses the tooltip.
    virtual bool HasContent() = 0;
    // The last step before the window shows, with the window; false cancels.
    virtual bool Activate(QWidget* window) = 0;
    virtual void OnHide() = 0;
    virtual bool IsShown() = 0;
    // (-1, -1) is no anchor.
    virtual void SetAnchor(const QPoint& point) = 0;
    virtual void GetAnchor(QPoint& out) = 0;
    virtual bool HasAnchor() = 0;
    // What the window adds to its position.
    virtual void GetAnchorOffset(QPoint& out, const QRect& windowRect) = 0;
};

// The tooltip window as its renderers see it.
class IXToolTipOwner {
public:
    // Where the window lies from its anchor: 2 to the left, 3 to the right.
    enum EDirection : int {
        kDirectionLeft = 2,
        kDirectionRight = 3,
    };

    virtual ~IXToolTipOwner() = default;
    // Hides the window without asking the renderer again.
    virtual void HideTooltipWindow() = 0;
    virtual void SetDirection(int direction) = 0;
};

}  // namespace ywx

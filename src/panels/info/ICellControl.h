#pragma once

#include <QRect>

class QPainter;

namespace ywx {

class CBoxStyle;
class CTextStyle;
class IProfileControl;

// A profile view that can stand in a cell of the composite view. The two style pointers are
// lent by the composite view, which owns the records; the view keeps them without copying.
class ICellControl {
public:
    virtual ~ICellControl() = default;

    // Draws the cell's frame (when a box style is set) and moves the view's window into what
    // the frame leaves of the rectangle.
    virtual void Draw(QPainter& painter, const QRect& cell) = 0;
    virtual int GetPreferredHeight() = 0;
    virtual int GetPreferredWidth() = 0;
    virtual IProfileControl* GetProfileControl() = 0;
    virtual void SetBoxStyle(const CBoxStyle* style) = 0;
    virtual const CBoxStyle* GetBoxStyle() = 0;
    // Null: the view's own text look.
    virtual void SetTextStyle(const CTextStyle* style) = 0;
    virtual const CTextStyle* GetTextStyle() = 0;
};

// Border width in pixels of a box style's frame kind.
int BorderWidthOfFrame(int frameKind);

}  // namespace ywx

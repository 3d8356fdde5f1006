#pragma once

#include "styles/Win32Values.h"
#include "util/CDRect.h"

namespace ywx {

class CQVSelection;

// How a selected element is marked on screen, filled by CQVElement::GetSelectionMark.
struct SelectionMark {
    // Kinds of mark.
    enum EKind : int {
        kOutline = 0,
        kLine = 1,
        kTintedArea = 2,
        kTintedArea2 = 3,
        kOtherColourLine = 5,
    };
    // The handle mode without handles or outline tint.
    static constexpr int kNoHandles = 6;

    int kind = kOutline;
    bool primary = false;
    int handleMode = 0;
    CDRect rect;
    double lineWidth = 0.0;  // inches
    COLORREF lineColour = 0;
    CQVSelection* selection = nullptr;
};

// The resize handles of a rectangle, clockwise from the top-left corner: 1 top-left, 2 top
// middle, 3 top-right, 4 right middle, 5 bottom-right, 6 bottom middle, 7 bottom-left, 8 left
// middle. The handle's point grown by half on each side; any other index takes (0, 0).
inline CDRect GetHandleRect(const CDRect& rect, const CDPoint& half, int index)
{
    const double midX = (rect.left + rect.right) / 2;
    const double midY = (rect.top + rect.bottom) / 2;
    CDPoint p;
    switch (index) {
        case 1:
            p = {rect.left, rect.top};
            break;
        case 2:
            p = {midX, rect.top};
            break;
        case 3:
            p = {rect.right, rect.top};
            break;
        case 4:
            p = {rect.right, midY};
            break;
        case 5:
            p = {rect.right, rect.bottom};
            break;
        case 6:
            p = {midX, rect.bottom};
            break;
        case 7:
            p = {rect.left, rect.bottom};
            break;
        case 8:
            p = {rect.left, midY};
            break;
        default:
            break;
    }
    return {p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y};
}

}  // namespace ywx

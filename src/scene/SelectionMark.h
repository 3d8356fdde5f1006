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

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/Win32Values.h"

namespace ywx {

class CQVChart;
class CQVElement;
class CQVRichEditor;
class XChDrawing;
class XObj;

// How an editor over a free object, comment, legend item or title paints behind its control.
struct SDrawingBackground {
    bool set = false;
    COLORREF colour = 0;
    uint32_t fillKind = 0;
};

// The element's fill decides: solid gives its colour, any other fill leaves the control
// transparent over the element. Without a fill, chartFallback takes the chart's own fill the
// same way, and white when the chart has none either.
SDrawingBackground ReadDrawingBackground(XObj* object, CQVChart* chart, bool chartFallback);

// The white of an element and a chart without fill.
inline constexpr COLORREF kEditorWhite = 0xFFFFFF;

// The value of the drawing-style flag that keeps a text box at its width.
inline constexpr uint8_t kFixedWidthFlag = 1;
// Whether the drawing's style keeps its width.
bool DrawingKeepsWidth(XChDrawing* drawing);

// The element recomputes its rectangle from the model after an edit that grew it, and its old
// and new places are repainted.
void RestoreElementRect(CQVRichEditor& editor);

}  // namespace ywx

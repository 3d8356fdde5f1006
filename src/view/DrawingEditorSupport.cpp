/*
 * Helps an in-place editor match the scene object it covers: which background to paint, whether
 * the width is fixed, and how the element is laid out and repainted after an edit. The background
 * search goes from the object's fill to the chart's and then to white. It stops at the first fill
 * found, even one that is not a solid colour.
 */
#include "view/DrawingEditorSupport.h"

#include "boxes/style/CQVBoxStyle.h"
#include "entities/XChDrawing.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObj.h"
#include "scene/FreeObjSupport.h"
#include "styles/CDrawingStyle.h"
#include "view/CQVRichEditor.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

constexpr int kRepaintMarginPixels = 2;

// True means that a fill exists, not that a colour was read: a non-solid fill returns true with
// out.set still false. On false, out is untouched, so the caller can reuse it for the next style.
bool ReadFill(const CBoxStyle& style, SDrawingBackground& out)
{
    if ((style.mask & CBoxStyle::kMaskBackground) == 0 ||
        style.background.kind == CBackgroundValue::kNone) {
        return false;
    }
    out.fillKind = style.background.kind;
    if (style.background.kind == CBackgroundValue::kSimpleColor) {
        out.set = true;
        out.colour = style.background.color;
    }
    return true;
}

}  // namespace

SDrawingBackground ReadDrawingBackground(XObj* object, CQVChart* chart, bool chartFallback)
{
    SDrawingBackground out;
    if (object != nullptr && ReadFill(CQVBoxStyle::ConstructForObject(object, chart), out)) {
        return out;
    }
    if (!chartFallback) {
        return out;
    }
    if (chart != nullptr && ReadFill(CQVBoxStyle::ConstructFromData(chart), out)) {
        return out;
    }
    out.set = true;
    out.colour = kEditorWhite;
    return out;
}

bool DrawingKeepsWidth(XChDrawing* drawing)
{
    CDrawingStyle style(CDrawingStyle::kMaskFlag11);
    return drawing != nullptr && drawing->GetDrawingStyle(style) &&
           (style.mask & CDrawingStyle::kMaskFlag11) != 0 && style.flag11 == kFixedWidthFlag;
}

void RestoreElementRect(CQVRichEditor& editor)
{
    auto* element = dynamic_cast<CQVFreeObj*>(editor.GetElement());
    if (element == nullptr) {
        return;
    }
    CDRect before;
    // The old rectangle must be read before Recalc, or the area the element has left would not be
    // repainted.
    element->GetRect(before);
    element->Recalc();
    CDRect after;
    element->GetRect(after);
    CQVView* view = editor.GetView();
    if (view == nullptr) {
        return;
    }
    for (CDRect rect : {before, after}) {
        view->ChartRectToDevice(rect);
        QRect device(QPoint(static_cast<int>(rect.left + 0.5), static_cast<int>(rect.top + 0.5)),
                     QPoint(static_cast<int>(rect.right + 0.5), static_cast<int>(rect.bottom + 0.5)));
        // The margin widens the rounded edges: left 10.6 gives 11, then 9; right 50.2 gives 50,
        // then 52.
        device.adjust(-kRepaintMarginPixels, -kRepaintMarginPixels, kRepaintMarginPixels,
                      kRepaintMarginPixels);
        view->viewport()->update(device);
    }
}

}  // namespace ywx

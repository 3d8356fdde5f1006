/*
 * Answers small questions about chart objects and turns a missing answer into a fixed one (empty
 * text, kAnchorNone or false), with outputs reset before the first check so that no stale value
 * survives a failure.
 */
#include "app/ReaderViewHelpers.h"

#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "scene/CQVTitle.h"
#include "styles/CDrawingStyle.h"

namespace ywx {

namespace {

constexpr int32_t kKindCode2 = 2;

}  // namespace

bool GetValueText(XObj* object, int context, QString& out)
{
    out.clear();
    if (!GetValueTextInMode(object, context, out)) {
        out.clear();
        return false;
    }
    return true;
}

int32_t ReadDrawingStyleMask8(XChDrawing* drawing, XPtr<XObj>* anchor)
{
    if (anchor != nullptr) {
        *anchor = nullptr;
    }
    if (drawing == nullptr) {
        return CDrawingStyle::kAnchorNone;
    }
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    // A successful call is not enough: the mask that comes back must still carry the anchor bit
    // before the anchor fields are read.
    if (!drawing->GetDrawingStyle(style) || (style.mask & CDrawingStyle::kMaskAnchor) == 0) {
        return CDrawingStyle::kAnchorNone;
    }
    if (anchor != nullptr) {
        *anchor = style.anchor;
    }
    return style.anchorKind;
}

bool IsObjectKind2(XObj* object)
{
    auto* position = dynamic_cast<XChPosition*>(object);
    return position != nullptr && position->GetKindCode() == kKindCode2;
}

}  // namespace ywx

#pragma once

#include <cstdint>

#include <QString>

#include "core/XPtr.h"

namespace ywx {

class XChDrawing;
class XObj;

// The object's value in the given project mode as text; false, and an empty text, when the
// object has no value or the value is not a text.
bool GetValueText(XObj* object, int context, QString& out);

// The anchor kind of a drawing (CDrawingStyle::EAnchorKind; 512: anchored to a position) and,
// when asked for, its anchor object. A drawing that does not say answers kAnchorNone.
int32_t ReadDrawingStyleMask8(XChDrawing* drawing, XPtr<XObj>* anchor);

// Whether the object's kind code is 2 (for a position: a co-manager).
bool IsObjectKind2(XObj* object);

}  // namespace ywx

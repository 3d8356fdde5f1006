#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {
class CDataUnknown;
class XChDrawing;
}  // namespace ywx

namespace ywxutils {

// How a label is bound to its object: the anchor kinds of the drawing style.
enum EDrawingBinding : int32_t {
    kBindingNone = -1,
    kBindingFree = 0,
    kBindingSubChart = 256,
    kBindingConnector = 512,
    kBindingLine = 4096,
    kBindingAuxLine = 8192,
};

// Makes a label drawing in the chart and gives it, in one undo step, the chart's default
// properties of labels; with a drawing style among them the label becomes a line label bound to
// the object with the binding. Answers the new label, or null when the chart made no drawing.
ywx::XChDrawing* CreateLabel(ywx::XObj* object, int32_t binding, ywx::CDataUnknown* chart);

}  // namespace ywxutils

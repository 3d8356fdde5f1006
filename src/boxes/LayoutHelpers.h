#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywxl6 {
class ILSItem;
}

namespace ywx {

class CDataUnknown;
class CStyle;
class XChDrawingLegendItem;
class XVariant;

// The layout node of an object (an item, a cell's item or a layout); false when it is none.
bool QueryLayoutInfo(XObj* object, XPtr<ywxl6::ILSItem>* out = nullptr);

// Sets the value to an array of count numbers, copied from source when one is given (zeros
// otherwise).
void InitValueArray(XVariant& value, int32_t count, const double* source);

// Fills the record from the object's style of the kind when the record is of one of the classes
// the box content code reads that way (shadow, text, box layout and layout item records); false,
// without asking, for a record of another class.
bool TryGetStyleOfKind(XObj* object, CStyle* record, int32_t kind);

// Applies a box layout record to the object as a style of the kind; false for a record of
// another class.
bool SetL6BoxLayoutStyle(CDataUnknown* object, const CStyle* record, int32_t kind);

// The fields that an object's design-item style marks as set (its field 0x2), as format merging
// takes them; 0 when the object has no such style or the style does not carry that field.
uint32_t GetSetFieldsMask(XObj* object);

// The legend entry a holder keeps (its held object seen as a legend item); false, with out
// cleared, when nothing is held or the held object is no legend entry.
bool GetLegendItem(XObj* held, XPtr<XChDrawingLegendItem>& out);

// The profile a chart turns to when its profile goes: the project's first profile that is
// neither hidden from the panel nor the excluded one; null when there is none.
XPtr<XObj> FindReplacementProfile(CDataUnknown* chart, XObj* excluded);

}  // namespace ywx

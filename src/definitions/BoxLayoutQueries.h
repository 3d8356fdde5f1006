#pragma once

#include <cstdint>

#include "core/CDataUnknown.h"
#include "core/XObj.h"
#include "styles/XPropT.h"

namespace ywx {

class XProject;

// Row numbers of the special rows of a box content layout: the header band (-4, -3) and the
// footer band (-2, -1). Regular rows are numbered from 0.
constexpr int32_t kLayoutHeaderRowFirst = -4;
constexpr int32_t kLayoutHeaderRowLast = -3;
constexpr int32_t kLayoutFooterRowFirst = -2;
constexpr int32_t kLayoutFooterRowLast = -1;

// Has a layout object (a layout, a cell or an item) fill the style record of the kind; the
// record's field mask names the fields wanted. False, with mask 0, when the object gives nothing.
template <class T>
bool XObjectGetStyle(XObj* object, T& record, int32_t kind)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    XPtr<XProperty> property;
    auto* typed = data && CreateProperty(&property, kind) ? dynamic_cast<XPropT<T>*>(property.Get())
                                                          : nullptr;
    if (!typed) {
        record.mask = 0;
        return false;
    }
    typed->SetMask(record.mask);
    if (!data->GetStyle(*property, 0)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(typed->GetRecord());
    record.mask = typed->GetMask();
    return true;
}

// The number of regular rows of the layout; 0 when it tells nothing.
int32_t GetLayoutRowCount(XObj* layout);
// The number of cells in the row: the header band's for -4 and -3, the footer band's for -2
// and -1, the regular rows' for any other number.
int32_t GetLayoutCellCount(XObj* layout, int32_t row);

// Whether some layout item shown by a box of the project (kinds 2 to 4) refers to the object.
// Each distinct layout is read once; regular rows and the header and footer bands are searched.
bool FindLayoutReference(XProject* project, XObj* object);

}  // namespace ywx

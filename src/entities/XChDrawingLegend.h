#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChDrawingLegendItem;

// The list of entries a legend drawing shows, owned by that drawing. A legend is edited on a copy
// of itself that BeginEdit makes and ApplyEdit copies back in one step.
class XChDrawingLegend : public virtual XObj {
public:
    // Makes the edit copy; refused (false, out empty) on an edit copy.
    virtual bool BeginEdit(XPtr<XChDrawingLegend>& out) = 0;
    // Drops the edit copy; false when the legend given is not this legend's copy.
    virtual bool CancelEdit(XChDrawingLegend* copy) = 0;
    // Takes the copy's entries in place of this legend's; false for anything but the copy.
    virtual bool ApplyEdit(XChDrawingLegend* copy) = 0;
    // The entries (XChDrawingLegendItem) in display order.
    virtual void GetItems(XPtr<XIterator>& out) = 0;
    // Appends a new entry.
    virtual bool AddItem(XPtr<XChDrawingLegendItem>& out) = 0;
    // False when the entry is not one of this legend's.
    virtual bool RemoveItem(XChDrawingLegendItem* item) = 0;
    // The entry with that id (its place in the list).
    virtual bool FindItem(int32_t id, XPtr<XChDrawingLegendItem>& out) = 0;

protected:
    ~XChDrawingLegend() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "styles/ILSRow.h"

namespace ywxls {

class ILSItem;

// A row of labels and fields side by side, each optionally with a weight.
class ILSItemsRow : public ILSRow {
public:
    virtual bool IsWeighted() = 0;
    // 1 when the row is not weighted or has no items.
    virtual int32_t GetItemWeight(int32_t index) = 0;
    // The items; an empty row of an editable layout shows one, its placeholder field.
    virtual int32_t GetItemCount() = 0;
    virtual bool GetItem(int32_t index, ywx::XPtr<ILSItem>* out) = 0;
    // Makes a field (kind 0) or a label (kind 1) at the index, clamped into the row.
    virtual bool InsertItem(int32_t index, int32_t kind, ywx::XPtr<ILSItem>* out) = 0;
    // Answers the number of items left.
    virtual int32_t RemoveItem(int32_t index) = 0;
    virtual bool IsEmpty() = 0;

protected:
    ~ILSItemsRow() override = default;
};

}  // namespace ywxls

#pragma once

#include <cstdint>

#include <vector>

#include "core/XPtr.h"

namespace ywx {

// The definition of an index grid.
class XChIndex : public virtual XObj {
public:
    // The number of items the index lists.
    virtual int32_t GetItemCount() = 0;
    // Finds or creates the item of a field definition and places it in the index; false when
    // the index refuses the field.
    virtual bool CreateItem(XPtr<XObj>* /*out*/, int32_t /*fieldDefId*/, XObj* /*position*/)
    {
        return false;
    }
    // The items whose inner object exists and reports itself empty.
    virtual void GetEmptyItems(std::vector<XPtr<XObj>>& /*out*/) {}

protected:
    ~XChIndex() override = default;
};

}  // namespace ywx

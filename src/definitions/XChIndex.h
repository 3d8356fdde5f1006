#pragma once

#include <cstdint>

#include <vector>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "styles/CIndexStyle.h"

namespace ywx {

// The definition of an index grid.
class XChIndex : public virtual XObj {
public:
    // The number of items the index lists.
    virtual int32_t GetItemCount() = 0;
    // Finds or creates the item of a field definition and places it before the given item (at
    // the end without one); false when the index refuses the field.
    virtual bool CreateItem(XPtr<XObj>* /*out*/, int32_t /*fieldDefId*/, XObj* /*position*/)
    {
        return false;
    }
    // The items whose inner object exists and reports itself empty.
    virtual void GetEmptyItems(std::vector<XPtr<XObj>>& /*out*/) {}
    // The index's own style (kind 43) for the fields of the record's mask; false, with the
    // mask 0, when nothing was filled.
    virtual bool GetIndexStyle(CIndexStyle& style)
    {
        style.mask = 0;
        return false;
    }
    // The columns in order.
    virtual void GetItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }

protected:
    ~XChIndex() override = default;
};

}  // namespace ywx

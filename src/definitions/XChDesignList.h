#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "definitions/XChDesignItem.h"

namespace ywx {

// A list of design items (type -50), keyed by item id.
class XChDesignList : public virtual XObj {
public:
    virtual bool FindDesignItem(int32_t /*id*/, XPtr<XChDesignItem>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The items in order.
    virtual void GetDesignItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }

protected:
    ~XChDesignList() override = default;
};

}  // namespace ywx

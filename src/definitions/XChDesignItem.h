#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

// One item of a design: the format records and style property a design gives one field.
class XChDesignItem : public virtual XObj {
public:
    // The object that holds the item's style of a property kind.
    virtual bool GetItemStyleObject(int32_t /*kind*/, XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // Hands a notification of its design list on to the item.
    virtual void Notify(int32_t /*code*/, void* /*data*/) {}

protected:
    ~XChDesignItem() override = default;
};

}  // namespace ywx

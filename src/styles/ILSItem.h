#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywxl6 {

// An item of a box content layout as the model's queries see it: an item may hold sub-items,
// which it hands out one by one. The box content layout implements it.
class ILSItem : public virtual ywx::XObj {
public:
    virtual int32_t GetSubItemCount() { return 0; }
    // The sub-item at the index; false with an empty out pointer past the end.
    virtual bool GetSubItem(int32_t /*index*/, ywx::XPtr<ywx::XObj>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

protected:
    ~ILSItem() override = default;
};

}  // namespace ywxl6

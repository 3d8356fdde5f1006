#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// A profile definition.
class XChProfile : public virtual XObj {
public:
    // The number of items the profile lists.
    virtual int32_t GetItemCount() { return 0; }
    // Finds or creates the item of a field definition and places it in the profile; false when
    // the profile refuses the field.
    virtual bool CreateItem(XPtr<XObj>* out, int32_t /*fieldDefId*/, XObj* /*position*/)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

protected:
    ~XChProfile() override = default;
};

}  // namespace ywx

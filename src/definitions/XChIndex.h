#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// The definition of an index grid.
class XChIndex : public virtual XObj {
public:
    // The number of items the index lists.
    virtual int32_t GetItemCount() = 0;

protected:
    ~XChIndex() override = default;
};

}  // namespace ywx

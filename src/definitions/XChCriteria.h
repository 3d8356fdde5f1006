#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// A named selection rule of the project (type 4020): one expression that decides for each box
// whether it belongs to the selection. Everything else goes through the data-object
// interfaces: GetName answers the expression, SetName takes one.
class XChCriteria : public virtual XObj {
public:
    virtual int64_t GetStorageKey() { return -1; }
    virtual int32_t GetId() { return -1; }

protected:
    ~XChCriteria() override = default;
};

}  // namespace ywx

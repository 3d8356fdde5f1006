#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// The value mapping of a field definition. The records that carry one own it, so every copy of
// a record takes an independent copy of the mapping.
class CMapsTo6 : public virtual XObj {
public:
    // A new mapping with the same content, owned by the caller; null when it cannot be made.
    virtual XPtr<CMapsTo6> Copy() const = 0;

protected:
    CMapsTo6() = default;
    CMapsTo6(const CMapsTo6&) = default;
    CMapsTo6& operator=(const CMapsTo6&) = default;
    ~CMapsTo6() override = default;
};

}  // namespace ywx

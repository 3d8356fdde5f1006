#pragma once

#include "core/XObj.h"

namespace ywx {

// A summary definition.
class XChSummary : public virtual XObj {
protected:
    ~XChSummary() override = default;
};

}  // namespace ywx

#pragma once

#include "core/XObj.h"

namespace ywx {

// Named selection criteria of the project.
class XChCriteria : public virtual XObj {
protected:
    ~XChCriteria() override = default;
};

}  // namespace ywx

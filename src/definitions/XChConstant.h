#pragma once

#include "core/XObj.h"

namespace ywx {

// A named constant that expressions can use.
class XChConstant : public virtual XObj {
protected:
    ~XChConstant() override = default;
};

}  // namespace ywx

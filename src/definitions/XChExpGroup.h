#pragma once

#include "core/XObj.h"

namespace ywx {

// A group of expressions kept by the project.
class XChExpGroup : public virtual XObj {
protected:
    ~XChExpGroup() override = default;
};

}  // namespace ywx

#pragma once

#include "core/XObj.h"

namespace ywx {

// A box design.
class XChBoxDesign : public virtual XObj {
protected:
    ~XChBoxDesign() override = default;
};

}  // namespace ywx

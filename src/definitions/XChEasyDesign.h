#pragma once

#include "core/XObj.h"

namespace ywx {

// An easy design of boxes.
class XChEasyDesign : public virtual XObj {
protected:
    ~XChEasyDesign() override = default;
};

}  // namespace ywx

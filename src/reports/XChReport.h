#pragma once

#include "core/XObj.h"

namespace ywx {

// A report definition.
class XChReport : public virtual XObj {
protected:
    ~XChReport() override = default;
};

}  // namespace ywx

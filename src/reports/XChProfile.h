#pragma once

#include "core/XObj.h"

namespace ywx {

// A profile definition.
class XChProfile : public virtual XObj {
protected:
    ~XChProfile() override = default;
};

}  // namespace ywx

#pragma once

#include "core/XObj.h"

namespace ywx {

// A scenario: one set of charts, hierarchies and records of the project.
class XChScenario : public virtual XObj {
protected:
    ~XChScenario() override = default;
};

}  // namespace ywx

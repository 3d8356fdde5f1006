#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

// A scenario: one set of charts, hierarchies and records of the project.
class XChScenario : public virtual XObj {
public:
    // Creates a person with the next id under the scenario inside one edit; answers its id,
    // or -1.
    virtual int32_t CreatePerson(XPtr<XObj>* /*out*/) { return -1; }

protected:
    ~XChScenario() override = default;
};

}  // namespace ywx

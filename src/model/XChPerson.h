#pragma once

#include "core/XObj.h"

namespace ywx {

// A person of a scenario, as the project's copy repairs use it.
class XChPerson : public virtual XObj {
public:
    // True when every value of the person is empty.
    virtual bool IsEmptyPerson() { return false; }

protected:
    ~XChPerson() override = default;
};

}  // namespace ywx

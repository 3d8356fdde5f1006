#pragma once

#include "core/XObj.h"

namespace ywx {

// A group of expressions kept by the project.
class XChExpGroup : public virtual XObj {
public:
    // Parses the group's expression and answers its test.
    virtual bool TestExpression() { return false; }

protected:
    ~XChExpGroup() override = default;
};

}  // namespace ywx

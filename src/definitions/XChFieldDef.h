#pragma once

#include "core/XObj.h"

namespace ywx {

// A field definition of the project, as the rest of the program asks for it.
class XChFieldDef : public virtual XObj {
protected:
    ~XChFieldDef() override = default;
};

}  // namespace ywx

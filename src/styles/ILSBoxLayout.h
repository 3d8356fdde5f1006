#pragma once

#include "core/XObj.h"

namespace ywxls {

// The older box content layout of a box: a grid of cells inside four margins. Style records and
// positions hold one through a counted reference; its operations belong to the box code.
class ILSBoxLayout : public virtual ywx::XObj {
protected:
    ~ILSBoxLayout() override = default;
};

}  // namespace ywxls

#pragma once

#include "core/XObj.h"

namespace ywxl6 {
class ILSItem;
}

namespace nsLayoutBox {

// What the box arranger sees of one item of a cell.
class ITerm : public virtual ywx::XObj {
public:
    virtual ywxl6::ILSItem* GetInfo() = 0;

protected:
    ~ITerm() override = default;
};

}  // namespace nsLayoutBox

#pragma once

#include "core/XObj.h"

namespace ywx {

// The per-field format of a box (type -37): how one field is shown in that box.
class XChField : public virtual XObj {
public:
    // Drops the two layout objects the format keeps for the box.
    virtual void ResetCachedLayouts() {}

protected:
    ~XChField() override = default;
};

}  // namespace ywx

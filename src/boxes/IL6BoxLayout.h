#pragma once

#include "core/XObj.h"

namespace ywxl6 {

// The newer box content layout (the layout root of a box design) as the style records see it. The
// box content layout implements it; the records only hold layouts and ask them for equality.
class ILSBoxLayout : public virtual ywx::XObj {
public:
    // Whether the other layout has the same content; false for null.
    virtual bool IsEqual(ILSBoxLayout* other) = 0;

protected:
    ~ILSBoxLayout() override = default;
};

}  // namespace ywxl6

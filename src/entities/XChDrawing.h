#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// A drawing of a chart (type -36): a comment, a label, a picture or a shape, free on the page
// or bound to a box.
class XChDrawing : public virtual XObj {
public:
    // The drawing's type code; 7 is a comment.
    virtual int32_t GetDrawingType() { return 0; }

protected:
    ~XChDrawing() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// A connector of a box (type -38): the line that joins the box to its manager. Its routing
// word (property 116) and its styles of kinds 2 and 60 are set through its data object.
class XChConnector : public virtual XObj {
public:
    // The connector's style word; bits 0xF80 are the routing a line style reports.
    virtual uint32_t GetRoutingWord() { return 0; }

protected:
    ~XChConnector() override = default;
};

}  // namespace ywx

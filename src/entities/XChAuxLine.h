#pragma once

#include "core/XObj.h"

namespace ywx {

// An auxiliary line of a chart (type -43): a line between two boxes besides the reporting
// lines. Its format is shared by every chart of the hierarchy.
class XChAuxLine : public virtual XObj {
protected:
    ~XChAuxLine() override = default;
};

}  // namespace ywx

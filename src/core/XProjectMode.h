#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// The project-wide mode value and the hold flag, as the chart model switches and reads them.
class XProjectMode : public virtual XObj {
public:
    virtual int32_t GetProjectMode() { return 0; }
    // Answers the former mode.
    virtual int32_t SetProjectMode(int32_t /*mode*/) { return 0; }
    // While set, dissolving a chart's position rings only forgets them.
    virtual bool IsProjectHeld() { return false; }

protected:
    ~XProjectMode() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// The host's notice of a project being written: told the start and the end of every write.
class XNotify : public virtual XObj {
public:
    enum EWriteStage : int32_t {
        kWriteStarts = 0,
        kWriteEnded = 1,
    };
    virtual void OnWriteStage(int32_t stage) = 0;

protected:
    ~XNotify() override = default;
};

}  // namespace ywx

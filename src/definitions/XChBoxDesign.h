#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"

namespace ywx {

// A box design: a chart's design of one level, its sub-chart design or a restriction's target.
class XChBoxDesign : public virtual XObj {
public:
    // The design item for a field id (-1: the box itself; for a sub-chart design the part).
    virtual bool GetDesignItem(int32_t /*fieldId*/, XPtr<XChDesignItem>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The design's design list (child of type -50) with the id.
    virtual bool GetDesignList(int32_t /*id*/, XPtr<XChDesignList>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChBoxDesign() override = default;
};

}  // namespace ywx

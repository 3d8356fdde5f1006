#pragma once

#include "core/XObj.h"

namespace ywx {

class CDataUnknown;

// What persons need of a staging-area item: the hierarchy that owned it when it was made.
class XChStagingAreaItem : public virtual XObj {
public:
    virtual CDataUnknown* GetItemHierarchy() = 0;

protected:
    ~XChStagingAreaItem() override = default;
};

}  // namespace ywx

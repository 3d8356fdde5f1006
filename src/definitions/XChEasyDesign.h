#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CDesignItemStyle;

// An easy design: a design item with a project-wide identity (type -16).
class XChEasyDesign : public virtual XObj {
public:
    // As a design item: the kind and the field mask of the held style.
    virtual bool GetDesignItemStyle(CDesignItemStyle& /*style*/) { return false; }
    virtual int64_t GetStorageKey() { return -1; }
    virtual int32_t GetId() { return -1; }

protected:
    ~XChEasyDesign() override = default;
};

}  // namespace ywx

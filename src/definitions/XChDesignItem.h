#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CDesignItemStyle;

// One item of a design: the style of one kind that a design gives a field or a box.
class XChDesignItem : public virtual XObj {
public:
    // The kind of the held style (-1 for none) and its field mask, as the fields of the record
    // that its mask asks for (all for mask 0).
    virtual bool GetDesignItemStyle(CDesignItemStyle& /*style*/) { return false; }
    // Hands a notification of its design list on to the item.
    virtual void Notify(int32_t /*code*/, void* /*data*/) {}

protected:
    ~XChDesignItem() override = default;
};

}  // namespace ywx

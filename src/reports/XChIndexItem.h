#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CIndexItemStyle;

// One column of an index: the field definition of its id, with a heading and a value look.
class XChIndexItem : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    // The column's own style (kind 42) for the fields of the record's mask; false, with the
    // mask 0, when nothing was filled.
    virtual bool GetIndexItemStyle(CIndexItemStyle& style) = 0;

protected:
    ~XChIndexItem() override = default;
};

}  // namespace ywx

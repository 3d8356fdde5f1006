#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class XProperty;

// The field-category defaults (design map -48) as field definitions read them: per type group,
// one default style object per style kind of the group.
class XFieldCtgStyles : public virtual XObj {
public:
    // The default style of a kind for a type group (1 to 13), with the values and the flag word
    // that new fields of the group take; false when the group's list has no item of the kind.
    // The property handed out belongs to the defaults: callers copy what they need.
    virtual bool GetCategoryStyle(int32_t group, int32_t kind, XPtr<XProperty>& out) = 0;

protected:
    ~XFieldCtgStyles() override = default;
};

}  // namespace ywx

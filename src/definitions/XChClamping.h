#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class XChPosition;
class XProperty;

// A chart's restriction set (type -13) as positions use it: its rules, enabled and matching
// the box, merge the fields of their design items into a style of the box.
class XChClamping : public virtual XObj {
public:
    // Whether the set holds no rules.
    virtual bool IsEmptyClamping() { return true; }
    // Merges, rule by rule, the fields of the property's kind that the rules give for the
    // position into the property; index -1 is the box as a whole.
    virtual void UpdateDependentItems(XProperty& /*property*/, XChPosition* /*position*/,
                                      int32_t /*index*/)
    {
    }

protected:
    ~XChClamping() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChExpGroup.h"

namespace ywx {

class XChPosition;
class XProperty;

// A chart's restriction set (type -13): its rules, each a restriction item.
class XChClamping : public virtual XObj {
public:
    // The set's restriction items in order.
    virtual void GetItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }

    // Whether the set holds no rules.
    virtual bool IsEmptyClamping() { return true; }
    // Merges, rule by rule, the fields of the property's kind that the enabled rules matching
    // the position give into the property; index -1 is the box as a whole.
    virtual void UpdateDependentItems(XProperty& /*property*/, XChPosition* /*position*/,
                                      int32_t /*index*/)
    {
    }

protected:
    ~XChClamping() override = default;
};

// One restriction item (type -52): a criteria group and the box design it applies.
class XChClampingItem : public virtual XObj {
public:
    // Takes its settings from a source object once after it was made.
    virtual void InitFrom(XObj* /*source*/) {}
    // The expression group whose criteria the item applies; false with an empty out pointer
    // for none.
    virtual bool GetExpGroup(XPtr<XChExpGroup>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The item's box design; null for none.
    virtual bool GetBoxDesign(XPtr<XChBoxDesign>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChClampingItem() override = default;
};

}  // namespace ywx

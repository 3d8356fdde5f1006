#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChExpGroup.h"

namespace ywx {

class XChClampingItem;
class XChDesignList;
class XChPosition;
class XProperty;

// A chart's restriction set (type -13): its rules, each a restriction item.
class XChClamping : public virtual XObj {
public:
    // The set's restriction items in order.
    virtual void GetItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }

    // The rule of the criteria of the id; false with an empty out pointer for none.
    virtual bool FindItem(int32_t /*id*/, XPtr<XChClampingItem>& out);
    // A new criteria of the project with its rule, placed before the given rule (at the end
    // without one); one undoable step.
    virtual bool AddItem(XPtr<XChClampingItem>* out, XChClampingItem* /*next*/);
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
    // The item's design when it is a single design list (a hierarchy's rules); null for none.
    virtual bool GetDesignList(XPtr<XChDesignList>& out);

protected:
    ~XChClampingItem() override = default;
};

inline bool XChClamping::FindItem(int32_t, XPtr<XChClampingItem>& out)
{
    out.ResetObjectPtr();
    return false;
}

inline bool XChClamping::AddItem(XPtr<XChClampingItem>* out, XChClampingItem*)
{
    if (out) {
        out->ResetObjectPtr();
    }
    return false;
}

inline bool XChClampingItem::GetDesignList(XPtr<XChDesignList>& out)
{
    out.ResetObjectPtr();
    return false;
}

}  // namespace ywx

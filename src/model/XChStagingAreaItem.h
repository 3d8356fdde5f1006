#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XChHierarchy;
class XChPerson;

// An entry of a hierarchy's staging area: a person set aside, with the entries below it. An
// item that is only held, not one of the staging area's own, answers the operations as not done.
class XChStagingAreaItem : public virtual XObj {
public:
    // What persons need: the hierarchy that owned the item when it was made.
    virtual CDataUnknown* GetItemHierarchy() = 0;

    virtual int32_t GetId() { return -1; }
    // The person the item stands for; false without one.
    virtual bool GetPerson(XPtr<XChPerson>& out);
    // The item above; false for a top-level item.
    virtual bool GetParent(XPtr<XChStagingAreaItem>& out);
    // Moves the item below another (to the top level without one); false when the other is the
    // item itself or stands below it.
    virtual bool SetParent(XChStagingAreaItem* /*parent*/) { return false; }
    // Puts the item right before a sibling; false when the two have different owners.
    virtual bool MoveBefore(XChStagingAreaItem* /*sibling*/) { return false; }
    virtual bool FindChild(int32_t id, XPtr<XChStagingAreaItem>& out);
    // The items right below, in their order.
    virtual void GetChildren(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    // Makes an item right below, with the next free id.
    virtual bool CreateChild(XPtr<XChStagingAreaItem>& out);
    virtual bool GetHierarchy(XPtr<XChHierarchy>& out);

protected:
    ~XChStagingAreaItem() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "definitions/XChDesignItem.h"

namespace ywx {

// A list of design items (type -50): the design of one field or of the box as a whole, at most
// one item per style kind, keyed by the kind.
class XChDesignList : public virtual XObj {
public:
    virtual int64_t GetStorageKey() { return -1; }
    virtual int32_t GetId() { return -1; }
    // The items in kind order.
    virtual void GetItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    // The item of a kind; false with out cleared when there is none.
    virtual bool FindItem(int32_t /*kind*/, XPtr<XChDesignItem>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The item of a kind, made when the list allows the kind and has none, with the fields of
    // the mask set; one undoable edit. False with out cleared when the kind is not allowed.
    virtual bool GetOrCreateItem(XPtr<XChDesignItem>* out, int32_t /*kind*/, uint32_t /*mask*/)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

protected:
    ~XChDesignList() override = default;
};

}  // namespace ywx

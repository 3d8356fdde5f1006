#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XProperty;

// Decides which style kinds an operation over style properties touches: an enumeration of an
// object's properties visits only the kinds the selector holds, and offers each property found
// to Accept before its visitor sees it.
class IXPropSelector : public virtual XObj {
public:
    // The kinds held: their count, and in out the first of them (null when there are none).
    virtual int GetPropIds(const int32_t** out) const
    {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    // False skips the visitor for this property.
    virtual bool Accept(XProperty* /*property*/) { return true; }
    // Whether the kind is among those held.
    virtual bool HasPropId(int kind) const;

protected:
    ~IXPropSelector() override = default;
};

// A selector holding a copy of the first count kinds (none for a count of 0 or less), with one
// reference for the caller; empty when the allocation fails.
XPtr<IXPropSelector> CreateIntersectSelector(int count, const int32_t* kinds);

}  // namespace ywx

#pragma once

#include "core/XObj.h"
#include "core/XVariant.h"

namespace ywx {

// An object of a type the program does not model, kept with its type code and one value.
class XChParameter : public virtual XObj {
public:
    // A copy of the value; always true.
    virtual bool GetValue(XVariant& out) = 0;
    // Takes a text, boolean, 32-bit number, 8-byte number or byte block; refuses any other.
    virtual void SetValue(const XVariant& value) = 0;

protected:
    ~XChParameter() override = default;
};

}  // namespace ywx

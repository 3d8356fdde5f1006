#pragma once

#include "core/XPtr.h"

namespace ywx {

// A run-time type test of the object against T; with an out pointer, stores the object there
// with a reference. The out pointer is expected empty.
template <class T>
bool XCast(XObj* object, XPtr<T>* out = nullptr)
{
    return CastAssign<T>(object, out);
}

}  // namespace ywx

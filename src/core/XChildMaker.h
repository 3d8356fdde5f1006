#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;

// An owner that makes children of some types itself, because those classes are never made
// alone: the factory asks it when no creator is registered for the type, so that readers and
// copies that create children by type code still reach them.
class XChildMaker {
public:
    // Makes the child (not yet attached); false, out left empty, for a type it does not make.
    virtual bool MakeOwnChild(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) = 0;

protected:
    ~XChildMaker() = default;
};

}  // namespace ywx

#pragma once

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;

// Handed to objects after they were copied into another project: answers, for each object an
// object refers to (a shared format record, a picture), its counterpart in the target project.
class XRefMapper {
public:
    // The counterpart of the object; null when the target project has none.
    virtual XPtr<CDataUnknown> MapObject(CDataUnknown* object) = 0;

protected:
    ~XRefMapper() = default;
};

}  // namespace ywx

#pragma once

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;

// Asked by an object for the replacement of each cached value record it refers to (see
// XDataUnknown::Recache).
class XRecache {
public:
    // The record to refer to instead: the same one when nothing changes, null when the record
    // has no replacement.
    virtual XPtr<CDataUnknown> Recache(CDataUnknown* record) = 0;

protected:
    ~XRecache() = default;
};

}  // namespace ywx

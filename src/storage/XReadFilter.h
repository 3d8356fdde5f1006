#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// What reader factories and readers see of a byte source: the leading bytes for recognition and
// a plain read.
class XReadFilter : public virtual XObj {
public:
    // The buffered bytes without consuming them; straight after construction these are the
    // first bytes of the source.
    virtual int Peek(const uint8_t** bytes) = 0;
    // Consumes and copies up to size bytes; the count copied, 0 at the end.
    virtual int Read(void* buffer, int size) = 0;
};

}  // namespace ywx

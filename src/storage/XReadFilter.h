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

    // The same three as a byte source's (XReadBytes): the bytes left for a source read at any
    // place with a known end (-1 for any other), a copy of some of them that several threads
    // may take at once without consuming them, and consuming them.
    virtual int64_t BytesLeft() { return -1; }
    virtual int64_t CopyAhead(int64_t /*offset*/, void* /*buffer*/, int64_t /*size*/) { return -1; }
    virtual bool Skip(int64_t /*count*/) { return false; }
};

}  // namespace ywx

#pragma once

#include <cstdint>
#include <memory>

namespace qvplatform {
class XCompoundStorage;
}

namespace ywx {

// Byte source of every reader: a file, a stream staged in memory or the document's archive.
class XReadBytes {
public:
    virtual ~XReadBytes() = default;

    // Hands out the source's compound-file storage when it is one; by default there is none.
    virtual bool GetStorage(std::shared_ptr<qvplatform::XCompoundStorage>& storage)
    {
        storage.reset();
        return false;
    }
    // Copies up to size bytes into buffer; the count copied, 0 at the end or on error.
    virtual int Read(int size, void* buffer) = 0;
    // Ends reading; status becomes the source's error when none is stored yet. Answers whether
    // no error is stored.
    virtual bool Close(int status) = 0;
    // Starts again from the first byte.
    virtual bool Rewind() = 0;

    // A source read at any place with a known end (a plain file) tells how many bytes are
    // left from its current place; any other answers -1, and the two calls below fail.
    virtual int64_t BytesLeft() { return -1; }
    // Copies up to size bytes found offset bytes past the current place, without consuming
    // them: several threads may copy apart parts at once, while nothing else reads the source.
    // The count copied, -1 on failure.
    virtual int64_t CopyAhead(int64_t /*offset*/, void* /*buffer*/, int64_t /*size*/) { return -1; }
    // Consumes count bytes, as reading them would.
    virtual bool Skip(int64_t /*count*/) { return false; }
};

}  // namespace ywx

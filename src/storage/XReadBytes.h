#pragma once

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
};

}  // namespace ywx

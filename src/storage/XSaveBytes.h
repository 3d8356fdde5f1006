#pragma once

#include <memory>

namespace qvplatform {
class XCompoundStorage;
}

namespace ywx {

// Byte sink of every writer: a file, a memory stream or the document's archive.
class XSaveBytes {
public:
    virtual ~XSaveBytes() = default;

    // Creates (on first use) and hands out a compound-file storage; by default there is none.
    virtual bool GetStorage(std::shared_ptr<qvplatform::XCompoundStorage>& storage)
    {
        storage.reset();
        return false;
    }
    virtual bool Write(int size, const void* data) = 0;
    // Flushes or commits and closes; status becomes the error when none is stored. Answers
    // whether no error is stored.
    virtual bool Close(int status) = 0;
};

}  // namespace ywx

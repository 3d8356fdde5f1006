#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XIterator;

// What writer factories and writers see of a save: the project to write, which objects of a
// type to include, and the byte sink.
class XSaveFilter : public virtual XObj {
public:
    // True with no iterator: every object of the type. Without a project to write the iterator
    // is emptied and the answer is false.
    virtual bool GetObjectsOfType(int32_t typeCode, XPtr<XIterator>& out) = 0;
    // The project to write (its root), or null when there is nothing to write.
    virtual XObj* GetProject() = 0;
    // 0 for a size of 0, else the size on success and -1 on failure.
    virtual int Write(const void* data, int size) = 0;

protected:
    ~XSaveFilter() override = default;
};

}  // namespace ywx

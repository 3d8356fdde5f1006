#pragma once

namespace ywx {

// Implemented by property writers (actions) that save: an object tells it when a value it must
// write cannot be produced, such as picture bytes that cannot be read back, and the save then
// fails with that file result instead of writing the object without the value.
class XWriteFailure {
public:
    virtual void OnWriteFailed(int fileResult) = 0;

protected:
    ~XWriteFailure() = default;
};

}  // namespace ywx

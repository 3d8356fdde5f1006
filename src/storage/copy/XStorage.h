#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// The walk of a project's objects as calls: an object begins (type code, id), hands over its
// properties by id (the end of its properties is id -1), its children follow nested, and it ends.
// Object streams write such a walk and read it back, copies replay it into another project.
class XStorage : public virtual XObj {
public:
    // Property id that ends an object's properties.
    static constexpr int32_t kEndOfProperties = -1;

    // real is false for an object that a walk passes over without writing it. False skips the
    // object: it is neither marked nor visited.
    virtual bool BeginObject(int32_t typeCode, int32_t id, bool real) = 0;
    // The value as the object's property setter takes it; count is the number of elements of an
    // array or text, 1 (or 0) for a single value.
    virtual void PutProperty(int32_t propertyId, const void* value, int32_t count) = 0;
    virtual void EndObject(int32_t typeCode, int32_t id, bool real) = 0;

protected:
    ~XStorage() override = default;
};

}  // namespace ywx

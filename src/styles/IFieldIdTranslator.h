#pragma once

#include <cstdint>

namespace ywxl6 {

// Maps the id of a field definition of one project to the id of the matching definition of
// another, so that a layout copied across projects shows the same fields.
class IFieldIdTranslator {
public:
    // The target's id; -1 when the target has no such field.
    virtual int32_t Translate(int32_t id) = 0;

protected:
    ~IFieldIdTranslator() = default;
};

}  // namespace ywxl6

#pragma once

#include <cstdint>

namespace ywx {
class XObj;
}

namespace expression {

// Supplies field type codes that override the fields' own while field types change.
class ITypeHolder {
public:
    // The overriding type code of the field; false when the field's own code applies.
    virtual bool GetFieldType(ywx::XObj* field, int32_t& code) = 0;

protected:
    ~ITypeHolder() = default;
};

}  // namespace expression

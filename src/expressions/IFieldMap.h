#pragma once

#include <cstdint>

namespace ywx {
class XChFieldDef;
}

namespace expression {

// What a writer stores for a field definition: the id under which the written file knows it.
class IFieldMap {
public:
    // The stored id of the field (which may be none); negative when the field is not stored.
    virtual int32_t GetFieldId(ywx::XChFieldDef* field) = 0;

protected:
    ~IFieldMap() = default;
};

}  // namespace expression

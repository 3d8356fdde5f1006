#pragma once

#include <cstdint>
#include <map>

#include "expressions/ITypeHolder.h"

namespace expression {

// Field type codes by field object, for type checks under changed field types.
class CFieldTypesMap : public ITypeHolder {
public:
    CFieldTypesMap() = default;
    CFieldTypesMap(ywx::XObj* field, int32_t code) { Set(field, code); }
    virtual ~CFieldTypesMap() = default;

    void Set(ywx::XObj* field, int32_t code) { m_types[field] = code; }

    bool GetFieldType(ywx::XObj* field, int32_t& code) override
    {
        const auto it = m_types.find(field);
        if (it == m_types.end()) {
            return false;
        }
        code = it->second;
        return true;
    }

private:
    // Keys identify objects in memory only; they are never stored.
    std::map<ywx::XObj*, int32_t> m_types;
};

}  // namespace expression

#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {
class XChConstant;
class XChFieldDef;
}  // namespace ywx

namespace expression {

// Finds the field definitions and constants that a stored expression refers to by id.
class IFieldDefHolder {
public:
    // The field definition with that id; the out reference stays empty when there is none.
    virtual void GetFieldDef(int32_t id, ywx::XPtr<ywx::XChFieldDef>& out) = 0;
    virtual void GetConstant(int32_t id, ywx::XPtr<ywx::XChConstant>& out) = 0;

protected:
    ~IFieldDefHolder() = default;
};

}  // namespace expression

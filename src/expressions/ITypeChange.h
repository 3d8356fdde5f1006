#pragma once

#include <map>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"

namespace expression {

// One change of a field definition or constant as the project reports it.
class ITypeChange : public virtual ywx::XObj {
public:
    virtual bool IsRemoved() = 0;
    // The new value; false when it is empty.
    virtual bool GetValue(ywx::XVariant& out) = 0;

protected:
    ~ITypeChange() override = default;
};

// Changes by the changed object. The keys identify objects in memory only.
using CTypeChangeMap = std::map<ywx::XObj*, ywx::XPtr<ITypeChange>>;

}  // namespace expression

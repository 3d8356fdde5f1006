#pragma once

#include "core/XObj.h"
#include "expressions/ITypeChange.h"

namespace ywx {

// An object that wants to hear of the type changes of other objects while an edit runs.
class XTypeChangeSink : public virtual XObj {
public:
    XTypeChangeSink* AsTypeChangeSink() override { return this; }
    virtual void OnTypeChanges(const expression::CTypeChangeMap& changes) = 0;

protected:
    ~XTypeChangeSink() = default;
};

}  // namespace ywx

#pragma once

#include "expressions/ITypeChange.h"

namespace ywx {

// An object that wants to hear of the type changes of other objects while an edit runs.
class XTypeChangeSink {
public:
    virtual void OnTypeChanges(const expression::CTypeChangeMap& changes) = 0;

protected:
    ~XTypeChangeSink() = default;
};

}  // namespace ywx

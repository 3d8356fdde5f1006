#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// What field definitions ask of the project that holds them beyond its data-object interface.
// The project implements it; until it does, only a field's own formula references count.
class XFieldDefServices : public virtual XObj {
public:
    // The number of formula expressions that use the any-field operand.
    virtual int32_t GetAnyFieldFormulaCount() = 0;
    virtual void AddAnyFieldFormulas(int32_t delta) = 0;

protected:
    ~XFieldDefServices() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// What field definitions ask of the project that holds them beyond its data-object interface.
// The project implements it; a project that does not leaves these steps out.
class XFieldDefServices : public virtual XObj {
public:
    // Property of the project that names its designated field definition (an id, -1 for none).
    static constexpr int32_t kPropDesignatedField = -86;

    // The id of the designated field definition, -1 when there is none.
    virtual int32_t GetDesignatedFieldId() = 0;
    // Chooses the standing field references again (the first name, text or data field).
    virtual void ChooseStandingFields() = 0;
    // Recomputes the state flag of every expression group.
    virtual void RefreshExpressionGroups() = 0;
    // Puts formula fields behind the fields their formulas use.
    virtual void ReorderFormulaFields() = 0;
    // The number of formula expressions that use the any-field operand.
    virtual int32_t GetAnyFieldFormulaCount() = 0;
    // Removes the summary object that belongs to a formula field once the current edit is done.
    virtual void QueueSummaryRemoval(int32_t fieldId) = 0;

protected:
    ~XFieldDefServices() override = default;
};

}  // namespace ywx

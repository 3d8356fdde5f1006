#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"
#include "expressions/CExpression.h"

namespace ywx {

// A report definition.
class XChReport : public virtual XObj {
public:
    // The report's expression; an empty out pointer for none.
    virtual void GetExpression(XPtr<CExpression>& out) { out.ResetObjectPtr(); }
    // Whether the report's style carries its definition as text (its text field is not empty);
    // such reports keep no expression of their own.
    virtual bool HasDefinitionText() { return false; }

protected:
    ~XChReport() override = default;
};

}  // namespace ywx

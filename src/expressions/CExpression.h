#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// A parsed formula or criteria expression. Style records own theirs and never share one, so
// every copy of a record takes a clone.
class CExpression : public virtual XObj {
public:
    // A new expression over a copy of this one's node tree; null when it cannot be made.
    virtual XPtr<CExpression> Clone() const = 0;

protected:
    CExpression() = default;
    CExpression(const CExpression&) = default;
    CExpression& operator=(const CExpression&) = default;
    ~CExpression() override = default;
};

}  // namespace ywx

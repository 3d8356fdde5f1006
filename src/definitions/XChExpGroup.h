#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "definitions/XChCriteria.h"
#include "expressions/CExpression.h"

namespace ywx {

class CExpGroupStyle;

// The project-level face of a criteria (type -14), with the same id: it shows the criteria's
// name and expression and, for a group of the project, a list of fields, a shown flag and an
// option word.
class XChExpGroup : public virtual XObj {
public:
    virtual int32_t GetId() { return -1; }
    // A clone of the criteria's expression; empty without one.
    virtual void GetExpression(XPtr<CExpression>& out) { out.ResetObjectPtr(); }
    virtual bool GetCriteria(XPtr<XChCriteria>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The group's style record (kind 31) for the fields of its mask; false with mask 0 when the
    // group has none.
    virtual bool GetGroupStyle(CExpGroupStyle& /*record*/) { return false; }
    // The field definitions listed with the group; false with an empty out pointer for none.
    virtual bool GetFieldDefs(XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // Whether the group's expression depends on a field whose values cannot be evaluated where
    // the group is shown (a formula field that is not computed before groups are).
    virtual bool DependsOnUnusableField() { return false; }

protected:
    ~XChExpGroup() override = default;
};

}  // namespace ywx

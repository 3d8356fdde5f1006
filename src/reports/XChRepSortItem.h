#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChFieldDef;

// A sort key of a report: a field and a direction.
class XChRepSortItem : public virtual XObj {
public:
    // The field of the key's id (empty for a negative id or when there is none); answers the
    // id.
    virtual int32_t GetFieldDef(XPtr<XChFieldDef>& out) = 0;
    virtual bool IsDescending() = 0;

protected:
    ~XChRepSortItem() override = default;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CTextStyle;

// One summary kind of a grouping level (its id: 0 totals, 1 average, 2 minimum, 3 maximum)
// with the fields it is computed for.
class XChRepSummary : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    virtual bool GetTextStyle(CTextStyle& style) = 0;
    // The fields in list order; a field may be listed more than once.
    virtual bool GetFields(XPtr<XIterator>& out) = 0;

protected:
    ~XChRepSummary() override = default;
};

}  // namespace ywx

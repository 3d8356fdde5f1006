#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywxl6 {
class ILSCell;
}

namespace nsLayoutBox {

class ITerm;

// What the box arranger sees of one cell: its spans and the terms it shows.
class ICell : public virtual ywx::XObj {
public:
    virtual void GetSpan(int32_t* rowSpan, int32_t* columnSpan) = 0;
    // An empty live cell shows one term, its placeholder.
    virtual int32_t GetTermCount() = 0;
    virtual ITerm* GetTerm(int32_t position) = 0;
    virtual bool IsVacant() = 0;
    virtual ywxl6::ILSCell* GetLayoutInfo() = 0;

protected:
    ~ICell() override = default;
};

}  // namespace nsLayoutBox

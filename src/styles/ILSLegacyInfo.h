#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywxls {

// What every node of the older box layout answers: grid lines, items, rows, cells and the box
// layout itself.
class ILSInfo : public virtual ywx::XObj {
public:
    // Info kinds of the nodes.
    enum EInfoKind : int32_t {
        kInfoGridLine = 0,
        kInfoItem = 1,
        kInfoRow = 2,
        kInfoCell = 3,
        kInfoBoxLayout = 4,
    };

    virtual int32_t GetInfoKind() = 0;
    // Same content; false for a node of another class.
    virtual bool IsEqual(ILSInfo* other) = 0;
    // Takes the content of a node of the same class; false, changing nothing, for any other.
    virtual bool AssignFrom(ILSInfo* other) = 0;

protected:
    ~ILSInfo() override = default;
};

}  // namespace ywxls

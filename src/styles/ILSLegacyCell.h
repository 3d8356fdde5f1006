#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "styles/ILSLegacyInfo.h"

namespace ywxls {

class ILSRow;

// A cell of the older box layout: a column of rows, top to bottom.
class ILSCell : public ILSInfo {
public:
    // The rows; an empty cell of an editable layout shows one, its placeholder items row.
    virtual int32_t GetRowCount() = 0;
    virtual bool IsEmpty() = 0;
    virtual bool GetRow(int32_t index, ywx::XPtr<ILSRow>* out) = 0;
    // Makes an items row (kind 1) or a separator (kind 0) at the index, clamped into the cell.
    virtual bool InsertRow(int32_t index, int32_t kind, ywx::XPtr<ILSRow>* out) = 0;
    // Answers the number of rows left.
    virtual int32_t RemoveRow(int32_t index) = 0;

protected:
    ~ILSCell() override = default;
};

}  // namespace ywxls

#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// An owner of field values that stands for an office: its id and the records that show it.
class XChOffice : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    virtual bool GetRecords(XPtr<XIterator>& out) = 0;

protected:
    ~XChOffice() override = default;
};

}  // namespace ywx

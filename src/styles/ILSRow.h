#pragma once

#include <cstdint>

#include "styles/ILSLegacyInfo.h"

namespace ywxls {

// A row of a cell of the older box layout: a row of items or a horizontal separator.
class ILSRow : public virtual ILSInfo {
public:
    enum ERowKind : int32_t {
        kRowSeparator = 0,
        kRowItems = 1,
    };

    virtual int32_t GetRowKind() = 0;

protected:
    ~ILSRow() override = default;
};

}  // namespace ywxls

#pragma once

#include "styles/ILSLine.h"
#include "styles/ILSRow.h"

namespace ywxls {

// A row of a cell that draws a line across it.
class ILSHSeparator : public ILSRow, public ILSLine {
protected:
    ~ILSHSeparator() override = default;
};

}  // namespace ywxls

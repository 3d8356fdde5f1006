#pragma once

#include "styles/ILSLegacyInfo.h"

namespace ywx {
class CLineStyle;
}

namespace ywxls {

// A line of the older box layout: a grid line between rows or columns, or a separator.
class ILSLine : public virtual ILSInfo {
public:
    // The record's mask names the fields wanted; false with an empty mask when the line cannot
    // answer.
    virtual bool GetLineStyle(ywx::CLineStyle& style) = 0;
    virtual bool IsVisible() = 0;

protected:
    ~ILSLine() override = default;
};

}  // namespace ywxls

#pragma once

#include "core/XObj.h"

namespace ywx {
class CBoxStyle;
}

namespace ywxl6 {

// The copy-mode switch of a box content layout root, which a copy turns on when it begins to
// write the root and off when it ends.
class IL6RootCopy : public virtual ywx::XObj {
public:
    virtual void SetCopyMode(bool on) = 0;
    // Layouts of older files keep separators between rows and columns; at the end of a copy
    // they become item borders in the colour of the frame of the box style given.
    virtual void ConvertSeparatorsToBorders(const ywx::CBoxStyle* boxStyle) = 0;

protected:
    ~IL6RootCopy() override = default;
};

}  // namespace ywxl6

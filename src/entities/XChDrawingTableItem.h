#pragma once

#include "core/XObj.h"

namespace ywx {

class CDrawingTableItemStyle;
class CShadowStyle;
class CTextStyle;
class XVariant;

// One cell of a table drawing.
class XChDrawingTableItem : public virtual XObj {
public:
    // The cell's own settings (kind 46); false with an empty mask when nothing was filled.
    virtual bool GetItemStyle(CDrawingTableItemStyle& style) = 0;
    // The cell's text; with resolve, a text cell shows the values of the constants its
    // placeholders name.
    virtual void GetText(XVariant& out, bool resolve) = 0;
    virtual bool GetTextShadowStyle(CShadowStyle& style) = 0;
    virtual bool GetTextStyle(CTextStyle& style) = 0;

protected:
    ~XChDrawingTableItem() override = default;
};

}  // namespace ywx

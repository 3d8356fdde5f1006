#pragma once

#include <cstdint>

#include "entities/XChDrawing.h"

class QString;

namespace ywx {

class CDrawingLegendItemStyle;

// One entry of a legend drawing: a sample box in some box look with a caption beside it. It is a
// drawing in its own right, so the scene draws and hit-tests it as one.
class XChDrawingLegendItem : public virtual XChDrawing {
public:
    // The entry's place in its legend.
    virtual int32_t GetId() = 0;
    // The entry's own look (property kind 47); false when it has none of the asked fields.
    virtual bool GetItemStyle(CDrawingLegendItemStyle& style) = 0;
    // The caption shown beside the sample box.
    virtual void GetCaption(QString& out) = 0;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

// A drawing of a chart (type -36): a comment, a label, a picture or a shape, free on the page
// or bound to a box.
class XChDrawing : public virtual XObj {
public:
    // The drawing's type code; 7 is a comment.
    virtual int32_t GetDrawingType() { return 0; }
    // Whether the drawing is bound to a box (its binding reference is set).
    virtual bool IsBoundToBox() { return false; }
    // Sets a new drawing up for a drawing kind, once after it was made; the answer goes back
    // to whoever asked for the drawing.
    virtual int32_t SetUpForKind(int32_t /*drawingKind*/) { return 0; }
    // Binds the drawing to its box again after it moved within the chart's anchored list.
    virtual void RebindToBox() {}
    // The two kinds of special content that older file versions cannot hold.
    virtual bool HasSpecialContentA() { return false; }
    virtual bool HasSpecialContentB() { return false; }

protected:
    ~XChDrawing() override = default;
};

}  // namespace ywx

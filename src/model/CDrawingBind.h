#pragma once

#include <cstddef>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/CIndexedOrder.h"

namespace ywx {

class XChDrawing;
class XIterator;

// The side of an object to which drawings (labels, comments) are bound. The list holds no
// references: a drawing adds itself when it becomes bound and removes itself when it is unbound
// or detached, and it keeps the object alive meanwhile. The design of a chart's sub-charts holds
// every free drawing of the chart, so the list is indexed.
class CDrawingBind : public virtual XObj {
public:
    void AddDrawing(XChDrawing* drawing);
    // Removes every entry of the drawing.
    void RemoveDrawing(XChDrawing* drawing);
    // The bound drawings in binding order, each held by the iterator.
    void GetDrawings(XPtr<XIterator>& out);
    bool HasDrawing(XChDrawing* drawing) const { return m_drawings.Contains(drawing); }
    size_t DrawingCount() const { return m_drawings.Size(); }
    XChDrawing* FirstDrawing() const { return m_drawings.Front(); }
    const std::vector<XChDrawing*>& BoundDrawings() const { return m_drawings.View(); }

protected:
    CDrawingBind() = default;
    ~CDrawingBind() override = default;

private:
    CIndexedOrder<XChDrawing> m_drawings;
};

}  // namespace ywx

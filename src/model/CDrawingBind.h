#pragma once

#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChDrawing;
class XIterator;

// The side of an object to which drawings (labels, comments) are bound. The list holds no
// references: a drawing adds itself when it becomes bound and removes itself when it is unbound
// or detached, and it keeps the object alive meanwhile.
class CDrawingBind : public virtual XObj {
public:
    void AddDrawing(XChDrawing* drawing);
    // Removes every entry of the drawing.
    void RemoveDrawing(XChDrawing* drawing);
    // The bound drawings in binding order; the iterator keeps this object alive.
    void GetDrawings(XPtr<XIterator>& out);
    const std::vector<XChDrawing*>& BoundDrawings() const { return m_drawings; }

protected:
    CDrawingBind() = default;
    ~CDrawingBind() override = default;

private:
    std::vector<XChDrawing*> m_drawings;
};

}  // namespace ywx

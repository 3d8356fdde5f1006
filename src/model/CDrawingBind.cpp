#include "model/CDrawingBind.h"

#include <algorithm>

#include "core/XIterator.h"
#include "entities/XChDrawing.h"

namespace ywx {

void CDrawingBind::AddDrawing(XChDrawing* drawing)
{
    if (drawing) {
        m_drawings.push_back(drawing);
    }
}

void CDrawingBind::RemoveDrawing(XChDrawing* drawing)
{
    m_drawings.erase(std::remove(m_drawings.begin(), m_drawings.end(), drawing), m_drawings.end());
}

void CDrawingBind::GetDrawings(XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CListIterator<XChDrawing>(static_cast<XObj*>(this), &m_drawings));
}

}  // namespace ywx

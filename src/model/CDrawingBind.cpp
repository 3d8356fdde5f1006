/*
 * Keeps bound drawings as bare pointers, dropping null on adding, and hands out an iterator over a
 * copy of the list, so later binding changes leave it intact.
 */
#include "model/CDrawingBind.h"

#include "core/XIterator.h"
#include "entities/XChDrawing.h"

namespace ywx {

void CDrawingBind::AddDrawing(XChDrawing* drawing)
{
    if (drawing) {
        m_drawings.PushBack(drawing);
    }
}

void CDrawingBind::RemoveDrawing(XChDrawing* drawing)
{
    m_drawings.Erase(drawing);
}

void CDrawingBind::GetDrawings(XPtr<XIterator>& out)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (XChDrawing* drawing : m_drawings.View()) {
        list->Add(drawing);
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
}

}  // namespace ywx

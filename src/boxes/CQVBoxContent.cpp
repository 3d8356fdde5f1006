#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"

namespace ywx {

// The lookups inside a box's content read the content elements; until the box content
// elements are part of the scene they find nothing, and the rectangles they derive are empty.

CDRect& CQVBox::GetInnerBoxRect(CDRect& out, const CQVMRBInnerBox& /*inner*/) const
{
    out = CDRect();
    return out;
}

CDRect& CQVBox::GetSubBoxRect(CDRect& out) const
{
    out = CDRect();
    return out;
}

CDRect& CQVBox::GetElementRect(CDRect& out, const CQVLabel& /*label*/) const
{
    out = CDRect();
    return out;
}

CQVLabel* CQVBox::HitTestContent(const CDPoint& /*point*/, CDRect* /*outRect*/, bool /*fieldsOnly*/,
                                 ILayoutManager* /*manager*/) const
{
    return nullptr;
}

CQVField* CQVBox::HitTestField(const CDPoint& /*point*/, CDRect* /*outRect*/) const
{
    return nullptr;
}

CQVField* CQVBox::FindFieldElement(const XChFieldDef* /*fieldDef*/,
                                   ILayoutManager* /*manager*/) const
{
    return nullptr;
}

CQVLabel* CQVBox::FindLabelById(int32_t /*id*/, ILayoutManager* /*manager*/) const
{
    return nullptr;
}

CQVField* CQVBox::FindFirstField(ILayoutManager* /*manager*/) const
{
    return nullptr;
}

CQVLabel* CQVBox::FindNextLabel(const CQVLabel* /*current*/, bool /*withInner*/,
                                ILayoutManager* /*manager*/, bool* /*passed*/, int /*pass*/,
                                bool /*fieldsOnly*/) const
{
    return nullptr;
}

CQVLabel* CQVBox::FindPreviousLabel(const CQVLabel* /*current*/, bool /*withInner*/,
                                    ILayoutManager* /*manager*/, bool* /*passed*/, int /*pass*/,
                                    bool /*fieldsOnly*/) const
{
    return nullptr;
}

void CQVBox::GetTopFieldPoint(CDPoint& out) const
{
    CDRect frame;
    GetLayoutFrameRect(frame, false);
    out = {frame.left, frame.top + frame.Height() * 0.5};
}

void CQVBox::GetBottomFieldPoint(CDPoint& out) const
{
    GetTopFieldPoint(out);
}

}  // namespace ywx

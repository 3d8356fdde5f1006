/*
 * Derives the box's geometry from its owner at each call and keeps none of it: the origin and the
 * content geometry both go through GetRect in chart units.
 */
#include "boxes/CQVMRBInnerBox.h"

#include "scene/CQVChart.h"

namespace ywx {

CQVMRBInnerBox::CQVMRBInnerBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* record,
                               int32_t level)
    : CQVBox(chart, parent, record, level)
{
}

bool CQVMRBInnerBox::RemoveChild(CQVElement* element)
{
    if (CQVBox::RemoveChild(element)) {
        return true;
    }
    return m_owner && m_owner->RemoveChild(element);
}

CDPoint CQVMRBInnerBox::GetOrigin() const
{
    CDRect r;
    GetRect(r, false);
    return r.TopLeft();
}

CDRect& CQVMRBInnerBox::GetRect(CDRect& rect, bool onDevice) const
{
    // The rectangle is overwritten here too, so a caller never reads stale coordinates.
    if (!m_owner) {
        rect = CDRect();
        return rect;
    }
    m_owner->GetInnerBoxRect(rect, *this);
    // Without a chart there is nothing to convert with, and the rectangle stays in chart units.
    if (onDevice && m_chart) {
        m_chart->ToDeviceRect(rect);
    }
    return rect;
}

void CQVMRBInnerBox::GetContentGeometry(CDPoint& origin, CDSize& size, CDPoint& contentOrigin,
                                        CDSize& contentSize) const
{
    if (!m_owner) {
        return;
    }
    CDRect r;
    GetRect(r, false);
    origin = contentOrigin = r.TopLeft();
    size = contentSize = r.Size();
}

}  // namespace ywx

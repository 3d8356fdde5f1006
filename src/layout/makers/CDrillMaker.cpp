#include "layout/makers/CDrillMaker.h"

#include "layout/IContour.h"

namespace nsLayout {

namespace {

// Placements of the drill texts' room under the box.
constexpr int kRoomLeftHalf = 0;
constexpr int kRoomRightHalf = 1;

}  // namespace

void CDrillMaker::Arrange()
{
    if (!m_drawMark) {
        return;
    }
    const ywx::CDSize mark = GetDrillMarkSize();
    const LUnit w = RoundTimes144(mark.cx);
    const LUnit h = RoundTimes144(mark.cy);
    const LUnit left = m_stem.x - w / 2;
    m_branchBounds.AddRect(CRect{left, m_boxRect.bottom, left + w, m_boxRect.bottom + h});
    double extent = 0.0;
    int placement = 0;
    if (!m_pContour->GetDrillMarkSpace(&extent, &placement)) {
        return;
    }
    const LUnit centre = FloorHalf(m_boxRect.left + m_boxRect.right);
    CRect room{m_boxRect.left, m_boxRect.bottom, m_boxRect.right,
               m_boxRect.bottom + RoundTimes144(extent)};
    if (placement == kRoomRightHalf) {
        room.left = centre;
    } else if (placement == kRoomLeftHalf) {
        room.right = centre;
    }
    m_branchBounds.AddRect(room);
}

void CDrillMaker::ExtendStem(LUnit depth)
{
    if (!m_drawMark) {
        CEmptyMaker::ExtendStem(depth);
        return;
    }
    // The mark region down to the depth becomes part of the upper contour, which siblings keep
    // clear of with the box gap rather than the group gap.
    const LUnit upperBottom = m_boxBounds.GetRect().bottom;
    const LUnit d = m_boxRect.top + depth - upperBottom;
    if (d <= 0 || m_branchBounds.IsEmpty()) {
        return;
    }
    const CRect lower = m_branchBounds.GetRect();
    CRect r{lower.left, upperBottom, lower.right, upperBottom + d};
    if (r.bottom >= lower.bottom) {
        r.bottom = lower.bottom;
        m_branchBounds.Reset();
    } else {
        m_branchBounds.CutAbove(r.bottom, nullptr);
    }
    m_boxBounds.AddRect(r);
}

}  // namespace nsLayout

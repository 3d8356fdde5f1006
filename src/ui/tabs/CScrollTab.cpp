/*
 * Divides the strip's width between the page tabs, a splitter handle and the horizontal bar, all
 * from one stored ratio. Drag reports change that ratio, RepositionControls derives both
 * rectangles from it and asks for a tab layout, and the messenger hears of the change afterwards.
 * Resizing takes the same path with the ratio left as it is.
 */
#include "ui/tabs/CScrollTab.h"

#include <QContextMenuEvent>
#include <algorithm>
#include <cmath>

#include "ui/tabs/ITabMsgr.h"

namespace nmQVUI::View {

CScrollTab::CScrollTab(ITabMsgr* messenger, bool suspended, QWidget* parent)
    : Tab::CQVExtTabOneNoteWnd(parent),
      m_horizontalBar(Qt::Horizontal, this),
      m_splitter(this, this),
      m_messenger(messenger),
      m_updatesSuspended(suspended)
{
    m_horizontalBar.setGeometry(0, 0, 1, 1);
    if (m_messenger != nullptr) {
        m_messenger->AttachScrollData(&m_horizontalBar);
    }
    LayoutButtons();
    RepositionControls();
}

CScrollTab::~CScrollTab() = default;

CQVExtScrollBar* CScrollTab::GetScrollBarCtrl(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? &m_horizontalBar : nullptr;
}

int CScrollTab::MinimumBarWidth()
{
    // The cast drops the fraction: an extent of 17 gives 59, not 59.5.
    static const int width = int(CQVExtScrollBar::SystemExtent() * 3.5);
    return width;
}

int CScrollTab::GetScrollBarWidth() const
{
    const int client = width();
    // Worked in doubles: a ratio from a project may be far too large for an int.
    double w = std::floor(client * m_ratio + 0.5);
    // Negated so that a NaN ratio, which fails every such comparison, also ends at the minimum.
    if (!(w >= MinimumBarWidth())) {
        w = MinimumBarWidth();
    }
    // Applied after the minimum, so on a strip too narrow for both limits the room for the handle
    // wins. On a strip 1000 wide, a ratio of 0.7 gives 700, while 1.2 is cut to 995.
    if (w >= client - kSplitterWidth) {
        w = client - kSplitterWidth;
    }
    return int(w);
}

QRect CScrollTab::GetScrollBarRect() const
{
    const int right = width();
    const int left = right - GetScrollBarWidth();
    const int barRight = right - CQVExtScrollBar::SystemExtent();
    return QRect(left, 0, std::max(0, barRight - left), CQVExtScrollBar::SystemExtent());
}

QRect CScrollTab::GetSplitterRect() const
{
    const int left = width() - GetScrollBarWidth() - kSplitterWidth;
    return QRect(left, 0, kSplitterWidth, CQVExtScrollBar::SystemExtent());
}

void CScrollTab::RepositionControls()
{
    m_horizontalBar.setGeometry(GetScrollBarRect());
    m_splitter.setGeometry(GetSplitterRect());
    UpdateTabWnd();
}

void CScrollTab::SetRatio(double ratio)
{
    m_ratio = ratio;
    RepositionControls();
}

void CScrollTab::UpdateTabWnd()
{
    // Holds back only the tab layout; RepositionControls has placed the bar and the handle before
    // it gets here.
    if (m_updatesSuspended) {
        return;
    }
    CQVExtTabOneNoteWnd::UpdateTabWnd();
}

int CScrollTab::GetItemHeight() const
{
    const int bar = CQVExtScrollBar::SystemExtent();
    return bar > kTallBarThreshold ? bar : kItemHeight;
}

void CScrollTab::ClampRatioFromBelow()
{
    const int client = width();
    if (client <= 0) {
        // No width to share yet: a ratio made from it would be infinite.
        return;
    }
    // With a minimum of 56 pixels on a strip 800 wide, a smaller ratio is raised to 0.07.
    m_ratio = std::max(m_ratio, double(MinimumBarWidth()) / client);
}

void CScrollTab::OnSpinBegin()
{
    // GetScrollBarWidth shows the minimum even for a smaller ratio, so without this step a drag
    // could change the ratio for a while with nothing moving on screen.
    ClampRatioFromBelow();
}

void CScrollTab::OnSpinMove(int dx)
{
    const int client = width();
    if (client <= 0) {
        return;
    }
    m_ratio += double(dx) / client;
    RepositionControls();
    if (m_messenger != nullptr) {
        m_messenger->OnSplitterMoved();
    }
}

void CScrollTab::OnSpinEnd()
{
    const double before = m_ratio;
    ClampRatioFromBelow();
    // A drag that ended below the narrowest bar stored a share the strip no longer shows:
    // the project keeps the one it does.
    if (m_ratio != before && m_messenger != nullptr) {
        m_messenger->OnSplitterMoved();
    }
}

void CScrollTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RepositionControls();
}

void CScrollTab::contextMenuEvent(QContextMenuEvent* event)
{
    OnContextMenu(event->globalPos());
    event->accept();
}

}  // namespace nmQVUI::View

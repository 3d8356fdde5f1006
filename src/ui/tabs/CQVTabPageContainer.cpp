/*
 * Shows one of several pages at a time above a strip of tabs, with one pair of scroll bars shared
 * by all of them. Each page still scrolls by its own bars, kept out of sight. Moving a shared bar
 * leads to OnBarScroll, and a change in the selected page's bars comes back through
 * PullBarFromPage, with m_syncing set so that the copy is not taken for a scroll. A tab change
 * runs through OnTabWndSelectionChange, which saves and restores positions and then links the new
 * page. m_pages, m_pageLinks and the strip's items share one index, and Create must come before
 * AddPage.
 */
#include "ui/tabs/CQVTabPageContainer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/CProject.h"
#include "core/XVariant.h"
#include "ui/tabs/CScrollData.h"
#include "ui/tabs/CScrollTab.h"
#include "view/CQVView.h"

namespace nmQVUI::View {

namespace {

constexpr Qt::Orientation kBothBars[] = {Qt::Vertical, Qt::Horizontal};

QScrollBar* PageBar(QWidget* page, Qt::Orientation orientation)
{
    // The cast gives null for a null page as well as for one that is no scroll area, so callers
    // need only check the result.
    auto* area = qobject_cast<QAbstractScrollArea*>(page);
    if (area == nullptr) {
        return nullptr;
    }
    return orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}

// How far a page reaches beyond the page area: its own bars lie outside it, out of sight,
// while its viewport covers the area.
QSize HiddenBarsExtent(QWidget* page)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(page);
    if (area == nullptr) {
        return QSize(0, 0);
    }
    // Only a bar that is always on counts, since another may be absent and would leave the
    // viewport too large. With a 300 by 200 area and bars of 17, the page gets 317 by 217.
    const int w = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                      ? area->verticalScrollBar()->sizeHint().width()
                      : 0;
    const int h = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                      ? area->horizontalScrollBar()->sizeHint().height()
                      : 0;
    return QSize(w, h);
}

void SetGeometryIfChanged(QWidget* widget, const QRect& rect)
{
    if (widget->geometry() != rect) {
        widget->setGeometry(rect);
    }
}

}  // namespace

CQVTabPageContainer::CQVTabPageContainer(QWidget* parent)
    : QWidget(parent),
      m_scrollData(std::make_unique<Scroll::CScrollData>(this)),
      m_verticalBar(Qt::Vertical, this),
      m_pageArea(new QWidget(this))
{
    m_verticalBar.SetStepSource(m_scrollData.get());
    m_verticalBar.setGeometry(QRect());
    QObject::connect(&m_verticalBar, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (!m_syncing) {
            OnBarScroll(Qt::Vertical, value);
        }
    });
}

CQVTabPageContainer::~CQVTabPageContainer()
{
    // The pages go first, while the container can still hear of them.
    UnlinkPage();
    // Cut before the pages die with m_pageArea, their parent: OnPageDestroyed would otherwise run
    // for each page and select another in a container being taken apart.
    for (const QMetaObject::Connection& link : m_pageLinks) {
        QObject::disconnect(link);
    }
    m_pageLinks.clear();
    m_pages.clear();
    delete m_pageArea;
    m_pageArea = nullptr;
    // Deleted here rather than left to the base class, because its scroll bar may use
    // m_scrollData, which goes with the members.
    delete m_tabWnd;
    m_tabWnd = nullptr;
}

bool CQVTabPageContainer::Create()
{
    if (m_tabWnd != nullptr) {
        return true;
    }
    m_tabWnd = CreateTabWnd();
    if (m_tabWnd == nullptr) {
        return false;
    }
    m_tabWnd->setParent(this);
    m_tabWnd->SetSelectionHandler([this](int oldIndex, int newIndex, bool preTest) {
        return OnTabWndSelectionChange(oldIndex, newIndex, preTest);
    });
    // The horizontal bar belongs to the strip, so it can be connected only now. A strip that is
    // not a CScrollTab has none, and that axis is left out.
    if (CQVExtScrollBar* bar = GetScrollBarCtrl(Qt::Horizontal); bar != nullptr) {
        QObject::connect(bar, &QAbstractSlider::valueChanged, this, [this](int value) {
            if (!m_syncing) {
                OnBarScroll(Qt::Horizontal, value);
            }
        });
    }
    m_tabWnd->show();
    RecalcLayout();
    return true;
}

Tab::CQVExtTabOneNoteWnd* CQVTabPageContainer::CreateTabWnd()
{
    return new CScrollTab(this, true, this);
}

CQVExtScrollBar* CQVTabPageContainer::GetScrollBarCtrl(Qt::Orientation orientation)
{
    if (orientation == Qt::Vertical) {
        return &m_verticalBar;
    }
    auto* strip = dynamic_cast<CScrollTab*>(m_tabWnd);
    return strip != nullptr ? strip->GetScrollBarCtrl(Qt::Horizontal) : nullptr;
}

void CQVTabPageContainer::ForwardCurrentMessage(Qt::Orientation orientation, int value)
{
    if (QScrollBar* bar = PageBar(GetSelectedPageHwnd(), orientation); bar != nullptr) {
        // The page's bar keeps the value within its range and, while linked, reports a change back
        // through PullBarFromPage.
        bar->setValue(value);
    }
}

QWidget* CQVTabPageContainer::GetSelectedPageHwnd() const
{
    // With no tab selected this falls back to page 0, so null comes back only when there are no
    // pages. GetSelectedPageWnd is the strict form.
    const int index = std::max(m_tabWnd != nullptr ? m_tabWnd->SelectionGet() : -1, 0);
    return GetPage(index);
}

bool CQVTabPageContainer::GetSelectedPageWnd(QWidget*& out) const
{
    out = m_tabWnd != nullptr && m_tabWnd->SelectionGet() >= 0 ? GetSelectedPageHwnd() : nullptr;
    return out != nullptr;
}

bool CQVTabPageContainer::GetSelectedIndex(int& out) const
{
    out = m_tabWnd != nullptr ? m_tabWnd->SelectionGet() : -1;
    return true;
}

void CQVTabPageContainer::SelectPageByWnd(QWidget* page)
{
    const int index = FindPage(page);
    if (index >= 0) {
        SelectPage(index);
    }
}

bool CQVTabPageContainer::SelectPage(int index)
{
    return index >= 0 && m_tabWnd != nullptr && m_tabWnd->SelectionSet(index);
}

QWidget* CQVTabPageContainer::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CQVTabPageContainer::FindPage(const QObject* page) const
{
    // Compares addresses only, so it also works for a page in the middle of its destruction.
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

void CQVTabPageContainer::SetPageCaption(int index, const QString& caption)
{
    if (m_tabWnd != nullptr) {
        m_tabWnd->ItemSetText(index, caption);
    }
}

QString CQVTabPageContainer::GetPageCaption(int index) const
{
    return m_tabWnd != nullptr ? m_tabWnd->ItemGetText(index) : QString();
}

bool CQVTabPageContainer::SwapPages(int first, int second)
{
    if (first == second || GetPage(first) == nullptr || GetPage(second) == nullptr ||
        m_tabWnd == nullptr) {
        return false;
    }
    // Taken before the swap, as its index may change. With A, B, C and A selected, swapping 0 and
    // 2 gives C, B, A and selection 2, with no handler call and so no hiding or showing. Saved
    // positions are keyed by page and need no swap.
    QWidget* selected = GetSelectedPageHwnd();
    std::swap(m_pages[size_t(first)], m_pages[size_t(second)]);
    std::swap(m_pageLinks[size_t(first)], m_pageLinks[size_t(second)]);
    const QString firstCaption = m_tabWnd->ItemGetText(first);
    m_tabWnd->ItemSetText(first, m_tabWnd->ItemGetText(second));
    m_tabWnd->ItemSetText(second, firstCaption);
    // The window shown stays shown: only its tab's place changed.
    m_tabWnd->SelectionMoveQuietly(FindPage(selected));
    return true;
}

bool CQVTabPageContainer::HasSavedPositions(const QObject* page) const
{
    return m_verticalScrollData.count(page) != 0 || m_horizontalScrollData.count(page) != 0;
}

QWidget* CQVTabPageContainer::AddPage(const PageMaker& make, const QString& caption)
{
    if (m_tabWnd == nullptr || !make) {
        return nullptr;
    }
    QWidget* page = make(m_pageArea);
    if (page == nullptr) {
        return nullptr;
    }
    // The maker may not have used the parent it was given. As a child of m_pageArea the page is
    // clipped to it, which hides its own bars, and is deleted with it.
    if (page->parentWidget() != m_pageArea) {
        page->setParent(m_pageArea);
    }
    page->hide();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(page); area != nullptr) {
        // Its own bars lie out of sight: neither a frame around them nor the focus on them.
        area->setFrameShape(QFrame::NoFrame);
        area->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
        area->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    }
    // The page is hosted: its bars are the container's business.
    if (auto* view = dynamic_cast<ywx::CQVView*>(page); view != nullptr) {
        view->SetScrollBarsManaged(true);
        // A bar the view took away while its content fitted would leave that axis unable to
        // scroll for good: hosted, both stay, out of sight.
        view->ShowScrollBarCtrl(Qt::Horizontal, true);
        view->ShowScrollBarCtrl(Qt::Vertical, true);
        view->UpdateScrollBars();
    }
    // The page and its link are in place before the tab is selected, because the handler looks the
    // page up by index. ItemInsert appends as well, so the lists and the strip stay in step.
    m_pages.push_back(page);
    m_pageLinks.push_back(QObject::connect(page, &QObject::destroyed, this,
                                           [this](QObject* gone) { OnPageDestroyed(gone); }));
    const int index = m_tabWnd->ItemInsert(caption);
    if (m_pages.size() > 1) {
        // The area and the other pages keep their sizes: only the new page needs one, before it
        // is shown, so that it takes over the shared positions at its own size.
        SetGeometryIfChanged(page,
                             QRect(QPoint(0, 0), m_pageAreaRect.size() + HiddenBarsExtent(page)));
        m_tabWnd->SelectionSet(index);
        PullBarsFromPage();
        return page;
    }
    // The first page needs its size before SelectionSet shows it. The second layout ends in
    // PullBarsFromPage, so the shared bars take the shown page's ranges.
    RecalcLayout();
    m_tabWnd->SelectionSet(index);
    RecalcLayout();
    return page;
}

// An index without a page deletes null, which does nothing; otherwise the destroyed signal runs
// OnPageDestroyed before this returns.
void CQVTabPageContainer::RemovePage(int index)
{
    // The page's destruction takes its tab and its saved positions with it.
    delete GetPage(index);
}

void CQVTabPageContainer::OnPageDestroyed(QObject* page)
{
    // When destroyed is emitted only the QObject part is left, so the pointer serves as a key and
    // nothing is called on it.
    const int index = FindPage(page);
    m_verticalScrollData.erase(page);
    m_horizontalScrollData.erase(page);
    if (index < 0) {
        return;
    }
    // m_linkedPage can already read null for a page that is going, so null counts as a match;
    // unlinking with nothing linked does no harm.
    if (m_linkedPage.isNull() || m_linkedPage.data() == page) {
        UnlinkPage();
    }
    // The lists are trimmed before the tab is removed, because selecting below runs the handler,
    // which must find page and tab at the same index.
    QObject::disconnect(m_pageLinks[size_t(index)]);
    m_pageLinks.erase(m_pageLinks.begin() + index);
    m_pages.erase(m_pages.begin() + index);
    if (m_tabWnd == nullptr) {
        return;
    }
    // Read before ItemRemove, which drops the selection without telling the handler. Of three
    // pages, removing 1 selects the page that moves into its place, and removing 2 selects 1. The
    // handler then gets -1 as the old index, so nothing is saved or hidden for the page that went.
    const bool wasSelected = m_tabWnd->SelectionGet() == index;
    m_tabWnd->ItemRemove(index);
    if (wasSelected && GetPageCount() > 0) {
        m_tabWnd->SelectionSet(std::min(index, GetPageCount() - 1));
    }
}

CQVTabPageContainer::BarStates& CQVTabPageContainer::StatesOf(Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? m_verticalScrollData : m_horizontalScrollData;
}

bool CQVTabPageContainer::OnTabWndSelectionChange(int oldIndex, int newIndex, bool preTest)
{
    if (preTest) {
        return true;
    }
    QWidget* oldPage = GetPage(oldIndex);
    QWidget* newPage = GetPage(newIndex);
    {
        m_syncing = true;
        // The page left keeps its positions; a page seen before gets its own back, a new one
        // starts from where the bars stand.
        for (const Qt::Orientation orientation : kBothBars) {
            CQVExtScrollBar* bar = GetScrollBarCtrl(orientation);
            if (bar != nullptr && oldPage != nullptr) {
                StatesOf(orientation)[oldPage] = {bar->minimum(), bar->maximum(), bar->pageStep(),
                                                  bar->value()};
            }
        }
        for (const Qt::Orientation orientation : kBothBars) {
            CQVExtScrollBar* bar = GetScrollBarCtrl(orientation);
            const BarStates& states = StatesOf(orientation);
            const auto it = states.find(newPage);
            if (bar != nullptr && it != states.end()) {
                // The range goes in before the value, which the bar clamps: a saved 500 set while
                // the bar still ends at 100 would become 100.
                bar->setRange(it->second.minimum, it->second.maximum);
                bar->setPageStep(it->second.pageStep);
                bar->setValue(it->second.value);
            }
        }
        m_syncing = false;
    }
    // The strip already names the new page, so a late signal from the old page's bars would pull
    // the new page's position over the values just restored. PushBarsToPage links the new page.
    UnlinkPage();
    if (newPage == nullptr) {
        return true;
    }
    auto* newView = dynamic_cast<ywx::CQVView*>(newPage);
    if (newView != nullptr) {
        // The old view is passed on before the new page is shown; it is null on a first selection
        // or when the old page is not a CQVView.
        newView->OnActivated(dynamic_cast<ywx::CQVView*>(oldPage));
    }
    if (m_tabWnd != nullptr && m_tabWnd->ItemGetCount() > 0) {
        // Shown before the old page is hidden, so that the page area is not left empty in between.
        newPage->show();
        if (oldPage != nullptr && oldPage != newPage) {
            oldPage->hide();
        }
        // While the application has no focus widget, the new page is not given the focus.
        if (QApplication::focusWidget() != nullptr) {
            newPage->setFocus(Qt::OtherFocusReason);
        }
    }
    PushBarsToPage();
    return true;
}

void CQVTabPageContainer::PushBarsToPage()
{
    QWidget* page = GetSelectedPageHwnd();
    for (const Qt::Orientation orientation : kBothBars) {
        CQVExtScrollBar* bar = GetScrollBarCtrl(orientation);
        if (QScrollBar* own = PageBar(page, orientation); bar != nullptr && own != nullptr) {
            // The page's bar clamps what it is given, and the pull that follows settles the shared
            // bar: 800 pushed to a page that ends at 500 brings both to 500. After a tab change
            // the links come last, so these moves are not reported back one by one.
            own->setValue(bar->value());
        }
    }
    PullBarsFromPage();
    LinkSelectedPage();
}

void CQVTabPageContainer::PullBarsFromPage()
{
    for (const Qt::Orientation orientation : kBothBars) {
        PullBarFromPage(orientation);
    }
}

void CQVTabPageContainer::PullBarFromPage(Qt::Orientation orientation)
{
    CQVExtScrollBar* bar = GetScrollBarCtrl(orientation);
    const QScrollBar* own = PageBar(GetSelectedPageHwnd(), orientation);
    if (bar == nullptr || own == nullptr) {
        return;
    }
    // Restored at the end rather than cleared, so a pull inside a larger update leaves that
    // update's guard on.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    bar->setRange(own->minimum(), own->maximum());
    bar->setPageStep(own->pageStep());
    bar->setValue(own->value());
    m_syncing = wasSyncing;
}

void CQVTabPageContainer::LinkSelectedPage()
{
    // Dropping the old links first keeps a page from being linked twice.
    UnlinkPage();
    QWidget* page = GetSelectedPageHwnd();
    if (page == nullptr) {
        return;
    }
    m_linkedPage = page;
    for (const Qt::Orientation orientation : kBothBars) {
        QScrollBar* own = PageBar(page, orientation);
        if (own == nullptr) {
            continue;
        }
        // Either signal copies the range, page step and value of its axis, so the shared bar
        // follows both a change in the content's size and a scroll made in the page itself.
        m_barLinks.push_back(
            QObject::connect(own, &QAbstractSlider::rangeChanged, this,
                             [this, orientation](int, int) { PullBarFromPage(orientation); }));
        m_barLinks.push_back(
            QObject::connect(own, &QAbstractSlider::valueChanged, this,
                             [this, orientation](int) { PullBarFromPage(orientation); }));
    }
}

void CQVTabPageContainer::UnlinkPage()
{
    for (const QMetaObject::Connection& link : m_barLinks) {
        QObject::disconnect(link);
    }
    m_barLinks.clear();
    m_linkedPage = nullptr;
}

void CQVTabPageContainer::SyncRatioFromProject(ywx::CProject* project)
{
    if (project == nullptr) {
        return;
    }
    ywx::XVariant value;
    if (!project->GetOption(kRatioOption, kRatioOptionIndex, value)) {
        return;
    }
    // An option of another kind is treated like an absent one, and the strip is left alone.
    if (value.Kind() != ywx::kVarNumber && value.Kind() != ywx::kVarDate) {
        return;
    }
    // A value that is not a finite share counts as absent: the strip keeps its split.
    const double ratio = value.GetDouble();
    if (!std::isfinite(ratio) || ratio < 0) {
        return;
    }
    if (auto* strip = dynamic_cast<CScrollTab*>(m_tabWnd); strip != nullptr) {
        strip->SetRatio(ratio);
    }
}

void CQVTabPageContainer::OnSplitterMoved()
{
    // The project is reached through the selected view, so with a page of another class the split
    // is not stored. It goes under the option that SyncRatioFromProject reads.
    auto* view = dynamic_cast<ywx::CQVView*>(GetSelectedPageHwnd());
    if (view == nullptr) {
        return;
    }
    ywx::CProject* project = view->GetChartProject();
    auto* strip = dynamic_cast<CScrollTab*>(m_tabWnd);
    if (project == nullptr || strip == nullptr) {
        return;
    }
    project->SetOption(kRatioOption, kRatioOptionIndex,
                       ywx::XVariant::InitTypedDouble(strip->GetRatio(), ywx::kVarNumber));
}

void CQVTabPageContainer::AttachScrollData(CQVExtScrollBar* bar)
{
    if (bar != nullptr) {
        bar->SetStepSource(m_scrollData.get());
    }
}

void CQVTabPageContainer::RecalcLayout()
{
    QRect client = rect();
    if (m_tabWnd != nullptr) {
        if (client.isEmpty()) {
            m_tabWnd->hide();
        } else {
            // QRect's bottom is inclusive, hence the + 1 below. In an 800 by 600 container with a
            // 21-pixel strip and a 17-pixel bar, the strip starts at 600 - 21 = 579, the bar at
            // 800 - 17 = 783, and the page area is 783 by 579.
            const int stripHeight = std::min(m_tabWnd->GetStripHeight(), client.height());
            SetGeometryIfChanged(m_tabWnd, QRect(client.left(), client.bottom() + 1 - stripHeight,
                                                 client.width(), stripHeight));
            m_tabWnd->show();
            client.setBottom(client.bottom() - stripHeight);
        }
    }
    // The clamps to 0 here and below keep a container too small for strip and bar from yielding
    // negative sizes.
    const int barWidth = std::min(CQVExtScrollBar::SystemExtent(), std::max(0, client.width()));
    SetGeometryIfChanged(&m_verticalBar, QRect(client.right() + 1 - barWidth, client.top(),
                                               barWidth, std::max(0, client.height())));
    m_verticalBar.show();
    client.setRight(client.right() - barWidth);
    m_pageAreaRect =
        QRect(client.topLeft(), QSize(std::max(0, client.width()), std::max(0, client.height())));
    SetGeometryIfChanged(m_pageArea, m_pageAreaRect);
    // Hidden pages are sized too, because the selection handler shows a page without sizing it.
    for (QWidget* page : m_pages) {
        SetGeometryIfChanged(page,
                             QRect(QPoint(0, 0), m_pageAreaRect.size() + HiddenBarsExtent(page)));
    }
    // New page sizes can change ranges and page steps, so the shared bars are read again at the
    // end.
    PullBarsFromPage();
}

void CQVTabPageContainer::FinishUpdate()
{
    ResumeTabUpdates();
    m_verticalBar.update();
    if (QWidget* page = GetSelectedPageHwnd(); page != nullptr) {
        page->update();
    }
}

void CQVTabPageContainer::ResumeTabUpdates()
{
    // The suspension is lifted before UpdateTabWnd, so that the strip lays itself out with updates
    // running again.
    if (auto* strip = dynamic_cast<CScrollTab*>(m_tabWnd); strip != nullptr) {
        strip->SetUpdatesSuspended(false);
    }
    if (m_tabWnd != nullptr) {
        m_tabWnd->UpdateTabWnd();
    }
}

void CQVTabPageContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
    auto* strip = dynamic_cast<CScrollTab*>(m_tabWnd);
    // While the strip's updates are suspended the bar is not repainted here; FinishUpdate does
    // that.
    if (strip != nullptr && !strip->AreUpdatesSuspended()) {
        m_verticalBar.update();
    }
}

}  // namespace nmQVUI::View

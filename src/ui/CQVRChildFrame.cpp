/*
 * Holds the tabbed pages of one open document and keeps them matched to the charts of its first
 * scenario. SyncPages does the main work: it closes pages whose chart is gone, adds and swaps
 * pages until their order follows the scenario, then settles the selection. A page is identified
 * by the chart its view names, which SyncPages and FindChartPage both read through PageChart. The
 * active view is tracked apart from the selected page. Closing the window by hand closes the
 * document instead, unless CloseFromDocument has marked the frame first.
 */
#include "ui/CQVRChildFrame.h"

#include <QCloseEvent>
#include <QTimer>
#include <unordered_set>
#include <vector>

#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "core/XIterator.h"
#include "entities/XChScenario.h"
#include "model/XChart.h"
#include "ui/tabs/CReaderTabPageContainer.h"
#include "util/ObjectNames.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// The charts of the project's first scenario, in order.
std::vector<XChart*> FirstScenarioCharts(CProject& project, std::vector<XPtr<XObj>>& keep)
{
    // The returned pointers are raw; the caller's keep list holds a reference to each chart while
    // it uses them. A project without a scenario gives an empty list.
    std::vector<XChart*> charts;
    XPtr<XIterator> scenarios;
    project.GetScenarios(&scenarios);
    XPtr<XObj> first;
    if (!scenarios || !scenarios->Next(first) || !first) {
        return charts;
    }
    auto* scenario = dynamic_cast<XChScenario*>(first.Get());
    if (scenario == nullptr) {
        return charts;
    }
    XPtr<XIterator> list;
    scenario->GetCharts(list);
    XPtr<XObj> item;
    while (list && list->Next(item)) {
        if (auto* chart = dynamic_cast<XChart*>(item.Get())) {
            charts.push_back(chart);
            keep.push_back(item);
        }
    }
    return charts;
}

}  // namespace

CQVRChildFrame::CQVRChildFrame(CQuorvinReaderDoc* document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document)
{
    m_pages = new nmQVUI::View::CReaderTabPageContainer(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->Create();
    setWidget(m_pages);
    if (document != nullptr) {
        setWindowTitle(document->GetTitle());
    }
}

CQVRChildFrame::~CQVRChildFrame() = default;

CQVRChildFrame* CQVRChildFrame::FrameOf(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CQVRChildFrame*>(w)) {
            return frame;
        }
    }
    return nullptr;
}

// A reader view is asked first because it can name its chart before the scene is built; other
// views name only the chart they already have.
XChart* CQVRChildFrame::PageChart(QWidget* page)
{
    if (auto* reader = dynamic_cast<CQuorvinReaderView*>(page)) {
        return reader->GetChartToShow();
    }
    auto* view = dynamic_cast<CQVView*>(page);
    return view != nullptr ? view->GetChartObject() : nullptr;
}

int CQVRChildFrame::FindChartPage(XChart* chart) const
{
    if (chart == nullptr) {
        return -1;
    }
    for (int i = 0; i < m_pages->GetPageCount(); ++i) {
        if (PageChart(m_pages->GetPage(i)) == chart) {
            return i;
        }
    }
    return -1;
}

bool CQVRChildFrame::ClosePage(int index)
{
    QWidget* page = m_pages->GetPage(index);
    if (page == nullptr) {
        return false;
    }
    page->hide();
    page->close();
    // Dropped by hand, so GetActiveView does not go on naming a view whose page has left the
    // container.
    if (page == m_activeView) {
        m_activeView = nullptr;
    }
    m_pages->RemovePage(index);
    return true;
}

void CQVRChildFrame::SwapPages(int first, int second, std::unordered_map<XChart*, int>* index)
{
    // Both charts are read before the swap, since afterwards the two positions hold each other's
    // pages.
    XChart* a = PageChart(m_pages->GetPage(first));
    XChart* b = PageChart(m_pages->GetPage(second));
    if (!m_pages->SwapPages(first, second) || index == nullptr) {
        return;
    }
    if (a != nullptr) {
        (*index)[a] = second;
    }
    if (b != nullptr) {
        (*index)[b] = first;
    }
}

// The two pages trade places and nothing shifts: moving D to position 1 in A B C D gives A D C B.
bool CQVRChildFrame::MoveChartPage(XChart* chart, int position)
{
    if (position < 0 || position >= m_pages->GetPageCount()) {
        return false;
    }
    const int from = FindChartPage(chart);
    if (from < 0 || from == position) {
        return false;
    }
    // No repaint shows the pages half swapped.
    setUpdatesEnabled(false);
    SwapPages(from, position, nullptr);
    setUpdatesEnabled(true);
    return true;
}

bool CQVRChildFrame::AddChartPage(CQuorvinReaderDoc* document, XChart* chart, bool bind)
{
    if (document == nullptr || chart == nullptr) {
        return false;
    }
    CQuorvinReaderView* made = nullptr;
    QWidget* page = m_pages->AddPage(
        [&](QWidget* parent) -> QWidget* {
            made = new CQuorvinReaderView(document, parent);
            made->SetChartToShow(chart);
            return made;
        },
        GetInterfaceObjectName(chart));
    if (page == nullptr || made == nullptr) {
        return false;
    }
    if (!bind) {
        // Cleared before the first update, so OnInitialUpdate runs without a chart.
        made->SetChartToShow(nullptr);
    }
    made->OnInitialUpdate();
    // The view keeps the chart it shows; a view that could not build its scene still names
    // the chart its page stands for.
    if (made->GetChartObject() == nullptr && bind) {
        made->SetChartToShow(chart);
    }
    return true;
}

void CQVRChildFrame::SyncPages(CQuorvinReaderDoc* document)
{
    CProject* project = document != nullptr ? document->GetProject() : nullptr;
    if (project == nullptr) {
        return;
    }
    std::vector<XPtr<XObj>> keep;
    const std::vector<XChart*> charts = FirstScenarioCharts(*project, keep);
    // With no charts to compare against, the existing pages stay.
    if (charts.empty()) {
        return;
    }
    const std::unordered_set<XChart*> inScenario(charts.begin(), charts.end());
    bool changed = false;
    {
        ViewInitGuard quiet;
        // Walked from the end, so a removal does not move the pages still to be checked. A page
        // that names no chart is not in the set and closes too.
        for (int i = m_pages->GetPageCount() - 1; i >= 0; --i) {
            if (inScenario.count(PageChart(m_pages->GetPage(i))) == 0) {
                ClosePage(i);
                changed = true;
            }
        }
    }
    // Asked only after the closing, which may have changed the selection.
    QWidget* shown = m_pages->GetSelectedPageHwnd();
    if (shown != nullptr) {
        // While nothing has closed, painting stays off until the pages are in order; the end of
        // the method turns it on again.
        shown->setUpdatesEnabled(changed);
    }
    // Each chart's page is found through the map, not by a search per chart.
    std::unordered_map<XChart*, int> pageOf;
    // emplace keeps the first page found when two pages name the same chart.
    for (int i = 0; i < m_pages->GetPageCount(); ++i) {
        if (XChart* chart = PageChart(m_pages->GetPage(i))) {
            pageOf.emplace(chart, i);
        }
    }
    // After step n the pages up to n match the scenario, provided each page could be added. For
    // pages A B and charts A N B, step 1 adds N at 2 and swaps it with B; the map then has B at 2,
    // so step 2 finds it in place.
    for (int n = 0; n < int(charts.size()); ++n) {
        XChart* chart = charts[size_t(n)];
        auto found = pageOf.find(chart);
        if (found == pageOf.end()) {
            if (!AddChartPage(document, chart, true)) {
                continue;
            }
            changed = true;
            const int added = m_pages->GetPageCount() - 1;
            pageOf[chart] = added;
            // A chart new in the middle of the scenario takes its place at once.
            if (added != n) {
                SwapPages(added, n, &pageOf);
            }
            // The newest page becomes the one to show; the former one gets its painting back
            // before it is hidden.
            if (shown != nullptr) {
                shown->setUpdatesEnabled(true);
                shown->hide();
            }
            shown = m_pages->GetPage(n);
            continue;
        }
        if (found->second != n) {
            SwapPages(found->second, n, &pageOf);
            changed = true;
        }
        const QString name = GetInterfaceObjectName(chart);
        if (m_pages->GetPageCaption(n) != name) {
            m_pages->SetPageCaption(n, name);
            changed = true;
        }
    }
    if (changed && shown != nullptr) {
        if (m_pages->GetSelectedPageHwnd() != shown) {
            m_pages->SelectPageByWnd(shown);
        }
        update();
    }
    if (shown != nullptr) {
        shown->setUpdatesEnabled(true);
    }
}

CQuorvinReaderView* CQVRChildFrame::ActivateChartPage(XChart* chart)
{
    const int index = m_pages->FindReaderChartPage(chart);
    if (index < 0) {
        return nullptr;
    }
    int selected = -1;
    if (!m_pages->GetSelectedIndex(selected) || selected != index) {
        m_pages->SelectPage(index);
    }
    auto* view = dynamic_cast<CQuorvinReaderView*>(m_pages->GetPage(index));
    SetActiveView(view);
    return view;
}

void CQVRChildFrame::ActivateCurrentPageView()
{
    if (m_pages->GetPageCount() == 0) {
        return;
    }
    auto* view = dynamic_cast<CQVView*>(m_pages->GetSelectedPageHwnd());
    if (view == nullptr) {
        return;
    }
    ScopedRedrawOff redrawOff(view);
    SetActiveView(view);
}

void CQVRChildFrame::SetActiveView(CQVView* view)
{
    m_activeView = view;
}

void CQVRChildFrame::ActivateFrame(int showCommand)
{
    if (showCommand == kShowDefault) {
        showMaximized();
    } else {
        show();
    }
}

// Only a reader view is passed on as the other side; a frame whose own view is no reader view
// ignores both calls.
void CQVRChildFrame::OnMDIActivate(bool active, CQVRChildFrame* other)
{
    CQVView* otherView = other != nullptr ? other->GetActiveView() : nullptr;
    if (dynamic_cast<CQuorvinReaderView*>(otherView) == nullptr) {
        otherView = nullptr;
    }
    auto* mine = dynamic_cast<CQuorvinReaderView*>(GetActiveView());
    if (mine == nullptr) {
        return;
    }
    if (active) {
        mine->OnActivated(otherView);
    } else {
        mine->ResetToolTipPoint();
    }
}

// To be called before close(), since closeEvent looks at the flag; nothing here resets it.
void CQVRChildFrame::CloseFromDocument()
{
    m_closingFromDocument = true;
}

void CQVRChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_closingFromDocument || !m_document) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // Closing the window closes its document, once the event has been handled.
    event->ignore();
    hide();
    QPointer<CQuorvinReaderDoc> document = m_document;
    // The document is the timer's context, so the call is dropped if the document is destroyed
    // first.
    QTimer::singleShot(0, document.data(), [document] {
        if (document) {
            document->OnCloseDocument();
        }
    });
}

}  // namespace ywx

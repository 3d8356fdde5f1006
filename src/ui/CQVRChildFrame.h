#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <unordered_map>

#include "app/CQuorvinReaderDoc.h"
#include "view/CQVView.h"

namespace nmQVUI::View {
class CReaderTabPageContainer;
}

namespace ywx {

class CQVView;
class CQuorvinReaderDoc;
class CQuorvinReaderView;
class XChart;

// The window of one open document: a page container with one chart view per chart of the
// document's first scenario, kept in the scenario's order.
class CQVRChildFrame : public QMdiSubWindow {
public:
    // The container's control id (the first pane).
    static constexpr int kContainerId = 59648;
    // The show command that asks for the default: the frame opens maximised.
    static constexpr int kShowDefault = -1;

    explicit CQVRChildFrame(CQuorvinReaderDoc* document, QWidget* parent = nullptr);
    ~CQVRChildFrame() override;

    // The child frame a widget lies in; null outside one.
    static CQVRChildFrame* FrameOf(QWidget* widget);

    nmQVUI::View::CReaderTabPageContainer* GetPageContainer() const { return m_pages; }
    CQuorvinReaderDoc* GetDocument() const { return m_document; }

    // The first page whose view shows the chart; -1 when none or for null.
    int FindChartPage(XChart* chart) const;
    // Hides, closes and removes the page; false for an index outside the pages.
    bool ClosePage(int index);
    // Swaps the chart's page with the page at the position; false when the position is not
    // below the page count, the chart has no page or is there already.
    bool MoveChartPage(XChart* chart, int position);
    // Adds a page for the chart at the end; with bind the view shows that chart. False for a
    // missing chart or document.
    bool AddChartPage(CQuorvinReaderDoc* document, XChart* chart, bool bind);
    // Brings the pages in line with the charts of the document's first scenario: pages of
    // charts that left it close, new charts get a page, pages follow the scenario's order and
    // the charts' names.
    void SyncPages(CQuorvinReaderDoc* document);
    // Selects the chart's page; its view, or null when no page shows the chart.
    CQuorvinReaderView* ActivateChartPage(XChart* chart);
    // Makes the selected page's view the frame's active view.
    void ActivateCurrentPageView();

    CQVView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CQVView* view);
    // Shows the frame; the default show command shows it maximised.
    void ActivateFrame(int showCommand = kShowDefault);
    // The main area tells the frame it became active (other: the frame active before) or was
    // left (other: the frame that becomes active).
    void OnMDIActivate(bool active, CQVRChildFrame* other);
    // The document closes the window: no close request goes back to it.
    void CloseFromDocument();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The chart a page's view shows or is about to show.
    static XChart* PageChart(QWidget* page);
    // Swaps two pages and the map entries of their charts.
    void SwapPages(int first, int second, std::unordered_map<XChart*, int>* index);

    QPointer<CQuorvinReaderDoc> m_document;
    nmQVUI::View::CReaderTabPageContainer* m_pages;  // owned as the frame's widget
    QPointer<CQVView> m_activeView;
    bool m_closingFromDocument = false;
};

}  // namespace ywx

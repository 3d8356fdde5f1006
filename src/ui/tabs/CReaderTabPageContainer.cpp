/*
 * Supplies the reader's tab strip with its layout suspended, passes shared-bar movements on to the
 * selected page, and finds the page for a chart by asking each reader view in page order.
 */
#include "ui/tabs/CReaderTabPageContainer.h"

#include "app/CQuorvinReaderView.h"
#include "ui/tabs/CScrollTab.h"

namespace nmQVUI::View {

CReaderTabPageContainer::CReaderTabPageContainer(QWidget* parent) : CQVTabPageContainer(parent) {}

CReaderTabPageContainer::~CReaderTabPageContainer() = default;

Tab::CQVExtTabOneNoteWnd* CReaderTabPageContainer::CreateTabWnd()
{
    // Its tabs are laid out once the document has shown its first project.
    return new CScrollTab(this, true, this);
}

int CReaderTabPageContainer::FindReaderChartPage(ywx::XChart* chart) const
{
    if (chart == nullptr) {
        return -1;
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        // A page of another kind fails the cast and is passed over without ending the search.
        auto* view = dynamic_cast<ywx::CQuorvinReaderView*>(GetPage(i));
        if (view != nullptr && view->GetChartToShow() == chart) {
            return i;
        }
    }
    return -1;
}

void CReaderTabPageContainer::OnBarScroll(Qt::Orientation orientation, int value)
{
    ForwardCurrentMessage(orientation, value);
}

}  // namespace nmQVUI::View

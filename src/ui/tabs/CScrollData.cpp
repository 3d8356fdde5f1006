/*
 * Answers a shared bar's request for step sizes by asking the owner for its selected page on every
 * call. Nothing is cached, so after a page switch the next request already uses the new page.
 */
#include "ui/tabs/CScrollData.h"

#include "ui/tabs/CQVTabPageContainer.h"
#include "view/SECZoomView.h"

namespace nmQVUI::View::Scroll {

namespace {

const ywx::SECZoomView* SelectedScrollView(CQVTabPageContainer* owner)
{
    return owner != nullptr ? dynamic_cast<const ywx::SECZoomView*>(owner->GetSelectedPageHwnd())
                            : nullptr;
}

}  // namespace

QSize CScrollData::GetLineSize()
{
    const ywx::SECZoomView* view = SelectedScrollView(m_owner);
    return view != nullptr ? view->GetLineDeviceSize() : QSize(0, 0);
}

QSize CScrollData::GetPageSize()
{
    const ywx::SECZoomView* view = SelectedScrollView(m_owner);
    return view != nullptr ? view->GetPageDeviceSize() : QSize(0, 0);
}

}  // namespace nmQVUI::View::Scroll

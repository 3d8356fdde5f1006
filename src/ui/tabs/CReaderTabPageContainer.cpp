#include "ui/tabs/CReaderTabPageContainer.h"

#include "ui/tabs/CScrollTab.h"

namespace nmQVUI::View {

CReaderTabPageContainer::CReaderTabPageContainer(QWidget* parent) : CQVTabPageContainer(parent) {}

CReaderTabPageContainer::~CReaderTabPageContainer() = default;

Tab::CQVExtTabOneNoteWnd* CReaderTabPageContainer::CreateTabWnd()
{
    // Its tabs are laid out once the document has shown its first project.
    return new CScrollTab(this, true, this);
}

void CReaderTabPageContainer::OnBarScroll(Qt::Orientation orientation, int value)
{
    ForwardCurrentMessage(orientation, value);
}

}  // namespace nmQVUI::View

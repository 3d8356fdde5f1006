/*
 * Finds a view's place among the pages of a tabbed window and puts element lists into its
 * selection. The page and scroll bar methods look the container up afresh on every call, so no
 * pointer to it is kept and a view moved to another parent is still handled. A null container
 * means the view stands alone: it counts as active and uses its own bars. SelectElements does not
 * depend on the container and makes its changes under two scoped guards.
 */
#include "app/CQuorvinViewBase.h"

#include <QScrollBar>

#include "scene/CQVElement.h"
#include "scene/CQVSelection.h"
#include "scene/ElementKind.h"
#include "ui/ribbon/CHandlerKeeper.h"
#include "ui/tabs/CQVTabPageContainer.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// What a drawing project never selects: boxes and lines.
constexpr int kBoxAndLineKinds = ekBox | ekConnector | ekAuxLine;

}  // namespace

// The virtual call in the body runs this class's CreateHandlerKeeper even if a derived class
// overrides it, because the derived part does not exist yet. A derived view that wants its own
// keeper has to make it later.
CQuorvinViewBase::CQuorvinViewBase(QWidget* parent) : CQVExtView(parent)
{
    // Made with the window, as every view of the reader needs one; the reader's views keep the
    // base's keeper.
    CreateHandlerKeeper(m_handlerKeeper);
}

void CQuorvinViewBase::CreateHandlerKeeper(std::shared_ptr<nmHandler::CHandlerKeeper>& holder)
{
    holder = std::make_shared<nmHandler::CHandlerKeeper>(this);
}

CQuorvinViewBase::~CQuorvinViewBase() = default;

nmQVUI::View::CQVTabPageContainer* CQuorvinViewBase::FindTabPageContainer() const
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* container = dynamic_cast<nmQVUI::View::CQVTabPageContainer*>(w)) {
            return container;
        }
    }
    return nullptr;
}

bool CQuorvinViewBase::IsActivePage() const
{
    nmQVUI::View::CQVTabPageContainer* container = FindTabPageContainer();
    return container == nullptr || container->GetSelectedPageHwnd() == this;
}

QScrollBar* CQuorvinViewBase::GetScrollBarCtrl(Qt::Orientation orientation) const
{
    nmQVUI::View::CQVTabPageContainer* container = FindTabPageContainer();
    if (container == nullptr) {
        return orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    }
    if (container->GetSelectedPageHwnd() != this) {
        return nullptr;
    }
    return container->GetScrollBarCtrl(orientation);
}

void CQuorvinViewBase::SuspendContainerScrollBars()
{
    // Asks the container directly, not GetScrollBarCtrl, so a page that is not selected reaches
    // the bars too. The switch is a flag and not a count: after two suspends, one resume turns
    // painting on again.
    if (nmQVUI::View::CQVTabPageContainer* container = FindTabPageContainer()) {
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            if (QScrollBar* bar = container->GetScrollBarCtrl(orientation)) {
                bar->setUpdatesEnabled(false);
            }
        }
    }
}

void CQuorvinViewBase::ResumeContainerScrollBars()
{
    if (nmQVUI::View::CQVTabPageContainer* container = FindTabPageContainer()) {
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            if (QScrollBar* bar = container->GetScrollBarCtrl(orientation)) {
                bar->setUpdatesEnabled(true);
                bar->update();
            }
        }
    }
}

void CQuorvinViewBase::SelectElements(const CQVElementList& elements, bool clearFirst)
{
    CQVSelection* selection = GetSelection();
    if (selection == nullptr) {
        return;
    }
    ScopedRedrawOff redrawOff(this, false);
    ViewRefreshGuard refresh(this);
    if (clearFirst) {
        ClearSelection(false, true, true);
    }
    // Read after the clearing and before the adding, so this is an element the selection already
    // held. It may not be in the list, hence its separate repaint below.
    CQVElement* first = selection->GetPrimary();
    const bool drawing = IsDrawingProject();
    for (CQVElement* element : elements) {
        if (element == nullptr || (drawing && (element->GetKind() & kBoxAndLineKinds) != 0)) {
            continue;
        }
        selection->Add(element, true);
    }
    if (!selection->IsActive()) {
        return;
    }
    if (first != nullptr) {
        InvalidateElement(first);
    }
    InvalidateElements(elements);
}

int CQuorvinViewBase::PageSetup(bool /*fromMenu*/)
{
    return 0;
}

}  // namespace ywx

#pragma once

#include <memory>

#include "app/CQVExtView.h"
#include "scene/ElementLists.h"

class QScrollBar;

namespace nmQVUI::View {
class CQVTabPageContainer;
}
namespace nmHandler {
class CHandlerKeeper;
}

namespace ywx {

// What the reader's chart views share: their place among the pages of a document window (only
// the selected page drives the window's shared scroll bars), putting a list of elements into
// the selection, and page setup.
class CQuorvinViewBase : public CQVExtView {
public:
    explicit CQuorvinViewBase(QWidget* parent = nullptr);
    ~CQuorvinViewBase() override;

    // The nearest page container among the view's ancestors; null outside one.
    nmQVUI::View::CQVTabPageContainer* FindTabPageContainer() const;
    // Outside a container every view is active; inside one only the selected page.
    bool IsActivePage() const override;
    // The bar that scrolls this view in a direction: the container's shared bar for the
    // selected page, none for the other pages, the view's own bar outside a container.
    QScrollBar* GetScrollBarCtrl(Qt::Orientation orientation) const;
    // While the view's sizes change, the container's bars do not repaint.
    void SuspendContainerScrollBars() override;
    void ResumeContainerScrollBars() override;

    // Adds the elements to the selection (a group box with its member boxes), after clearing
    // it when asked; a drawing project skips boxes and lines. The selection listener hears of
    // it once and the view repaints once.
    void SelectElements(const CQVElementList& elements, bool clearFirst);

    // The reader's view shows the page setup dialog; a plain view base changes nothing and
    // answers 0 (cancelled).
    int PageSetup(bool fromMenu) override;

    // The registry of command handlers this view owns, made when the view is created.
    nmHandler::CHandlerKeeper* GetHandlerKeeper() const { return m_handlerKeeper.get(); }

protected:
    // Makes the view's handler keeper into the holder; a view kind may make its own.
    virtual void CreateHandlerKeeper(std::shared_ptr<nmHandler::CHandlerKeeper>& holder);

private:
    std::shared_ptr<nmHandler::CHandlerKeeper> m_handlerKeeper;
};

}  // namespace ywx

#pragma once

class QPoint;
class QWidget;

namespace ywx {

// What the expression editor asks of the window that owns it (the Search panel): Enter runs
// its search, a right click shows its result grid's menu, and Tab leaves the editor for the
// search frame's "Search" button and "Search What:" box.
class IExpressionCtrlOwner {
public:
    virtual ~IExpressionCtrlOwner() = default;
    // Runs the search as the owner's Search button does.
    virtual void StartSearch() = 0;
    // Shows the result grid's context menu at the screen point; false when there is no grid.
    virtual bool ShowResultsMenu(const QPoint& globalPos) = 0;
    // The search frame's "Search" button (13040) and "Search What:" box (13056); null when
    // the owner is not in a search frame.
    virtual QWidget* FrameSearchButton() const = 0;
    virtual QWidget* FrameSearchWhatBox() const = 0;
};

}  // namespace ywx

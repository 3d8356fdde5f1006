#pragma once

#include <QString>
#include <memory>
#include <vector>

class QMainWindow;

namespace nmQVUI::ToolBar {
class CQVExtToolBar;
}

namespace nmQVUI::DataFilling {

// One classic toolbar as a tool filler describes it: caption, control id and what fills it.
class IItem {
public:
    virtual ~IItem() = default;
    virtual void InitBar(ToolBar::CQVExtToolBar* bar) = 0;
    virtual void UpdateBar(ToolBar::CQVExtToolBar* bar) = 0;
    virtual int GetBarId() const = 0;
    virtual QString GetCaption() const = 0;
    virtual int GetKind() const = 0;
};

using ItemList = std::vector<std::shared_ptr<IItem>>;

// What a frame that wants classic toolbars supplies: the bars to make, the commands they show
// and how the bars dock next to each other.
class IToolFiller {
public:
    virtual ~IToolFiller() = default;
    // The control id of the bar that this bar docks after; -1 for none.
    virtual int GetDockAfterBarId(int barId) const = 0;
    // Appends one item per toolbar.
    virtual void FillItems(ItemList& items) = 0;
    virtual void RegisterCommands() = 0;
    virtual QString GetProfileName() const = 0;
    virtual void OnDockingEnabled(QMainWindow* frame, bool enabled) = 0;
};

// The buttons and docking of each toolbar kind.
class IUIToolButtonInfo {
public:
    virtual ~IUIToolButtonInfo() = default;
    virtual int GetButtonCount(int kind) const = 0;
    // Command ids, 0 for a separator; null for a kind without buttons.
    virtual const int* GetButtonIds(int kind) const = 0;
    virtual int GetDockBarId(int kind) const = 0;
    virtual bool IsVisibleByDefault(int kind) const = 0;
    virtual QString GetProfileName() const = 0;
};

}  // namespace nmQVUI::DataFilling

#pragma once

#include <QString>

namespace nmQVUI::ToolBar {

// Where the combo boxes of the bars report a choice; the main frame hands it on to the active
// view.
class IToolbarSink {
public:
    virtual ~IToolbarSink() = default;
    virtual void OnToolbarComboCommand(int /*value*/, int /*commandId*/) {}
    // The tooltip of a bar command; false leaves the bar's own.
    virtual bool GetToolbarTipText(int /*command*/, QString& /*text*/) { return false; }
};

// The bar side a holder asks to repaint every box of its command.
class IComboRedrawSite {
public:
    virtual ~IComboRedrawSite() = default;
    virtual void RedrawCommandButtons(int commandId) = 0;
};

}  // namespace nmQVUI::ToolBar

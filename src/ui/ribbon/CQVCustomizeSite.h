#pragma once

#include <QSize>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/toolbars/CHolderCombo.h"
#include "ui/toolbars/IToolbarSink.h"

class QComboBox;

namespace nmQVUI {

class IRibbonFrame;

namespace Ribbons {
class CRibbonNode;
}

namespace ToolBar {
class CToolbarDataHolder;
}

// The ribbon as the bars' site: it answers the combo boxes through the holder of their
// command, repaints the boxes of a command, and keeps commands out of customization.
class CQVCustomizeSite : public QWidget, public ToolBar::IComboRedrawSite {
public:
    explicit CQVCustomizeSite(IRibbonFrame* frame, QWidget* parent = nullptr);

    IRibbonFrame* GetOwnerFrame() const { return m_ownerFrame; }

    void AddExcludedCommand(int commandId) { m_excludedCommands.push_back(commandId); }
    bool AcceptsCommandId(int commandId) const;
    bool CanCustomizeCommand(const Ribbons::CRibbonNode& node) const;

    // The combo callbacks, each through the holder of the node's command.
    std::shared_ptr<ToolBar::CToolbarDataHolder> FindHolder(int commandId) const;
    bool FillComboList(const Ribbons::CRibbonNode& node, QComboBox& list);
    QSize GetComboListSize(const QWidget& button, const Ribbons::CRibbonNode& node);
    bool OnComboListChoice(const Ribbons::CRibbonNode& node, QComboBox& list);
    bool GetComboListStyles(const Ribbons::CRibbonNode& node, uint32_t& styles);
    // The holder's text; without a holder the text stays as it was.
    void GetComboText(const Ribbons::CRibbonNode& node, QString& text) const;
    bool OnComboTextEntered(const Ribbons::CRibbonNode& node, const QString& newText);

    // IComboRedrawSite: every box of the command shows its holder's text again.
    void RedrawCommandButtons(int commandId) override;
    ToolBar::CHolderComboSite& Combos() { return m_combos; }

protected:
    ToolBar::IToolbarSink* Sink() const;

    IRibbonFrame* m_ownerFrame;
    std::vector<int> m_excludedCommands;
    ToolBar::CHolderComboSite m_combos;
};

}  // namespace nmQVUI

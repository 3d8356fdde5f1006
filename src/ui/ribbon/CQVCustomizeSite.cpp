/*
 * Answers the ribbon's combo boxes through data holders. A callback takes the node's effective id,
 * looks up its holder in the owner frame's map and passes the request on; a missing frame, map or
 * holder counts as no answer. Choices and typed texts go to the holder together with the frame's
 * toolbar sink, which may be null.
 */
#include "ui/ribbon/CQVCustomizeSite.h"

#include <algorithm>

#include "ui/ribbon/CRibbonNode.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/toolbars/CDataHoldersMap.h"
#include "ui/toolbars/CToolbarDataHolder.h"

namespace nmQVUI {

CQVCustomizeSite::CQVCustomizeSite(IRibbonFrame* frame, QWidget* parent)
    : QWidget(parent), m_ownerFrame(frame)
{
}

bool CQVCustomizeSite::AcceptsCommandId(int commandId) const
{
    return std::find(m_excludedCommands.begin(), m_excludedCommands.end(), commandId) ==
           m_excludedCommands.end();
}

bool CQVCustomizeSite::CanCustomizeCommand(const Ribbons::CRibbonNode& node) const
{
    // Either veto is enough to refuse: the site's list of excluded ids or the node's own flag.
    return AcceptsCommandId(node.GetEffectiveId()) && !node.m_excludeFromQuickAccess;
}

ToolBar::IToolbarSink* CQVCustomizeSite::Sink() const
{
    return m_ownerFrame != nullptr ? m_ownerFrame->GetToolbarSink() : nullptr;
}

std::shared_ptr<ToolBar::CToolbarDataHolder> CQVCustomizeSite::FindHolder(int commandId) const
{
    ToolBar::CDataHoldersMap* map =
        m_ownerFrame != nullptr ? m_ownerFrame->GetDataHoldersMap() : nullptr;
    // The shared pointer keeps the holder alive for the whole callback, even if the map drops it
    // meanwhile.
    return map != nullptr ? map->FindHolder(commandId) : nullptr;
}

bool CQVCustomizeSite::FillComboList(const Ribbons::CRibbonNode& node, QComboBox& list)
{
    if (const auto holder = FindHolder(node.GetEffectiveId())) {
        holder->FillList(list);
    }
    return false;
}

QSize CQVCustomizeSite::GetComboListSize(const QWidget& button, const Ribbons::CRibbonNode& node)
{
    const auto holder = FindHolder(node.GetEffectiveId());
    // The node's size is only the starting value, which the holder may change. If the holder
    // declines or is missing, that size is dropped and 0 x 0 is returned.
    QSize size(node.m_dropDownWidth, node.m_dropDownHeight);
    if (holder && holder->GetListSize(button, size)) {
        return size;
    }
    return QSize(0, 0);
}

bool CQVCustomizeSite::OnComboListChoice(const Ribbons::CRibbonNode& node, QComboBox& list)
{
    const auto holder = FindHolder(node.GetEffectiveId());
    return holder && holder->ApplyListChoice(Sink(), list);
}

bool CQVCustomizeSite::GetComboListStyles(const Ribbons::CRibbonNode& node, uint32_t& styles)
{
    const auto holder = FindHolder(node.GetEffectiveId());
    return holder && holder->AdjustListStyles(styles);
}

void CQVCustomizeSite::GetComboText(const Ribbons::CRibbonNode& node, QString& text) const
{
    if (const auto holder = FindHolder(node.GetEffectiveId())) {
        text = holder->GetText();
    }
}

bool CQVCustomizeSite::OnComboTextEntered(const Ribbons::CRibbonNode& node, const QString& newText)
{
    const auto holder = FindHolder(node.GetEffectiveId());
    return holder && holder->ApplyTypedText(Sink(), newText);
}

void CQVCustomizeSite::RedrawCommandButtons(int commandId)
{
    m_combos.RedrawCommandButtons(commandId);
}

}  // namespace nmQVUI

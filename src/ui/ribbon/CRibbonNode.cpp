/*
 * Grows and searches a tree of command nodes in which each parent owns its children, and reads a
 * node's presentation level from its packed layout rules.
 */
#include "ui/ribbon/CRibbonNode.h"

#include <algorithm>

namespace nmQVUI::Ribbons {

CRibbonNode* CRibbonNode::InsertNode(std::unique_ptr<CRibbonNode> child)
{
    if (!child) {
        return nullptr;
    }
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

CRibbonNode* CRibbonNode::FindCommand(int commandId)
{
    // An explicit stack: the tree is ours, but its depth follows a resource.
    std::vector<CRibbonNode*> pending{this};
    while (!pending.empty()) {
        CRibbonNode* node = pending.back();
        pending.pop_back();
        if (node->m_effectiveId == commandId) {
            return node;
        }
        // Children are pushed in reverse so that the first is popped next; a parent is tested
        // before its descendants, and the earliest duplicate id wins.
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) {
            pending.push_back(it->get());
        }
    }
    return nullptr;
}

int CRibbonNode::GetLevel() const
{
    if (m_fixedLevel >= 0) {
        return m_fixedLevel;
    }
    // The level sits above the five stage bits: rule 67 gives 67 >> 5 = 2, large.
    return m_rules.empty() ? kLevelNormal : int(m_rules.front() >> kLevelShift);
}

void CRibbonNode::RemoveRulesOfLevel(int level)
{
    std::erase_if(m_rules, [level](uint32_t rule) { return int(rule >> kLevelShift) == level; });
}

}  // namespace nmQVUI::Ribbons

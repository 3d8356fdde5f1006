/*
 * Flattens a chart into an array of nodes addressed by index, and keeps what the formulas of one
 * run share. Build lays the nodes out breadth first, with parents before children, which lets
 * BranchDepth work out all depths in one backward sweep. The group indexes that Build records are
 * what CoManagersOf and the scope walkers go by. CFormulaRun owns the tree and adds the criteria
 * context, today's date and the highest level. Persons, depths, the date and the level are worked
 * out on first use and then kept, so the chart must not change during a run.
 */
#include "expressions/formulas/FormulaTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CDataFactory.h"
#include "core/ExactCast.h"
#include "core/XChProject.h"
#include "core/XIterator.h"
#include "expressions/CExpression.h"
#include "expressions/CPosCountContext.h"
#include "model/CPosition.h"
#include "model/PositionLevel.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "platform/locale/SystemLocale.h"
#include "util/XLocaleInfo.h"

namespace ywx::formulas {

namespace {

// The position's children in its own list order, also those the chart does not show.
void ListChildren(XChPosition* position, std::vector<XChPosition*>& out, XChPosition*& assistants,
                  XChPosition*& coManagers)
{
    // The caller reuses one vector for all nodes, so it is emptied first. It receives plain
    // pointers that own nothing, and the positions have to outlive the tree.
    out.clear();
    assistants = nullptr;
    coManagers = nullptr;
    if (auto* real = ExactCast<CPosition>(position)) {
        for (CPosition* child : real->Children()) {
            out.push_back(static_cast<XChPosition*>(child));
        }
        assistants = real->AssistantGroupChild();
        coManagers = real->CoBoxChild();
        return;
    }
    XPtr<XIterator> children;
    position->GetChildren(children);
    XPtr<XObj> next;
    while (children && children->Next(next)) {
        if (auto* child = dynamic_cast<XChPosition*>(next.Get())) {
            out.push_back(child);
        }
        next.ResetObjectPtr();
    }
    XPtr<XChPosition> group;
    if (position->GetAssistantGroup(&group)) {
        assistants = group.Get();
    }
    // Without a direct accessor the co-manager group is recognised by its kind; the first one
    // listed is taken.
    for (XChPosition* child : out) {
        if (child->GetKindCode() == kKindCoManagerGroup) {
            coManagers = child;
            break;
        }
    }
}

}  // namespace

CFormulaTree::CFormulaTree(XChPosition* root)
{
    if (root) {
        Build(root);
    }
}

void CFormulaTree::Build(XChPosition* root)
{
    const auto add = [this](XChPosition* position, int32_t parent) {
        SNode node;
        node.position = position;
        node.kind = position->GetKindCode();
        node.state = position->GetState(false);
        node.parent = parent;
        m_index.emplace(position, static_cast<int32_t>(m_nodes.size()));
        m_nodes.push_back(node);
    };
    add(root, kNoNode);
    m_nodes[0].base = CountedAncestorLevel(root, std::numeric_limits<int32_t>::max());
    // base is the level a node of a level-link kind would have at this place, and level is -1 for
    // other kinds. Keeping base for those too lets the count pass through them to their children.
    m_nodes[0].level = IsLevelLinkKind(m_nodes[0].kind) ? m_nodes[0].base : -1;
    std::vector<XChPosition*> children;
    // Breadth first: every child gets a higher index than its parent, and each node's children
    // take one run of the child list. A position met twice (a damaged chart) is taken once.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        XChPosition* assistants = nullptr;
        XChPosition* coManagers = nullptr;
        // The lookups use m_nodes[i] afresh, because adding children may move the node array and
        // leave an earlier reference dangling.
        ListChildren(m_nodes[i].position, children, assistants, coManagers);
        const int32_t first = static_cast<int32_t>(m_children.size());
        const int32_t parentKind = m_nodes[i].kind;
        // The level walk ends at an unnumbered position: what lies below it starts again at 1.
        const int32_t base = parentKind == kKindUnnumbered
                                 ? 1
                                 : m_nodes[i].base + (IsLevelLinkKind(parentKind) ? 1 : 0);
        for (XChPosition* child : children) {
            // Besides dropping duplicates, this ends the loop on a chart whose links form a
            // circle, as each position can add only one node.
            if (!child || m_index.count(child) != 0) {
                continue;
            }
            const auto index = static_cast<int32_t>(m_nodes.size());
            add(child, static_cast<int32_t>(i));
            SNode& node = m_nodes.back();
            node.base = base;
            node.level = IsLevelLinkKind(node.kind) ? base : -1;
            m_children.push_back(index);
        }
        // Taken only now, after the last child has been added, since add may reallocate m_nodes.
        SNode& node = m_nodes[i];
        node.firstChild = first;
        node.childCount = static_cast<int32_t>(m_children.size()) - first;
        const std::span<const int32_t> listed = Children(static_cast<int32_t>(i));
        size_t at = 0;
        // The groups are recorded only at the head of the list: the assistant group first, the
        // co-manager group first or right behind it. CoManagersOf skips by the same order, and the
        // walkers need a group to be visited before its co-managers.
        if (at < listed.size() && assistants && Node(listed[at]).position == assistants) {
            node.assistantGroup = listed[at++];
        }
        if (at < listed.size() && coManagers && Node(listed[at]).position == coManagers) {
            node.coManagerGroup = listed[at];
        }
    }
}

int32_t CFormulaTree::IndexOf(XChPosition* position) const
{
    auto it = m_index.find(position);
    return it == m_index.end() ? kNoNode : it->second;
}

// The co-managers are the group's siblings, not its children. For an owner whose children are
// assistant group, co-manager group, A and B, the answer is A and B; a group without a parent
// gives an empty span.
std::span<const int32_t> CFormulaTree::CoManagersOf(int32_t group) const
{
    const int32_t parent = Node(group).parent;
    if (parent == kNoNode) {
        return {};
    }
    const SNode& owner = Node(parent);
    std::span<const int32_t> listed = Children(parent);
    size_t skip = 0;
    if (skip < listed.size() && listed[skip] == owner.assistantGroup) {
        ++skip;
    }
    if (skip < listed.size() && listed[skip] == owner.coManagerGroup) {
        ++skip;
    }
    return listed.subspan(skip);
}

// Gives how many levels the branch reaches below the box, or -1 for a node that is not a box. A
// box on level 2 whose deepest counted box is on level 5 gives 3.
int32_t CFormulaTree::BranchDepth(int32_t node, bool includeHidden)
{
    const SNode& box = Node(node);
    if (!IsBoxKind(box.kind)) {
        return -1;
    }
    // One table for each setting of includeHidden, filled for the whole tree at the first request;
    // an empty table means not yet worked out.
    std::vector<int32_t>& deepest = m_deepest[includeHidden ? 1 : 0];
    if (deepest.empty()) {
        deepest.assign(m_nodes.size(), std::numeric_limits<int32_t>::min());
        // Children come after their parents: from the last node up, every branch is complete
        // before its root is looked at.
        for (size_t i = m_nodes.size(); i-- > 0;) {
            const SNode& n = m_nodes[i];
            int32_t value = deepest[i];
            // A hidden box is left out with its own level only; visible boxes below it still pass
            // their levels up through it.
            if (IsBoxKind(n.kind) && (includeHidden || (n.state & kStateHiddenBox) == 0)) {
                value = std::max(value, n.level);
            }
            deepest[i] = value;
            if (n.parent != kNoNode) {
                int32_t& up = deepest[static_cast<size_t>(n.parent)];
                up = std::max(up, value);
            }
        }
    }
    int32_t start = node;
    if (box.kind == kKindCoManager) {
        // A co-manager's branch is the one its co-managers share.
        start = box.parent == kNoNode ? kNoNode : Node(box.parent).coManagerGroup;
    }
    const int32_t below = start == kNoNode ? box.level : deepest[static_cast<size_t>(start)];
    // Taking the larger level first keeps the answer from going below 0. It also keeps the minimum
    // value, which marks a branch with no counted box, out of the subtraction, where it could
    // overflow.
    return std::max(box.level, below) - box.level;
}

XChPerson* CFormulaTree::PersonOf(int32_t node)
{
    if (m_persons.empty()) {
        m_persons.assign(m_nodes.size(), nullptr);
        m_personRead.assign(m_nodes.size(), 0);
    }
    const auto i = static_cast<size_t>(node);
    if (!m_personRead[i]) {
        // Marked before the lookup, so a position without a record or person is not looked up
        // again; null is then the remembered answer.
        m_personRead[i] = 1;
        XPtr<XChRecord> record;
        XPtr<XChPerson> person;
        if (m_nodes[i].position->GetRecord(&record) && record && record->GetPerson(person)) {
            // The scenario holds its persons for as long as the chart lives.
            m_persons[i] = person.Get();
        }
    }
    return m_persons[i];
}

// The tree is built here, from the root as it is now; a null root leaves it without nodes.
CFormulaRun::CFormulaRun(XChart* chart, XChProject* project, XChPosition* root)
    : m_chart(chart), m_project(project), m_tree(root)
{
}

CFormulaRun::~CFormulaRun() = default;

bool CFormulaRun::Matches(CExpression* criteria, int32_t node)
{
    // No criteria means every position matches, and no context is created for it.
    if (!criteria || criteria->IsEmpty()) {
        return true;
    }
    if (!m_context) {
        m_context =
            XPtr<ywxutils::CPosCountContext>(new ywxutils::CPosCountContext(m_project, false));
    }
    // One context serves all nodes of the run and is pointed at the node just before each match.
    m_context->SetPosition(m_tree.Node(node).position, nullptr);
    return criteria->Matches(m_context.Get());
}

// The date is read once, so a run that passes midnight still calculates with a single day. The
// locale's clock goes first; the system date is used when any link on the way to it is missing.
double CFormulaRun::Today()
{
    if (!m_todayKnown) {
        m_todayKnown = true;
        CDataUnknown* data = m_chart ? m_chart->AsDataObject() : nullptr;
        CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
        XIFHolder* host = factory ? factory->GetHostInterfaceHolder() : nullptr;
        XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
        const double now = locale ? locale->GetNow() : qvplatform::CurrentOleDate();
        // The date alone: the whole part, which counts back before 30 December 1899.
        m_today = std::trunc(now);
    }
    return m_today;
}

int32_t CFormulaRun::MaxLevel()
{
    // A separate flag is needed because 0 is a possible answer, given when there is no chart.
    if (!m_maxLevelKnown) {
        m_maxLevelKnown = true;
        m_maxLevel = m_chart ? m_chart->GetMaxLevel() : 0;
    }
    return m_maxLevel;
}

}  // namespace ywx::formulas

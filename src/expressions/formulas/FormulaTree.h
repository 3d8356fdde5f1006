#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"

namespace ywxutils {
class CPosCountContext;
}

namespace ywx {
class CExpression;
class XChPerson;
class XChPosition;
class XChProject;
class XChart;
}  // namespace ywx

namespace ywx::formulas {

// Codes of the positions that the formulas look at.
enum EFormulaKind : int32_t {
    kKindCoManagerGroup = 1,  // holds the subordinates that co-managers share
    kKindCoManager = 2,
    kKindAssistant = 3,
    kKindBox = 4,
    kKindUnnumbered = 5,
    kKindGroup = 6,
};

enum EFormulaState : uint32_t {
    kStateHiddenBox = 0x10,
    kStateExcluded = 0x20,
    kStateInRing = 0x80,
    kStateNoFormulas = 0x200,
    kStateNotCounted = 0x2000,
    kStatePrimaryOccurrence = 0x800000,
};

// The node index that stands for no position.
constexpr int32_t kNoNode = -1;

inline bool IsBoxKind(int32_t kind)
{
    return kind >= kKindCoManager && kind <= kKindBox;
}

// The positions of a chart as one recalculation sees them: each with its kind, state word,
// children in their list order (assistant group, co-manager group, the others), special children
// and level. The chart does not change shape while its formulas are computed, so this is read
// once for all the formula fields; levels come down the tree, branch depths up it.
class CFormulaTree {
public:
    struct SNode {
        XChPosition* position = nullptr;
        int32_t kind = 0;
        uint32_t state = 0;
        int32_t parent = kNoNode;
        int32_t firstChild = 0;  // into the child list
        int32_t childCount = 0;
        int32_t assistantGroup = kNoNode;  // the first special child
        int32_t coManagerGroup = kNoNode;  // the second special child
        int32_t level = -1;
        // The level the node's children build on.
        int32_t base = 1;
    };

    // The tree below root, root first (node 0); empty without a root.
    explicit CFormulaTree(XChPosition* root);

    bool IsEmpty() const { return m_nodes.empty(); }
    int32_t Size() const { return static_cast<int32_t>(m_nodes.size()); }
    const SNode& Node(int32_t node) const { return m_nodes[static_cast<size_t>(node)]; }
    std::span<const int32_t> Children(int32_t node) const
    {
        const SNode& n = Node(node);
        return {m_children.data() + n.firstChild, static_cast<size_t>(n.childCount)};
    }
    // The node of a position; kNoNode for one outside the tree.
    int32_t IndexOf(XChPosition* position) const;
    // The co-managers of a co-manager group: its parent's children after the special ones.
    std::span<const int32_t> CoManagersOf(int32_t group) const;
    // The number of levels of the branch below a box of kind 2 to 4 (a co-manager measures
    // the branch under its owner's co-manager group); boxes with state 0x10 count only with
    // includeHidden. -1 for any other node.
    int32_t BranchDepth(int32_t node, bool includeHidden);
    // The person the node's record shows; null for none.
    XChPerson* PersonOf(int32_t node);

private:
    void Build(XChPosition* root);

    std::vector<SNode> m_nodes;
    std::vector<int32_t> m_children;
    std::unordered_map<XChPosition*, int32_t> m_index;
    // The deepest level of a counted box at or below each node, without and with hidden boxes;
    // filled on first use.
    std::vector<int32_t> m_deepest[2];
    std::vector<XChPerson*> m_persons;
    std::vector<uint8_t> m_personRead;
};

// What every formula field of one recalculation shares: the chart, its project and tree, one
// count context for the criteria, and the dates and levels that are the same for every field.
class CFormulaRun {
public:
    CFormulaRun(XChart* chart, XChProject* project, XChPosition* root);
    ~CFormulaRun();
    CFormulaRun(const CFormulaRun&) = delete;
    CFormulaRun& operator=(const CFormulaRun&) = delete;

    XChart* Chart() const { return m_chart; }
    XChProject* Project() const { return m_project; }
    CFormulaTree& Tree() { return m_tree; }
    // Whether the node's position satisfies the criteria; an empty expression takes every one.
    bool Matches(CExpression* criteria, int32_t node);
    // Today's date (without a time) as the application's locale services give it.
    double Today();
    // The chart's level count, asked once.
    int32_t MaxLevel();

private:
    XChart* m_chart;
    XChProject* m_project;
    CFormulaTree m_tree;
    XPtr<ywxutils::CPosCountContext> m_context;
    bool m_todayKnown = false;
    double m_today = 0;
    bool m_maxLevelKnown = false;
    int32_t m_maxLevel = 0;
};

}  // namespace ywx::formulas

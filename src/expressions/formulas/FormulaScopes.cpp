/*
 * Walks the formula tree so that, when a box is visited, the function's accumulator holds the
 * contributions its scope asks for. MakeScopeWalker picks the walker for a scope code; Walk then
 * resets the accumulator, runs the first pass if the scope has one, and visits the nodes below the
 * root. The order in which a walker accumulates, stores, pushes and pops is what defines its
 * scope, so swapping two calls changes the result. The accumulator lives in the function and is
 * shared by the hooks, while depths and group results live in the walker. A co-manager group has
 * to be listed before its co-managers, because sub and brn look up what the group left.
 */
#include "expressions/formulas/FormulaScopes.h"

#include <vector>

#include "definitions/FormulaTags.h"
#include "expressions/formulas/FormulaFunctions.h"

namespace ywx::formulas {

namespace {

// One open subtree of a walk: next is the offset of the child to take next, and saved is what the
// enter hook answered, kept for the leave hook. The bottom frame is the start of the walk and has
// no enter or leave.
struct SFrame {
    int32_t node;
    int32_t next;
    int32_t saved;
};

}  // namespace

CRng::CRng(CFun& function, CFormulaTree& tree, bool postOrder)
    : m_function(function), m_tree(tree), m_postOrder(postOrder)
{
}

void CRng::Walk(int32_t root, bool inclusive, bool twoPasses)
{
    m_inclusive = inclusive;
    Begin();
    // The first pass fills the accumulator, or the level accumulators, that the second pass only
    // loads and stores, so it has to finish before any result is written.
    if (twoPasses) {
        PreWalkChildren(root);
    }
    WalkChildren(root);
}

void CRng::Begin()
{
    m_function.ResetAll();
}

void CRng::VisitNode(int32_t node)
{
    if (IsBoxKind(KindOf(node))) {
        m_function.ResetAll();
        m_function.StoreResultFor(node);
    }
}

void CRng::WalkChildren(int32_t start)
{
    std::vector<SFrame> stack;
    BeginChildren(start);
    stack.push_back({start, 0, 0});
    while (!stack.empty()) {
        // This reference is good only until the push_back below, which may move the frames; the
        // child offset is therefore advanced before the push.
        SFrame& top = stack.back();
        const std::span<const int32_t> children = m_tree.Children(top.node);
        if (static_cast<size_t>(top.next) < children.size()) {
            const int32_t child = children[static_cast<size_t>(top.next++)];
            const int32_t saved = EnterSubtree(child);
            if (!m_postOrder) {
                VisitNode(child);
            }
            // Runs after a pre-order visit, so a walker that resets here does not disturb the
            // value the visit has just stored.
            BeginChildren(child);
            stack.push_back({child, 0, saved});
            continue;
        }
        // Copied because pop_back destroys the frame, while its node and saved value are still
        // needed for the hooks.
        const SFrame done = top;
        stack.pop_back();
        if (stack.empty()) {
            break;  // the start of the walk is not one of its subtrees
        }
        if (m_postOrder) {
            VisitNode(done.node);
        }
        LeaveSubtree(done.node, done.saved);
    }
}

void CRng::PreWalkChildren(int32_t start)
{
    std::vector<SFrame> stack;
    stack.push_back({start, 0, 0});
    while (!stack.empty()) {
        SFrame& top = stack.back();
        const std::span<const int32_t> children = m_tree.Children(top.node);
        if (static_cast<size_t>(top.next) < children.size()) {
            const int32_t child = children[static_cast<size_t>(top.next++)];
            int32_t saved = 0;
            // A refused child is passed over with its whole subtree: it gets no visit, no frame
            // and no leave call.
            if (!PreEnterSubtree(child, saved)) {
                continue;
            }
            PreVisitNode(child);
            stack.push_back({child, 0, saved});
            continue;
        }
        const SFrame done = top;
        stack.pop_back();
        if (stack.empty()) {
            break;
        }
        PreLeaveSubtree(done.node, done.saved);
    }
}

// ---- slf and mgr ----

int32_t CCur::EnterSubtree(int32_t /*node*/)
{
    // Every child subtree starts from what its manager left.
    if (!m_inclusive) {
        m_function.PushAccumulator(false);
    }
    return 0;
}

void CCur::LeaveSubtree(int32_t /*node*/, int32_t /*saved*/)
{
    if (!m_inclusive) {
        m_function.PopAccumulator(true);
    }
}

void CCur::VisitNode(int32_t node)
{
    const int32_t kind = KindOf(node);
    if (m_inclusive) {
        if (IsBoxKind(kind)) {
            // Reset with the node starts from that position's own contribution, so nothing carries
            // over from other boxes and the inclusive walk needs no push or pop.
            m_function.Reset(node);
            m_function.StoreResultFor(node);
        }
        return;
    }
    if (kind == kKindCoManagerGroup) {
        // The shared subordinates report to the co-managers together.
        m_function.ResetAll();
        for (int32_t coManager : m_tree.CoManagersOf(node)) {
            m_function.Accumulate(coManager);
        }
    } else if (IsBoxKind(kind)) {
        // Storing comes first, while the accumulator still holds the manager's contribution; the
        // reset then leaves this box's own contribution for its children. The other order would
        // give each box its own value.
        m_function.StoreResultFor(node);
        m_function.Reset(node);
    }
}

// ---- ami and ame ----

int32_t CMgr::EnterSubtree(int32_t /*node*/)
{
    m_function.PushAccumulator(false);
    return 0;
}

void CMgr::LeaveSubtree(int32_t /*node*/, int32_t /*saved*/)
{
    m_function.PopAccumulator(true);
}

// The accumulator grows along the path from the root and is restored on leaving, so siblings do
// not see each other. For a sum over a chain of 1, 2, 3, ami stores 1, 3, 6, while ame stores the
// reset value, 1, 3.
void CMgr::VisitNode(int32_t node)
{
    const int32_t kind = KindOf(node);
    if (kind == kKindCoManagerGroup) {
        // Boxes below the group inherit the chain so far plus all the co-managers; the group
        // itself stores nothing.
        for (int32_t coManager : m_tree.CoManagersOf(node)) {
            m_function.Accumulate(coManager);
        }
    } else if (IsBoxKind(kind)) {
        if (m_inclusive) {
            m_function.Accumulate(node);
            m_function.StoreResultFor(node);
        } else {
            m_function.StoreResultFor(node);
            m_function.Accumulate(node);
        }
    }
}

// ---- all and top ----

void CTop::PreVisitNode(int32_t node)
{
    const int32_t kind = KindOf(node);
    if (IsBoxKind(kind)) {
        m_function.Accumulate(node);
        ++m_depth;
    } else if (kind == kKindCoManagerGroup) {
        ++m_depth;
    }
}

bool CTop::PreEnterSubtree(int32_t /*node*/, int32_t& saved)
{
    // Not inclusive, the pass stops at the first box or co-manager group on every path.
    if (!m_inclusive && m_depth != 0) {
        return false;
    }
    saved = m_depth;
    return true;
}

void CTop::PreLeaveSubtree(int32_t /*node*/, int32_t saved)
{
    // Going back to the depth before the subtree lets the next sibling be entered. Otherwise the
    // first box found would end the non-inclusive pass for its siblings too. It also leaves the
    // depth at 0 after a complete pass.
    m_depth = saved;
}

void CTop::VisitNode(int32_t node)
{
    if (IsBoxKind(KindOf(node))) {
        // Nothing accumulates in the second pass, so every box stores the same total from the
        // first.
        m_function.StoreResultFor(node);
    }
}

// ---- lvl and sib ----

void CLev::PreVisitNode(int32_t node)
{
    if (!m_inclusive) {
        CTop::PreVisitNode(node);
        return;
    }
    const int32_t kind = KindOf(node);
    if (IsBoxKind(kind)) {
        m_function.AccumulateAtLevel(node, m_depth);
    }
    // Kinds outside this range leave the depth alone, so their children count on the same level as
    // they would without them. VisitNode must use the same range, or it would load another level's
    // accumulator.
    if (kind >= kKindCoManagerGroup && kind <= kKindBox) {
        ++m_depth;
    }
}

int32_t CLev::EnterSubtree(int32_t /*node*/)
{
    m_function.PushAccumulator(false);
    return m_depth;
}

void CLev::LeaveSubtree(int32_t /*node*/, int32_t saved)
{
    m_depth = saved;
    m_function.PopAccumulator(true);
}

void CLev::VisitNode(int32_t node)
{
    const int32_t kind = KindOf(node);
    if (kind < kKindCoManagerGroup || kind > kKindBox) {
        return;
    }
    if (m_inclusive) {
        // Loaded before the depth goes up, because the first pass also accumulated the node at the
        // depth before its own increment.
        m_function.LoadLevelAccumulator(m_depth);
        ++m_depth;
    }
    if (kind != kKindCoManagerGroup) {
        m_function.StoreResultFor(node);
    }
    if (!m_inclusive) {
        // The children store what the node's children give together.
        m_function.ResetAll();
        PreWalkChildren(node);
    }
}

// ---- sui and sub ----

void CSub::BeginChildren(int32_t /*node*/)
{
    // Also clears the accumulator between siblings, since this runs after each visit; VisitNode
    // relies on starting its own count from the reset value.
    m_function.ResetAll();
}

void CSub::VisitNode(int32_t node)
{
    const int32_t kind = KindOf(node);
    if (kind < kKindCoManagerGroup || kind > kKindBox) {
        return;
    }
    if (kind == kKindCoManager) {
        // A co-manager's subordinates are the ones it shares.
        const int32_t parent = m_tree.Node(node).parent;
        const int32_t group = parent == kNoNode ? kNoNode : m_tree.Node(parent).coManagerGroup;
        auto it = m_groups.find(group);
        if (it != m_groups.end()) {
            m_function.SetAccumulator(it->second);
        } else {
            m_function.ResetAll();
        }
    } else {
        const bool inclusive = m_inclusive;
        // PreEnterSubtree stops at the first box or group on a path only when the walk is not
        // inclusive. Without this switch sui would collect the whole branch instead of the direct
        // subordinates.
        m_inclusive = false;
        PreWalkChildren(node);
        m_inclusive = inclusive;
    }
    if (kind == kKindCoManagerGroup) {
        m_groups[node] = m_function.Accumulator();
        return;
    }
    // The box is added after its subordinates are collected, and only here, so a group's saved
    // value never contains a co-manager.
    if (m_inclusive) {
        m_function.Accumulate(node);
    }
    m_function.StoreResultFor(node);
}

// ---- brn and bre ----

int32_t CBrn::EnterSubtree(int32_t /*node*/)
{
    // Each child's branch is gathered from a fresh accumulator, so its stored result does not
    // contain the branches of earlier siblings.
    m_function.PushAccumulator(true);
    return 0;
}

void CBrn::LeaveSubtree(int32_t /*node*/, int32_t /*saved*/)
{
    // The child's branch joins what the earlier children gave.
    m_function.PopAccumulator(false);
}

void CBrn::VisitNode(int32_t node)
{
    const int32_t kind = KindOf(node);
    if (kind == kKindCoManagerGroup) {
        // Saved for the co-managers, and also left in the accumulator, so that the shared branch
        // joins the owner's branch once through the group.
        m_saved[node] = m_function.Accumulator();
        return;
    }
    if (kind == kKindCoManager) {
        const int32_t parent = m_tree.Node(node).parent;
        const int32_t group = parent == kNoNode ? kNoNode : m_tree.Node(parent).coManagerGroup;
        auto it = m_saved.find(group);
        if (it != m_saved.end()) {
            m_function.SetAccumulator(it->second);
        } else {
            m_function.ResetAll();
        }
        if (m_inclusive) {
            m_function.Accumulate(node);
        }
        m_function.StoreResultFor(node);
        // A co-manager adds only itself to its parent's branch.
        m_function.Reset(node);
        return;
    }
    if (kind == kKindAssistant || kind == kKindBox) {
        if (m_inclusive) {
            m_function.Accumulate(node);
            m_function.StoreResultFor(node);
        } else {
            m_function.StoreResultFor(node);
            m_function.Accumulate(node);
        }
    }
}

SScopeWalk MakeScopeWalker(int32_t scope, CFun& function, CFormulaTree& tree)
{
    SScopeWalk walk;
    switch (scope) {
        case kScopeSlf:
        case kScopeMgr:
            walk.walker = std::make_unique<CCur>(function, tree);
            walk.inclusive = scope == kScopeSlf;
            break;
        case kScopeAmi:
        case kScopeAme:
            walk.walker = std::make_unique<CMgr>(function, tree);
            walk.inclusive = scope == kScopeAmi;
            break;
        case kScopeSui:
        case kScopeSub:
            // Not marked as two-pass although it uses the pre-pass hooks: CSub starts a pre-walk
            // of its own from each visited node.
            walk.walker = std::make_unique<CSub>(function, tree);
            walk.inclusive = scope == kScopeSui;
            break;
        case kScopeBrn:
        case kScopeBre:
            walk.walker = std::make_unique<CBrn>(function, tree);
            walk.inclusive = scope == kScopeBrn;
            break;
        case kScopeSib:
        case kScopeLvl:
            walk.walker = std::make_unique<CLev>(function, tree);
            walk.inclusive = scope == kScopeLvl;
            walk.twoPasses = true;
            break;
        case kScopeTop:
        case kScopeAll:
            walk.walker = std::make_unique<CTop>(function, tree);
            walk.inclusive = scope == kScopeAll;
            walk.twoPasses = true;
            break;
        default:
            walk.walker = std::make_unique<CRng>(function, tree);
            break;
    }
    return walk;
}

}  // namespace ywx::formulas

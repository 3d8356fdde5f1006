#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/XVariant.h"
#include "expressions/formulas/FormulaTree.h"

namespace ywx::formulas {

class CFun;

// A scope walker: decides which positions a function aggregates for which position, by the
// order in which it visits the chart and saves and restores the accumulator. The walks keep
// stacks of their own, so that a chain of any depth walks in constant call depth.
//
// A walk visits every child subtree of a position in list order; a subtree is entered, its
// node visited (before its children, or after them in post-order), its children walked, and
// left. The first pass of the two-pass scopes (PreWalkChildren) walks the same way with the
// pre-pass hooks and may leave a subtree out.
class CRng {
public:
    CRng(CFun& function, CFormulaTree& tree, bool postOrder = false);
    virtual ~CRng() = default;
    CRng(const CRng&) = delete;
    CRng& operator=(const CRng&) = delete;

    // The root itself is never visited.
    void Walk(int32_t root, bool inclusive, bool twoPasses);

protected:
    virtual void VisitNode(int32_t node);
    // At the start of walking a node's children.
    virtual void BeginChildren(int32_t /*node*/) {}
    // Around a child subtree; what Enter answers is handed to Leave.
    virtual int32_t EnterSubtree(int32_t /*node*/) { return 0; }
    virtual void LeaveSubtree(int32_t /*node*/, int32_t /*saved*/) {}
    virtual void PreVisitNode(int32_t /*node*/) {}
    // Whether the pre-pass enters the subtree; saved is handed to PreLeave.
    virtual bool PreEnterSubtree(int32_t /*node*/, int32_t& /*saved*/) { return true; }
    virtual void PreLeaveSubtree(int32_t /*node*/, int32_t /*saved*/) {}
    virtual void Begin();

    void WalkChildren(int32_t node);
    void PreWalkChildren(int32_t node);
    int32_t KindOf(int32_t node) const { return m_tree.Node(node).kind; }

    CFun& m_function;
    CFormulaTree& m_tree;
    bool m_postOrder;
    bool m_inclusive = false;
};

// slf (inclusive) and mgr.
class CCur : public CRng {
public:
    using CRng::CRng;

protected:
    void VisitNode(int32_t node) override;
    int32_t EnterSubtree(int32_t node) override;
    void LeaveSubtree(int32_t node, int32_t saved) override;
};

// ami (inclusive) and ame.
class CMgr : public CRng {
public:
    using CRng::CRng;

protected:
    void VisitNode(int32_t node) override;
    int32_t EnterSubtree(int32_t node) override;
    void LeaveSubtree(int32_t node, int32_t saved) override;
};

// all (inclusive) and top; two passes.
class CTop : public CRng {
public:
    using CRng::CRng;

protected:
    void VisitNode(int32_t node) override;
    void PreVisitNode(int32_t node) override;
    bool PreEnterSubtree(int32_t node, int32_t& saved) override;
    void PreLeaveSubtree(int32_t node, int32_t saved) override;

    int32_t m_depth = 0;
};

// lvl (inclusive) and sib; two passes.
class CLev : public CTop {
public:
    using CTop::CTop;

protected:
    void VisitNode(int32_t node) override;
    void PreVisitNode(int32_t node) override;
    int32_t EnterSubtree(int32_t node) override;
    void LeaveSubtree(int32_t node, int32_t saved) override;
};

// sui (inclusive) and sub.
class CSub : public CTop {
public:
    using CTop::CTop;

protected:
    void VisitNode(int32_t node) override;
    void BeginChildren(int32_t node) override;

private:
    // What each co-manager group's shared subordinates gave.
    std::unordered_map<int32_t, XVariant> m_groups;
};

// brn (inclusive) and bre; post-order.
class CBrn : public CRng {
public:
    CBrn(CFun& function, CFormulaTree& tree) : CRng(function, tree, true) {}

protected:
    void VisitNode(int32_t node) override;
    int32_t EnterSubtree(int32_t node) override;
    void LeaveSubtree(int32_t node, int32_t saved) override;

private:
    // The branch below each co-manager group, for its co-managers. Kept per group: a
    // co-manager's own branch may hold a group of its own, walked before the co-manager.
    std::unordered_map<int32_t, XVariant> m_saved;
};

// The walker of a scope code and whether it walks inclusive and in two passes; the plain
// walker (every position gets the reset value) for an unknown code.
struct SScopeWalk {
    std::unique_ptr<CRng> walker;
    bool inclusive = false;
    bool twoPasses = false;
};
SScopeWalk MakeScopeWalker(int32_t scope, CFun& function, CFormulaTree& tree);

}  // namespace ywx::formulas

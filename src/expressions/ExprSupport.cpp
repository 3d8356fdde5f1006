/*
 * Keeps two states per thread for walks over trees: the depth that CDepthScope raises and lowers
 * around a recursive step, and the queue with which ReleaseNodeLater turns nested destruction into
 * a loop.
 */
#include "expressions/ExprSupport.h"

#include <vector>

namespace expression {

namespace {
thread_local int t_depth = 0;

struct CReleaseQueue {
    std::vector<IExprNode*> pending;
    bool draining = false;
};
thread_local CReleaseQueue t_releases;
}  // namespace

CDepthScope::CDepthScope() : m_exceeded(++t_depth > kMaxNodeDepth) {}

CDepthScope::~CDepthScope()
{
    --t_depth;
}

void CDepthScope::ThrowIfExceeded() const
{
    if (m_exceeded) {
        throw CExprGeneralError();
    }
}

void ReleaseNodeLater(XExprPtr& node)
{
    IExprNode* raw = node.Detach();
    if (!raw) {
        return;
    }
    CReleaseQueue& queue = t_releases;
    queue.pending.push_back(raw);
    if (queue.draining) {
        return;  // the release loop below, further up the stack, takes it
    }
    queue.draining = true;
    while (!queue.pending.empty()) {
        // Taken off before Release, because the destructor may call back and push operands onto
        // this vector.
        IExprNode* next = queue.pending.back();
        queue.pending.pop_back();
        static_cast<ywx::XObj*>(next)->Release();
    }
    queue.draining = false;
}

}  // namespace expression

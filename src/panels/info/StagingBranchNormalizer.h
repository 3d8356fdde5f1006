#pragma once

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ywx::Utils {

// Reduces a selection of tree members to its topmost members: a member found below another
// member of the selection (in the tree walked from the start) leaves the selection; the others
// keep their order. Members the walk does not reach stay.
//
// Membership is a hash set and removals are only marked during the walks: the caller's array
// is compacted once, when the normalizer is done (Apply or the destructor), so that normalizing
// from every member of a long list stays linear. A member reached twice (a damaged tree that
// loops, or a subtree walked from an earlier start) is not walked again.
template <class T>
class BranchNormalizer {
public:
    explicit BranchNormalizer(std::vector<T*>* set) : m_set(set)
    {
        if (m_set) {
            m_members.insert(m_set->begin(), m_set->end());
        }
    }
    BranchNormalizer(const BranchNormalizer&) = delete;
    BranchNormalizer& operator=(const BranchNormalizer&) = delete;
    virtual ~BranchNormalizer() { Apply(); }

    // Walks from the start (the normalizer's own start when none is given) and marks every
    // member found below another member.
    void Normalize(T* start = nullptr)
    {
        if (!start) {
            start = GetStart();
        }
        if (!start || !m_set) {
            return;
        }
        // Each frame: the member and whether a member of the selection lies above it.
        std::vector<std::pair<T*, bool>> stack{{start, false}};
        std::vector<T*> children;
        while (!stack.empty()) {
            auto [member, under] = stack.back();
            stack.pop_back();
            const bool inSet = m_members.count(member) != 0;
            if (inSet && under) {
                m_members.erase(member);
                m_removed = true;
            }
            if (!m_walked.insert(member).second) {
                // Walked before: every member below it was dealt with then.
                continue;
            }
            const bool childUnder = under || inSet;
            children.clear();
            GetChildren(member, children);
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (*it) {
                    stack.emplace_back(*it, childUnder);
                }
            }
        }
    }

    // Whether the member is still part of the selection.
    bool Contains(T* member) const { return m_members.count(member) != 0; }

    // Normalizes from every member still in the selection, in order, then applies.
    void NormalizeEach()
    {
        if (!m_set) {
            return;
        }
        const std::vector<T*> copy = *m_set;
        for (T* member : copy) {
            if (Contains(member)) {
                Normalize(member);
            }
        }
        Apply();
    }

    // Takes the marked members out of the caller's array, keeping the order of the others.
    void Apply()
    {
        if (!m_set || !m_removed) {
            return;
        }
        m_set->erase(std::remove_if(m_set->begin(), m_set->end(),
                                    [this](T* member) { return !Contains(member); }),
                     m_set->end());
        m_removed = false;
    }

protected:
    virtual T* GetStart() = 0;
    virtual void GetChildren(T* member, std::vector<T*>& out) = 0;

    std::vector<T*>* m_set;

private:
    std::unordered_set<T*> m_members;
    std::unordered_set<T*> m_walked;
    bool m_removed = false;
};

}  // namespace ywx::Utils

/*
 * Builds an in-memory chart model that carries only the shape of a tree, with no styles of its
 * own. The model owns the root and each position owns its children, so the whole tree lives as
 * long as the model's root is held.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"

namespace qvbench {

// A position of a generated tree: it answers its children and nothing else.
class CBenchTreePosition final : public ywx::CObj, public ywx::XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(ywx::XPtr<ywx::XIterator>& out) override
    {
        // A new list is filled on each call, so two walks over the same children do not share a
        // place.
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const auto& child : m_children) {
            list->Add(static_cast<ywx::XChPosition*>(child.Get()));
        }
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>::Cast(list.Root());
    }
    std::vector<ywx::XPtr<CBenchTreePosition>> m_children;
};

class CBenchTreeModel final : public ywx::CObj, public ywx::XChart {
public:
    ywx::XChPosition* GetRootPosition() override { return m_root.Get(); }
    ywx::XPtr<CBenchTreePosition> m_root;
};

// A tree of n positions, eight children to a box, breadth first.
inline ywx::XPtr<CBenchTreeModel> MakeTreeModel(int64_t n)
{
    constexpr size_t kFanOut = 8;
    ywx::XPtr<CBenchTreeModel> model(new CBenchTreeModel);
    model->m_root = ywx::XPtr<CBenchTreePosition>(new CBenchTreePosition);
    std::vector<CBenchTreePosition*> all{model->m_root.Get()};
    // The vector doubles as the queue: parent moves along it while children are appended. For n =
    // 20 the root takes 8, its first child 8 and its second 3.
    for (size_t parent = 0; static_cast<int64_t>(all.size()) < n; ++parent) {
        for (size_t k = 0; k < kFanOut && static_cast<int64_t>(all.size()) < n; ++k) {
            all[parent]->m_children.emplace_back(new CBenchTreePosition);
            all.push_back(all[parent]->m_children.back().Get());
        }
    }
    return model;
}

}  // namespace qvbench

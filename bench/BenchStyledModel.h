/*
 * Builds an in-memory chart model whose boxes all give the same style and shadow, so a benchmark
 * can vary the box count without varying the look. The model holds the root, and each position
 * holds its children and hands them out through an iterator.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "../tests/ListIterators.h"
#include "BenchBoxLook.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"

namespace qvbench {

using ywx::CObj;
using ywx::XChart;
using ywx::XChPosition;
using ywx::XIterator;
using ywx::XPtr;

// Every box looks the same: a filled, framed rectangle with a drop shadow.
class CStyledPosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    bool GetBoxStyle(ywx::CBoxStyle& out, bool) override
    {
        FillBoxStyle(out);
        return true;
    }
    bool GetBoxShadow(ywx::CShadowStyle& out, bool) override
    {
        FillBoxShadow(out);
        return true;
    }
    std::vector<XPtr<CStyledPosition>> m_children;
};

class CStyledModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CStyledPosition> m_root;
};

// A tree of n positions, eight children to a box, breadth first.
inline XPtr<CStyledModel> MakeStyledModel(int64_t n)
{
    constexpr size_t kFanOut = 8;
    XPtr<CStyledModel> model(new CStyledModel);
    model->m_root = XPtr<CStyledPosition>(new CStyledPosition);
    std::vector<CStyledPosition*> all{model->m_root.Get()};
    for (size_t parent = 0; static_cast<int64_t>(all.size()) < n; ++parent) {
        // The size is tested here too, so the last parent may get fewer than eight children. For n
        // = 10 the root takes 8, making 9, and its first child takes 1. With n of 1 or less the
        // root stands alone.
        for (size_t k = 0; k < kFanOut && static_cast<int64_t>(all.size()) < n; ++k) {
            all[parent]->m_children.emplace_back(new CStyledPosition);
            all.push_back(all[parent]->m_children.back().Get());
        }
    }
    return model;
}

}  // namespace qvbench

#pragma once

#include <memory>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/ILayoutManager.h"
#include "core/XIterator.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"

namespace qvtest {

// Copies the fields a record's mask asks for (all of them for mask 0); false when none is set.
template <class T>
bool AnswerStyle(const T& stored, T& out)
{
    const uint32_t wanted = out.mask ? out.mask : T::kAllFieldsMask;
    out.CopyFrom(stored);
    out.mask = stored.mask & wanted;
    return out.mask != 0;
}

// A position as the box tree reads it: link kind, state word, children and style records.
class CTreePosition final : public ywx::CObj, public ywx::XChPosition {
public:
    explicit CTreePosition(int32_t linkKind = ywx::kLinkSubordinate, uint32_t stateWord = 0)
        : kind(linkKind), state(stateWord)
    {
    }
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }

    int32_t GetLinkKind() override { return kind; }
    uint32_t GetState(bool) override { return state; }
    void GetChildren(ywx::XPtr<ywx::XIterator>& out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const ywx::XPtr<CTreePosition>& child : children) {
            list->Add(static_cast<ywx::XChPosition*>(child.Get()));
        }
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>::Cast(list.Root());
    }
    bool GetBoxStyle(ywx::CBoxStyle& out, bool) override { return AnswerStyle(boxStyle, out); }
    bool GetBoxShadow(ywx::CShadowStyle& out, bool) override { return AnswerStyle(shadow, out); }
    bool GetPositionLayout(ywx::CPosLayout& out, bool) override
    {
        return AnswerStyle(posLayout, out);
    }
    bool GetBranchStyle(ywx::CBranchLayout& out, bool) override { return AnswerStyle(branch, out); }
    bool GetL6PositionStyle(ywx::CL6PosStyle& out, bool) override { return AnswerStyle(l6, out); }
    bool GetLinkedPosition(int32_t, ywx::XPtr<ywx::XObj>& out) override
    {
        out = linked;
        return !linked.IsNull();
    }

    CTreePosition* Add(int32_t linkKind = ywx::kLinkSubordinate, uint32_t stateWord = 0)
    {
        children.emplace_back(new CTreePosition(linkKind, stateWord));
        return children.back().Get();
    }

    int32_t kind;
    uint32_t state;
    std::vector<ywx::XPtr<CTreePosition>> children;
    ywx::CBoxStyle boxStyle{0};
    ywx::CShadowStyle shadow{0};
    ywx::CPosLayout posLayout{0};
    ywx::CBranchLayout branch{0};
    ywx::CL6PosStyle l6{0};
    ywx::XPtr<ywx::XObj> linked;
};

// Builds the boxes of a position tree as the chart's rebuild does: a group box for a group
// position, else a box one level below its parent box. Recursion is fine for test trees.
inline ywx::CQVGroupBox* BuildBoxTree(ywx::CQVChart* chart, CTreePosition* position,
                                      ywx::CQVGroupBox* parent = nullptr, int level = 0)
{
    ywx::CQVGroupBox* made = nullptr;
    if (position->kind == ywx::kLinkUnnumbered || position->kind == ywx::kLinkGroup) {
        made = new ywx::CQVGroupBox(chart, parent, position);
    } else {
        made = new ywx::CQVBox(chart, parent, position, level + 1);
        level += 1;
    }
    for (const ywx::XPtr<CTreePosition>& child : position->children) {
        BuildBoxTree(chart, child.Get(), made, level);
    }
    return made;
}

// An arrangement with no elements: only its strips and layout object.
class CFakeLayoutManager final : public ywx::ILayoutManager {
public:
    int GetElementCount() const override { return 0; }
    ywx::CQVBoxElement* GetElement(int) const override { return nullptr; }
    void GetElementOrigin(ywx::CDPoint& out, const ywx::CQVBoxElement*, const ywx::CDPoint& origin,
                          const ywx::CDPoint& offset, const ywx::CDSize&) const override
    {
        out = origin.Add(offset.x, offset.y);
    }
    double GetStripTotal(bool strip1) const override { return strip1 ? strip1Total : strip0Total; }
    ywx::XObj* GetLayoutObject() const override { return nullptr; }

    double strip1Total = 0;
    double strip0Total = 0;
};

}  // namespace qvtest

/*
 * Supplies the chart, position tree, stored values and line labels that outline and decoration
 * code query. A test grows the tree from a root with Add, which sets ids and parent links, and
 * then fills style records, values and ring links directly. Style queries on a position go through
 * AnswerStyle, so they fail until the matching record has a mask. Children are held by counted
 * pointers, while parent and ring links are plain pointers.
 */
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "BoxTreeFakes.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVLineLabel.h"
#include "styles/CChartStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CTextStyle.h"
#include "undo/CDataHolded.h"

namespace qvtest {

// A model chart that answers a chart style held in the test.
class COutlineChart final : public ywx::CObj, public ywx::XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetChartStyle(ywx::CChartStyle& record) override
    {
        // The caller's mask is read before the copy and then combined with the one held: wanting
        // 0x6 when 0x3 is held gives 0x2. The result is true even if no field is left.
        const uint32_t wanted = record.mask;
        record.CopyFrom(style);
        record.mask = wanted & style.mask;
        return true;
    }
    bool GetTextStyle(ywx::CTextStyle& record) override
    {
        // This answer ignores which fields the caller asked for: it is the whole record, or false
        // with a cleared mask.
        if (text.mask == 0) {
            record.mask = 0;
            return false;
        }
        record = text;
        return true;
    }

    ywx::CChartStyle style{0};
    // The chart's text style; none while its mask is empty.
    ywx::CTextStyle text{0};
};

// A stored object that shows a text and has an id (a field value, or a field reference).
class CTextValue final : public ywx::CDataHolded {
public:
    explicit CTextValue(QString text, int32_t id = 1)
        : CDataHolded(nullptr, id), m_text(std::move(text))
    {
    }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_text; }
    bool GetName(ywx::XVariant& out) override
    {
        out.SetString(m_text);
        return true;
    }

private:
    QString m_text;
};

// A position with the spacing, ring and structure queries the outline and the decorations ask.
class COutlinePosition final : public ywx::CObj, public ywx::XChPosition {
public:
    explicit COutlinePosition(int32_t linkKind = ywx::kLinkSubordinate, uint32_t stateWord = 0,
                              int32_t positionId = 1)
        : kind(linkKind), state(stateWord), id(positionId)
    {
    }
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }

    int32_t GetId() override { return id; }
    int32_t GetLinkKind() override { return kind; }
    uint32_t GetState(bool) override { return state; }
    void GetChildren(ywx::XPtr<ywx::XIterator>& out) override
    {
        // A new list is built per call, so children added later do not appear in an iterator
        // already handed out.
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const ywx::XPtr<COutlinePosition>& child : children) {
            list->Add(static_cast<ywx::XChPosition*>(child.Get()));
        }
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>::Cast(list.Root());
    }
    int32_t GetChildCount(int32_t& members) override
    {
        // Nothing is counted as a member; all children are in the return value.
        members = 0;
        return static_cast<int32_t>(children.size());
    }
    int32_t GetParent(ywx::XPtr<ywx::XChPosition>* out) override
    {
        // Callers may pass null to learn just whether there is a parent. For a root the pointer is
        // set to an empty one and the result is -1.
        if (out) {
            *out = ywx::XPtr<ywx::XChPosition>(parent);
        }
        return parent ? 0 : -1;
    }
    bool GetBranchSpacing(ywx::CSpacingStyle& out, bool) override
    {
        // AnswerStyle reads a mask of 0 as a request for all fields, and gives false when none of
        // the wanted fields is stored.
        return AnswerStyle(spacing, out);
    }
    bool GetPositionLayout(ywx::CPosLayout& out, bool) override
    {
        return AnswerStyle(posLayout, out);
    }
    bool GetBranchStyle(ywx::CBranchLayout& out, bool) override { return AnswerStyle(branch, out); }
    bool GetBoxStyle(ywx::CBoxStyle& out, bool) override { return AnswerStyle(boxStyle, out); }
    bool GetL6PositionStyle(ywx::CL6PosStyle& out, bool) override { return AnswerStyle(l6, out); }
    // Either pointer may be null. The twin is cleared in both cases, and the result depends on
    // ringNext alone.
    bool GetRingNext(ywx::XPtr<ywx::XChPosition>* next, ywx::XPtr<ywx::XChPosition>* twin) override
    {
        if (next) {
            *next = ywx::XPtr<ywx::XChPosition>(ringNext);
        }
        if (twin) {
            twin->ResetObjectPtr();
        }
        return ringNext != nullptr;
    }

    bool FindValue(int32_t fieldId, ywx::XPtr<ywx::XObj>& out) override
    {
        const auto it = values.find(fieldId);
        if (it == values.end()) {
            // Cleared on a miss, so a caller reusing its pointer does not see the value of an
            // earlier lookup.
            out.ResetObjectPtr();
            return false;
        }
        // Makes a new object per lookup, so asking twice for one field gives two objects. Both
        // have the default id 1, not the field id.
        out = ywx::XPtr<ywx::XObj>(static_cast<ywx::XObj*>(new CTextValue(it->second)));
        return true;
    }

    COutlinePosition* Add(int32_t linkKind = ywx::kLinkSubordinate, uint32_t stateWord = 0)
    {
        // The id is ten times the parent's id plus the child's index: under root 1 come 10 and 11,
        // and under 10 comes 100. From a root id of 1, ids stay distinct while no position has
        // more than ten children.
        children.emplace_back(new COutlinePosition(
            linkKind, stateWord, id * 10 + static_cast<int32_t>(children.size())));
        children.back()->parent = this;
        // The returned pointer is borrowed; the children vector keeps the position alive.
        return children.back().Get();
    }

    int32_t kind;
    uint32_t state;
    int32_t id;
    // A plain pointer, because a counted one would form a cycle with children and neither side
    // would be freed.
    COutlinePosition* parent = nullptr;
    COutlinePosition* ringNext = nullptr;  // not owned
    std::vector<ywx::XPtr<COutlinePosition>> children;
    std::map<int32_t, QString> values;
    ywx::CSpacingStyle spacing{0};
    ywx::CPosLayout posLayout{0};
    ywx::CBranchLayout branch{0};
    ywx::CBoxStyle boxStyle{0};
    ywx::CL6PosStyle l6{0};
};

// A line label that belongs to a position, of a given size.
class CFakeLineLabel final : public ywx::CQVLineLabel {
public:
    // The rectangle starts at the origin, so a 3 by 1 label answers (0, 0, 3, 1). The position is
    // not owned and must outlive the label.
    CFakeLineLabel(ywx::XObj* position, double width, double height)
        : CQVLineLabel(nullptr), m_position(position), m_rect(0, 0, width, height)
    {
    }
    ywx::XObj* GetAnchorObject() const override { return m_position; }
    ywx::CDRect& GetRect(ywx::CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }

private:
    ywx::XObj* m_position;
    ywx::CDRect m_rect;
};

}  // namespace qvtest

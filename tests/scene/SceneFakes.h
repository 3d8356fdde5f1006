#pragma once

#include <vector>

#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVElement.h"
#include "styles/CChartStyle.h"

namespace scenetest {

using namespace ywx;

// A position of a chart with the kind, children and further records a test gives it.
class CScenePosition final : public CObj, public XChPosition {
public:
    explicit CScenePosition(int32_t kind = 2, CScenePosition* parent = nullptr)
        : m_kind(kind), m_parent(parent)
    {
    }

    int32_t GetKind() override { return m_kind; }
    int32_t GetKindCode() override { return m_kind; }
    int32_t GetLinkKind() override { return m_kind; }
    XChPosition* GetParentPosition() override { return m_parent; }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    void GetChildren(XPtr<XIterator>& out) override { out = List(m_children); }
    void GetRecords(XPtr<XIterator>& out) override { out = List(m_records); }
    // The assistants group stays out of the child listing, as a model position keeps it.
    bool GetAssistantGroup(XPtr<XChPosition>* out) override
    {
        if (out) {
            *out = XPtr<XChPosition>(m_assistants.Get());
        }
        return m_assistants.Get() != nullptr;
    }

    // A child at the end, or before the given index.
    CScenePosition* Add(int32_t kind = 2, int at = -1)
    {
        XPtr<CScenePosition> child(new CScenePosition(kind, this));
        if (at < 0) {
            m_children.push_back(child);
        } else {
            m_children.insert(m_children.begin() + at, child);
        }
        return child.Get();
    }
    void RemoveChild(CScenePosition* child)
    {
        std::erase_if(m_children, [child](const auto& c) { return c.Get() == child; });
    }
    CScenePosition* AddAssistantGroup()
    {
        m_assistants = XPtr<CScenePosition>(new CScenePosition(6, this));
        return m_assistants.Get();
    }
    CScenePosition* AddRecord()
    {
        m_records.emplace_back(new CScenePosition(2, nullptr));
        return m_records.back().Get();
    }

    int32_t m_kind;
    uint32_t m_state = 0;
    CScenePosition* m_parent;
    std::vector<XPtr<CScenePosition>> m_children;
    std::vector<XPtr<CScenePosition>> m_records;
    XPtr<CScenePosition> m_assistants;

private:
    static XPtr<XIterator> List(const std::vector<XPtr<CScenePosition>>& items)
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& item : items) {
            list->Add(static_cast<XChPosition*>(item.Get()));
        }
        list->Reset();
        return XPtr<XIterator>::Cast(list.Root());
    }
};

// A model chart with a root position, a level count and a spacing preset.
class CSceneChart final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    int32_t GetMaxLevel() override { return m_levels; }
    int64_t GetStorageKey() override { return m_key; }
    bool GetChartStyle(CChartStyle& record) override
    {
        record.boxCode = m_spacingPreset;
        return true;
    }

    XPtr<CScenePosition> m_root;
    int32_t m_levels = 0;
    int64_t m_key = -1;
    int32_t m_spacingPreset = 0;
};

// An element of a kind that shows a model object.
class CSceneElement final : public CQVElement {
public:
    CSceneElement(int kind, XObj* data = nullptr, CDRect rect = {})
        : CQVElement(nullptr), m_kind(kind), m_data(data), m_rect(rect)
    {
    }
    int GetKind() const override { return m_kind; }
    XObj* GetData() const override { return m_data; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    bool GetSelectionMark(SelectionMark& /*mark*/) const override
    {
        ++m_markCalls;
        return false;
    }

    int m_kind;
    XObj* m_data;
    CDRect m_rect;
    mutable int m_markCalls = 0;
};

// A drawing that only answers its type.
class CTypedDrawing final : public CObj, public XChDrawing {
public:
    explicit CTypedDrawing(int32_t type) : m_type(type) {}
    int32_t GetDrawingType() override { return m_type; }

private:
    int32_t m_type;
};

}  // namespace scenetest

/*
 * Supplies the Tree panel's tests with a chart built by hand and with grid, view and frame classes
 * that read from it. A test adds boxes to the chart and fields to the shared settings, then gives
 * the frame a side that names the shown chart and selected box. The frame makes grids over those
 * settings, and the grids take texts straight from the boxes. Calls going outward, such as
 * selections and spreadsheet sends, are recorded for the test to compare. Model objects are
 * reference counted; the side and the frame hold plain pointers that the test must keep alive.
 */
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/CFieldVal.h"
#include "entities/XChScenario.h"
#include "model/PositionCodes.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "panels/tree/CTreeFrame.h"
#include "panels/tree/CTreeView.h"
#include "panels/tree/ITreeViewSide.h"
#include "reports/XChIndexItem.h"
#include "styles/CFieldDefStyle.h"

namespace qvtree {

// A record with the record above it; its depth follows from the chain.
class CTrRecord final : public ywx::CObj, public ywx::XChRecord {
public:
    explicit CTrRecord(CTrRecord* up) : m_up(up) {}
    // Both bases declare reference counting, so the calls are forwarded to the one count in CObj.
    // The other fakes here do the same.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetHierarchy(ywx::XPtr<ywx::XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(ywx::XPtr<ywx::XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    // Answers 1 with the record above, or 0 with an empty pointer at the top of the chain. With A
    // above B above C, a walk from C takes two steps that answer 1 and then gets 0.
    int32_t GetUp(ywx::XPtr<ywx::XChBackBone>& out) override
    {
        out = ywx::XPtr<ywx::XChBackBone>(m_up.Get());
        return m_up ? 1 : 0;
    }
    // References run upward only, so a chain frees itself once its lowest record is released.
    ywx::XPtr<CTrRecord> m_up;
};

// A box of a link kind with assistants, listed children (each with its link kind), field texts
// by field id and a record.
class CTrPosition final : public ywx::CObj, public ywx::XChPosition {
public:
    CTrPosition(int32_t id, int32_t kind) : m_id(id), m_kind(kind) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    int32_t GetKindCode() override { return m_kind; }
    int32_t GetLinkKind() override { return m_kind; }
    // The result counts listed children only; assistants come back through the parameter and are
    // not part of it. Two assistants and three children give 3, with 2 in the parameter.
    int32_t GetChildCount(int32_t& assistants) override
    {
        assistants = static_cast<int32_t>(m_assistants.size());
        return static_cast<int32_t>(m_children.size());
    }
    // Indexes start at 0 and run over the listed children alone. A valid one answers the child's
    // own link kind, any other goes through Fail and answers -1.
    int32_t GetChild(int32_t index, ywx::XPtr<ywx::XChPosition>* out) override
    {
        if (index < 0 || index >= static_cast<int32_t>(m_children.size())) {
            Fail(out);
            return -1;
        }
        CTrPosition* child = m_children[static_cast<size_t>(index)].Get();
        *out = ywx::XPtr<ywx::XChPosition>(child);
        return child->m_kind;
    }
    // Unlike GetChild, this answers the assistant link whatever kind the box was made with.
    int32_t GetAssistant(int32_t index, ywx::XPtr<ywx::XChPosition>* out) override
    {
        if (index < 0 || index >= static_cast<int32_t>(m_assistants.size())) {
            Fail(out);
            return -1;
        }
        *out = ywx::XPtr<ywx::XChPosition>(m_assistants[static_cast<size_t>(index)].Get());
        return ywx::kLinkAssistant;
    }
    // The output pointer must not be null here. It is set in both cases, so a box without a record
    // clears it and answers false.
    bool GetRecord(ywx::XPtr<ywx::XChRecord>* out) override
    {
        *out = ywx::XPtr<ywx::XChRecord>(m_record.Get());
        return m_record != nullptr;
    }
    QString Value(int32_t fieldId) const
    {
        const auto it = m_values.find(fieldId);
        return it == m_values.end() ? QString() : it->second;
    }

    int32_t m_id;
    int32_t m_kind;
    // A box holds references to the boxes below it and none to its parent, so releasing the top
    // releases the tree.
    std::vector<ywx::XPtr<CTrPosition>> m_assistants;
    std::vector<ywx::XPtr<CTrPosition>> m_children;
    std::map<int32_t, QString> m_values;
    ywx::XPtr<CTrRecord> m_record;
};

// A chart of fake positions: it names its top position and keeps every box it made.
class CTrChart final : public ywx::CObj, public ywx::XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    ywx::XChPosition* GetRootPosition() override { return m_top.Get(); }
    // Gives back the former setting so that a caller can restore it. Starting from true, a switch
    // to false and back ends at true with two calls counted, which lets a test see that the
    // setting was changed and restored.
    bool SetSpanSubCharts(bool on) override
    {
        const bool former = m_span;
        m_span = on;
        ++m_spanCalls;
        return former;
    }

    // A box with the name "P<id>" in field 1, made under a parent (none: the top), as an
    // assistant or a listed child.
    CTrPosition* Add(int32_t kind, CTrPosition* parent, bool assistant = false)
    {
        // Ids count up from 1 across the whole chart, so the first box is P1 and the next P2
        // wherever they are placed.
        ywx::XPtr<CTrPosition> position(new CTrPosition(m_nextId++, kind));
        position->m_values[1] = QStringLiteral("P%1").arg(position->m_id);
        if (!parent) {
            // The chart has one top: another call without a parent replaces it and drops the
            // chart's reference to the former one.
            m_top = position;
        } else if (assistant) {
            parent->m_assistants.push_back(position);
        } else {
            parent->m_children.push_back(position);
        }
        // A borrowed pointer; the reference is held by the parent or, for the top, by the chart.
        return position.Get();
    }

    ywx::XPtr<CTrPosition> m_top;
    int32_t m_nextId = 1;
    bool m_span = true;
    int m_spanCalls = 0;
};

class CTrFieldDef final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CTrFieldDef(int32_t id, int32_t baseType, bool link)
        : m_id(id), m_baseType(baseType), m_link(link)
    {
    }
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_baseType); }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // The mask is narrowed, never widened: the link flag is reported as answered only if the
    // caller's mask asked for it.
    bool GetFieldDefStyle(ywx::CFieldDefStyle& style) override
    {
        style.mask &= ywx::CFieldDefStyle::kMaskFlagLink;
        style.flags = m_link ? static_cast<uint32_t>(ywx::CFieldDefStyle::kFlagLink) : 0u;
        return true;
    }
    int32_t m_id;
    int32_t m_baseType;
    bool m_link;
};

class CTrIndexItem final : public ywx::CObj, public ywx::XChIndexItem {
public:
    explicit CTrIndexItem(int32_t id) : m_id(id) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    // No item has a style of its own, and the given record is left untouched.
    bool GetIndexItemStyle(ywx::CIndexItemStyle&) override { return false; }
    int32_t m_id;
};

class CTrIndex final : public ywx::CObj, public ywx::XChIndex {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetItemCount() override { return static_cast<int32_t>(m_items.size()); }
    void GetItems(ywx::XPtr<ywx::XIterator>& out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const auto& item : m_items) {
            // The list is given the item as its index interface pointer, so one exact base address
            // is stored for readers to work from.
            list->Add(static_cast<ywx::XChIndexItem*>(item.Get()));
        }
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>(list.Get());
    }
    std::vector<ywx::XPtr<CTrIndexItem>> m_items;
};

// The tree settings and fields a grid reads, shared by a test's grids.
struct STrSettings {
    ywx::XPtr<CTrIndex> index{new CTrIndex};
    std::map<int32_t, ywx::XPtr<CTrFieldDef>> fields;

    // The index keeps the order of the calls, while the map is sorted by id: adding field 5 and
    // then 2 lists 5 first. Use each id once, since a repeated one replaces the definition but
    // adds a second index item.
    void AddField(int32_t id, int32_t baseType = ywx::kBaseTypeText, bool link = false)
    {
        fields[id] = ywx::XPtr<CTrFieldDef>(new CTrFieldDef(id, baseType, link));
        index->m_items.emplace_back(new CTrIndexItem(id));
    }
};

// A tree grid that reads its settings and values from the fakes.
class CTrGrid final : public ywx::CTreeView {
public:
    CTrGrid(QWidget* parent, std::shared_ptr<STrSettings> settings)
        : CTreeView(nullptr, parent), m_settings(std::move(settings))
    {
    }
    // The index is handed out either way, but the answer is true only while the grid has a chart.
    bool GetTreeSettings(ywx::XPtr<ywx::XChIndex>& out) override
    {
        out = ywx::XPtr<ywx::XChIndex>(m_settings->index.Get());
        return GetChart() != nullptr;
    }

protected:
    // A position that is null or not one of these fakes gives an empty text, the same as a box
    // without that field.
    QString ReadValueText(ywx::XChPosition* position, int32_t fieldId) override
    {
        auto* fake = dynamic_cast<CTrPosition*>(position);
        return fake ? fake->Value(fieldId) : QString();
    }
    bool FindFieldDef(int32_t fieldId, ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        const auto it = m_settings->fields.find(fieldId);
        out = it == m_settings->fields.end() ? ywx::XPtr<ywx::XChFieldDef>()
                                             : ywx::XPtr<ywx::XChFieldDef>(it->second.Get());
        return out != nullptr;
    }

private:
    // Shared ownership keeps the settings alive for every grid and frame that uses them, and a
    // field added later is seen by all.
    std::shared_ptr<STrSettings> m_settings;
};

// The active chart view as a test sets it up; it records the boxes the tree selects in it.
class CTrSide final : public ywx::ITreeViewSide {
public:
    ywx::XChart* ShownChart() override { return m_chart; }
    ywx::XChPosition* SingleSelectedPosition() override { return m_selected; }
    // Hands out the side's own map and not a copy, so what one grid writes there is found again
    // through the same side.
    ywx::ITreeDataHolder::TreeData* ExpansionMap() override { return &m_map; }
    // Each call is appended, repeats and null included, so a test can check both the number and
    // the order of selections.
    void SelectPosition(ywx::XChPosition* position) override { m_selections.push_back(position); }

    ywx::XChart* m_chart = nullptr;
    ywx::XChPosition* m_selected = nullptr;
    ywx::ITreeDataHolder::TreeData m_map;
    std::vector<ywx::XChPosition*> m_selections;
};

// The Tree panel over the fakes: its active view is the test's side (none while null), its
// spreadsheet sends are recorded and its chart's project is the test's object.
class CTrFrame final : public ywx::CTreeFrame {
public:
    explicit CTrFrame(std::shared_ptr<STrSettings> settings)
        : CTreeFrame(nullptr), m_settings(std::move(settings))
    {
    }
    ywx::ITreeViewSide* ActiveViewSide() override { return m_side; }

    // Not owned: the test keeps the side alive while the frame may ask for it, or sets this back
    // to null.
    ywx::ITreeViewSide* m_side = nullptr;
    std::vector<QString> m_sent;
    ywx::XObj* m_project = nullptr;

protected:
    // The grid has the frame as its Qt parent, which deletes it. The settings must already be
    // stored, so this can run only after the base constructor has finished.
    ywx::CTreeView* CreateTreeView() override { return new CTrGrid(this, m_settings); }
    // Reports success after recording, so the frame goes on as if the text had been sent.
    bool SendExportText(const QString& text) override
    {
        m_sent.push_back(text);
        return true;
    }
    // Without a chart there is no project, even when the test has set one.
    ywx::XObj* ProjectOfChart(ywx::XChart* chart) override { return chart ? m_project : nullptr; }

private:
    std::shared_ptr<STrSettings> m_settings;
};

}  // namespace qvtree

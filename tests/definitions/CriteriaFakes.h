/*
 * Models a chart in memory for tests: a tree of boxes carries children, values by field id, a
 * layout and a record, and a chart walks that tree and writes marks back into it. Trees are built
 * with Add; a box owns its children through XPtr, while a child points back with a raw pointer.
 * Marks set through the chart come back as the state of the box. Tests look at public members for
 * the outcome: call counters, marks, and a log of where a pass began and ended.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/XDataUnknown.h"
#include "core/XIterator.h"
#include "entities/XChFieldVal.h"
#include "entities/XChOffice.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/FieldTypeWord.h"
#include "styles/IL6BoxLayout.h"
#include "../styles/FakeBoxLayout.h"

namespace qvtest {

using namespace ywx;

// A box content layout that shows a fixed list of fields.
class CListLayout final : public CObj, public qvtest::CFakeLayoutOps {
public:
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
    bool GetFieldDefinitions(XPtr<XIterator>* out) override
    {
        // Counted before the empty check, so a call that returns false counts as a read too.
        ++m_reads;
        // With no fields the caller gets a null iterator and false, not an iterator over nothing.
        if (m_fields.empty()) {
            out->ResetObjectPtr();
            return false;
        }
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (XObj* field : m_fields) {
            list->Add(field);
        }
        *out = XPtr<XIterator>(list.Get());
        return true;
    }

    // Raw pointers: whoever fills the list must keep the fields alive while the layout is in use.
    std::vector<XObj*> m_fields;
    int m_reads = 0;
};

// A value of a field as a box or person holds it.
class CFakeValue final : public CObj, public XChFieldVal, public XObject {
public:
    CFakeValue(int32_t id, int32_t baseType, const XVariant& value)
        : m_id(id), m_baseType(baseType), m_value(value)
    {
    }
    int32_t GetId() override { return m_id; }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    int32_t GetFieldType() override { return m_baseType; }
    int32_t GetBaseType() override { return m_baseType; }
    // The value kind comes from the variant and the base type from the constructor; nothing here
    // checks that the two agree.
    int32_t GetValueKind() override { return m_value.Kind(); }
    int32_t GetPersonId(XPtr<XChPerson>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    int32_t GetOfficeId(XPtr<XChOffice>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    bool SetValueAtPosition(const XVariant&, bool) override { return false; }
    int64_t GetStorageKey() override { return -1; }
    bool IsDetached() override { return false; }
    XObj* GetFactory() override { return nullptr; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("value name"); }
    bool GetValue(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    void SetStateBits(uint32_t, bool) override {}
    uint32_t GetStateBits() override { return 0; }

private:
    int32_t m_id;
    int32_t m_baseType;
    XVariant m_value;
};

// A record of a chain of records, for the depth of a box.
class CChainRecord final : public CObj, public XChRecord {
public:
    explicit CChainRecord(CChainRecord* up) : m_up(up) {}
    bool GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    // Each record counts its own calls, including the one that finds nothing above. Walking a
    // chain of three to its end leaves m_ups at 1 in all three records, with results 1, 1 and 0.
    int32_t GetUp(XPtr<XChBackBone>& out) override
    {
        ++m_ups;
        out = XPtr<XChBackBone>(m_up.Get());
        return m_up ? 1 : 0;
    }

    // The reference points upward, so holding the lowest record keeps the whole chain alive.
    XPtr<CChainRecord> m_up;
    int m_ups = 0;
};

// A box of a chart with a kind code, children, values, a layout, marks and a record.
class CTreeBox final : public CObj, public XChPosition {
public:
    explicit CTreeBox(int32_t kind, std::string name = {}) : m_kind(kind), m_name(std::move(name))
    {
    }
    int32_t GetKind() override { return m_kind; }
    int32_t GetLinkKind() override { return m_kind; }
    // The result is the kind of the parent, not of this box, and -1 goes with a null parent. The
    // test for 5 looks at this box: a box of kind 5 under one of kind 1 reports -1, while its own
    // child still reports 5.
    int32_t GetParent(XPtr<XChPosition>* out) override
    {
        // A box of kind 5 ends the walk up.
        if (!m_parent || m_kind == 5) {
            out->ResetObjectPtr();
            return -1;
        }
        *out = XPtr<XChPosition>(m_parent);
        return m_parent->m_kind;
    }
    void GetChildren(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CTreeBox>& child : m_children) {
            // The box also derives from CObj; the cast names XChPosition as the base through which
            // it enters the list.
            list->Add(static_cast<XChPosition*>(child.Get()));
        }
        // A box without children still hands out an iterator, unlike CListLayout with no fields.
        out = XPtr<XIterator>(list.Get());
    }
    uint32_t GetState(bool) override { return m_marks; }
    bool FindValue(int32_t fieldId, XPtr<XObj>& out) override
    {
        auto found = m_values.find(fieldId);
        out = found == m_values.end() ? XPtr<XObj>() : found->second;
        return !out.IsNull();
    }
    bool GetL6PositionStyle(CL6PosStyle& style, bool) override
    {
        style.boxLayout = m_layout;
        // The mask is assigned, not or-ed, so the box layout is the one field marked as set, and
        // it is marked even when m_layout is null.
        style.mask = CL6PosStyle::kMaskBoxLayout;
        return true;
    }
    bool GetPositionLayout(CPosLayout& style, bool) override
    {
        style.layoutFlags = m_layoutFlags;
        return true;
    }
    bool GetRecord(XPtr<XChRecord>* out) override
    {
        *out = XPtr<XChRecord>(m_record.Get());
        return !out->IsNull();
    }

    CTreeBox* Add(int32_t kind, std::string name = {})
    {
        XPtr<CTreeBox> child(new CTreeBox(kind, std::move(name)));
        // A raw pointer, because an XPtr here would form a cycle with m_children and neither box
        // would be freed.
        child->m_parent = this;
        m_children.push_back(child);
        return child.Get();
    }
    void SetValue(int32_t fieldId, int32_t baseType, const XVariant& value)
    {
        // A second value for the same field id replaces the first. The cast through XChFieldVal
        // settles which base of CFakeValue is stored as the XObj.
        m_values[fieldId] =
            XPtr<XObj>(static_cast<XChFieldVal*>(new CFakeValue(fieldId, baseType, value)));
    }

    int32_t m_kind;
    std::string m_name;
    CTreeBox* m_parent = nullptr;
    std::vector<XPtr<CTreeBox>> m_children;
    std::map<int32_t, XPtr<XObj>> m_values;
    XPtr<ywxl6::ILSBoxLayout> m_layout;
    XPtr<CChainRecord> m_record;
    uint32_t m_layoutFlags = 0;
    uint32_t m_marks = 0;
};

// A chart over a tree of boxes that keeps the marks the filter gives them.
class CMarkChart final : public CObj, public XChart {
public:
    // Visits a box before its children and siblings in the order they were added: a top with A and
    // B, where A holds A1, gives top, A, A1, B. The children are read after the visitor returns,
    // so boxes it adds below the current one are visited as well. m_top must be set first.
    void WalkPositions(PositionVisitor visitor, void* context, bool, bool) override
    {
        std::vector<CTreeBox*> stack{m_top.Get()};
        while (!stack.empty()) {
            CTreeBox* box = stack.back();
            stack.pop_back();
            visitor(box, context);
            // Pushed in reverse, because the stack hands back the last one first.
            for (auto it = box->m_children.rbegin(); it != box->m_children.rend(); ++it) {
                stack.push_back(it->Get());
            }
        }
    }
    bool BeginRefGroupPass(XPtr<XChPosition>& root) override
    {
        // Logged even when there is no top box and the call returns false. One full pass reads
        // "begin end".
        m_log += "begin ";
        root = XPtr<XChPosition>(m_top.Get());
        return !root.IsNull();
    }
    void SetPositionMarks(XChPosition* position, uint32_t marks) override
    {
        // The cast is unchecked, so positions passed in must be CTreeBox objects. New marks
        // replace the old ones.
        static_cast<CTreeBox*>(position)->m_marks = marks;
    }
    void EndRefGroupPass() override { m_log += "end"; }

    XPtr<CTreeBox> m_top;
    std::string m_log;
};

}  // namespace qvtest

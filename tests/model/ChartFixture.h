#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "entities/EntityFixture.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/ChartPartFakes.h"
#include "model/XChPosition.h"
#include "styles/CDrawingStyle.h"
#include "styles/XPropT.h"

namespace qvtest {

using namespace ywx;

// A child of a chart that only notes the properties set on it by id.
template <class I>
class CChartChildFake : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    int32_t SetPropertyById(int32_t propertyId, const void*, int32_t) override
    {
        m_ids.push_back(propertyId);
        return 0;
    }
    std::vector<int32_t> m_ids;
};

// A box of a chart with the state, kind and children a test gives it.
class CFakePosition final : public CDataHolded, public XChPosition {
public:
    explicit CFakePosition(int32_t id, uint32_t state = 0, int32_t kind = 2,
                           CDataUnknown* owner = nullptr)
        : CDataHolded(owner, id), m_state(state), m_kind(kind)
    {
    }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t) override
    {
        const auto* other = static_cast<const CDataUnknown*>(value);
        // Each link is kept as "property target", so property 7 set to the object with id 12 gives
        // "7 12", and a null value gives "7 0". The value must point at a CDataUnknown, since the
        // cast from void adjusts nothing.
        m_links.push_back(std::to_string(propertyId) + " " +
                          std::to_string(other ? const_cast<CDataUnknown*>(other)->GetId() : 0));
        return 0;
    }
    bool FindValue(int32_t, XPtr<XObj>& out) override
    {
        // The field id is ignored: one stored value answers for every field, and without one the
        // call returns false.
        out = m_value;
        return !out.IsNull();
    }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    int32_t GetTypeCode() override { return kTypePosition; }
    int32_t GetKindCode() override { return m_kind; }
    uint32_t GetState(bool) override { return m_state; }
    void SetStoredStateBits(uint32_t mask, bool on) override
    {
        // With state 5, switching mask 4 off leaves 1, and switching it on again gives 5.
        m_state = on ? (m_state | mask) : (m_state & ~mask);
    }
    void GetChildren(XPtr<XIterator>& out) override
    {
        // A new list is filled on each call, so children added later do not show up in an iterator
        // already handed out.
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CFakePosition>& child : m_children) {
            list->Add(static_cast<XChPosition*>(child.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    int32_t GetChildCount(int32_t& second) override
    {
        // The second count is whatever the test stored, independent of the children; the returned
        // count covers direct children only.
        second = m_secondCount;
        return static_cast<int32_t>(m_children.size());
    }
    CDataUnknown* GetSubChartObject() override
    {
        return m_subChart ? m_subChart->AsDataObject() : nullptr;
    }
    CFakePosition* Add(int32_t id, uint32_t state = 0, int32_t kind = 2)
    {
        // The child gets this position's owner, not the position itself, so the tree exists only
        // in m_children. The returned raw pointer stays valid while this position holds the child.
        m_children.emplace_back(new CFakePosition(id, state, kind, GetOwner()));
        return m_children.back().Get();
    }

    uint32_t m_state;
    int32_t m_kind;
    int32_t m_secondCount = 0;
    // The sub-chart whose root the position is; it keeps the position alive.
    XObj* m_subChart = nullptr;
    std::vector<XPtr<CFakePosition>> m_children;
    // The position's own value of any field, and the links set on it.
    XPtr<XObj> m_value;
    std::vector<std::string> m_links;
};

// A value object that answers a fixed value.
class CFakeValue final : public CChartChildFake<XNoInterface> {
public:
    CFakeValue(const XVariant& value) : CChartChildFake(nullptr, 1, kTypeFieldVal), m_value(value)
    {
    }
    bool GetName(XVariant& out) override
    {
        // The fixed value comes out as the object's name, whatever type the variant holds.
        out = m_value;
        return true;
    }
    XVariant m_value;
};

// Holds a root position and links it back to itself. The spare sub-chart gets no root, even when
// s_nextRoot is set. The static keeps its value after use, so a test that wants another root, or
// none, for the next chart must set it again first.
class CFakeSubChart final : public CChartChildFake<XChSubChart> {
public:
    CFakeSubChart(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CChartChildFake(owner, id, typeCode),
          m_root(id == CChart::kSpareSubChartId ? nullptr : s_nextRoot)
    {
        if (m_root) {
            m_root->m_subChart = static_cast<XChSubChart*>(this);
        }
    }
    ~CFakeSubChart() override
    {
        // The link back is a raw pointer, so it is cleared here for a position that outlives its
        // sub-chart. The member m_root is still alive in the destructor body.
        if (m_root) {
            m_root->m_subChart = nullptr;
        }
    }
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    int32_t GetMaxLevel() override { return 3; }
    void SetStyle(XProperty& property) override { m_styles.push_back(property.GetPropId()); }

    // The root the next sub-chart made gets.
    static inline CFakePosition* s_nextRoot = nullptr;
    XPtr<CFakePosition> m_root;
    std::vector<int> m_styles;
};

// A design list that is its own only item: it records the kinds asked for.
class CFakeDesignItem final : public CObj, public XChDesignList, public XChDesignItem {
public:
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override
    {
        // Every kind is found and leads to this same object, so m_kinds shows which kinds were
        // asked for, in order and with repeats.
        m_kinds.push_back(kind);
        out = XPtr<XChDesignItem>(static_cast<XChDesignItem*>(this));
        return true;
    }
    void Notify(int32_t code, void*) override { m_codes.push_back(code); }
    std::vector<int32_t> m_kinds;
    std::vector<int32_t> m_codes;
};

// Hands out one shared item for all fields. Codes notified for different fields therefore end up
// together in m_item, and only m_itemIds tells which fields were asked for.
class CFakeDesign final : public CChartChildFake<XChBoxDesign> {
public:
    using CChartChildFake::CChartChildFake;
    bool FindDesignList(int32_t fieldId, XPtr<XChDesignList>& out) override
    {
        m_itemIds.push_back(fieldId);
        out = XPtr<XChDesignList>(m_item.Get());
        return true;
    }
    XPtr<CFakeDesignItem> m_item{new CFakeDesignItem};
    std::vector<int32_t> m_itemIds;
};

class CFakeDrawing final : public CChartChildFake<XChDrawing> {
public:
    using CChartChildFake::CChartChildFake;
    int32_t GetDrawingType() override { return m_type; }
    bool IsBoundToBox() override { return m_bound; }
    // The result depends on the kind, for example 103 for kind 3, so a test can recognise it where
    // it is passed on.
    int32_t SetUpForKind(int32_t kind) override { return 100 + kind; }
    void RebindToBox() override { ++m_rebinds; }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(&property);
        if (!style) {
            return false;
        }
        // Only the anchor bit is set in the mask, and the anchor kind follows m_bound at the time
        // of the call. A property of another type is left untouched and answered with false.
        style->mask = CDrawingStyle::kMaskAnchor;
        style->anchorKind = m_bound ? CDrawingStyle::kAnchorPosition : CDrawingStyle::kAnchorNone;
        return true;
    }
    void SetStyle(XProperty& property) override
    {
        if (auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(&property)) {
            // The flag reflects the last drawing style only: it is true when the anchor bit is set
            // and the anchor is not null, and a later style without that bit turns it false again.
            m_anchorSet = (style->mask & CDrawingStyle::kMaskAnchor) != 0 && style->anchor;
        }
    }

    int32_t m_type = 1;
    bool m_bound = false;
    bool m_anchorSet = false;
    int m_rebinds = 0;
};

// Gives a chart a fake sub-chart design.
inline bool MakeFakeSubChartDesign(CDataUnknown* chart, XPtr<CDataUnknown>& out)
{
    // The design is made directly, not through the project's CreateObject, with the chart as owner
    // and the fixed id of a sub-chart design.
    out = XPtr<CDataUnknown>(new CFakeDesign(chart, CChart::kSubChartDesignId, kTypeDesignMap));
    return true;
}

// A project whose charts have fake sub-charts, designs, drawings, lines and restriction sets.
class ChartTest : public EntityTest {
protected:
    // The static outlives a single test, so it is cleared at both ends to keep one test's root out
    // of the next.
    ChartTest() { CFakeSubChart::s_nextRoot = nullptr; }
    ~ChartTest() override
    {
        CFakeSubChart::s_nextRoot = nullptr;
        // This runs before the base fixture is torn down, so the project no longer reports to the
        // recorder while its objects go.
        m_project->SetChangeRecorder(nullptr);
        m_hierarchy = nullptr;
    }

    CChart* MakeChart()
    {
        CSetUpScope setUp(*m_project);
        // The scenario and hierarchy are made on the first call only, and later charts join the
        // same hierarchy. The member is a plain pointer and does not keep the hierarchy alive once
        // the local reference ends.
        if (!m_hierarchy) {
            CScenario* scenario = AddScenario();
            XPtr<XChHierarchy> made;
            scenario->CreateHierarchy(made);
            m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        }
        XPtr<XChart> chart;
        m_hierarchy->CreateChart(chart);
        return dynamic_cast<CChart*>(chart.Get());
    }

    // Records from now on; clears what the chart reported so far.
    void Watch(CChart* chart)
    {
        m_project->SetChangeRecorder(&m_changes);
        m_changes.m_log.clear();
        // Zeroing the chart's flags leaves out what its creation reported, so Reported returns
        // only what came after this call.
        m_project->GetUpdateInfo().SetFlags(chart, 0);
    }
    uint32_t Reported(CChart* chart) { return m_project->GetUpdateInfo().GetFlags(chart); }

    CFakeDrawing* AddDrawing(CChart* chart, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        // The cast succeeds because kTypeDrawing is bound to the fake for as long as the fixture
        // lives; any other object would give null.
        return dynamic_cast<CFakeDrawing*>(
            m_project->CreateObject(chart, kTypeDrawing, id, nullptr));
    }

    CHierarchy* m_hierarchy = nullptr;

private:
    // Members are set up before the constructor body, so the fakes are in place before a test can
    // make a chart. They are put back in reverse order of declaration, the design maker first, and
    // both before the base fixture ends.
    CCreatorBindings m_fakes{
        {kTypeSubChart, &MakeFake<CFakeSubChart, kTypeSubChart>},
        {kTypeBoxDesign, &MakeFake<CFakeDesign, kTypeBoxDesign>},
        {kTypeDrawing, &MakeFake<CFakeDrawing, kTypeDrawing>},
        {kTypeAuxLine, &MakeFake<CChartChildFake<XChAuxLine>, kTypeAuxLine>},
        {kTypeClamping, &MakeFake<CChartChildFake<XChClamping>, kTypeClamping>},
    };
    CSubChartDesignBinding m_designs{&MakeFakeSubChartDesign};
};

}  // namespace qvtest

/*
 * Fixture for tests of real CPosition and CRecord objects under a fake chart. The constructor
 * builds a scenario, a hierarchy, the chart and one root box, in that order, since each is made
 * under the one before. Tests grow the tree with Box and Person, change it with Set and Place, and
 * read it back with ChildIds and Kinds. The fake chart answers the positions' queries from public
 * members that a test fills in, and keeps the properties set on it in m_set.
 */
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "entities/COnnector.h"
#include "entities/CScenario.h"
#include "entities/EntityFixture.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/ChartPartFakes.h"
#include "model/XChart.h"

namespace qvtest {

// A chart that holds one root position and answers the queries positions make.
class CPosFakeChart final : public CFakeEntity<XChart> {
public:
    CPosFakeChart(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CFakeEntity(owner, id, typeCode)
    {
    }
    bool AttachChild(CDataUnknown* child) override
    {
        // Any number of sub-charts is accepted, but only one position: with a root in place a
        // second one is refused, and so is every other type.
        if (child->GetTypeCode() == kTypeSubChart) {
            m_subCharts.emplace_back(child);
            return true;
        }
        if (child->GetTypeCode() != kTypePosition || m_root) {
            return false;
        }
        m_root = XPtr<CDataUnknown>(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override
    {
        if (m_root.Get() == child) {
            m_root.ResetObjectPtr();
        }
    }
    // Like a chart, takes its positions out of the project when it leaves.
    void unComplete() override
    {
        // Each sub-chart is popped before it is removed, so the loop ends whatever the removal
        // calls back. The local reference keeps the object alive until RemoveObject returns.
        while (!m_subCharts.empty() && GetDataFactory()) {
            XPtr<CDataUnknown> subChart = m_subCharts.back();
            m_subCharts.pop_back();
            GetDataFactory()->RemoveObject(subChart.Get());
        }
        if (m_root && GetDataFactory()) {
            // Removal may come back through DetachChild, which empties m_root, so a second
            // reference holds the root during the call.
            XPtr<CDataUnknown> root = m_root;
            GetDataFactory()->RemoveObject(root.Get());
        }
        CFakeEntity::unComplete();
    }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t /*extra*/) override
    {
        int64_t pair = 0;
        if (value) {
            // Eight bytes are read, so a value that is not null must point at that many. Two
            // 32-bit words 3 and 5 are kept as 5 * 2^32 + 3 = 21474836483 on a little-endian
            // machine; null is kept as 0.
            std::memcpy(&pair, value, sizeof(pair));
        }
        m_set.push_back({propertyId, pair});
        return 0;
    }
    XChPosition* GetRootPosition() override { return dynamic_cast<XChPosition*>(m_root.Get()); }
    int32_t GetClamping(XPtr<XChClamping>& out) override
    {
        out = XPtr<XChClamping>::Cast(m_clamping.Get());
        // The result is 0 with a clamping and -1 when the test set none.
        return out ? 0 : -1;
    }
    XChPosition* FindRingSuccessor(XChPosition* position) override
    {
        // A position that the test did not enter in m_ring has no successor.
        auto it = m_ring.find(position);
        return it == m_ring.end() ? nullptr : it->second;
    }
    bool GetLevelDesign(int32_t level, XPtr<XChBoxDesign>& out) override
    {
        // Level -1 gives m_design and any other level, such as 0 or 3, gives m_levelDesign. An
        // unset design makes the call return false.
        out = level == -1 ? m_design : m_levelDesign;
        return !out.IsNull();
    }
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        // The one object that can be found is the design map with id -41, the id
        // CSubChartDesignFake gives itself, and only after a test has stored one. Any other query
        // empties the result and returns false.
        const bool subChartDesign = typeCode == kTypeDesignMap && id == -41 && m_subChartDesign;
        out = subChartDesign ? m_subChartDesign : XPtr<CDataUnknown>();
        return subChartDesign;
    }
    using CDataUnknown::FindObject;
    std::vector<XPtr<CDataUnknown>> m_subCharts;
    XPtr<XChBoxDesign> m_design;
    // The design of every level from 0 up.
    XPtr<XChBoxDesign> m_levelDesign;
    XPtr<CDataUnknown> m_subChartDesign;
    XPtr<XObj> m_clamping;
    std::map<XChPosition*, XChPosition*> m_ring;
    uint32_t GetChartFlags() override { return m_flags; }
    // Both answers come from m_split: modes 0 and 1 count as unsplit, 2 and above as split.
    bool IsUnsplitOrSuspended() override { return m_split < 2; }
    int32_t GetVisibilityMode() override { return m_split; }
    void SetVisibilityMode(int32_t mode) override { m_split = mode; }

    void OnFinalRelease() override
    {
        // The references a test stored are dropped before the base class finishes the release.
        m_clamping.ResetObjectPtr();
        m_design.ResetObjectPtr();
        m_levelDesign.ResetObjectPtr();
        m_subChartDesign.ResetObjectPtr();
        CFakeEntity::OnFinalRelease();
    }
    XPtr<CDataUnknown> m_root;
    uint32_t m_flags = 0;
    int32_t m_split = 0;
    std::vector<std::pair<int32_t, int64_t>> m_set;
};

// A sub-chart design whose one design list (id -1) is itself; what the list holds is up to
// the test's own class.
class CSubChartDesignFake : public CFakeEntity<XChBoxDesign>, public XChDesignList {
public:
    explicit CSubChartDesignFake(CDataUnknown* owner) : CFakeEntity(owner, -41, kTypeDesignMap) {}
    // This one overrider serves calls through each base that declares GetId, so they all get the
    // stored object's id.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int64_t GetStorageKey() override { return CFakeEntity::GetStorageKey(); }
    bool FindDesignList(int32_t id, XPtr<XChDesignList>& out) override
    {
        // Only id -1 leads to a list, which is this object itself; other ids empty the result and
        // return false.
        out = id == -1 ? XPtr<XChDesignList>(this) : XPtr<XChDesignList>();
        return !out.IsNull();
    }
};

// The bindings in m_fakes are set up before the constructor body runs, which is why creating a
// kTypeChart object there yields the fake. Positions and records are not bound here and keep their
// usual creators.
class PositionTest : public EntityTest {
protected:
    PositionTest()
    {
        CSetUpScope setUp(*m_project);
        m_scenario = AddScenario();
        XPtr<XChHierarchy> made;
        m_scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        m_chart = dynamic_cast<CPosFakeChart*>(
            m_project->CreateObject(m_hierarchy, kTypeChart, kChartId, nullptr));
        // Box opens a set-up scope of its own inside the constructor's, so the two scopes nest.
        m_root = Box(m_chart, kNextFreeId);
    }
    CRecord* AddRecord(int32_t id, uint8_t flags = 0)
    {
        CSetUpScope setUp(*m_project);
        auto* record =
            dynamic_cast<CRecord*>(m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr));
        // Flags of 0 set no property at all. Other flags are passed as the address of a single
        // byte.
        if (record && flags) {
            record->SetProperty(kRecordFlags, &flags, 0);
        }
        return record;
    }
    // The chart refuses a second position, so boxes after the root belong under m_root or one of
    // its descendants.
    CPosition* Box(CDataUnknown* owner, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        return dynamic_cast<CPosition*>(m_project->CreateObject(owner, kTypePosition, id, nullptr));
    }
    // A subordinate bound to a new record.
    CPosition* Person(CDataUnknown* owner, int32_t id)
    {
        // The record comes first and shares the box's id, so it already exists when the box is
        // made.
        AddRecord(id);
        return Box(owner, id);
    }
    static std::vector<int32_t> ChildIds(CPosition& position)
    {
        std::vector<int32_t> ids;
        for (CPosition* child : position.Children()) {
            ids.push_back(child->GetId());
        }
        return ids;
    }
    // The order is that of Children(), as in ChildIds, so entry n of both lists describes the same
    // child.
    static std::vector<int32_t> Kinds(CPosition& position)
    {
        std::vector<int32_t> kinds;
        for (CPosition* child : position.Children()) {
            kinds.push_back(child->GetLinkKind());
        }
        return kinds;
    }
    static void Set(CDataUnknown* object, int32_t id, int32_t value)
    {
        object->SetProperty(id, &value, 0);
    }
    static void Place(CPosition* owner, int32_t id, CPosition* child, CPosition* neighbour)
    {
        // The property takes both pointers as one array, the child first, with the type code as
        // the third argument. The array lives only until the call returns.
        CDataUnknown* pair[2] = {child, neighbour};
        owner->SetProperty(id, pair, kTypePosition);
    }

    static constexpr int32_t kChartId = 500;
    CScenario* m_scenario = nullptr;
    CHierarchy* m_hierarchy = nullptr;
    CPosFakeChart* m_chart = nullptr;
    CPosition* m_root = nullptr;

private:
    // The chart and the field format are replaced by fakes, while connectors are made by the real
    // class's creator. The former creators return when the fixture ends, before the base fixture
    // does.
    CCreatorBindings m_fakes{{kTypeChart, &MakeFake<CPosFakeChart, kTypeChart>},
                             {kTypeConnector, &COnnector::Creator},
                             {kTypeFieldFmt, &MakeFake<CPosFakeFieldFmt, kTypeFieldFmt>}};
};

}  // namespace qvtest

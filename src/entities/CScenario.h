#pragma once

#include "core/DenseIdMap.h"
#include "definitions/CDataTNamed.h"
#include "entities/XChScenario.h"
#include "model/ObjectMap.h"

namespace nsField {
class Score;
}

namespace ywx {

class CChartCache;
class CHierarchy;
class CPerson;

// The value of structure codes -36 and -20 for a chart of the scenario: the chart moves before
// next (to the end when next is null or not listed).
struct SChartMoveValue {
    CDataUnknown* chart;
    CDataUnknown* next;
};

// A data set of the project: its persons and hierarchies, and the chart cache with its chart
// order and person links. It relays the field-definition hooks to the children they concern.
class CScenario final : public XChScenario, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CScenario(CDataUnknown* owner, int32_t id);

    // XChScenario
    void GetHierarchies(XPtr<XIterator>& out) override { GetChildList(kTypeHierarchy, out); }
    bool FindHierarchy(int32_t id, XPtr<XChHierarchy>& out) override;
    int32_t CreateHierarchy(XPtr<XChHierarchy>& out) override;
    void GetCharts(XPtr<XIterator>& out) override;
    void GetPersons(XPtr<XIterator>& out) override { GetChildList(kTypePerson, out); }
    bool FindPerson(int32_t id, XPtr<XChPerson>& out) override;
    int32_t CreatePerson(XPtr<XChPerson>& out) override;
    bool CreateChart(XPtr<XChart>& out, CDataUnknown* source, CDataUnknown* anchor,
                     const QString& title, bool flag) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeScenario; }
    int64_t GetStorageKey() override;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newKind) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind) override;
    // A field's type word and its link option: the hierarchies always hear of them, the persons
    // (and through them their field values) when the field is a person field.
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override;
    void WriteChildren(XAction& action) override;

    void ReplaceValues(XChFieldDef* fieldDef, const nsField::Score& mapping);

    CChartCache& ChartCache() { return *m_cache; }
    const CDenseIdMap<CPerson>& Persons() const { return m_persons; }
    const CObjectMap<CHierarchy>& Hierarchies() const { return m_hierarchies; }

private:
    ~CScenario() override;

    // Makes the chart from the source, without its title.
    bool FillChart(XPtr<XChart>& out, CDataUnknown* source, CDataUnknown* anchor, bool flag);
    // A chart in a new hierarchy of the scenario, taking the look of the anchor's chart.
    bool CreateEmptyChart(XPtr<XChart>& out, CDataUnknown* anchor, bool flag);
    template <class F>
    void ForPersons(F&& action);
    template <class F>
    void ForHierarchies(F&& action);

    CObjectMap<CHierarchy> m_hierarchies;
    // A slot per id instead of a tree node per person.
    CDenseIdMap<CPerson> m_persons;
    XPtr<CChartCache> m_cache;
};

}  // namespace ywx

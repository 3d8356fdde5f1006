#pragma once

#include <cstdint>
#include <utility>

#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChClamping.h"

namespace ywx {

class CClampingItem;

// Property ids of a restriction set. They are stored in files and undo records.
enum EClampingProperty : int32_t {
    kClampingPropItemCount = 20,  // 32-bit: written for old formats only, ignored when read
};

// Change flags with which a chart hears that its restrictions changed: first the restrictions,
// then the chart's look.
constexpr uint32_t kChartRestrictionsChanged = 0x2000000;
constexpr uint32_t kChartLookChanged = 0x2000;

// The restriction set of a chart, a hierarchy, a field definition or a profile (type -13): one
// restriction item per criteria of the project (the built-in criteria 0 aside), in an order of
// their own, kept in step as criteria come and go.
//
// A set makes the rules it lacks when it is looked at, not when it attaches or a criteria comes:
// a project of many profiles, charts and criteria would otherwise hold profiles x criteria rules
// that nobody reads. Until then every rule the set owes is a rule as the set would have made it,
// switched off; what the set answers is the same either way.
class CClamping final : public XChClamping, public CDataTNamed {
public:
    // Sets under the project belong to field definitions: they apply to the whole project.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creators of restriction sets and items; once, at start-up.
    static void BindCreators();

    CClamping(CDataUnknown* owner, int32_t id, bool appliesToProject);

    // XChClamping
    void GetItems(XPtr<XIterator>& out) override;
    bool IsEmptyClamping() override;
    void UpdateDependentItems(XProperty& property, XChPosition* position, int32_t index) override;
    bool FindItem(int32_t id, XPtr<XChClampingItem>& out) override;
    bool AddItem(XPtr<XChClampingItem>* out, XChClampingItem* next) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeClamping; }
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;

    // CDataHolded
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    bool AppliesToProject() const { return m_appliesToProject; }
    // Every rule of the set, in order; rules still owed are made first.
    const CIdList<CClampingItem>& Items() const;
    // The rules made so far, in order: enough for whoever only needs the rules that are on, as
    // an owed rule is off.
    const CIdList<CClampingItem>& MadeItems() const { return m_items; }
    // Whether the set owes a rule for the criteria of the id that it has not made yet.
    bool OwesRule(int32_t criteriaId);

private:
    ~CClamping() override;

    // The chart that owns the set, or the project's charts for a set under the project, hear
    // that the restrictions changed.
    void TellOwner();
    void AddItemFor(int32_t criteriaId);
    // Makes the rules the set owes, unrecorded: they are what the set already answered.
    void MakeOwedRules();
    // Whether the set and every owner up to the project are in the project's tree.
    bool InProjectTree();
    // The place of a criteria's rule among the rules the set makes itself.
    std::pair<int, int64_t> RuleOrder(CDataUnknown* criteria) const;

    bool m_appliesToProject;
    bool m_attachedOnce = false;
    // The count of criteria comings and goings when the set last made the rules it lacked.
    uint64_t m_rulesCheckedAt = 0;
    // The last criteria arrival when the set attached: the set met the criteria up to it in id
    // order, and those after it as they came.
    uint64_t m_attachArrival = 0;
    CIdList<CClampingItem> m_items;
};

}  // namespace ywx

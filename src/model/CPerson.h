#pragma once

#include <memory>
#include <vector>

#include "definitions/CDataTNamed.h"
#include "model/InlineList.h"
#include "model/ObjectMap.h"
#include "model/XChPerson.h"

namespace nsField {
class Score;
}

namespace ywx {

class CFieldVal;
class CScenario;
class XChRecord;
class XChStagingAreaItem;

// Property ids of a person besides its name and storage number.
enum EPersonProperty : int32_t {
    kPersonLinkTarget = -4,  // the person a person shown nowhere is linked to
    kPersonLeaveLinks = 28,  // leave the link chain
};

// Change flag reported for a person whose link target changed.
constexpr uint32_t kChangedPersonLink = 16;

// One row of people data: the values of every person field, and the records and staging-area
// items that show it. Owned by a scenario.
class CPerson final : public XChPerson, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CPerson(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

    // XChPerson
    int64_t GetStorageKey() override;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetScenario(XPtr<XChScenario>& out) override;
    bool GetRecords(XPtr<XIterator>& out) override;
    void GetFieldValues(XPtr<XIterator>& out) override { GetChildList(kTypeFieldVal, out); }
    bool FindFieldValue(int32_t fieldId, XPtr<XChFieldVal>& out) override;
    bool GetLinkSources(XPtr<XIterator>& out) override;
    bool GetLinkTarget(XPtr<XChPerson>& out) override;
    bool IsAbsentFrom(CDataUnknown* chart) override;
    bool IsInStagingArea(CDataUnknown* chart) override;
    bool FindStagingAreaItem(CDataUnknown* chart, XPtr<XChStagingAreaItem>& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypePerson; }
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void ChangeKey(int32_t key) override { ChangeStorageKey(key, &m_storageNumber); }
    std::unique_ptr<IExternAction> GetExternActionPtr(EExtAction code) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newKind) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind) override;
    void WriteChildren(XAction& action) override;
    bool HasName() override;
    void GetDisplayName(QString& out) override;

    // Field-definition changes that the scenario passes on to the value of the definition.
    void BeginFieldTypeChange(XChFieldDef* fieldDef, uint32_t newTypeWord);
    void EndFieldTypeChange(XChFieldDef* fieldDef, uint32_t oldTypeWord);
    void BeginLinkChange(XChFieldDef* fieldDef);
    void EndLinkChange(XChFieldDef* fieldDef);
    void ReplaceValues(XChFieldDef* fieldDef, const nsField::Score& mapping);

    // Called by records and staging-area items as they start or stop showing the person.
    void AddRecord(XChRecord* record);
    void RemoveRecord(XChRecord* record);
    bool AddStagingAreaItem(XChStagingAreaItem* item);
    void RemoveStagingAreaItem(XChStagingAreaItem* item);

    // True when no value holds content.
    bool IsBlank();
    static bool IsFieldValueEmpty(CFieldVal& value);

    int32_t GetStorageNumber() const { return m_storageNumber; }
    const CInlineList<XChRecord*>& Records() const { return m_records; }
    // The person's values by field id, to read only.
    const CSmallObjectMap<CFieldVal>& Values() const { return m_values; }
    CScenario* Scenario() const;

private:
    ~CPerson() override;

    CFieldVal* ValueOf(XChFieldDef* fieldDef);
    void CreateValue(int32_t fieldId);
    void RemoveValue(int32_t fieldId);
    bool IsShownNowhere() const { return m_records.empty() && StagingItems().empty(); }
    const std::vector<XChStagingAreaItem*>& StagingItems() const;
    int32_t SetLinkTarget(const void* value, int32_t extra);
    void LeaveLinkChain();
    CFieldVal* NamingValue();

    CSmallObjectMap<CFieldVal> m_values;
    CInlineList<XChRecord*> m_records;
    // Few people wait in a staging area: null until the first item.
    std::unique_ptr<std::vector<XChStagingAreaItem*>> m_stagingItems;
    int32_t m_storageNumber = 0;
};

}  // namespace ywx

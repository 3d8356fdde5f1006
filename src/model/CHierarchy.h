#pragma once

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CProject.h"
#include "core/DenseIdMap.h"
#include "definitions/CDataTNamed.h"
#include "model/ObjectMap.h"
#include "model/XChHierarchy.h"

namespace ywx {

class CChart;
class CPosition;
class CRecord;
class XChTracking;
class XChPosition;
class XChart;

// A reporting structure of a scenario: its records, the charts that show it, the formats of its
// auxiliary lines, its staging-area items and its restriction set.
class CHierarchy final : public XChHierarchy, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CHierarchy(CDataUnknown* owner, int32_t id);

    // XChHierarchy
    int32_t GetPeers(XPtr<XIterator>& out) override;
    int32_t GetDowns(XPtr<XIterator>& out) override;
    int64_t GetStorageKey() override;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int32_t GetScenario(XPtr<XChScenario>& out) override;
    void GetCharts(XPtr<XIterator>& out) override { GetChildList(kTypeChart, out); }
    void GetRecords(XPtr<XIterator>& out) override { GetChildList(kTypeRecord, out); }
    bool FindRecord(int32_t id, XPtr<XChRecord>& out) override;
    bool GetRecordPositions(int32_t recordId, XPtr<XIterator>& out) override;
    bool HasNoRecords() override { return m_records.empty(); }
    bool FindChart(int32_t id, XPtr<XChart>& out);
    int32_t CreateChart(XPtr<XChart>& out);
    // The restriction set and its id; -1 and an empty out pointer when there is none.
    int32_t GetClamping(XPtr<CDataUnknown>& out);
    bool GetRestrictionSet(XPtr<XChClamping>& out) override;
    int32_t CreateStagingAreaItem(XPtr<CDataUnknown>& out);
    bool FindStagingAreaItem(int32_t id, XPtr<CDataUnknown>& out);
    void GetStagingAreaItems(XPtr<XIterator>& out) { GetChildList(kTypeStagingAreaItem, out); }
    // Whether the hierarchy is the project's current one.
    bool IsActive();
    // Makes the hierarchy the project's current one with a copy of the context (null: none).
    bool Activate(const CProject::SActivationContext* context);
    // The project's activation context, when the hierarchy is current and out is given.
    bool GetActiveContext(CProject::SActivationContext* out);
    // Makes the restriction item of the hierarchy, hands it to the holder and gives out its
    // design list (null when it has none).
    bool CreateClampingItem(XPtr<CDataUnknown>& holder, XPtr<CDataUnknown>& designList);
    // An end of an auxiliary line given by a position: the position's record, or the
    // hierarchy itself when the position stands for none.
    CDataUnknown* ResolveAuxBox(XChPosition* context);

    // Data object
    int32_t GetTypeCode() override { return kTypeHierarchy; }
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void ChangeKey(int32_t key) override { ChangeStorageKey(key, &m_storageNumber); }
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newKind) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override;
    void WriteChildren(XAction& action) override;

    // Structure edits made in every chart of the hierarchy (CHierarchyStructure.cpp).
    // Creates a record (group flag: its flag bit 0) when out is given and the id is -1; the id
    // then holds the new record's id. False when no record was made.
    bool EnsureRecord(XPtr<CRecord>* out, int32_t& id, bool group);
    int32_t CreateAuxLine(int32_t id) override;
    int32_t InsertPositionBeside(XPtr<XChPosition>* out, XChPosition* position, bool before,
                                 int32_t recordId) override;
    int32_t InsertSubordinate(XPtr<XChPosition>* out, XChPosition* position,
                              int32_t recordId) override;
    int32_t InsertGroupMember(XPtr<XChPosition>* out, XChPosition* position,
                              int32_t recordId) override;
    int32_t InsertManager(XPtr<XChPosition>* out, XChPosition* position, int32_t recordId) override;
    int32_t CreateGroupPositions(XPtr<XChPosition>* out, XChPosition* position,
                                 int32_t id) override;
    int32_t CreateGroupAndChild(XPtr<XChPosition>* out, XChPosition* position, int32_t id) override;
    bool CopyBranchStyle(XChPosition* position, XChart* chart) override;
    bool ApplyLevelDefaults(XChPosition* position, XChart* chart) override;
    void DeletePositionEverywhere(XChPosition* position) override;
    void SetPositionValue84(XChPosition* position, int32_t value) override;
    void SetArrangement(XChPosition* position, int32_t code, int32_t preferredId) override;
    void SetGroup(XChPosition* position, bool on, int32_t code, int32_t id, int32_t flag) override;
    void SetNumberedGroup(XChPosition* position, bool on, int32_t number) override;
    void Relink(XChPosition* position, XChPosition* parent, bool cleanup) override;
    void OrderAcrossCharts(XChPosition* position, int32_t code, XChPosition* reference) override;
    void MovePositionGuarded(XChPosition* position, XChPosition* target, int32_t mode) override;
    bool MovePosition(XChPosition* position, XChPosition* target, int32_t mode) override;
    void MoveBranch(XChPosition* position, XChPosition* target, int32_t type) override;
    // Adds a new grouping box to the position in every chart (id -1 = the next free position
    // id), first gathering its members into a group box when it holds none. out: the new box
    // of the position's own chart.
    int32_t AddCoManager(XPtr<XChPosition>* out, XChPosition* position, int32_t id);

    // The person last linked to each record id; -1 when none.
    int32_t RememberedPerson(int32_t recordId) const;
    void RememberPerson(int32_t recordId, int32_t personId) { m_personMemory[recordId] = personId; }
    void ForgetPerson(int32_t recordId) { m_personMemory.erase(recordId); }

    const CDenseIdMap<CRecord>& Records() const { return m_records; }

    // The attached boxes of every chart whose state word carries the split mark, kept by the
    // boxes themselves wherever the word changes (loads and undo included), so that the end
    // of an edit finds the split groups without a walk over every box.
    const std::unordered_set<CPosition*>& SplitMarked() const { return m_splitMarked; }
    void NoteSplitMark(CPosition* position, bool marked)
    {
        if (marked) {
            m_splitMarked.insert(position);
        } else {
            m_splitMarked.erase(position);
        }
    }
    CDataUnknown* Clamping() const { return m_clamping.Get(); }

private:
    ~CHierarchy() override;

    template <class F>
    void ForCharts(F&& action);
    // Structure helpers (CHierarchyStructure.cpp).
    // The charts, held, in ascending id.
    std::vector<XPtr<CChart>> ChartsInOrder();
    struct SCounterpart {
        XPtr<CChart> chart;
        XPtr<CPosition> position;  // null when the chart shows none
    };
    // The position's counterpart in every chart, found before anything changes.
    std::vector<SCounterpart> CounterpartsOf(CPosition* position);
    // The box of the position's record in every chart: a box whose branch goes on on a page of
    // its own, not its copy at the top of that page, which only shows it there.
    std::vector<SCounterpart> BoxesOf(CPosition* position);
    static CPosition* InChartOf(CPosition* target, CPosition* position);
    XChTracking* Tracking(XPtr<XChTracking>& hold);
    // A record with the id; null when the id is taken or nothing was made.
    CRecord* MakeRecord(int32_t id, bool group);
    // The position's assistants group (flag 1) or a new group with a child (flag 0), made in
    // every chart when missing.
    void EnsureGroup(CPosition* position, XPtr<XChPosition>* out, int32_t flag);
    // The co-box of a co-managers branch that has none yet, in every chart.
    void EnsureCoBox(CPosition* position);
    // The member moves of MoveBranch to a target below while Track Changes records.
    void MoveBranchTracked(CPosition* q, CPosition* t);
    CProject* Project() const;
    // Records the undo step that makes the hierarchy current again, then lets it go.
    void RecordDeactivation();
    static int32_t DeactivationCallback(int32_t operation, CDataUnknown* object, int32_t argument,
                                        int64_t data);

    // A slot per id instead of a tree node per record.
    CDenseIdMap<CRecord> m_records;
    CObjectMap<CDataUnknown> m_auxFormats;
    CObjectMap<CDataUnknown> m_charts;
    CObjectMap<CDataUnknown> m_stagingItems;
    int32_t m_storageNumber = 0;
    std::vector<XChRecord*> m_topRecords;
    XPtr<CDataUnknown> m_clampingItem;
    XPtr<CDataUnknown> m_clamping;
    // Record id -> person id, one entry per record: only looked up by id, never walked, so a hash
    // table serves (a tree node per record cost twice the memory).
    std::unordered_map<int32_t, int32_t> m_personMemory;
    std::unordered_set<CPosition*> m_splitMarked;
};

}  // namespace ywx

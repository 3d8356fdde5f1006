/*
 * Keeps the charts, records, auxiliary formats, staging items and restriction set of one
 * hierarchy, and routes lookup, attachment, change events and writing to them by type code. Attach
 * makes the restriction set before the base class attaches; unComplete removes children first and
 * gives up the current status before the base class finishes. Neither makes or removes children
 * while undo is replaying. Events reach charts through ForCharts, which walks a held copy of the
 * map. Which hierarchy is current is the project's state, and contexts saved for undoing a
 * deactivation sit in one table shared by all hierarchies.
 */
#include "model/CHierarchy.h"

#include "core/CDataUnknownTyped.h"
#include "core/XCommand.h"
#include "definitions/XChClamping.h"
#include "entities/XChScenario.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XProperty.h"
#include "undo/ChangeCallbacks.h"
#include "undo/ChangeRecordFormat.h"

#include <unordered_map>

namespace ywx {

namespace {

constexpr int kKeyTypeShift = 32;

// A null position, a position without a record object and an object that is no XChRecord all add
// nothing, so callers need no checks of their own.
void AppendRecordOf(std::vector<XChRecord*>& list, XChPosition* position)
{
    CDataUnknown* record = position ? position->GetRecordObject() : nullptr;
    if (auto* typed = dynamic_cast<XChRecord*>(record)) {
        list.push_back(typed);
    }
}

// Relies on RemoveObject taking the entry out of the map, so begin() is read afresh each round and
// no iterator lives across the call. Three removable children take three rounds; if the first
// refuses, the size is still 3 and the loop ends with the rest left in place. A null factory
// removes nothing.
template <class T>
void RemoveAll(T& map, CDataFactory* factory)
{
    while (factory && !map.empty()) {
        const size_t before = map.size();
        factory->RemoveObject(map.begin()->second);
        if (map.size() == before) {
            break;  // a child that will not go would otherwise hold the loop
        }
    }
}

// The project-style field whose notification tells views that the current hierarchy changes.
constexpr uint32_t kProjectStyleHierarchyField = 0x80000;

// Contexts saved by deactivation steps, by the handle that the step keeps.
class CSavedContexts {
public:
    // The counter is raised before use, so the first handle is 1. That leaves 0 free for
    // DeactivationCallback to return when there is no project and nothing was saved.
    int32_t Save(const CProject::SActivationContext& context)
    {
        const int32_t handle = ++m_last;
        m_saved.emplace(handle, context);
        return handle;
    }
    // The pointer stays good until its handle is freed: a later Save may rehash the table, but an
    // unordered_map does not move its elements.
    const CProject::SActivationContext* Find(int32_t handle) const
    {
        const auto found = m_saved.find(handle);
        return found == m_saved.end() ? nullptr : &found->second;
    }
    void Free(int32_t handle) { m_saved.erase(handle); }

private:
    int32_t m_last = 0;
    std::unordered_map<int32_t, CProject::SActivationContext> m_saved;
};

CSavedContexts& SavedContexts()
{
    static CSavedContexts contexts;
    return contexts;
}

}  // namespace

// Null when there is no factory or when the factory is not a project, so callers must check the
// result.
CProject* CHierarchy::Project() const
{
    return dynamic_cast<CProject*>(GetDataFactory());
}

// Compares storage keys, not addresses, because the current hierarchy is held by the project under
// another interface. No project or no current hierarchy gives false.
bool CHierarchy::IsActive()
{
    CProject* project = Project();
    auto* current = project ? dynamic_cast<XChHierarchy*>(project->GetCurrentHierarchy()) : nullptr;
    return current && current->GetStorageKey() == GetStorageKey();
}

// A hierarchy that is already current counts as success, and the context passed in is then not
// used.
bool CHierarchy::Activate(const CProject::SActivationContext* context)
{
    if (IsActive()) {
        return true;
    }
    CProject* project = Project();
    if (!project) {
        return false;
    }
    // The notice goes out before the switch. It is optional: when the property cannot be made, the
    // hierarchy still becomes current.
    XPtr<XProperty> notice;
    if (CreateProperty(&notice, kPropProjectStyle) && notice) {
        notice->SetMask(kProjectStyleHierarchyField);
        project->ExecuteCommand(
            XCommand::InitKind6WithObject(notice.Get(), static_cast<CDataUnknown*>(project)));
    }
    project->SetCurrentHierarchy(this, context);
    return true;
}

bool CHierarchy::GetActiveContext(CProject::SActivationContext* out)
{
    CProject* project = Project();
    if (!out || !project || !IsActive()) {
        return false;
    }
    *out = project->GetActivationContext();
    return true;
}

// Serves all four phases of a deactivation step. Recording saves the project's context and returns
// its handle, which comes back in data: with handle 1, undo finds context 1 and activates the
// hierarchy with it, and release erases it. Undo leaves the entry in place, so the step can be
// undone again after a redo.
int32_t CHierarchy::DeactivationCallback(int32_t operation, CDataUnknown* object,
                                         int32_t /*argument*/, int64_t data)
{
    auto* hierarchy = dynamic_cast<CHierarchy*>(object);
    CProject* project = hierarchy ? hierarchy->Project() : nullptr;
    const auto handle = static_cast<int32_t>(data);
    switch (operation) {
        case kCallbackRecord:
            return project ? SavedContexts().Save(project->GetActivationContext()) : 0;
        case kCallbackUndo:
            // An unknown handle gives a null context, and the hierarchy then becomes current
            // without one.
            if (hierarchy) {
                hierarchy->Activate(SavedContexts().Find(handle));
            }
            return 0;
        case kCallbackRedo:
            if (project) {
                project->SetCurrentHierarchy(nullptr, nullptr);
            }
            return 0;
        case kCallbackRelease:
            SavedContexts().Free(handle);
            return 0;
        default:
            return 0;
    }
}

// The callback is registered once, at the first call, and its index is reused by every hierarchy.
// The step must be recorded before the redo phase is run by hand, since that phase clears the
// current hierarchy whose context undo needs.
void CHierarchy::RecordDeactivation()
{
    static const int32_t callbackIndex = RegisterChangeCallback(&DeactivationCallback);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordCallbackChange(this, 0, callbackIndex, 0);
    }
    DeactivationCallback(kCallbackRedo, this, 0, 0);
}

// Both pointers are emptied on failure. A missing design list is no failure: the result of
// FindObject is ignored, so callers must check designList even after true.
bool CHierarchy::CreateClampingItem(XPtr<CDataUnknown>& holder, XPtr<CDataUnknown>& designList)
{
    designList.ResetObjectPtr();
    XPtr<CDataUnknown> item;
    if (CreateObjectTyped(kTypeClampingItem, item, 0) == kNextFreeId || !item) {
        holder.ResetObjectPtr();
        return false;
    }
    holder = item;
    // The item keeps its box-level design list under id -1.
    constexpr int32_t kBoxLevelList = -1;
    item->FindObject(kTypeDesignList, kBoxLevelList, &designList);
    return true;
}

bool CHierarchy::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CHierarchy(owner, id));
    return true;
}

// The storage number comes from the factory and is separate from the id. Without a factory it
// stays 0.
CHierarchy::CHierarchy(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id)
{
    if (CDataFactory* factory = GetDataFactory()) {
        m_storageNumber = factory->NextSerialNumber();
    }
}

CHierarchy::~CHierarchy()
{
    // Boxes that outlive the hierarchy must not reach back into it.
    for (CPosition* position : m_splitMarked) {
        position->ForgetSplitHome();
    }
    // The marks hold bare pointers, so they are used up before the charts are released, which may
    // destroy the boxes. ForgetSplitHome must not call NoteSplitMark, as an erase would upset the
    // loop above.
    m_splitMarked.clear();
    MapReleaseAll(m_stagingItems);
    MapReleaseAll(m_charts);
    MapReleaseAll(m_auxFormats);
    MapReleaseAll(m_records);
}

// Puts the type in the upper 32 bits and the storage number in the lower: number 5 gives
// kTypeProject above and 5 below. The cast to unsigned keeps a negative number from spreading its
// sign bits over the type; -1 fills only the lower half.
int64_t CHierarchy::GetStorageKey()
{
    return (static_cast<int64_t>(kTypeProject) << kKeyTypeShift) |
           static_cast<uint32_t>(m_storageNumber);
}

// The owner's id is returned only when the owner really is a scenario; otherwise the result is
// kTypeNone.
int32_t CHierarchy::GetScenario(XPtr<XChScenario>& out)
{
    out = XPtr<XChScenario>::Cast(static_cast<XObj*>(GetOwner()));
    return out && GetOwner() ? GetOwner()->GetId() : kTypeNone;
}

int32_t CHierarchy::GetPeers(XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CFakeIterator);
    return 0;
}

// Reads the top level from the first chart in the map only. The root's group members come first,
// then its children, and a grouping box is replaced by its own children from last to first. With
// member A, child B and a grouping box holding C and D, the order is A, B, D, C. Only one level of
// grouping is opened. Without a chart or root the iterator is empty and the count 0.
int32_t CHierarchy::GetDowns(XPtr<XIterator>& out)
{
    m_topRecords.clear();
    auto* chart = m_charts.empty() ? nullptr : dynamic_cast<XChart*>(m_charts.begin()->second);
    XChPosition* root = chart ? chart->GetRootPosition() : nullptr;
    if (root) {
        int32_t members = 0;
        const int32_t count = root->GetChildCount(members);
        for (int32_t i = 0; i < members; ++i) {
            AppendRecordOf(m_topRecords, root->GetGroupMember(i));
        }
        for (int32_t j = 0; j < count; ++j) {
            int32_t kind = 0;
            XChPosition* child = root->GetChildKind(j, kind);
            if (!child) {
                continue;
            }
            if (kind != kPositionKindGrouping) {
                AppendRecordOf(m_topRecords, child);
                continue;
            }
            int32_t innerMembers = 0;
            for (int32_t k = child->GetChildCount(innerMembers) - 1; k >= 0; --k) {
                int32_t innerKind = 0;
                AppendRecordOf(m_topRecords, child->GetChildKind(k, innerKind));
            }
        }
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (XChRecord* record : m_topRecords) {
        // Assistants stay in m_topRecords but are left out of both the iterator and the returned
        // count.
        if (record->GetKind() != kPositionKindAssistant) {
            list->Add(record);
        }
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
    return list->GetCount();
}

bool CHierarchy::FindRecord(int32_t id, XPtr<XChRecord>& out)
{
    return LookupObjectById(m_records, id, out);
}

// A known record that has no positions is treated like an unknown one: false and an empty pointer.
bool CHierarchy::GetRecordPositions(int32_t recordId, XPtr<XIterator>& out)
{
    auto it = m_records.find(recordId);
    if (it != m_records.end() && !it->second->Positions().empty()) {
        return it->second->GetPositions(out);
    }
    out.ResetObjectPtr();
    return false;
}

bool CHierarchy::FindChart(int32_t id, XPtr<XChart>& out)
{
    return LookupObjectById(m_charts, id, out);
}

int32_t CHierarchy::CreateChart(XPtr<XChart>& out)
{
    return CreateObjectTyped(kTypeChart, out, kNextFreeId);
}

int32_t CHierarchy::GetClamping(XPtr<CDataUnknown>& out)
{
    out = m_clamping;
    return m_clamping ? m_clamping->GetId() : kTypeNone;
}

// The default for hierarchies without restrictions. Emptying the pointer keeps a caller from
// taking an earlier value for a result.
bool XChHierarchy::GetRestrictionSet(XPtr<XChClamping>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool CHierarchy::GetRestrictionSet(XPtr<XChClamping>& out)
{
    out = XPtr<XChClamping>::Cast(m_clamping.Get());
    return static_cast<bool>(out);
}

int32_t CHierarchy::CreateStagingAreaItem(XPtr<CDataUnknown>& out)
{
    return CreateObjectTyped(kTypeStagingAreaItem, out, kNextFreeId);
}

bool CHierarchy::FindStagingAreaItem(int32_t id, XPtr<CDataUnknown>& out)
{
    return LookupObjectById(m_stagingItems, id, out);
}

CDataUnknown* CHierarchy::ResolveAuxBox(XChPosition* context)
{
    CDataUnknown* record = context ? context->GetRecordObject() : nullptr;
    return record ? record : this;
}

int32_t CHierarchy::RememberedPerson(int32_t recordId) const
{
    auto it = m_personMemory.find(recordId);
    return it == m_personMemory.end() ? kTypeNone : it->second;
}

void CHierarchy::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    // Both base classes lead to XObj, so the cast names the path to take.
    XObj* self = static_cast<XChHierarchy*>(this);
    switch (typeCode) {
        case kTypeChart:
            MapGetObjects(m_charts, self, out);
            return;
        case kTypeRecord:
            MapGetObjects(m_records, self, out);
            return;
        case kTypeAuxFmt:
            MapGetObjects(m_auxFormats, self, out);
            return;
        case kTypeStagingAreaItem:
            MapGetObjects(m_stagingItems, self, out);
            return;
        case kTypeClamping:
            // The single restriction set is wrapped so that callers can walk it like the maps. The
            // restriction item is not listed: its type falls to the default, here and in
            // FindObject.
            out = XPtr<XIterator>(new CFakeIterator(m_clamping.Root()));
            return;
        default:
            out.ResetObjectPtr();
            return;
    }
}

bool CHierarchy::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    switch (typeCode) {
        case kTypeStagingAreaItem:
            return LookupObjectById(m_stagingItems, id, out);
        case kTypeRecord:
            return LookupObjectById(m_records, id, out);
        case kTypeAuxFmt:
            return LookupObjectById(m_auxFormats, id, out);
        case kTypeChart:
            return LookupObjectById(m_charts, id, out);
        // There is at most one restriction set, so the id is ignored and any id finds it.
        case kTypeClamping:
            out = m_clamping;
            return !out.IsNull();
        default:
            out.ResetObjectPtr();
            return false;
    }
}

// Takes a reference to every chart before the first action runs. An action may therefore attach or
// detach charts without breaking the walk or freeing a chart still to come; charts added meanwhile
// are not visited.
template <class F>
void CHierarchy::ForCharts(F&& action)
{
    std::vector<XPtr<CDataUnknown>> charts;
    for (const auto& [id, chart] : m_charts) {
        charts.emplace_back(chart);
    }
    for (const XPtr<CDataUnknown>& chart : charts) {
        action(*chart);
    }
}

// Sorts a property by who handles it: the structure link goes to every chart, the before and after
// notices go up to the owner, and the rest go to the base class. The result is 0 on each path,
// because the change flags of the base class are spent on NotifyChanged here.
int32_t CHierarchy::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kStructureLink) {
        ForCharts([&](CDataUnknown& chart) { chart.SetProperty(propertyId, value, extra); });
        return 0;
    }
    if (propertyId == kStructureAfter || propertyId == kStructureBefore) {
        // Only notices about charts travel up; with any other type in extra the call does nothing.
        if (extra == kTypeChart && GetOwner()) {
            GetOwner()->SetProperty(propertyId, value, extra);
        }
        return 0;
    }
    const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
    if (flags != 0) {
        NotifyChanged(this, static_cast<uint32_t>(flags));
    }
    return 0;
}

bool CHierarchy::Attach()
{
    CDataFactory* factory = GetDataFactory();
    // Replay is left out so that undo does not meet a second, newly made restriction set. The set
    // gets the same id as the hierarchy.
    if (!IsReplayingUndo(this) && factory && !m_clamping) {
        factory->CreateObject(this, kTypeClamping, GetId(), nullptr);
    }
    // Lives to the end of the scope, so its destructor runs after the base class has attached.
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

// Charts go before the records that their boxes show. The deactivation must come before the base
// class call, since IsActive reaches the project through the data factory.
void CHierarchy::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    if (!IsReplayingUndo(this)) {
        RemoveAll(m_charts, factory);
        RemoveAll(m_records, factory);
        RemoveAll(m_stagingItems, factory);
    }
    if (IsActive()) {
        RecordDeactivation();
    }
    CStructureRecordOnEntry record(this);
    if (!IsReplayingUndo(this) && factory && m_clamping) {
        factory->RemoveObject(m_clamping.Get());
    }
    CDataTNamed::unComplete();
}

// Maps take children of the four numbered types, while the restriction item and set each have a
// single slot. Null and other types are refused with false.
bool CHierarchy::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeStagingAreaItem:
            return MapAttachChild(m_stagingItems, child);
        case kTypeRecord:
            return MapAttachChild(m_records, child);
        case kTypeAuxFmt:
            return MapAttachChild(m_auxFormats, child);
        case kTypeChart:
            return MapAttachChild(m_charts, child);
        case kTypeClampingItem:
            return AttachSingleChild(m_clampingItem, child);
        case kTypeClamping:
            return AttachSingleChild(m_clamping, child);
        default:
            return false;
    }
}

void CHierarchy::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    switch (child->GetTypeCode()) {
        case kTypeStagingAreaItem:
            MapDetachChild(m_stagingItems, child);
            return;
        case kTypeRecord:
            MapDetachChild(m_records, child);
            return;
        case kTypeAuxFmt:
            MapDetachChild(m_auxFormats, child);
            return;
        case kTypeChart:
            MapDetachChild(m_charts, child);
            return;
        case kTypeClampingItem:
        case kTypeClamping: {
            XPtr<CDataUnknown>& held =
                child->GetTypeCode() == kTypeClamping ? m_clamping : m_clampingItem;
            // Another object of the same type is left alone; only the one in the slot is detached.
            if (held.Get() == child) {
                // The extra reference keeps the child alive once the slot is emptied, so Detach
                // runs on a live object and the slot is already clear if it calls back.
                XPtr<CDataUnknown> hold = held;
                held.ResetObjectPtr();
                hold->Detach();
            }
            return;
        }
        default:
            return;
    }
}

// The restriction set hears only of criteria and field definitions, and before the charts do.
// Charts also hear of profiles, reports, indexes and summaries: a deleted profile skips the set
// but reaches every chart.
void CHierarchy::OnObjectDeleted(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    const int32_t typeCode = object->GetTypeCode();
    if ((typeCode == kTypeCriteria || typeCode == kTypeFieldDef) && m_clamping) {
        m_clamping->OnObjectDeleted(object);
    }
    if (typeCode == kTypeCriteria || typeCode == kTypeFieldDef || typeCode == kTypeProfile ||
        typeCode == kTypeReport || typeCode == kTypeIndex || typeCode == kTypeSummary) {
        ForCharts([&](CDataUnknown& chart) { chart.OnObjectDeleted(object); });
    }
}

// The type lists match those in OnObjectDeleted and should change together, so that whoever hears
// of a creation also hears of the deletion.
void CHierarchy::OnObjectCreated(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    const int32_t typeCode = object->GetTypeCode();
    if ((typeCode == kTypeCriteria || typeCode == kTypeFieldDef) && m_clamping) {
        m_clamping->OnObjectCreated(object);
    }
    if (typeCode == kTypeCriteria || typeCode == kTypeFieldDef || typeCode == kTypeProfile ||
        typeCode == kTypeReport || typeCode == kTypeIndex || typeCode == kTypeSummary) {
        ForCharts([&](CDataUnknown& chart) { chart.OnObjectCreated(object); });
    }
}

// Runs before the change and carries the coming word. Only charts are told; the restriction set
// hears of the finished change alone.
void CHierarchy::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    ForCharts([&](CDataUnknown& chart) { chart.OnFieldWordChanging(fieldDef, newWord); });
}

// Carries the earlier word, and tells the restriction set before the charts.
void CHierarchy::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    if (m_clamping) {
        m_clamping->OnFieldWordChanged(fieldDef, oldWord);
    }
    ForCharts([&](CDataUnknown& chart) { chart.OnFieldWordChanged(fieldDef, oldWord); });
}

// Type and flag changes, before and after, go to the charts only and never to the restriction set.
void CHierarchy::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newKind)
{
    ForCharts([&](CDataUnknown& chart) { chart.OnFieldTypeChanging(fieldDef, newKind); });
}

void CHierarchy::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind)
{
    ForCharts([&](CDataUnknown& chart) { chart.OnFieldTypeChanged(fieldDef, oldKind); });
}

void CHierarchy::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    ForCharts([&](CDataUnknown& chart) { chart.OnFieldFlagChanging(fieldDef); });
}

void CHierarchy::OnFieldFlagChanged(XChFieldDef* fieldDef)
{
    ForCharts([&](CDataUnknown& chart) { chart.OnFieldFlagChanged(fieldDef); });
}

// The visiting order is fixed: restriction set, records, auxiliary formats, charts, staging items,
// then whatever the base class adds. Records thus come ahead of the charts whose boxes refer to
// them.
void CHierarchy::WriteChildren(XAction& action)
{
    if (m_clamping) {
        action.OnChild(m_clamping.Get());
    }
    EnumerateObjectMapToVisitor(m_records, action);
    EnumerateObjectMapToVisitor(m_auxFormats, action);
    EnumerateObjectMapToVisitor(m_charts, action);
    EnumerateObjectMapToVisitor(m_stagingItems, action);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx

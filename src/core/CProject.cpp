/*
 * Implements the root object of the data model, which owns its children in ordered lists, id maps,
 * single places and the inherited record cache, each chosen by type code. AttachChild and
 * DetachChild file and unfile a child, while FindObject and GetObjects read the same containers,
 * so a change to where a type lives has to reach all four. Attach fills the project with default
 * content, ResetForLoad empties and refills it for new data, and unComplete takes it apart in a
 * fixed order. Bulk work runs between BeginEdit and EndEdit, which count nesting levels and must
 * be paired. The remaining methods are typed lookups, options stored under a combined key, storage
 * keys, and the version and identity data of the project.
 */
#include "core/CProject.h"

#include "styles/IPUPicture.h"

#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "core/CDataCached.h"
#include "core/CProjectRecorder.h"
#include "core/ClassCast.h"
#include "core/TypedLookups.h"
#include "core/XProjectHost.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChConstant.h"
#include "definitions/XChCriteria.h"
#include "definitions/XChEasyDesign.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "definitions/XDesignDefaults.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "reports/XChProfile.h"
#include "reports/XChReport.h"
#include "reports/XChSummary.h"
#include "storage/XSerializerRegistry.h"
#include "storage/XSubChartKeeper.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CParameter.h"
#include "styles/CProfileStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "undo/CDoing.h"
#include "undo/XChTracking.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// One product generation: the first build it covers, its format ids (project, template,
// object stream, spare) and its name.
struct SBuildRow {
    int32_t build;
    std::array<int32_t, 4> formatIds;
    const char* name;
};

// Rows must stand in ascending order of build, because FindBuildRow stops at the first one that is
// high enough.
constexpr SBuildRow kBuildTable[] = {
    {721138, {29, 30, 31, 32}, "Quorvin 11.0"},
};

// Format ids when no row covers the build.
constexpr std::array<int32_t, 4> kFallbackFormatIds = {29, 30, 31, 32};

// Format ids of template generations are 2 modulo 4.
constexpr int32_t kFormatGenerations = 4;
constexpr int32_t kTemplateGeneration = 2;

// Of the format ids 29 to 32 only 30 answers true: 30 % 4 is 2, while 29, 31 and 32 leave 1, 3 and
// 0. Zero and negative ids answer false.
constexpr bool IsTemplateFormat(int32_t formatId)
{
    return formatId > 0 && formatId % kFormatGenerations == kTemplateGeneration;
}

// The format word packs two 16-bit halves: the format id below, the template kind above. Kind 3
// with format 30 is stored as 3 * 65536 + 30 = 196638.
constexpr uint32_t kFormatIdMask = 0xFFFF;
constexpr int kTemplateKindShift = 16;

// The build number's fields as the product's version names them.
constexpr int kMajorShift = 16;
constexpr uint32_t kMajorMask = 0xFF;
constexpr int kMinorShift = 12;
constexpr uint32_t kMinorMask = 0xF;
constexpr int kPatchShift = 8;
constexpr uint32_t kPatchMask = 0xF;

// Returns the first row whose build is not below the one asked: 721138 and lower builds get the
// single row, 721139 gets null and leaves the caller to its fallback.
const SBuildRow* FindBuildRow(int32_t build)
{
    for (const SBuildRow& row : kBuildTable) {
        if (row.build >= build) {
            return &row;
        }
    }
    return nullptr;
}

// Reads the version out of the build number's bit fields. Build 725504 is 0xB1200, which gives
// major 11, minor 1 and patch 2, so the text ends in 11.1.2; the lowest eight bits do not show.
QString FallbackBuildName(int32_t build)
{
    const auto bits = static_cast<uint32_t>(build);
    QString name = QStringLiteral("Quorvin %1.%2")
                       .arg((bits >> kMajorShift) & kMajorMask)
                       .arg((bits >> kMinorShift) & kMinorMask);
    const uint32_t patch = (bits >> kPatchShift) & kPatchMask;
    // A zero patch is left out: 721138 is 0xB00F2, whose patch field is 0, and its text ends in
    // 11.0.
    if (patch != 0) {
        name += QStringLiteral(".%1").arg(patch);
    }
    return name;
}

// The style kinds that the project presents to property enumeration, in order.
constexpr int32_t kProjectPropIds[] = {
    kPropProjectStyle,     kPropDesignItemStyle,  kPropFieldValStyle,    kPropExpGroupStyle,
    kPropProfileStyle,     kPropProfileItemStyle, kPropReportStyle,      kPropRepGroupStyle,
    kPropTextStyle2,       kPropTextShadow2,      kPropReportTextStyle1, kPropReportTextStyle2,
    kPropReportTextStyle3, kPropReportTextStyle4, kPropIndexStyle,       kPropIndexItemStyle,
    kPropSummaryStyle,     kPropSummaryItemStyle,
};

// The holder's free-running sequence counter.
constexpr int kSequenceCounter = 0;
// Bit of the field definitions' type word: a linked field definition went away.
constexpr uint32_t kLinkedFieldGone = 0x8000;

// The built-in indexes.
constexpr int32_t kBuiltInIndexIds[] = {-1, -2, -3};
constexpr int32_t kDefaultGroupId = 0;
constexpr int32_t kDefaultCriteriaId = 0;
constexpr int32_t kTrackingId = 0;
// The one id under which AttachChild accepts a clamping item; any other is refused.
constexpr int32_t kPendingClampingItemId = -1;

// Marks an object as holding no owner pins, before the teardown detaches it.
class CFinalMark final : public XDataAction {
public:
    void Apply(CDataUnknown& object) override { object.SetNoOwnerPins(); }
};

// Converts a member held as a general object to the interface asked for. The answer is false both
// for an empty member and for an object without that interface, and in either case the out pointer
// is emptied. With a null out pointer the call is a plain test.
template <class I>
bool StoreMember(const XPtr<CDataUnknown>& member, XPtr<I>* out)
{
    if (!member) {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    XPtr<I> converted = XPtr<I>::Cast(member.Root());
    const bool ok = static_cast<bool>(converted);
    if (out) {
        *out = std::move(converted);
    }
    return ok;
}

}  // namespace

// Sets up the project's own state but creates no content; that waits for Attach. A host that is
// missing or lacks a given interface is allowed: the version flag, the three values and the mode
// then start at zero.
CProject::CProject(XIFHolder* host) : CDataFactory(dynamic_cast<XDataSource*>(host)), m_host(host)
{
    const SBuildRow* row = FindBuildRow(kBuildNumber);
    m_buildText = row ? QString::fromLatin1(row->name) : FallbackBuildName(kBuildNumber);
    m_formatWord = row ? row->formatIds[0] : kFallbackFormatIds[0];
    // The same -1 that GetTemplateKind answers for a format that is not a template.
    m_givenTemplateKind = -1;
    XProjectHost* projectHost = Host();
    m_versionFlag = projectHost ? projectHost->GetVersionFlag() : 0;
    // The three values share the host's default as their start; GetValue tells through separate
    // flags whether the second and third count as set.
    const double start = projectHost ? projectHost->GetDefaultValue() : 0.0;
    m_value0 = start;
    m_value1 = start;
    m_value2 = start;
    m_updates = std::make_unique<CUpdateInfo>(*this);
    m_recorder = std::make_unique<CProjectRecorder>(*this);
    m_subChartKeeper = MakeSubChartKeeper(this);
    XHostCapability* capability = projectHost ? projectHost->GetCapabilityIf() : nullptr;
    m_mode = capability && capability->QueryInitialMode() != 0 ? 1 : 0;
    m_blob = XVariant::InitBytes(0, nullptr);
}

CProject::~CProject()
{
    // The list is copied and cleared before the first release, so code that runs during a release
    // meets an empty list and no sink is released twice.
    m_sinksClosed = true;
    const std::vector<CDataUnknown*> sinks = m_typeChangeSinks.View();
    m_typeChangeSinks.Clear();
    for (CDataUnknown* sink : sinks) {
        sink->Release();
    }
    ReleaseWatchedContent();
    // Undo and redo steps go while the containers are still filled, and the objects themselves
    // follow.
    ClearRedoSteps();
    ClearUndoSteps();
    m_doing.reset();
    ReleaseAllContainers();
    m_subChartKeeper.reset();
    // Reset after the containers, because CollectDeleted and its siblings use m_updates without a
    // null test as long as m_collectorClosed is false.
    m_updates.reset();
}

// The cast runs at each call and gives null for an absent host as well as for one that is no
// project host, so callers have to test the answer.
XProjectHost* CProject::Host() const
{
    return dynamic_cast<XProjectHost*>(m_host.Get());
}

// ---- Attach and teardown ----

CDataUnknown* CProject::CreateDefault(int32_t typeCode, int32_t id)
{
    return CreateObject(this, typeCode, id, nullptr);
}

// The object is built first and then offered to CreateObject as an existing one. If the store
// refuses it, it is still detached and null is returned, since its last reference here ends with
// this function. A pointer that is returned is not counted; the project's own place for it keeps
// it alive.
CDataUnknown* CProject::CreateDesignDefaults(int32_t id)
{
    XPtr<CDataUnknown> made;
    if (!MakeDesignDefaults(this, id, made)) {
        return nullptr;
    }
    CDataUnknown* attached = CreateObject(this, kTypeDesignMap, id, made.Get());
    return attached && !attached->IsDetached() ? attached : nullptr;
}

// Each item made here is filed under a fixed id, so the places for those ids must be empty when
// this runs.
void CProject::CreateDefaultContent()
{
    CreateDefault(kTypeConstant, kConstantIdToday);
    CreateDesignDefaults(kFieldCtgDefaultsId);
    CreateDesignDefaults(kDrawingDefaultsId);
    // The criteria and the group are held by a member as well as by their container. ResetForLoad
    // uses these members to recognise the two objects and to file them again.
    m_defaultCriteria = XPtr<CDataUnknown>(CreateDefault(kTypeCriteria, kDefaultCriteriaId));
    m_defaultExpGroup = XPtr<CDataUnknown>(CreateDefault(kTypeRefGroup, kDefaultGroupId));
    // The ids -1, -2 and -3 go to the built-in places and not into m_indexes.
    for (int32_t id : kBuiltInIndexIds) {
        CreateDefault(kTypeIndex, id);
    }
    CreateDefault(kTypeTracking, kTrackingId);
}

// Runs its work once: while kStateAttachBegun is set, a further call only reports the state. If
// the base fails to attach, no content is made and no state bits change, but EndEdit still runs so
// that the edit counters come back down.
bool CProject::Attach()
{
    if (GetStateWord() & kStateAttachBegun) {
        return IsInGoodState();
    }
    // Holds a reference so that the project outlives whatever the edit and the base's attach set
    // off.
    XPtr<CDataUnknown> pin(this);
    BeginEdit();
    CDataFactory::Attach();
    if (IsInGoodState()) {
        CreateDefaultContent();
        QUuid identity;
        // Called for its effect: the first call creates the identity, so an attached project has
        // one from the start.
        GetIdentity(identity);
        // The state bits change only after the default content exists, so the project does not
        // count as attached while it is being filled.
        SetLifeBits(kStateDetached, false);
        SetLifeBits(kStateAttachBegun | kStateAttached, true);
    }
    EndEdit();
    return IsInGoodState();
}

// Takes an attached project apart; without kStateAttachBegun there is nothing to do and it
// returns. Options and the things that use definitions go before the definitions themselves, and
// constants come near the end.
void CProject::unComplete()
{
    if ((GetStateWord() & kStateAttachBegun) == 0) {
        return;
    }
    // The mark has to be passed round while the containers are still full, since the steps below
    // empty them.
    CFinalMark mark;
    forAllData(mark);
    m_defaultExpGroup.ResetObjectPtr();
    m_defaultCriteria.ResetObjectPtr();
    // DetachChild reports a linked definition that goes away by setting kLinkedFieldGone. Slots
    // emptied beforehand are passed over, so the teardown makes no such report for these two.
    m_linkedFieldDefs[0].ResetObjectPtr();
    m_linkedFieldDefs[1].ResetObjectPtr();
    // The current hierarchy is let go first so that no reference outlives the project.
    SetCurrentHierarchy(nullptr, nullptr);
    {
        // The locker lives to the end of this block, which therefore has to enclose the detaching
        // steps.
        CUndoLocker locker(GetTrackingObject());
        DetachAllOptions();
        DetachAllInList(m_authors);
        DetachAllInList(m_scenarios);
        DetachAllInList(m_boxDesigns);
        DetachAllInList(m_easyDesigns);
        DetachAllCached(kTypeL6Root);
        DetachAllCached(kTypeBoxLayout);
        DetachAllInList(m_indexes);
        for (int32_t id : kBuiltInIndexIds) {
            // BuiltInIndex does not answer null for an id from this table. The counted copy keeps
            // the index alive even if its place is emptied in the course of Detach; the copies of
            // the other single members below serve the same end.
            if (XPtr<CDataUnknown> index = *BuiltInIndex(id)) {
                index->Detach();
            }
        }
        DetachAllInList(m_reports);
        DetachAllInList(m_summaries);
        if (XPtr<CDataUnknown> tracking = m_tracking) {
            tracking->Detach();
        }
        DetachProfiles();
        DetachAllInList(m_groups);
        DetachAllInMap(m_criteria);
        DetachAllInMap(m_clampings);
        RemoveAllFieldDefs();
        if (XPtr<CDataUnknown> defaults = m_drawingDefaults) {
            defaults->Detach();
        }
        if (XPtr<CDataUnknown> defaults = m_fieldCtgDefaults) {
            defaults->Detach();
        }
        DetachAllInMap(m_constants);
        if (XPtr<CDataUnknown> item = m_pendingClampingItem) {
            item->Detach();
        }
    }
    m_mainSubChart.ResetObjectPtr();
    m_currentHierarchy.ResetObjectPtr();
    m_linkedFieldDefs[2].ResetObjectPtr();
    CDataCacher::unComplete();
    // Cleared last. From here on a second unComplete returns at once, and Attach would run its
    // full sequence again.
    SetLifeBits(kStateAttachBegun, false);
}

// The count has already run out when this is called. The added reference keeps it above zero
// through the teardown, where references to the project are taken and dropped; without it a
// dropped one could start the final release a second time.
void CProject::OnFinalRelease()
{
    m_closing = true;
    AddRef();
    BeginEdit();
    unComplete();
    EndEdit();
    CDataUnknown::Release();
    CDataFactory::OnFinalRelease();
}

// The options are moved into a local map first. If a Detach leads back to DetachChild, that finds
// no entry and leaves the reference alone, so each option is released exactly once, in this loop.
void CProject::DetachAllOptions()
{
    std::map<uint64_t, CDataUnknown*> options;
    options.swap(m_options);
    for (auto& [key, option] : options) {
        option->Detach();
        option->Release();
    }
}

void CProject::DetachAllCached(int32_t typeCode)
{
    XPtr<XIterator> records;
    CDataCacher::GetObjects(typeCode, records);
    // Records are gathered with counted references before the first is detached, because detaching
    // changes the collection that the iterator walks.
    std::vector<XPtr<CDataUnknown>> snapshot;
    XPtr<XObj> next;
    while (records && records->Next(next)) {
        XPtr<CDataUnknown> record;
        XObjGetObject(next.Get(), &record);
        next.ResetObjectPtr();
        if (record) {
            snapshot.push_back(std::move(record));
        }
    }
    for (const XPtr<CDataUnknown>& record : snapshot) {
        record->Detach();
    }
}

void CProject::DetachProfiles()
{
    // Composite profiles go first: they refer to the others.
    std::vector<CDataUnknown*> items = m_profiles.TakeAll();
    std::vector<CDataUnknown*> later;
    for (CDataUnknown* profile : items) {
        // Only the profile kind is asked for. A profile whose style cannot be read, or whose mask
        // lacks the kind, waits for the second round with the plain ones. With a plain A, a
        // composite C and a plain B the order of detaching is C, A, B.
        CProfileStyle style(CProfileStyle::kMaskProfileKind);
        if (GetTypedStyle(*profile, style, kPropProfileStyle, 0) &&
            (style.mask & CProfileStyle::kMaskProfileKind) &&
            style.profileKind == CProfileStyle::kProfileComposite) {
            profile->Detach();
            profile->Release();
        } else {
            later.push_back(profile);
        }
    }
    for (CDataUnknown* profile : later) {
        profile->Detach();
        profile->Release();
    }
}

void CProject::RemoveAllFieldDefs()
{
    // Both containers are emptied first, so each removal finds nothing left to unfile.
    std::vector<CDataUnknown*> order = m_fieldOrder.TakeAll();
    CIdMap<CDataUnknown> map;
    map.swap(m_fieldDefs);
    // Both containers gave up their pointers but not their references, so every definition is
    // still alive while all of them are removed. The releases come only after this loop.
    for (CDataUnknown* field : order) {
        RemoveObject(field);
    }
    for (CDataUnknown* field : order) {
        field->Release();
    }
    // The map holds a reference of its own beside the one of the order list, hence the second
    // release for the same definition.
    for (auto& [id, field] : map) {
        field->Detach();
        field->Release();
    }
}

namespace {

// Detaches every element but one, which stays where it is.
void DetachAllInListBut(CIdList<CDataUnknown>& list, CDataUnknown* kept)
{
    // The loop walks the items taken out, so putting one back into the list does not disturb it.
    for (CDataUnknown* item : list.TakeAll()) {
        if (item == kept) {
            // The kept item goes back with the reference the list already had, so the count is
            // neither raised nor lowered. If the item was not in the list, the list ends up empty.
            list.Append(item);
            continue;
        }
        item->Detach();
        item->Release();
    }
}

// The same for a map: the kept item returns under its former id and with its former reference.
void DetachAllInMapBut(CIdMap<CDataUnknown>& map, CDataUnknown* kept)
{
    CIdMap<CDataUnknown> items;
    items.swap(map);
    for (auto& [id, item] : items) {
        if (item == kept) {
            map.emplace(id, item);
            continue;
        }
        item->Detach();
        item->Release();
    }
}

// The cached types after the reset of a load, in order, and whether each keeps its default
// record.
struct SCachedReset {
    // Type code handed to KeepOnlyDefaultRecord or DetachAllCached, depending on the flag beside
    // it.
    int32_t typeCode;
    bool keepsDefault;
};
constexpr SCachedReset kCachedResetOrder[] = {
    {kTypeSubChartFmt, true}, {kTypeSpacingFmt, false}, {kTypePictureFmt, false},
    {kTypeAmountFmt, true},   {kTypeMoneyFmt, true},    {kTypeArrowFmt, true},
    {kTypeLineFmt, false},    {kTypeLogFont, false},    {kTypeTextFmt, false},
    {kTypeBckFmt, false},     {kTypeBoxFmt, false},     {kTypeShadow, false},
    {kTypePictureUrl, true},
};

constexpr int32_t kDefaultRecordId = 0;

}  // namespace

// Leaves a cached type with at most its record 0. When the cache has no such record, the project's
// own default of that type is filed again; if there is no default either, the type stays empty.
void CProject::KeepOnlyDefaultRecord(int32_t typeCode)
{
    CDataCached* kept = FindCachedRecord(typeCode, kDefaultRecordId);
    XPtr<XIterator> records;
    CDataCacher::GetObjects(typeCode, records);
    // Counted references, collected before anything is detached, for the walk must not run over a
    // collection that is shrinking.
    std::vector<XPtr<CDataUnknown>> others;
    XPtr<XObj> next;
    while (records && records->Next(next)) {
        CDataUnknown* record = next->AsDataObject();
        if (record && record != kept) {
            others.emplace_back(record);
        }
        next.ResetObjectPtr();
    }
    for (const XPtr<CDataUnknown>& record : others) {
        record->Detach();
    }
    if (kept) {
        return;
    }
    // The slots hold defaults of several types, so both type code and id have to match. The first
    // match is filed and ends the search.
    for (int i = 0; i < kDefaultRecordCount; ++i) {
        XPtr<CDataCached>& record = DefaultRecord(i);
        if (record && record->GetTypeCode() == typeCode && record->GetId() == kDefaultRecordId) {
            AttachCachedChild(record.Get());
            return;
        }
    }
}

// Empties the project in much the same order as unComplete, then creates the fixed items anew. The
// objects held by m_defaultExpGroup and m_defaultCriteria are kept, so pointers to them stay good
// across a load. Both callers hold a reference to the project while this runs.
void CProject::ResetForLoad()
{
    m_officeMap.clear();
    DetachAllOptions();
    DetachAllInList(m_authors);
    DetachAllInList(m_scenarios);
    DetachAllInList(m_boxDesigns);
    DetachAllInList(m_easyDesigns);
    DetachAllCached(kTypeL6Root);
    // The project's pointers to shared records are let go here, before the remaining cached types
    // are cleaned out further down.
    for (int i = 0; i < kSharedRecordCount; ++i) {
        SharedRecord(i).ResetObjectPtr();
    }
    KeepOnlyDefaultRecord(kTypeBoxLayout);
    DetachAllInList(m_indexes);
    for (int32_t id : kBuiltInIndexIds) {
        if (XPtr<CDataUnknown> index = *BuiltInIndex(id)) {
            index->Detach();
        }
    }
    DetachAllInList(m_reports);
    DetachAllInList(m_summaries);
    if (XPtr<CDataUnknown> tracking = m_tracking) {
        tracking->Detach();
    }
    DetachProfiles();
    // The default group and criteria survive a load as the very same objects.
    DetachAllInListBut(m_groups, m_defaultExpGroup.Get());
    DetachAllInMapBut(m_criteria, m_defaultCriteria.Get());
    // A default group that had been taken out of the list, and so was not there to be kept, is
    // filed again. The member is null in a project that never attached, and then nothing is added.
    if (m_defaultExpGroup && !m_groups.Contains(m_defaultExpGroup.Get())) {
        AttachToList(m_groups, m_defaultExpGroup.Get());
    }
    // Testing the id is enough: every other criteria has just been removed, so id 0 can only
    // belong to the kept object.
    if (m_defaultCriteria && m_criteria.count(kDefaultCriteriaId) == 0) {
        AttachToMap(m_criteria, m_defaultCriteria.Get());
    }
    DetachAllInMap(m_clampings);
    RemoveAllFieldDefs();
    DetachAllInMap(m_constants);
    if (XPtr<CDataUnknown> defaults = m_drawingDefaults) {
        defaults->Detach();
    }
    if (XPtr<CDataUnknown> defaults = m_fieldCtgDefaults) {
        defaults->Detach();
    }
    for (const SCachedReset& reset : kCachedResetOrder) {
        if (reset.keepsDefault) {
            KeepOnlyDefaultRecord(reset.typeCode);
        } else {
            DetachAllCached(reset.typeCode);
        }
    }
    // Has to follow the detaching above. AttachSingle and the containers refuse an id that is
    // still taken, so creating these earlier would fail and leave the old objects in place.
    CreateDefault(kTypeConstant, kConstantIdToday);
    CreateDesignDefaults(kFieldCtgDefaultsId);
    CreateDesignDefaults(kDrawingDefaultsId);
    for (int32_t id : kBuiltInIndexIds) {
        CreateDefault(kTypeIndex, id);
    }
    CreateDefault(kTypeTracking, kTrackingId);
}

// Lets go of the current hierarchy first, so that it does not hold on to objects the reset
// removes. Unlike LoadFrom it opens no edit of its own.
void CProject::Clear()
{
    XPtr<CDataUnknown> pin(this);
    SetCurrentHierarchy(nullptr, nullptr);
    ResetForLoad();
}

// Replaces the content with what the reader supplies. The old content is gone before the reader
// starts, so after a false answer the project holds the defaults plus whatever the reader had made
// until then.
bool CProject::LoadFrom(LoadCallback reader, void* context)
{
    XPtr<CDataUnknown> pin(this);
    BeginEdit();
    ResetForLoad();
    bool loaded = false;
    try {
        // The reader hands its objects to the load storage that the storage code makes over
        // the project; without one it reaches the project itself.
        XPtr<XObj> storage;
        XSerializerRegistry* registry = SerializerRegistrySlot();
        if (!registry || !registry->MakeLoadStorage(*this, storage) || !storage) {
            storage = XPtr<XObj>(GetOwnerInterface());
        }
        // A null reader counts as a failed load. The reader's own answer is passed on unchanged.
        loaded = reader && reader(storage.Get(), context);
    } catch (...) {
        // Exceptions end here so that EndEdit below still runs; otherwise the quiet and suspension
        // counters would stay raised. The caller learns only that the load failed, not why.
        loaded = false;
    }
    EndEdit();
    return loaded;
}

void CProject::ReleaseAllContainers()
{
    // Whatever is still filed (a project that never attached) only loses its reference.
    for (CIdList<CDataUnknown>* list :
         {&m_authors, &m_scenarios, &m_easyDesigns, &m_boxDesigns, &m_groups, &m_profiles,
          &m_reports, &m_indexes, &m_summaries, &m_fieldOrder}) {
        for (CDataUnknown* item : list->TakeAll()) {
            item->Release();
        }
    }
    // Field definitions are met in both loops, because m_fieldOrder and m_fieldDefs each hold a
    // reference. Members that are counted pointers need no step here, as they release themselves.
    for (CIdMap<CDataUnknown>* map : {&m_constants, &m_clampings, &m_criteria, &m_fieldDefs}) {
        CIdMap<CDataUnknown> items;
        items.swap(*map);
        for (auto& [id, item] : items) {
            item->Release();
        }
    }
    std::map<uint64_t, CDataUnknown*> options;
    options.swap(m_options);
    for (auto& [key, option] : options) {
        option->Release();
    }
}

// ---- Edits ----

void CProject::BeginEdit()
{
    // Quiet, suspension and the doing are raised in this order and EndEdit lowers them in the
    // reverse one. With two nested edits only the outer BeginEdit finds suspension 0 and prepares,
    // and only the outer EndEdit finds it at 1 and settles the field classes.
    RaiseQuiet();
    if (GetSuspension() == 0) {
        // Steps recorded before a bulk edit cannot be replayed over what it leaves.
        PrepareEdit(true, true);
    }
    RaiseSuspension();
    BeginDoing(0, 0, false);
    // Set after the doing has begun, and EndEdit does not turn it back on.
    m_undoable = false;
}

// Closes one BeginEdit and returns the last error. Only the outermost call stores the status of
// its doing, so an inner call returns whatever error was recorded before.
int32_t CProject::EndEdit()
{
    // Done while the doing is still open, so that the style changes belong to this edit.
    if (GetSuspension() == 1) {
        SettleFieldClasses();
    }
    const int32_t status = EndDoing(kResultOk, false);
    LowerSuspension();
    if (GetSuspension() == 0) {
        SetLastError(status, IsFailureCode(status));
    }
    LowerQuiet();
    return GetLastError();
}

// Turns the field class kFieldClassStored2 into kFieldClassStored for each definition that has it,
// as the last act of an outermost edit. Definitions with another class, or with none set in the
// mask, are left alone.
void CProject::SettleFieldClasses()
{
    // A counted copy of the order list, so that SetStyle may have any effect on the list without
    // upsetting the loop.
    std::vector<XPtr<CDataUnknown>> fields(m_fieldOrder.Items().begin(),
                                           m_fieldOrder.Items().end());
    for (const XPtr<CDataUnknown>& field : fields) {
        CFieldDefStyle style(CFieldDefStyle::kMaskFieldClass);
        if (!GetTypedStyle(*field, style, kPropFieldDefStyle, 0) ||
            (style.mask & CFieldDefStyle::kMaskFieldClass) == 0 ||
            style.fieldClass != CFieldDefStyle::kFieldClassStored2) {
            continue;
        }
        XPtr<XProperty> property;
        auto* typed = CreateProperty(&property, kPropFieldDefStyle)
                          ? dynamic_cast<XPropT<CFieldDefStyle>*>(property.Get())
                          : nullptr;
        if (!typed) {
            // Without a property to write with, the loop cannot change any definition, so the rest
            // are given up too.
            return;
        }
        typed->GetRecord().fieldClass = CFieldDefStyle::kFieldClassStored;
        // The mask names the class alone, so applying the property leaves the definition's other
        // style values as they are.
        typed->SetMask(CFieldDefStyle::kMaskFieldClass);
        field->SetStyle(*property);
    }
}

// This and the next two methods feed the update collector. Once m_collectorClosed is set they do
// nothing, which also spares them from touching m_updates; before that, each first withdraws the
// mark that there is nothing to report.
void CProject::CollectCreated(CDataUnknown* object)
{
    if (!m_collectorClosed) {
        m_updates->SetNothingToReport(false);
        m_updates->CollectCreatedObject(object);
    }
}

void CProject::CollectDeleted(CDataUnknown* object)
{
    if (!m_collectorClosed) {
        m_updates->SetNothingToReport(false);
        m_updates->CollectDeletedObject(object);
    }
}

void CProject::CollectChanged(CDataUnknown* object, uint32_t flags)
{
    if (!m_collectorClosed) {
        m_updates->SetNothingToReport(false);
        m_updates->AddFlags(object, flags);
    }
}

// Returns the former setting so that a caller can put it back: keep the answer of
// SetRecordingOff(true) and pass it in again when done. SetUndoEnabled works the same way.
bool CProject::SetRecordingOff(bool off)
{
    return std::exchange(m_recordingOff, off);
}

bool CProject::SetUndoEnabled(bool enabled)
{
    return std::exchange(m_undoEnabled, enabled);
}

// Beside the base's own reasons, a host whose capability says that change recording is unavailable
// keeps the project quiet for good. A host without that interface has no say.
bool CProject::IsQuiet()
{
    if (CDataFactory::IsQuiet()) {
        return true;
    }
    XProjectHost* host = Host();
    XHostCapability* capability = host ? host->GetCapabilityIf() : nullptr;
    return capability && !capability->IsChangeRecordingAvailable();
}

// Null until the tracking object is created and again once it is detached. The pointer is not
// counted; m_tracking owns the object.
XChTracking* CProject::GetTrackingObject()
{
    return m_tracking ? CastByClass<XChTracking>(m_tracking.Root()) : nullptr;
}

// The groups are a second interface of the tracking object, asked for on each call. False means
// that no group was opened, be it for lack of a tracking object, of that interface, or by its own
// refusal.
bool CProject::OpenDoingGroup(int32_t tag)
{
    auto* groups = GetTrackingObject() ? CastByClass<XDoingGroups>(m_tracking.Root()) : nullptr;
    return groups && groups->OpenDoingGroup(tag);
}

void CProject::EndDoingGroup()
{
    if (auto* groups =
            GetTrackingObject() ? CastByClass<XDoingGroups>(m_tracking.Root()) : nullptr) {
        groups->EndDoingGroup();
    }
}

bool CProject::IsTrackingSuspended()
{
    XChTracking* tracking = GetTrackingObject();
    return tracking && tracking->IsSuspended();
}

int32_t CProject::GetHostCapability()
{
    XProjectHost* host = Host();
    XHostCapability* capability = host ? host->GetCapabilityIf() : nullptr;
    return capability ? capability->GetHostCapability() : 0;
}

// ---- Creation ----

CDataUnknown* CProject::CreateObject(CDataUnknown* owner, int32_t typeCode, int32_t id,
                                     CDataUnknown* existing)
{
    XPtr<CDataUnknown> parameter;
    // The base does all the work when the caller brings an object, when the type is no option
    // type, when there is no owner, or when the option object cannot be made. The test order
    // matters: CParameter::Create runs only after the first three have been ruled out.
    if (existing || !CParameter::IsParameterTypeCode(typeCode) || !owner ||
        !CParameter::Create(owner, typeCode, id, parameter)) {
        return CDataFactory::CreateObject(owner, typeCode, id, existing);
    }
    CDataUnknown* made = CDataFactory::CreateObject(owner, typeCode, id, parameter.Get());
    // A refused option object dies with this function; it is not handed out.
    return made && !made->IsDetached() ? made : nullptr;
}

// Returns the id the new object really has, which matters when kNextFreeId was passed and the
// store picked one. The same kNextFreeId comes back as the sign of failure, with the out pointer
// emptied.
template <class I>
int32_t CProject::CreateTyped(int32_t typeCode, XPtr<I>* out, int32_t id)
{
    XPtr<I> made;
    if (!CreateTypedObject(this, typeCode, &made, id)) {
        if (out) {
            out->ResetObjectPtr();
        }
        return kNextFreeId;
    }
    XPtr<CDataUnknown> data;
    XObjGetObject(made.Root(), &data);
    const int32_t madeId = data ? data->GetId() : kNextFreeId;
    if (out) {
        *out = std::move(made);
    }
    return madeId;
}

// ---- Collections ----

void CProject::GetFieldDefs(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeFieldDef, out);
}

// Has two routes with one meaning: a cached type goes through the general lookup, otherwise
// m_fieldDefs is read directly. A definition that does not give the interface counts as not found.
bool CProject::FindFieldDef(int32_t id, XPtr<XChFieldDef>* out)
{
    if (HasCachedType(kTypeFieldDef)) {
        return FindObjectOfType(this, kTypeFieldDef, id, out);
    }
    // Values and field formats ask for their definition many times per box as a chart opens:
    // straight from the map, with the answer of the general lookup above.
    LoadOnDemand(kUserChildrenNotLoaded);
    const auto it = m_fieldDefs.find(id);
    CDataUnknown* found = it == m_fieldDefs.end() ? nullptr : it->second;
    XObj* root = found ? static_cast<XObj*>(found->AsDataObject()) : nullptr;
    if (!root) {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    XPtr<XChFieldDef> converted;
    const bool ok = XQueryFieldDef(root, &converted);
    if (out) {
        *out = std::move(converted);
    }
    return ok;
}

// The answer tells whether this quick route applies, not whether the definition exists. True with
// a null pointer means there is none with that id; false means the caller has to use FindFieldDef.
// The pointer is not counted, so it must not be kept beyond the moment of use.
bool CProject::PeekFieldDef(int32_t id, XChFieldDef*& out)
{
    out = nullptr;
    if (HasCachedType(kTypeFieldDef)) {
        // Only the cache's lookup holds what it hands out.
        return false;
    }
    // The map holds every attached definition: read at once, none needs a counted reference.
    LoadOnDemand(kUserChildrenNotLoaded);
    const auto it = m_fieldDefs.find(id);
    CDataUnknown* found = it == m_fieldDefs.end() ? nullptr : it->second;
    XObj* root = found ? static_cast<XObj*>(found->AsDataObject()) : nullptr;
    out = root ? root->AsFieldDef() : nullptr;
    return true;
}

// Drops the yes or no of the lookup; callers test the pointer, which is emptied beforehand.
void CProject::FindFieldDef(int32_t id, XPtr<XChFieldDef>& out)
{
    out.ResetObjectPtr();
    FindObjectOfType(this, kTypeFieldDef, id, &out);
}

void CProject::FindConstant(int32_t id, XPtr<XChConstant>& out)
{
    out.ResetObjectPtr();
    FindObjectOfType(this, kTypeConstant, id, &out);
}

// Goes through the constants one by one and takes the first whose name is equal, upper and lower
// case being distinct. An empty name is refused at once, so it cannot match a constant without a
// name. When nothing is found the value is left untouched.
bool CProject::FindConstantByName(const QString& name, XVariant& value, XPtr<XChConstant>& constant)
{
    constant.ResetObjectPtr();
    if (name.isEmpty()) {
        return false;
    }
    for (const auto& [id, object] : m_constants) {
        XPtr<XChConstant> candidate = XPtr<XChConstant>::Cast(static_cast<XObj*>(object));
        if (!candidate) {
            continue;
        }
        QString candidateName;
        candidate->GetName(candidateName);
        if (candidateName == name) {
            candidate->GetConstantValue(value);
            constant = std::move(candidate);
            return true;
        }
    }
    return false;
}

int32_t CProject::CreateFieldDef(XPtr<XChFieldDef>* out, int32_t id)
{
    return CreateTyped(kTypeFieldDef, out, id);
}

bool CProject::GetMainSubChart(XPtr<XChSubChart>* out)
{
    return StoreMember(m_mainSubChart, out);
}

void CProject::GetScenarios(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeScenario, out);
}

bool CProject::FindScenario(int32_t id, XPtr<XChScenario>* out)
{
    return FindObjectOfType(this, kTypeScenario, id, out);
}

void CProject::GetEasyDesigns(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeEasyDesign, out);
}

bool CProject::FindEasyDesign(int32_t id, XPtr<XChEasyDesign>* out)
{
    return FindObjectOfType(this, kTypeEasyDesign, id, out);
}

void CProject::GetBoxDesigns(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeBoxDesign, out);
}

bool CProject::FindBoxDesign(int32_t id, XPtr<XChBoxDesign>* out)
{
    return FindObjectOfType(this, kTypeBoxDesign, id, out);
}

int32_t CProject::CreateBoxDesign(XPtr<XChBoxDesign>* out, int32_t id)
{
    return CreateTyped(kTypeBoxDesign, out, id);
}

void CProject::GetCriteria(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeCriteria, out);
}

bool CProject::FindCriteria(int32_t id, XPtr<XChCriteria>* out)
{
    return FindObjectOfType(this, kTypeCriteria, id, out);
}

int32_t CProject::CreateCriteria(XPtr<XChCriteria>* out, int32_t id)
{
    return CreateTyped(kTypeCriteria, out, id);
}

void CProject::GetRefGroups(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeRefGroup, out);
}

bool CProject::FindRefGroup(int32_t id, XPtr<XChExpGroup>* out)
{
    return FindObjectOfType(this, kTypeRefGroup, id, out);
}

void CProject::GetProfiles(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeProfile, out);
}

bool CProject::FindProfile(int32_t id, XPtr<XChProfile>* out)
{
    return FindObjectOfType(this, kTypeProfile, id, out);
}

int32_t CProject::CreateProfile(XPtr<XChProfile>* out)
{
    return CreateTyped(kTypeProfile, out, kNextFreeId);
}

void CProject::GetReports(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeReport, out);
}

bool CProject::FindReport(int32_t id, XPtr<XChReport>* out)
{
    return FindObjectOfType(this, kTypeReport, id, out);
}

int32_t CProject::CreateReport(XPtr<XChReport>* out)
{
    return CreateTyped(kTypeReport, out, kNextFreeId);
}

// Gives the place for a built-in id: -1 leads to element 0, -2 to 1 and -3 to 2. The place may be
// empty, yet its address is not null; null is the answer for any other id. Attaching, detaching
// and finding use that to tell built-in indexes from those in m_indexes.
XPtr<CDataUnknown>* CProject::BuiltInIndex(int32_t id)
{
    for (size_t i = 0; i < std::size(kBuiltInIndexIds); ++i) {
        if (kBuiltInIndexIds[i] == id) {
            return &m_builtInIndexes[i];
        }
    }
    return nullptr;
}

// The id must be one of the three built-in ones, because the place is used without a null test;
// the three methods below pass them from the table. With includeEmpty false, an index that has no
// items is reported as missing.
bool CProject::GetBuiltInIndex(int32_t id, XPtr<XChIndex>* out, bool includeEmpty)
{
    XPtr<XChIndex> index;
    StoreMember(*BuiltInIndex(id), &index);
    if (index && !includeEmpty && index->GetItemCount() == 0) {
        index.ResetObjectPtr();
    }
    const bool found = static_cast<bool>(index);
    if (out) {
        *out = std::move(index);
    }
    return found;
}

bool CProject::GetBuiltInIndex1(XPtr<XChIndex>* out, bool includeEmpty)
{
    return GetBuiltInIndex(kBuiltInIndexIds[0], out, includeEmpty);
}

bool CProject::GetBuiltInIndex2(XPtr<XChIndex>* out, bool includeEmpty)
{
    return GetBuiltInIndex(kBuiltInIndexIds[1], out, includeEmpty);
}

bool CProject::GetBuiltInIndex3(XPtr<XChIndex>* out, bool includeEmpty)
{
    return GetBuiltInIndex(kBuiltInIndexIds[2], out, includeEmpty);
}

bool CProject::GetTracking(XPtr<XChTracking>* out)
{
    XChTracking* tracking = GetTrackingObject();
    if (out) {
        *out = XPtr<XChTracking>(tracking);
    }
    return tracking != nullptr;
}

void CProject::GetSummaries(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeSummary, out);
}

bool CProject::FindSummary(int32_t id, XPtr<XChSummary>* out)
{
    return FindObjectOfType(this, kTypeSummary, id, out);
}

int32_t CProject::CreateSummary(XPtr<XChSummary>* out)
{
    return CreateTyped(kTypeSummary, out, kNextFreeId);
}

void CProject::GetConstants(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeConstant, out);
}

bool CProject::FindConstant(int32_t id, XPtr<XChConstant>* out)
{
    return FindObjectOfType(this, kTypeConstant, id, out);
}

void CProject::GetIndexes(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeIndex, out);
}

bool CProject::FindIndex(int32_t id, XPtr<XChIndex>* out)
{
    return FindObjectOfType(this, kTypeIndex, id, out);
}

int32_t CProject::CreateIndex(XPtr<XChIndex>* out)
{
    return CreateTyped(kTypeIndex, out, kNextFreeId);
}

void CProject::GetAuthors(XPtr<XIterator>* out)
{
    ywx::GetObjectsOfType(this, kTypeAuthor, out);
}

// Adds an author under an id of its own and gives it both texts; a null text counts as empty.
// Every call makes a new author, even when one with the same name exists.
void CProject::AddAuthor(const QString* name, const QString* text)
{
    // Property ids of an author's name and text (UTF-16 characters with a count).
    constexpr int32_t kAuthorName = 19;
    constexpr int32_t kAuthorText = 35;
    // The new id is one above the highest in use: authors 0, 1 and 5 lead to 6, and an empty list
    // to 0. Negative ids are ignored, and an author at INT32_MAX is passed over because adding one
    // to it would overflow.
    int32_t id = 0;
    for (CDataUnknown* author : m_authors.Items()) {
        if (author->GetId() >= id && author->GetId() < INT32_MAX) {
            id = author->GetId() + 1;
        }
    }
    const QString nameText = name ? *name : QString();
    const QString otherText = text ? *text : QString();
    // One scope covers the creation and both property writes, so they form a single doing.
    CDoingScope doing(this);
    CDataUnknown* author = CreateObject(this, kTypeAuthor, id, nullptr);
    if (!author) {
        return;
    }
    XPtr<CDataUnknown> hold(author);
    if (!nameText.isEmpty() || !otherText.isEmpty()) {
        NotifyChanged(this, kChangedFileInfo);
    }
    // The property takes a pointer and a count of UTF-16 units. The pointer belongs to the local
    // string, which lives until the function ends.
    author->SetProperty(kAuthorName, nameText.utf16(), static_cast<int32_t>(nameText.size()));
    author->SetProperty(kAuthorText, otherText.utf16(), static_cast<int32_t>(otherText.size()));
}

// Serves the first two kinds; the third has a method of its own below. An unknown kind and an
// empty slot both give kNextFreeId, here in the sense of no field.
int32_t CProject::GetLinkedFieldId(int32_t kind)
{
    if (kind != kLinkedFirst && kind != kLinkedSecond) {
        return kNextFreeId;
    }
    const XPtr<CDataUnknown>& field = m_linkedFieldDefs[kind - kLinkedFirst];
    return field ? field->GetId() : kNextFreeId;
}

// The flag and the definition are independent answers: the flag comes from the project's style,
// and is true only if the mask marks the value as present and it is not zero. It can therefore be
// true with no definition linked.
int32_t CProject::GetLinkedFieldDef(XPtr<XChFieldDef>* out, bool* flag)
{
    const XPtr<CDataUnknown>& field = m_linkedFieldDefs[kLinkedThird - kLinkedFirst];
    if (flag) {
        CProjectStyle style(CProjectStyle::kMaskLinkedFieldDef);
        *flag = GetProjectStyle(style) && (style.mask & CProjectStyle::kMaskLinkedFieldDef) != 0 &&
                style.linkedFieldDef != 0;
    }
    if (out) {
        *out = nullptr;
        if (field) {
            XQueryFieldDef(field.Root(), out);
        }
    }
    return field ? field->GetId() : kNextFreeId;
}

bool CProject::GetProjectStyle(CProjectStyle& style)
{
    return GetTypedStyle(*this, style, kPropProjectStyle, 0);
}

bool CProject::GetDefaultBoxLayout(XPtr<CDataCached>* out)
{
    CDataCached* record = FindCachedRecord(kTypeL6Root, 0);
    if (out) {
        *out = XPtr<CDataCached>(record);
    }
    return record != nullptr;
}

// Record 0 of the type has to offer the picture interface as well; without the record or the
// interface the answer is false and the out pointer null.
bool CProject::GetPictureStore(XPtr<ywxpu::IPUPicture>* out)
{
    CDataCached* record = FindCachedRecord(kTypePictureUrl, 0);
    auto* picture = dynamic_cast<ywxpu::IPUPicture*>(record);
    if (out) {
        *out = XPtr<ywxpu::IPUPicture>(picture);
    }
    return picture != nullptr;
}

int32_t CProject::GetSequenceCounter()
{
    return GetCounter(kSequenceCounter);
}

// ---- Storage keys, values and identity ----

XObj* CProject::FindByStorageKey(int64_t key)
{
    auto it = m_storageKeys.find(key);
    return it == m_storageKeys.end() ? nullptr : static_cast<XObj*>(it->second);
}

// Files an object under its storage key, in place of any earlier object with that key. Charts are
// listed in m_chartKeys too, which is kept a subset of m_storageKeys.
void CProject::RegisterStorageKey(XObject* object)
{
    if (!object) {
        return;
    }
    const int64_t key = object->GetStorageKey();
    // The upper 32 bits of a key are the type and the lower 32 the id: 0x0000000500000007 is type
    // 5, id 7. The cast to unsigned first cuts off the upper half.
    const auto type = static_cast<int32_t>(key >> 32);
    const auto id = static_cast<int32_t>(static_cast<uint32_t>(key));
    // The highest project id only ever rises here, and unregistering does not lower it, so
    // NextSerialNumber does not give out an id of a project that has gone.
    if (type == kTypeProject && id > m_highestProjectId) {
        m_highestProjectId = id;
    }
    m_storageKeys[key] = object;
    CDataUnknown* data = object->AsDataObject();
    if (data && data->GetTypeCode() == kTypeChart) {
        m_chartKeys[key] = object;
    } else {
        // The key may have belonged to a chart before; its old entry must not stay behind pointing
        // at the replaced object.
        m_chartKeys.erase(key);
    }
}

void CProject::UnregisterStorageKey(XObject* object)
{
    if (!object) {
        return;
    }
    auto it = m_storageKeys.find(object->GetStorageKey());
    // Removes the entry only if it still leads to this very object. One that was replaced under
    // the same key can thus unregister late without taking its successor out.
    if (it != m_storageKeys.end() && it->second == object) {
        // Comes before the other erase because it reads the key through the iterator, which that
        // erase makes invalid.
        m_chartKeys.erase(it->first);
        m_storageKeys.erase(it);
    }
}

// After a project key with id 20 was registered as the highest, the next call gives 21. At
// INT32_MAX the same number is given out again and again.
int32_t CProject::NextSerialNumber()
{
    // The highest id stays where it is once it reaches the top of the range.
    if (m_highestProjectId < INT32_MAX) {
        ++m_highestProjectId;
    }
    return m_highestProjectId;
}

// The value is written even when the answer is false, which only says that the flag of that value
// is not set. A kind not listed gets the host's default, or 0 without a host.
bool CProject::GetValue(int32_t kind, double* out)
{
    double value = 0;
    bool answer = true;
    switch (kind) {
        case kValueLoad:
            value = m_value0;
            break;
        case kValueFirst:
            value = m_value1;
            answer = m_value1Set;
            break;
        case kValueSecond:
            value = m_value2;
            answer = m_value2Set;
            break;
        default: {
            XProjectHost* host = Host();
            value = host ? host->GetDefaultValue() : 0.0;
            break;
        }
    }
    if (out) {
        *out = value;
    }
    return answer;
}

// Takes the lower half of the format word, with its sign: 196638 gives 30, and a half of 0xFFFF
// gives -1.
int32_t CProject::GetFormatId()
{
    return static_cast<int16_t>(static_cast<uint32_t>(m_formatWord) & kFormatIdMask);
}

int32_t CProject::GetTemplateKind()
{
    if (!IsTemplateFormat(GetFormatId())) {
        return -1;
    }
    // The upper half is read with its sign, so a kind of -1, stored as 0xFFFF, comes back as -1;
    // 196638 gives 3.
    return static_cast<int16_t>(static_cast<uint32_t>(m_formatWord) >> kTemplateKindShift);
}

// Packs both numbers only for a template format. For another format the word is the id alone,
// since GetTemplateKind would not read a kind from it; the kind as given is remembered in
// m_givenTemplateKind in both cases.
void CProject::SetCodePair(int32_t formatId, int32_t templateKind)
{
    if (IsTemplateFormat(formatId)) {
        m_formatWord =
            static_cast<int32_t>((static_cast<uint32_t>(templateKind) << kTemplateKindShift) |
                                 (static_cast<uint32_t>(formatId) & kFormatIdMask));
    } else {
        m_formatWord = formatId;
    }
    m_givenTemplateKind = templateKind;
}

// A null text brings back the name of the running build, found as in the constructor, whereas an
// empty text is stored as it is.
void CProject::SetBuildText(const QString* text)
{
    if (text) {
        m_buildText = *text;
        return;
    }
    const SBuildRow* row = FindBuildRow(kBuildNumber);
    m_buildText = row ? QString::fromLatin1(row->name) : FallbackBuildName(kBuildNumber);
}

QString CProject::BuildTextOf(int32_t build)
{
    const SBuildRow* row = FindBuildRow(build);
    return row ? QString::fromLatin1(row->name) : FallbackBuildName(build);
}

bool CProject::GetFilePath(QString& out)
{
    out = m_filePath;
    return !out.isEmpty();
}

// Null clears the path. The change is reported even if the path is the same as before.
void CProject::SetFilePath(const QString* path)
{
    m_filePath = path ? *path : QString();
    NotifyChanged(this, kChangedFileInfo);
}

bool CProject::GetSecondText(QString& out)
{
    out = m_secondText;
    return !out.isEmpty();
}

void CProject::SetSecondText(const QString* text)
{
    m_secondText = text ? *text : QString();
    NotifyChanged(this, kChangedFileInfo);
}

// The identity is made at the first request and stays the same afterwards, so asking for it can
// change the project.
bool CProject::GetIdentity(QUuid& out)
{
    if (m_identity.isNull()) {
        m_identity = QUuid::createUuid();
    }
    out = m_identity;
    return !out.isNull();
}

void CProject::GetDisplayName(QString& out)
{
    out = QStringLiteral("--Project--");
}

// Returns the number of entries and, if wanted, the table, which is static data that callers must
// not free.
int32_t CProject::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kProjectPropIds;
    }
    return static_cast<int32_t>(std::size(kProjectPropIds));
}

// ---- Options ----

uint64_t CProject::StoredOptionKey(int32_t code, int32_t id)
{
    // Both halves pass through an unsigned 32-bit type. Without that, the sign of an id of -1
    // would spread over the upper half and wipe out the code. Code 2 with id 3 gives
    // 0x0000000200000003.
    return (static_cast<uint64_t>(static_cast<uint32_t>(code)) << 32) |
           static_cast<uint64_t>(static_cast<uint32_t>(id));
}

// For callers that give an index: a negative one means 0. Filing by type and id uses
// StoredOptionKey, which leaves the id as it is.
uint64_t CProject::OptionKey(int32_t code, int32_t index)
{
    return StoredOptionKey(code, index < 0 ? 0 : index);
}

bool CProject::GetOption(int32_t code, int32_t index, XVariant& out)
{
    auto it = m_options.find(OptionKey(code, index));
    if (it == m_options.end()) {
        out.Clear();
        return false;
    }
    // The option is held while it is read, so it lasts until the value has been handed over.
    XPtr<CDataUnknown> option(it->second);
    option->GetValue(out);
    return true;
}

// An option holding another kind of value is treated like a missing one. In both cases the result
// is an empty byte value, so the caller can read it as bytes without a further test.
bool CProject::GetOptionBytes(int32_t code, XVariant& out, int32_t index)
{
    if (GetOption(code, index, out) && out.Kind() == kVarBytes) {
        return true;
    }
    out = XVariant::InitBytes(0, nullptr);
    return false;
}

bool CProject::FindOptionObject(int32_t code, int32_t index, XPtr<XObject>* out)
{
    auto it = m_options.find(OptionKey(code, index));
    CDataUnknown* option = it == m_options.end() ? nullptr : it->second;
    if (out) {
        *out = XPtr<XObject>(option);
    }
    return option != nullptr;
}

// Creates the option on first use and then gives it the value. False means that the option does
// not exist and could not be made, because the code is no option type or the creation was refused.
bool CProject::SetOption(int32_t code, int32_t index, const XVariant& value)
{
    const int32_t id = index < 0 ? 0 : index;
    if (m_options.count(OptionKey(code, id)) == 0 && CParameter::IsParameterTypeCode(code)) {
        CDoingScope doing(this);
        CreateObject(this, code, id, nullptr);
    }
    // Looked up again because the creation above reports its outcome only through the map. That
    // creation had a doing scope of its own, already closed here.
    auto it = m_options.find(OptionKey(code, id));
    if (it == m_options.end()) {
        return false;
    }
    XPtr<CDataUnknown> option(it->second);
    CDoingScope doing(this);
    option->SetNameFromValue(value);
    return true;
}

void CProject::RemoveOption(int32_t code, int32_t index)
{
    auto it = m_options.find(OptionKey(code, index));
    if (it == m_options.end()) {
        return;
    }
    // Declared before the scope, so the reference is dropped after the doing has closed and the
    // option outlives its own deletion.
    XPtr<CDataUnknown> option(it->second);
    CDoingScope doing(this);
    DeleteObject(option.Get());
}

XBacking* CProject::GetBacking()
{
    return m_host ? m_host->GetBackingIf() : nullptr;
}

// Removes the options that the backing lists as the host's and resets the view state. Without a
// backing the count is 0, so only the view state is cleared.
void CProject::ClearHostOptions()
{
    XBacking* backing = GetBacking();
    const SOptionKey* keys = nullptr;
    const int32_t count = backing ? backing->GetIdTable(XBacking::kHostOptionKeys, &keys) : 0;
    for (int32_t i = 0; keys && i < count; ++i) {
        RemoveOption(keys[i].code, keys[i].index);
    }
    m_currentHierarchy.ResetObjectPtr();
    m_viewRecord.clear();
    m_activationContext = SActivationContext{};
}

// ---- The object store ----

CIdList<CDataUnknown>* CProject::ListOf(int32_t typeCode)
{
    // Types kept in a single ordered list and nothing else. Field definitions and indexes are left
    // out on purpose: the first live in a list and a map together, the second are split by id, so
    // the callers treat them in their own switch.
    switch (typeCode) {
        case kTypeAuthor:
            return &m_authors;
        case kTypeScenario:
            return &m_scenarios;
        case kTypeEasyDesign:
            return &m_easyDesigns;
        case kTypeBoxDesign:
            return &m_boxDesigns;
        case kTypeRefGroup:
            return &m_groups;
        case kTypeProfile:
            return &m_profiles;
        case kTypeReport:
            return &m_reports;
        case kTypeSummary:
            return &m_summaries;
        default:
            return nullptr;
    }
}

CIdMap<CDataUnknown>* CProject::MapOf(int32_t typeCode)
{
    // Types kept by id without an order of their own; null sends the caller on to its further
    // cases, as with ListOf.
    switch (typeCode) {
        case kTypeConstant:
            return &m_constants;
        case kTypeClamping:
            return &m_clampings;
        case kTypeCriteria:
            return &m_criteria;
        default:
            return nullptr;
    }
}

// Records the error and returns false, which lets AttachChild write a failed attach and its reason
// as one expression.
bool CProject::RefuseTakenId()
{
    CDataFactory::SetLastError(kErrIdTaken, false);
    return false;
}

bool CProject::RefuseNotHere()
{
    CDataFactory::SetLastError(kErrNotHere, false);
    return false;
}

bool CProject::AttachSingle(XPtr<CDataUnknown>& member, CDataUnknown* child)
{
    // A filled place is kept: replacing would leave its object attached but unreachable.
    if (member) {
        return RefuseTakenId();
    }
    member = XPtr<CDataUnknown>(child);
    return true;
}

// Does nothing unless the member holds this very child, so it may be tried on several places in
// turn. The member is emptied before Detach, and the local pointer keeps the child alive until
// that returns.
void CProject::DetachSingle(XPtr<CDataUnknown>& member, CDataUnknown* child)
{
    if (!child || !member.EqualsObject(child)) {
        return;
    }
    XPtr<CDataUnknown> held = std::move(member);
    held->Detach();
}

// Files a child by its type, trying cache, list, map, single places and options in that order. A
// taken id and a type or id without a place are refused with different errors; a null child or the
// project itself is refused without one.
bool CProject::AttachChild(CDataUnknown* child)
{
    if (!child || child == this) {
        return false;
    }
    const int32_t type = child->GetTypeCode();
    const int32_t id = child->GetId();
    if (HasCachedType(type)) {
        if (FindCachedRecord(type, id)) {
            return RefuseTakenId();
        }
        return AttachCachedChild(child);
    }
    if (CIdList<CDataUnknown>* list = ListOf(type)) {
        return AttachToList(*list, child) || RefuseTakenId();
    }
    if (CIdMap<CDataUnknown>* map = MapOf(type)) {
        return AttachToMap(*map, child) || RefuseTakenId();
    }
    switch (type) {
        case kTypeClampingItem:
            if (id != kPendingClampingItemId) {
                return RefuseNotHere();
            }
            return AttachSingle(m_pendingClampingItem, child);
        case kTypeDesignMap:
            // The id alone does not decide: the object must also have the interface that belongs
            // to that place, or it is refused.
            if (id == kFieldCtgDefaultsId && dynamic_cast<XFieldCtgDefaults*>(child)) {
                return AttachSingle(m_fieldCtgDefaults, child);
            }
            if (id == kDrawingDefaultsId && dynamic_cast<XDrawingDefaults*>(child)) {
                return AttachSingle(m_drawingDefaults, child);
            }
            return RefuseNotHere();
        case kTypeFieldDef:
            // The order list and the map always hold the same definitions.
            if (m_fieldDefs.count(id) != 0 || m_fieldOrder.FindById(id)) {
                return RefuseTakenId();
            }
            // The check above found the id free in both containers, so the two calls keep list and
            // map in step.
            AttachToList(m_fieldOrder, child);
            AttachToMap(m_fieldDefs, child);
            return true;
        case kTypeIndex:
            if (XPtr<CDataUnknown>* builtIn = BuiltInIndex(id)) {
                return AttachSingle(*builtIn, child);
            }
            return AttachToList(m_indexes, child) || RefuseTakenId();
        case kTypeTracking:
            return AttachSingle(m_tracking, child);
        default:
            break;
    }
    if (CParameter::IsParameterTypeCode(type)) {
        const uint64_t key = StoredOptionKey(type, id);
        if (m_options.count(key) != 0) {
            return RefuseTakenId();
        }
        // The map stores a plain pointer, so the reference is taken by hand; DetachChild,
        // DetachAllOptions and ReleaseAllContainers give it back.
        child->AddRef();
        m_options.emplace(key, child);
        return true;
    }
    // A type code the project does not hold.
    return RefuseNotHere();
}

// The counterpart of AttachChild and bound to the same choice of container. An option or single
// child that is not the one on file is left alone.
void CProject::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    const int32_t type = child->GetTypeCode();
    if (HasCachedType(type)) {
        DetachCachedChild(child);
        return;
    }
    if (CIdList<CDataUnknown>* list = ListOf(type)) {
        DetachFromList(*list, child);
        return;
    }
    if (CIdMap<CDataUnknown>* map = MapOf(type)) {
        MapDetachChild(*map, child);
        return;
    }
    switch (type) {
        case kTypeClampingItem:
            DetachSingle(m_pendingClampingItem, child);
            return;
        case kTypeDesignMap:
            DetachSingle(m_fieldCtgDefaults, child);
            DetachSingle(m_drawingDefaults, child);
            return;
        case kTypeFieldDef:
            // Clears each of these linked slots that names the definition, so both are emptied if
            // they share it. The update collector is told only while recording is not suspended,
            // and the bit is added to those already set.
            for (int i = kLinkedSecond; i >= kLinkedFirst; --i) {
                XPtr<CDataUnknown>& linked = m_linkedFieldDefs[i - kLinkedFirst];
                if (linked.EqualsObject(child)) {
                    if (!IsRecordingSuspended()) {
                        m_updates->SetTypeWord(
                            kTypeFieldDef,
                            m_updates->GetTypeWord(kTypeFieldDef) | kLinkedFieldGone);
                    }
                    linked.ResetObjectPtr();
                }
            }
            // Gives back the reference of the order list. The map still holds its own, which keeps
            // the child alive for the call that follows.
            if (m_fieldOrder.Contains(child) && m_fieldOrder.Remove(child)) {
                child->Release();
            }
            MapDetachChild(m_fieldDefs, child);
            return;
        case kTypeIndex:
            if (XPtr<CDataUnknown>* builtIn = BuiltInIndex(child->GetId())) {
                DetachSingle(*builtIn, child);
            } else {
                DetachFromList(m_indexes, child);
            }
            return;
        case kTypeTracking:
            DetachSingle(m_tracking, child);
            return;
        default:
            break;
    }
    if (CParameter::IsParameterTypeCode(type)) {
        auto it = m_options.find(StoredOptionKey(type, child->GetId()));
        // Another object may be filed under the same key, so the pointer is compared as well.
        if (it == m_options.end() || it->second != child) {
            return;
        }
        // The entry goes first, so a call that comes back here during Detach finds nothing and the
        // reference is released once.
        m_options.erase(it);
        child->Detach();
        child->Release();
    }
}

// Looks in the container that AttachChild would choose and returns a counted pointer. When nothing
// is found, the out pointer is emptied and the answer is false; no error is recorded.
bool CProject::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    CDataUnknown* found = nullptr;
    if (HasCachedType(typeCode)) {
        found = FindCachedRecord(typeCode, id);
    } else if (CIdList<CDataUnknown>* list = ListOf(typeCode)) {
        found = list->FindById(id);
    } else if (CIdMap<CDataUnknown>* map = MapOf(typeCode)) {
        auto it = map->find(id);
        found = it == map->end() ? nullptr : it->second;
    } else {
        switch (typeCode) {
            case kTypeFieldDef: {
                auto it = m_fieldDefs.find(id);
                found = it == m_fieldDefs.end() ? nullptr : it->second;
                break;
            }
            case kTypeDesignMap:
                found = id == kFieldCtgDefaultsId  ? m_fieldCtgDefaults.Get()
                        : id == kDrawingDefaultsId ? m_drawingDefaults.Get()
                                                   : nullptr;
                break;
            case kTypeProject:
                // The project answers for itself, under its own fixed id only.
                found = id == kProjectId ? this : nullptr;
                break;
            case kTypeIndex:
                if (XPtr<CDataUnknown>* builtIn = BuiltInIndex(id)) {
                    found = builtIn->Get();
                } else {
                    found = m_indexes.FindById(id);
                }
                break;
            case kTypeTracking:
                // The project has one tracking object, whatever id is asked.
                found = m_tracking.Get();
                break;
            default:
                if (CParameter::IsParameterTypeCode(typeCode)) {
                    auto it = m_options.find(StoredOptionKey(typeCode, id));
                    found = it == m_options.end() ? nullptr : it->second;
                }
                break;
        }
    }
    out = XPtr<CDataUnknown>(found ? found->AsDataObject() : nullptr);
    return found != nullptr;
}

// Hands out an iterator over a type's objects. Types that can be found singly but have no
// collection here, such as tracking and options, empty the out pointer.
void CProject::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (HasCachedType(typeCode)) {
        GetCachedRecords(typeCode, out);
        return;
    }
    if (CIdList<CDataUnknown>* list = ListOf(typeCode)) {
        MakeListIterator(this, *list, out);
        return;
    }
    if (CIdMap<CDataUnknown>* map = MapOf(typeCode)) {
        MakeMapIterator(this, *map, out);
        return;
    }
    switch (typeCode) {
        case kTypeFieldDef:
            // The order list is used and not the map, so definitions come in their kept order.
            MakeListIterator(this, m_fieldOrder, out);
            return;
        case kTypeIndex:
            // The three built-in indexes are not in this list; they are reached through
            // GetBuiltInIndex or by id.
            MakeListIterator(this, m_indexes, out);
            return;
        case kTypeProject:
            out = XPtr<XIterator>(new CFakeIterator(static_cast<CDataUnknown*>(this)));
            return;
        case kTypeDesignMap:
            // Nothing is handed out; the caller's pointer stays as it was.
            return;
        default:
            out.ResetObjectPtr();
            return;
    }
}

}  // namespace ywx

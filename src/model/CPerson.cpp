/*
 * Keeps one person's row of data: a value object per field id, and plain lists of the records and
 * staging-area items that show the person. Values are made during attach and when a field
 * definition appears, and they reach the map through the data factory and the child hooks, not by
 * direct insertion. Links between people are stored in the scenario's chart cache, and a link can
 * be set only while the person has neither records nor staging items. For that reason the first
 * record or item makes the person leave its link chain before it is added to a list. Deletion runs
 * the other way: what shows the person goes first, then the link, then the values.
 */
#include "model/CPerson.h"

#include <algorithm>
#include <vector>

#include "core/ExactCast.h"
#include "definitions/XChFieldDef.h"
#include "entities/CChartCache.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "model/CHierarchy.h"
#include "model/CRecord.h"
#include "model/ModelSupport.h"
#include "model/XChStagingAreaItem.h"
#include "styles/CPictureUrl.h"
#include "undo/XChTracking.h"

namespace ywx {

namespace {

// Moves the first of two 32-bit numbers into the upper half of a 64-bit word; the storage key and
// the link pair are both packed this way.
constexpr int kKeyTypeShift = 32;
// Doing groups and undo actions that bracket a person's creation and deletion.
constexpr int32_t kPersonActionBase = 0x200;
// The kind is OR-ed into the base, so an attach is bracketed as 0x202 and a detach as 0x204.
constexpr int32_t kPersonActionAttach = 2;
constexpr int32_t kPersonActionDetach = 4;

// Brackets the attach or detach of a person as one undoable step.
class CPersonTrackHelper final : public IExternAction {
public:
    // Opens the bracket that the destructor closes, so the step lasts exactly as long as this
    // object lives. With a null factory neither end does anything.
    CPersonTrackHelper(CDataFactory* factory, int32_t kind) : m_factory(factory)
    {
        if (m_factory) {
            m_factory->BeginDoing(kPersonActionBase | kind, 0, true);
        }
    }
    ~CPersonTrackHelper() override
    {
        if (m_factory) {
            m_factory->EndDoing(0, false);
        }
    }

private:
    CDataFactory* m_factory;
};

// Built before a person is taken apart: clears what shows it and takes it out of the link
// chain, then brackets the rest of the deletion.
class CPersonUncompleteTrackHelper final : public IExternAction {
public:
    explicit CPersonUncompleteTrackHelper(CPerson* person,
                                          const std::vector<XChStagingAreaItem*>& items)
    {
        CDataFactory* factory = person->GetDataFactory();
        if (!IsReplayingUndo(person)) {
            // The loop walks a copy, because the list passed in is the person's own and
            // RemoveStagingAreaItem erases from it during the walk.
            for (XChStagingAreaItem* item : std::vector<XChStagingAreaItem*>(items)) {
                if (CDataUnknown* data = item->AsDataObject()) {
                    data->SetNameFromValue(XVariant());
                }
                person->RemoveStagingAreaItem(item);
            }
        }
        // Records and links are left alone under a wider condition than the staging items above,
        // which are skipped only when IsReplayingUndo holds.
        if (!IsReplayingAny(person)) {
            // Records are taken from the back; each unlinks itself from the person.
            size_t guard = person->Records().size();
            // The guard starts at the number of records, so three records allow at most three
            // rounds even if the list does not shrink as expected.
            while (!person->Records().empty() && guard-- > 0) {
                XChRecord* record = person->Records().back();
                if (CDataUnknown* data = record->AsDataObject()) {
                    data->SetNameFromValue(XVariant());
                }
                // Clearing the record's value may already have unlinked it, so it is removed by
                // hand only if it is still the last one.
                if (!person->Records().empty() && person->Records().back() == record) {
                    person->RemoveRecord(record);
                }
            }
            // This must follow the removal of records and items: SetLinkTarget does nothing while
            // the person is still shown somewhere.
            person->SetProperty(kPersonLeaveLinks, nullptr, 0);
        }
        // The bracket opens only now, so the clearing above lies outside it and the rest of the
        // deletion inside.
        m_track = std::make_unique<CPersonTrackHelper>(factory, kPersonActionDetach);
    }

private:
    std::unique_ptr<CPersonTrackHelper> m_track;
};

}  // namespace

bool CPerson::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CPerson(owner, id));
    return true;
}

CPerson::~CPerson()
{
    // Only the values are released. Records and staging-area items are plain pointers to objects
    // held elsewhere and are not touched.
    MapReleaseAll(m_values);
}

int64_t CPerson::GetStorageKey()
{
    // The type goes into the upper half and the storage number into the lower. The cast to
    // unsigned stops a negative number from spreading its sign bits over the type; number 5 simply
    // ends up as the low word 5.
    return (static_cast<int64_t>(kTypeProject) << kKeyTypeShift) |
           static_cast<uint32_t>(m_storageNumber);
}

CScenario* CPerson::Scenario() const
{
    return ExactCast<CScenario>(GetOwner());
}

bool CPerson::GetScenario(XPtr<XChScenario>& out)
{
    out = XPtr<XChScenario>::Cast(static_cast<XObj*>(GetOwner()));
    return !out.IsNull();
}

bool CPerson::GetRecords(XPtr<XIterator>& out)
{
    // The iterator is given the address of the member list and not a copy, so records added or
    // removed during a walk affect it.
    out = XPtr<XIterator>(new CListIterator<XChRecord, CInlineList<XChRecord*>>(
        static_cast<XChPerson*>(this), &m_records));
    return true;
}

bool CPerson::FindFieldValue(int32_t fieldId, XPtr<XChFieldVal>& out)
{
    return LookupObjectById(m_values, fieldId, out);
}

// The type code is ignored because values are the one kind of child a person keeps; FindObject
// does the same.
void CPerson::GetObjects(int32_t /*typeCode*/, XPtr<XIterator>& out)
{
    MapGetObjects(m_values, static_cast<XChPerson*>(this), out);
}

bool CPerson::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    return LookupObjectById(m_values, id, out);
}

// Collects the people whose link points at this one. A missing scenario or an empty source list
// leaves the result null, whereas sources that cannot be found leave an empty list; both cases
// return false.
bool CPerson::GetLinkSources(XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    CScenario* scenario = Scenario();
    if (!scenario) {
        return false;
    }
    const std::vector<int32_t> sources = scenario->ChartCache().GetLinkedPersons(GetId());
    if (sources.empty()) {
        return false;
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (int32_t id : sources) {
        XPtr<XChPerson> person;
        // Ids that the scenario no longer resolves are skipped, which is why the result is judged
        // by the finished list and not by the number of ids.
        if (scenario->FindPerson(id, person)) {
            list->Add(person.Root());
        }
    }
    list->Reset();
    const bool any = list->GetCount() > 0;
    out = XPtr<XIterator>::Cast(list.Root());
    return any;
}

bool CPerson::GetLinkTarget(XPtr<XChPerson>& out)
{
    out.ResetObjectPtr();
    CScenario* scenario = Scenario();
    if (!scenario) {
        return false;
    }
    const int32_t target = scenario->ChartCache().GetLinkTarget(GetId());
    // The cache answers kTypeNone for a person without a link, so that value must not be looked up
    // as an id.
    return target != kTypeNone && scenario->FindPerson(target, out);
}

// Works per hierarchy and not per chart: a record on a sibling chart of the same hierarchy also
// counts as present. A null chart asks whether the person is shown nowhere at all.
bool CPerson::IsAbsentFrom(CDataUnknown* chart)
{
    if (!chart) {
        return IsShownNowhere();
    }
    CDataUnknown* hierarchy = chart->GetOwner();
    // A chart that belongs to another scenario cannot show this person, so the lists need no
    // search.
    if (!hierarchy || hierarchy->GetOwner() != GetOwner()) {
        return true;
    }
    for (XChRecord* record : m_records) {
        auto* data = ExactCast<CRecord>(record);
        // A record without positions has no box to show, so it does not make the person present.
        if (data && data->GetOwner() == hierarchy && !data->Positions().empty()) {
            return false;
        }
    }
    for (XChStagingAreaItem* item : StagingItems()) {
        if (item->GetItemHierarchy() == hierarchy) {
            return false;
        }
    }
    return true;
}

bool CPerson::IsInStagingArea(CDataUnknown* chart)
{
    if (!chart) {
        // Without a chart the question becomes whether the person waits in some staging area and
        // has no record anywhere.
        return m_records.empty() && !StagingItems().empty();
    }
    XPtr<XChStagingAreaItem> item;
    return FindStagingAreaItem(chart, item);
}

bool CPerson::FindStagingAreaItem(CDataUnknown* chart, XPtr<XChStagingAreaItem>& out)
{
    out.ResetObjectPtr();
    CDataUnknown* hierarchy = chart ? chart->GetOwner() : nullptr;
    if (!hierarchy || hierarchy->GetOwner() != GetOwner()) {
        return false;
    }
    // AddStagingAreaItem refuses a second item for the same hierarchy, so the first match is the
    // one wanted.
    const auto found = std::find_if(
        StagingItems().begin(), StagingItems().end(),
        [&](XChStagingAreaItem* item) { return item->GetItemHierarchy() == hierarchy; });
    if (found == StagingItems().end()) {
        return false;
    }
    out = XPtr<XChStagingAreaItem>(*found);
    return true;
}

// Handles the two link properties itself and leaves the others to the base class. The base's
// change flags are turned into a notification here, and the caller gets 0 in every case.
int32_t CPerson::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kPersonLinkTarget) {
        return SetLinkTarget(value, extra);
    }
    if (propertyId == kPersonLeaveLinks) {
        LeaveLinkChain();
        return 0;
    }
    const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
    if (flags != 0) {
        NotifyChanged(this, static_cast<uint32_t>(flags));
    }
    return 0;
}

// Sets or, with a null value, clears the person this one is linked to. The request is dropped
// without an error while the person is shown anywhere or has no scenario.
int32_t CPerson::SetLinkTarget(const void* value, int32_t /*extra*/)
{
    CScenario* scenario = Scenario();
    if (!IsShownNowhere() || !scenario) {
        return 0;
    }
    XPtr<XChPerson> oldTarget;
    GetLinkTarget(oldTarget);
    XPtr<XChPerson> newTarget;
    if (value) {
        // A void pointer carries no type, so callers must pass the address of the XObj base;
        // LeaveLinkChain passes Root() for this reason.
        newTarget = XPtr<XChPerson>::Cast(const_cast<XObj*>(static_cast<const XObj*>(value)));
    }
    // An unchanged target stops here, so it leaves neither a recorded change nor a notification.
    if (oldTarget.Root() == newTarget.Root()) {
        return 0;
    }
    CChartCache& cache = scenario->ChartCache();
    if (!newTarget) {
        cache.EraseLink(GetId());
    } else {
        // This person's id fills the upper half and the target's the lower: a link from 7 to 9
        // becomes 0x0000000700000009. The unsigned casts keep a negative id from overwriting the
        // other half.
        const int64_t pair = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(GetId())) << kKeyTypeShift) |
            static_cast<uint32_t>(newTarget->GetId()));
        cache.SetPropertyById(kChartCacheLink, &pair, 0);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kPersonLinkTarget,
                                       oldTarget ? oldTarget->AsDataObject() : nullptr,
                                       newTarget ? newTarget->AsDataObject() : nullptr);
    }
    NotifyChanged(this, kChangedPersonLink);
    return 0;
}

// Takes the person out of a chain and closes the gap. If A links to B and B to C, removing B links
// A to C and leaves B without a target; if B had no target, A loses its link.
void CPerson::LeaveLinkChain()
{
    CScenario* scenario = Scenario();
    if (!scenario) {
        return;
    }
    // The ids are kept in a local vector because relinking the sources below changes the cache
    // they came from.
    const std::vector<int32_t> sources = scenario->ChartCache().GetLinkedPersons(GetId());
    if (!sources.empty()) {
        XPtr<XChPerson> target;
        // The target has to be read before the loop and before the final call, which erases the
        // link it comes from.
        GetLinkTarget(target);
        const XObj* targetRoot = target.Root();
        for (int32_t id : sources) {
            XPtr<XChPerson> source;
            if (scenario->FindPerson(id, source)) {
                if (CDataUnknown* data = source->AsDataObject()) {
                    data->SetProperty(kPersonLinkTarget, targetRoot, 0);
                }
            }
        }
    }
    SetLinkTarget(nullptr, 0);
}

// The returned object does its work by living: the caller holds it for as long as the bracketed
// step runs. For a detach, the person is already cleared from records, items and links when this
// call returns. Other codes get null.
std::unique_ptr<IExternAction> CPerson::GetExternActionPtr(EExtAction code)
{
    if (code == kExtAttach) {
        return std::make_unique<CPersonTrackHelper>(GetDataFactory(), kPersonActionAttach);
    }
    if (code == kExtDetach) {
        return std::make_unique<CPersonUncompleteTrackHelper>(this, StagingItems());
    }
    return nullptr;
}

// Does not file the value itself. The factory gets the new object, and AttachChild is where a
// value enters the map.
void CPerson::CreateValue(int32_t fieldId)
{
    if (CDataFactory* factory = GetDataFactory()) {
        XPtr<CDataUnknown> value(new CFieldVal(this, fieldId));
        factory->AddObject(value.Get());
    }
}

void CPerson::RemoveValue(int32_t fieldId)
{
    auto it = m_values.find(fieldId);
    CDataFactory* factory = GetDataFactory();
    if (it != m_values.end() && factory) {
        // Removal also goes through the factory and leaves the map entry to DetachChild. A field
        // without a value is ignored.
        factory->RemoveObject(it->second);
    }
}

bool CPerson::Attach()
{
    // Declared outside the inner block so that it outlives the structure record: the record closes
    // first and the action's bracket after it.
    std::unique_ptr<IExternAction> action = GetExternActionPtr(kExtAttach);
    bool attached = false;
    {
        CStructureRecordOnExit record(this);
        CDataFactory* factory = GetDataFactory();
        XProject* project = ProjectOf(this);
        // During a replay no values are made and no number is drawn, so the person keeps whatever
        // the replay gives it.
        if (!IsReplayingAny(this) && factory && project) {
            // The values are filed in one block of the right size, and their ids gathered in
            // one of at least that size.
            std::vector<int32_t> ids;
            if (const std::vector<CDataUnknown*>* order = project->FieldDefOrder()) {
                ids.reserve(order->size());
            }
            // The ids are collected first, so the walk over the definitions has ended before the
            // first value is created.
            ForEachFieldDef(*project, [&ids](XChFieldDef& def, CDataUnknown&) {
                if (def.GetKind() == kFieldDefKindPerson) {
                    ids.push_back(def.GetId());
                }
            });
            if (m_values.empty()) {
                m_values.reserve(ids.size());
            }
            CFieldVal::CNewValuesScope newValues;
            for (const int32_t id : ids) {
                CreateValue(id);
            }
            m_storageNumber = factory->NextSerialNumber();
        }
        // The base attach comes last, when the values and the storage number are already in place.
        attached = CDataTNamed::Attach();
    }
    return attached;
}

void CPerson::unComplete()
{
    CStructureRecordOnEntry record(this);
    if (!IsReplayingAny(this)) {
        CDataFactory* factory = GetDataFactory();
        // Each round starts again at the first entry, because removing a value changes the map and
        // would invalidate an iterator kept across the call.
        while (!m_values.empty() && factory) {
            const size_t before = m_values.size();
            factory->RemoveObject(m_values.begin()->second);
            if (m_values.size() == before) {
                break;  // a value that will not go would otherwise hold the loop
            }
        }
    }
    CDataTNamed::unComplete();
}

bool CPerson::AttachChild(CDataUnknown* child)
{
    // A file's own value stands in for the fresh one the person was given.
    return child && MapReplaceChild(m_values, child);
}

void CPerson::DetachChild(CDataUnknown* child)
{
    MapDetachChild(m_values, child);
}

// Null stands for both a missing definition and a field without a value. The forwarding methods
// below rely on this and skip such a person silently.
CFieldVal* CPerson::ValueOf(XChFieldDef* fieldDef)
{
    if (!fieldDef) {
        return nullptr;
    }
    auto it = m_values.find(fieldDef->GetId());
    return it == m_values.end() ? nullptr : it->second;
}

void CPerson::OnObjectDeleted(CDataUnknown* object)
{
    if (object && object->GetTypeCode() == kTypeFieldDef) {
        RemoveValue(object->GetId());
    }
}

void CPerson::OnObjectCreated(CDataUnknown* object)
{
    if (object && object->GetTypeCode() == kTypeFieldDef) {
        CreateValue(object->GetId());
    }
}

void CPerson::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t /*newKind*/)
{
    if (fieldDef) {
        CreateValue(fieldDef->GetId());
    }
}

void CPerson::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t /*oldKind*/)
{
    if (fieldDef) {
        RemoveValue(fieldDef->GetId());
    }
}

// Begin and end look the value up separately, so each half is passed on only if the value exists
// at that moment.
void CPerson::BeginFieldTypeChange(XChFieldDef* fieldDef, uint32_t newTypeWord)
{
    if (CFieldVal* value = ValueOf(fieldDef)) {
        value->BeginFieldTypeChange(fieldDef, newTypeWord);
    }
}

void CPerson::EndFieldTypeChange(XChFieldDef* fieldDef, uint32_t oldTypeWord)
{
    if (CFieldVal* value = ValueOf(fieldDef)) {
        value->EndFieldTypeChange(fieldDef, oldTypeWord);
    }
}

void CPerson::BeginLinkChange(XChFieldDef* fieldDef)
{
    if (CFieldVal* value = ValueOf(fieldDef)) {
        value->BeginLinkChange(fieldDef);
    }
}

void CPerson::EndLinkChange(XChFieldDef* fieldDef)
{
    if (CFieldVal* value = ValueOf(fieldDef)) {
        value->EndLinkChange(fieldDef);
    }
}

void CPerson::ReplaceValues(XChFieldDef* fieldDef, const nsField::Score& mapping)
{
    if (CFieldVal* value = ValueOf(fieldDef)) {
        value->ReplaceValues(fieldDef, mapping);
    }
}

void CPerson::WriteChildren(XAction& action)
{
    // The values are visited before whatever the base class writes, which fixes their order in the
    // output.
    EnumerateObjectMapToVisitor(m_values, action);
    CDataTNamed::WriteChildren(action);
}

void CPerson::AddRecord(XChRecord* record)
{
    if (!record) {
        return;
    }
    // The test and the leaving must come before the push below: once the list holds a record,
    // SetLinkTarget refuses to clear the link.
    if (IsShownNowhere()) {
        LeaveLinkChain();
    }
    if (auto* data = ExactCast<CRecord>(record)) {
        if (CHierarchy* hierarchy = data->Hierarchy()) {
            hierarchy->RememberPerson(data->GetId(), GetId());
        }
    }
    m_records.push_back(record);
}

void CPerson::RemoveRecord(XChRecord* record)
{
    // The erase drops every entry equal to the record, since AddRecord does not check for
    // duplicates.
    m_records.erase(std::remove(m_records.begin(), m_records.end(), record), m_records.end());
    auto* data = ExactCast<CRecord>(record);
    if (!data) {
        return;
    }
    const int32_t id = data->GetId();
    // The hierarchy remembers people by record id, and several records of a person may share one.
    // With two records of id 4, removing the first keeps the entry and removing the second forgets
    // it.
    const bool sameIdLeft = std::any_of(m_records.begin(), m_records.end(),
                                        [id](XChRecord* other) { return other->GetId() == id; });
    if (!sameIdLeft) {
        if (CHierarchy* hierarchy = data->Hierarchy()) {
            hierarchy->ForgetPerson(id);
        }
    }
}

bool CPerson::AddStagingAreaItem(XChStagingAreaItem* item)
{
    if (!item) {
        return false;
    }
    // A refused duplicate cannot cost the person its links: if this test is true there are no
    // items yet, so the check below finds no match.
    if (IsShownNowhere()) {
        LeaveLinkChain();
    }
    // A person may wait at most once per hierarchy, so a second item is turned down even if it is
    // a different object.
    CDataUnknown* hierarchy = item->GetItemHierarchy();
    if (std::any_of(StagingItems().begin(), StagingItems().end(), [&](XChStagingAreaItem* other) {
            return other->GetItemHierarchy() == hierarchy;
        })) {
        return false;
    }
    if (!m_stagingItems) {
        m_stagingItems = std::make_unique<std::vector<XChStagingAreaItem*>>();
    }
    m_stagingItems->push_back(item);
    return true;
}

void CPerson::RemoveStagingAreaItem(XChStagingAreaItem* item)
{
    if (!m_stagingItems) {
        return;
    }
    auto it = std::find(m_stagingItems->begin(), m_stagingItems->end(), item);
    if (it != m_stagingItems->end()) {
        m_stagingItems->erase(it);
    }
}

namespace {
// Made before any code runs: asking for it costs no guard.
const std::vector<XChStagingAreaItem*> kNoStagingItems;
}  // namespace

// Returns a reference to the live list or to a shared empty one, so readers need no null test.
// Anyone who removes items while walking must copy it first.
const std::vector<XChStagingAreaItem*>& CPerson::StagingItems() const
{
    return m_stagingItems ? *m_stagingItems : kNoStagingItems;
}

// Judges by the kind the field calls for and not by what is stored. Text in an object field
// therefore counts as empty, an amount, number or date is empty only when nothing is stored, and
// other kinds are never empty.
bool CPerson::IsFieldValueEmpty(CFieldVal& value)
{
    const XVariant& stored = value.Value();
    switch (value.GetValueKind()) {
        case kVarObject:
            return stored.Kind() != kVarObject || !stored.GetObject();
        case kVarText:
            return stored.Kind() != kVarText || stored.Text().isEmpty();
        case kVarAmount:
        case kVarNumber:
        case kVarDate:
            return stored.Kind() == kVarEmpty;
        default:
            return false;
    }
}

// Goes by the stored kind, unlike IsFieldValueEmpty, and stops at the first content found. A
// person without values is blank.
bool CPerson::IsBlank()
{
    for (const auto& [id, value] : m_values) {
        const XVariant& stored = value->Value();
        switch (stored.Kind()) {
            case kVarObject: {
                CDataUnknown* picture =
                    stored.GetObject() ? stored.GetObject()->AsDataObject() : nullptr;
                // An object counts as content only if it is a picture with a non-zero id; other
                // objects leave the person blank.
                if (picture && picture->GetTypeCode() == kTypePictureUrl && picture->GetId() != 0) {
                    return false;
                }
                break;
            }
            case kVarText:
                if (!stored.Text().isEmpty()) {
                    return false;
                }
                break;
            case kVarAmount:
            case kVarNumber:
            case kVarDate:
                // A stored number is content whatever its size, so a person with a single 0 is not
                // blank.
                return false;
            default:
                break;
        }
    }
    return true;
}

CFieldVal* CPerson::NamingValue()
{
    XProject* project = ProjectOf(this);
    if (!project) {
        return nullptr;
    }
    XIterHolder defs;
    project->GetFieldDefs(&defs.Iterator());
    while (defs.NextObject()) {
        XChFieldDef* def = defs.CurrentRoot()->AsFieldDef();
        // The first text field among the person definitions decides. If it has no value the result
        // is null, and later text fields are not tried.
        if (def && def->GetKind() == kFieldDefKindPerson &&
            GetFieldValueKind(def->GetTypeWord()) == kVarText) {
            return ValueOf(def);
        }
    }
    return nullptr;
}

bool CPerson::HasName()
{
    CFieldVal* value = NamingValue();
    return value && value->GetValueKind() != kVarObject && !IsFieldValueEmpty(*value);
}

void CPerson::GetDisplayName(QString& out)
{
    out.clear();
    CFieldVal* naming = NamingValue();
    if (!naming) {
        return;
    }
    XVariant value = naming->Value();
    // A name is shown as its field formats it (a person's name in the field's name format).
    XPtr<XChFieldDef> fieldDef;
    if (value.Kind() == kVarText && naming->GetFieldDef(fieldDef)) {
        // Formatting works on a copy, so a failed attempt or a result that is not text leaves the
        // plain value to be shown.
        XVariant formatted = value;
        if (fieldDef->FormatValueAsText(formatted) && formatted.Kind() == kVarText) {
            value = formatted;
        }
    }
    value.GetString(out);
}

}  // namespace ywx

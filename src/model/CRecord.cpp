/*
 * Implements a hierarchy node that is bound to chart positions and linked to at most one person.
 * The structure queries start at the first bound position and turn the positions they reach back
 * into records. Changes of person, whether from SetName or the attach and detach helpers, run
 * through the property call into SetPersonId, which keeps the person's record list, the undo data
 * and the change notices in step. The record lives as long as positions are bound: outside a
 * replay, unbinding the last one makes it ask its factory to remove it.
 */
#include "model/CRecord.h"

#include <algorithm>
#include <typeinfo>

#include "core/ExactCast.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

constexpr int32_t kActionLinkPerson = 517;
constexpr int32_t kActionCreateRecord = 1026;
constexpr int32_t kActionDeleteRecord = 1028;
constexpr uint32_t kChangedChartMarked = 0x4000000;
// What GetUp answers when the node above is the hierarchy itself and not another record.
constexpr int32_t kUpIsHierarchy = -1;

// Opens one doing group for its lifetime.
class CDoingGroup {
public:
    // The destructor ends the group, so begin and end stay paired on early returns too. A null
    // factory makes the whole object do nothing.
    CDoingGroup(CDataFactory* factory, int32_t tag) : m_factory(factory)
    {
        if (m_factory) {
            m_factory->BeginDoing(tag, 0, true);
        }
    }
    ~CDoingGroup()
    {
        if (m_factory) {
            m_factory->EndDoing(0, false);
        }
    }
    CDoingGroup(const CDoingGroup&) = delete;
    CDoingGroup& operator=(const CDoingGroup&) = delete;

private:
    CDataFactory* m_factory;
};

// Accepts null, so results of position queries can be passed in unchecked.
CDataUnknown* RecordOf(XChPosition* position)
{
    return position ? position->GetRecordObject() : nullptr;
}

void AppendRecord(CStdListIterator& list, XChPosition* position)
{
    if (CDataUnknown* record = RecordOf(position)) {
        list.Add(static_cast<XObj*>(record));
    }
}

// Brackets the attach of a record; at its end the person last linked to the record's id (or a
// new one) is linked again.
class CRecordCreateHelper final : public IExternAction {
public:
    // The create group opens here, before the attach runs. m_record is declared ahead of m_group
    // and so is released after the group has ended.
    explicit CRecordCreateHelper(CRecord* record)
        : m_record(record), m_group(record->GetDataFactory(), kActionCreateRecord)
    {
    }
    // Runs once the attach is over. Members are destroyed after this body, so the link group
    // opened below nests inside the create group. Nothing is linked during a replay or when the
    // attach did not succeed.
    ~CRecordCreateHelper() override
    {
        if (IsReplayingAny(m_record.Get()) || m_record->IsNotAttached()) {
            return;
        }
        // The person last linked to the record's id comes back. Records without one stay
        // unlinked: making new persons for them is the editing shell's choice, not a reader's.
        CHierarchy* hierarchy = m_record->Hierarchy();
        const int32_t personId =
            hierarchy ? hierarchy->RememberedPerson(m_record->GetId()) : kTypeNone;
        if (personId != kTypeNone) {
            CDoingGroup action(m_record->GetDataFactory(), kActionLinkPerson);
            m_record->SetProperty(kRecordPerson, &personId, 0);
        }
    }

private:
    XPtr<CRecord> m_record;
    CDoingGroup m_group;
};

// Brackets the detach of a record: the person is unlinked first.
class CRecordDeleteHelper final : public IExternAction {
public:
    // Unlinking happens in a group of its own, which closes before the delete group opens. That
    // order is why m_group is a pointer filled in the body: a plain member would open its group
    // before the body ran. A record whose attach never began has no link to undo here.
    explicit CRecordDeleteHelper(CRecord* record) : m_record(record)
    {
        if (record->GetStateWord() & kStateAttachBegun) {
            const int32_t none = kTypeNone;
            CDoingGroup action(record->GetDataFactory(), kActionLinkPerson);
            record->SetProperty(kRecordPerson, &none, 0);
        }
        m_group = std::make_unique<CDoingGroup>(record->GetDataFactory(), kActionDeleteRecord);
    }

private:
    XPtr<CRecord> m_record;
    std::unique_ptr<CDoingGroup> m_group;
};

}  // namespace

bool CRecord::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CRecord(owner, id));
    return true;
}

// The plain cast holds because SetPersonId, the one place that fills m_person, stores nothing but
// an exact CPerson.
CPerson* CRecord::Person() const
{
    return static_cast<CPerson*>(m_person.Get());
}

CHierarchy* CRecord::Hierarchy() const
{
    return ExactCast<CHierarchy>(GetOwner());
}

bool CRecord::GetHierarchy(XPtr<XChHierarchy>& out)
{
    out = XPtr<XChHierarchy>::Cast(static_cast<XObj*>(GetOwner()));
    return !out.IsNull();
}

// The scenario is two owners up: the record's owner is the hierarchy, and the hierarchy's owner is
// the scenario.
bool CRecord::GetScenario(XPtr<XChScenario>& out)
{
    CDataUnknown* hierarchy = GetOwner();
    out = XPtr<XChScenario>::Cast(hierarchy ? static_cast<XObj*>(hierarchy->GetOwner()) : nullptr);
    return !out.IsNull();
}

bool CRecord::GetPerson(XPtr<XChPerson>& out)
{
    // Every field a box shows asks for the person: a class comparison for the program's own
    // person class, the cross cast only for any other.
    CDataUnknown* person = m_person.Get();
    if (person && typeid(*person) == typeid(CPerson)) {
        out = XPtr<XChPerson>(static_cast<CPerson*>(person));
    } else {
        out = XPtr<XChPerson>::Cast(static_cast<XObj*>(person));
    }
    return !out.IsNull();
}

bool CRecord::GetPositions(XPtr<XIterator>& out)
{
    // The iterator is given a pointer to the record's own list, not a copy of it.
    out = XPtr<XIterator>(new CListIterator<XChPosition, CInlineList<XChPosition*>>(
        static_cast<XChRecord*>(this), &m_positions));
    return true;
}

int32_t CRecord::GetPeers(XPtr<XIterator>& out)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    if (m_person) {
        list->Add(static_cast<XChRecord*>(this));
    } else if (!m_positions.empty()) {
        // Without a parent there is nobody beside the record.
        if (XChPosition* parent = m_positions.front()->GetParentPosition()) {
            int32_t members = 0;
            const int32_t count = parent->GetChildCount(members);
            for (int32_t i = 1; i < count; ++i) {
                int32_t kind = 0;
                AppendRecord(*list, parent->GetChildKind(i, kind));
            }
        }
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
    return list->GetCount();
}

// Collects the records below in the order shown: first the members of the displayed form itself,
// then its children. With 2 members and as children an assistant, a plain box and a grouping of 3,
// the answer is 2 + 1 + 3 = 6, provided each position has a record; those without one are left
// out. A record with no positions gives an empty list and 0.
int32_t CRecord::GetDowns(XPtr<XIterator>& out)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    XChPosition* shown = m_positions.empty() ? nullptr : m_positions.front()->GetDisplayedForm();
    if (shown) {
        int32_t members = 0;
        const int32_t count = shown->GetChildCount(members);
        for (int32_t i = 0; i < members; ++i) {
            AppendRecord(*list, shown->GetGroupMember(i));
        }
        for (int32_t j = 0; j < count; ++j) {
            int32_t kind = 0;
            XChPosition* child = shown->GetChildKind(j, kind);
            if (!child || kind == kPositionKindAssistant) {
                continue;
            }
            if (kind != kPositionKindGrouping) {
                AppendRecord(*list, child);
                continue;
            }
            XChPosition* first = child->GetGroupMember(0);
            // A group record at the head of a grouping stands for all of it, so the other members
            // are not listed. In the example above the grouping would then add 1 and not 3.
            if (first && first->GetKind() == kPositionKindGroupRecord) {
                AppendRecord(*list, first);
                continue;
            }
            // The member count of a grouping is not asked for; the walk ends at the first null.
            for (int32_t m = 0; XChPosition* member = child->GetGroupMember(m); ++m) {
                AppendRecord(*list, member);
            }
        }
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
    return list->GetCount();
}

int32_t CRecord::GetUp(XPtr<XChBackBone>& out)
{
    int32_t kind = kUpIsHierarchy;
    XChPosition* ancestor =
        m_positions.empty() ? nullptr : m_positions.front()->GetBackboneAncestor(kind);
    // An ancestor without a record is treated like no ancestor. GetBackboneAncestor may have
    // changed kind by then, so the fallback below returns the constant and not the variable.
    CDataUnknown* record = RecordOf(ancestor);
    if (record) {
        out = XPtr<XChBackBone>::Cast(static_cast<XObj*>(record));
        return kind;
    }
    out = XPtr<XChBackBone>::Cast(static_cast<XObj*>(GetOwner()));
    return kUpIsHierarchy;
}

// Counts the steps up to the hierarchy. For a record directly below it, the first step reaches the
// hierarchy, the cast to CRecord then fails and the level is 1; a record one lower gets 2.
int32_t CRecord::GetLevel()
{
    // Each step goes to a distinct record above; a damaged tree that loops is cut after as
    // many steps as the hierarchy has records.
    CHierarchy* hierarchy = Hierarchy();
    // With 3 records the limit is 4, which a chain without a loop cannot reach. Without a
    // hierarchy the limit of 1 allows a single step.
    const size_t limit = hierarchy ? hierarchy->Records().size() + 1 : 1;
    int32_t level = 0;
    XPtr<XChBackBone> current(static_cast<XChRecord*>(this));
    while (current && static_cast<size_t>(level) < limit) {
        auto* record = dynamic_cast<CRecord*>(current.Get());
        if (!record) {
            break;
        }
        XPtr<XChBackBone> up;
        record->GetUp(up);
        ++level;
        current = up;
    }
    return level;
}

// The group flag wins over whatever the first position says; an unflagged record with no position
// answers 0.
int32_t CRecord::GetKind()
{
    if (m_flags & kRecordFlagGroup) {
        return kPositionKindGroupRecord;
    }
    return m_positions.empty() ? 0 : m_positions.front()->GetKind();
}

// The name of a record is the person object itself, not a text, and SetName expects the same form
// back.
bool CRecord::GetName(XVariant& out)
{
    if (!m_person) {
        out.Clear();
        return false;
    }
    out.SetObject(m_person.Root());
    return true;
}

// An empty value or a null object unlinks the person. A value of any other kind that yields no
// person, such as a text, sets the error and leaves the link as it was.
void CRecord::SetName(const XVariant& value)
{
    CDoingGroup action(GetDataFactory(), kActionLinkPerson);
    if (value.Kind() == kVarEmpty || (value.Kind() == kVarObject && !value.GetObject())) {
        const int32_t none = kTypeNone;
        SetProperty(kRecordPerson, &none, 0);
        return;
    }
    XPtr<XChPerson> person;
    if (value.Kind() == kVarObject) {
        // Nearly always the program's own person class: one class comparison, not a cross
        // cast from the root for every record that a chart file links.
        XObj* object = value.GetObject();
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        if (data && typeid(*data) == typeid(CPerson)) {
            person = XPtr<XChPerson>(static_cast<CPerson*>(data));
        } else {
            person = XPtr<XChPerson>::Cast(object);
        }
    }
    if (!person) {
        SetLastError(kErrValueRejected);
        return;
    }
    // The link is made by id, and SetPersonId looks that id up again in this record's own
    // scenario.
    const int32_t id = person->GetId();
    SetProperty(kRecordPerson, &id, 0);
}

// Relinks the record. An id that the scenario does not have gives a null person and so acts like
// unlinking.
int32_t CRecord::SetPersonId(int32_t personId)
{
    XPtr<CDataUnknown> person;
    CDataUnknown* hierarchy = GetOwner();
    CDataUnknown* scenario = hierarchy ? hierarchy->GetOwner() : nullptr;
    if (personId != kTypeNone && scenario) {
        scenario->FindObject(kTypePerson, personId, &person);
    }
    // Setting the same person again stops here, with no undo entry and no notices.
    if (person.Get() == m_person.Get()) {
        return 0;
    }
    CDoingGroup group(GetDataFactory(), kActionLinkPerson);
    // This reference keeps the former person usable for RemoveRecord and for the undo entry after
    // m_person has let go of it.
    XPtr<CDataUnknown> old = m_person;
    if (old) {
        m_person.ResetObjectPtr();
        static_cast<CPerson*>(old.Get())->RemoveRecord(this);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kRecordPerson, old.Get(), person.Get());
    }
    // The record joins the person's list and fills m_person in one step, so the two sides do not
    // disagree. An object of another class is not linked.
    if (auto* typed = ExactCast<CPerson>(person.Get())) {
        m_person = person;
        typed->AddRecord(this);
    }
    // While recording is suspended the charts and boxes are not told; the notice for the record
    // itself below is sent in either case.
    if (!IsRecordingSuspended(this)) {
        bool dependents = false;
        if (XProject* project = ProjectOf(this)) {
            XIterHolder defs;
            project->GetFieldDefs(&defs.Iterator());
            // One person field definition with dependents is enough: the loop stops there, and
            // each chart gets the refresh flag added.
            while (!dependents && defs.NextObject()) {
                XChFieldDef* def = defs.CurrentRoot()->AsFieldDef();
                dependents = def && def->GetKind() == kFieldDefKindPerson && def->HasDependents();
            }
        }
        for (XChPosition* position : m_positions) {
            NotifyChanged(position->GetChartObject(),
                          kChangedChartContent | kChangedChartMarked |
                              (dependents ? static_cast<uint32_t>(kChangedChartRefresh) : 0U));
            NotifyChanged(position->AsDataObject(), kChangedPosition);
            NotifyChanged(position->GetSubChartObject(), kChangedSubChart);
            // The box shows the person, so a layout computed for the former one no longer applies.
            position->ResetCachedLayout();
        }
    }
    NotifyChanged(this, kChangedRecord);
    return 0;
}

// The type behind value depends on the id: a 32-bit id for the person, a single byte for the
// flags. A null value is ignored.
int32_t CRecord::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return 0;
    }
    if (propertyId == kRecordPerson) {
        return SetPersonId(*static_cast<const int32_t*>(value));
    }
    if (propertyId == kRecordFlags) {
        const uint8_t flags = *static_cast<const uint8_t*>(value);
        if (flags != m_flags) {
            if (CDataFactory* factory = GetDataFactory()) {
                // Must come before the assignment, because the old value is passed as the address
                // of m_flags.
                factory->RecordValueChange(this, kRecordFlags, &m_flags, &flags, 1, 1);
            }
            m_flags = flags;
            NotifyChanged(this, kChangedRecord);
        }
        return 0;
    }
    return CDataHolded::SetPropertyById(propertyId, value, extra);
}

std::unique_ptr<IExternAction> CRecord::GetExternActionPtr(EExtAction code)
{
    if (code == kExtAttach) {
        return std::make_unique<CRecordCreateHelper>(this);
    }
    if (code == kExtDetach) {
        return std::make_unique<CRecordDeleteHelper>(this);
    }
    return nullptr;
}

bool CRecord::Attach()
{
    // Created before the attach and reset after the inner block has closed: the helper's
    // destructor tests whether the attach worked, and its person link then falls outside the
    // structure record.
    std::unique_ptr<IExternAction> action = GetExternActionPtr(kExtAttach);
    bool attached = false;
    {
        CStructureRecordOnExit record(this);
        attached = CDataHolded::Attach();
    }
    action.reset();
    return attached;
}

void CRecord::unComplete()
{
    if (!IsReplayingAny(this)) {
        CDataFactory* factory = GetDataFactory();
        for (std::vector<CDataUnknown*>* list : AuxLists()) {
            // Takes the front element each time instead of iterating, since removing a format may
            // shorten this very list. Without a factory nothing can be removed and the loop does
            // not start.
            while (factory && !list->empty()) {
                CDataUnknown* format = list->front();
                factory->RemoveObject(format);
                // A format that did not take itself off the list is taken off here.
                if (!list->empty() && list->front() == format) {
                    RemoveAuxFormat(format);
                }
            }
        }
    }
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void CRecord::WriteReferences(XAction& action)
{
    if (m_person) {
        action.OnReference(m_person.Get());
    }
    CDataHolded::WriteReferences(action);
}

void CRecord::WriteProperties(XAction& action)
{
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kCurrentFormatVersion;
    // Version 0x000800F1 gets neither property, 0x000800F2 gets them. An action that names no
    // version counts as the current one. An unlinked record writes no person property at all
    // instead of -1.
    if (version > kLastVersionWithoutRecordProperties) {
        if (m_person) {
            const int32_t id = m_person->GetId();
            action.OnProperty(kRecordPerson, &id, 0);
        }
        action.OnProperty(kRecordFlags, &m_flags, 0);
    }
    CDataHolded::WriteProperties(action);
}

void CRecord::GetDisplayName(QString& out)
{
    if (!m_person) {
        out = QStringLiteral("--invalid name--");
        return;
    }
    m_person->GetDisplayName(out);
}

XChPosition* CRecord::GetPositionInChart(CDataUnknown* chart)
{
    return m_positions.empty() || !chart ? nullptr : m_positions.front()->GetTwinInChart(chart);
}

XChPosition* CRecord::GetPositionInSubChart(CDataUnknown* subChart)
{
    for (XChPosition* position : m_positions) {
        if (position->GetSubChartObject() == subChart) {
            return position;
        }
    }
    return nullptr;
}

CDataUnknown* CRecord::ResolveAuxBox(XChPosition* context)
{
    CDataUnknown* record = context ? context->GetRecordObject() : nullptr;
    return record ? record : GetOwner();
}

// New positions go to the end, so the first one bound stays at the front and remains the one the
// structure queries read. The hierarchy is told only when the record gains its first position.
void CRecord::BindPosition(XChPosition* position)
{
    if (!position) {
        return;
    }
    const bool wasEmpty = m_positions.empty();
    m_positions.push_back(position);
    if (wasEmpty) {
        NotifyChanged(GetOwner(), kChangedHierarchyRecords);
    }
}

// If the front position leaves, the next one takes over as the source for the structure queries. A
// position that is not bound is ignored.
void CRecord::UnbindPosition(XChPosition* position)
{
    auto it = std::find(m_positions.begin(), m_positions.end(), position);
    if (it == m_positions.end()) {
        return;
    }
    m_positions.erase(it);
    if (!m_positions.empty()) {
        return;
    }
    NotifyChanged(GetOwner(), kChangedHierarchyRecords);
    if (!IsReplayingAny(this)) {
        if (CDataFactory* factory = GetDataFactory()) {
            // Kept as the last step, so that no member is used after the removal. A replay leaves
            // the record in place.
            factory->RemoveObject(this);
        }
    }
}

void CRecord::AddAuxFormat(CDataUnknown* format, bool secondEnd)
{
    if (!m_aux) {
        m_aux = std::make_unique<SAuxEnds>();
    }
    (secondEnd ? m_aux->second : m_aux->first).push_back(format);
}

// Hands out pointers to the live lists, so callers change the record's own data through them; the
// result is empty until the first format is added.
std::vector<std::vector<CDataUnknown*>*> CRecord::AuxLists()
{
    if (!m_aux) {
        return {};
    }
    return {&m_aux->first, &m_aux->second};
}

// Clears the format from both ends and takes out every occurrence, while RemoveAuxFormatEnd erases
// a single entry from one list.
void CRecord::RemoveAuxFormat(CDataUnknown* format)
{
    for (std::vector<CDataUnknown*>* list : AuxLists()) {
        list->erase(std::remove(list->begin(), list->end(), format), list->end());
    }
}

void CRecord::RemoveAuxFormatEnd(CDataUnknown* format, bool secondEnd)
{
    if (!m_aux) {
        return;
    }
    std::vector<CDataUnknown*>& list = secondEnd ? m_aux->second : m_aux->first;
    auto it = std::find(list.begin(), list.end(), format);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace ywx

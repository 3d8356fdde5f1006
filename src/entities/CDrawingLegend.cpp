/*
 * Keeps the ordered entries of a legend that a drawing hosts, where an entry's id is its place
 * counted from 0. Entries come and go through the data factory, which leads to AttachChild and
 * DetachChild, and these, like MoveEntry, renumber the stretch they disturb. Editing works on a
 * second legend owned by this one: BeginEdit fills it, ApplyEdit replaces the entries here with
 * its entries, and CancelEdit drops it. Work on that copy runs with the project's recording off,
 * while ApplyEdit changes the real legend in an ordinary doing scope.
 */
#include "entities/CDrawingLegend.h"

#include <cstring>

#include "core/CDataFactory.h"
#include "core/CFullCopy.h"
#include "core/ResultCodes.h"
#include "core/StructureValues.h"
#include "entities/DrawingContent.h"
#include "model/ModelSupport.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Null and objects of any other type give null, so callers need a single check.
CDrawingLegendItem* EntryOf(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypeDrawingLegendItem
               ? ExactCast<CDrawingLegendItem>(object)
               : nullptr;
}

}  // namespace

// ---- scopes -------------------------------------------------------------------------------

CDrawingLegend::CSuppressedDoing::CSuppressedDoing(CDataUnknown* legend, bool active)
    : m_object(legend)
{
    // An inactive scope, or one without a project or factory, leaves m_active unset, and the
    // destructor then does nothing.
    XProject* project = active ? ProjectOf(legend) : nullptr;
    CDataFactory* factory = legend ? legend->GetDataFactory() : nullptr;
    if (!project || !factory) {
        return;
    }
    m_active = true;
    // The former state is kept and put back at the end, so a scope inside another does not turn
    // recording on too early.
    m_wasOff = project->SetRecordingOff(true);
    factory->BeginDoing(0, 0, true);
}

CDrawingLegend::CSuppressedDoing::~CSuppressedDoing()
{
    if (!m_active) {
        return;
    }
    // Closed in reverse order: the doing ends while recording is still off, and only then is the
    // former state restored.
    if (CDataFactory* factory = m_object->GetDataFactory()) {
        factory->EndDoing(0, false);
    }
    if (XProject* project = ProjectOf(m_object.Get())) {
        project->SetRecordingOff(m_wasOff);
    }
}

// ---- life ---------------------------------------------------------------------------------

CDrawingLegend::CDrawingLegend(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

// TakeAll hands over the list's entries, and the reference the list held on each is given back
// here.
CDrawingLegend::~CDrawingLegend()
{
    for (CDrawingLegendItem* entry : m_entries.TakeAll()) {
        entry->Release();
    }
}

// The legend takes the drawing's own id. A null drawing gives a null reference and false.
bool CDrawingLegend::Make(CDataUnknown* drawing, XPtr<CDataUnknown>& out)
{
    out = drawing ? XPtr<CDataUnknown>(new CDrawingLegend(drawing, drawing->GetId()))
                  : XPtr<CDataUnknown>();
    return static_cast<bool>(out);
}

// The copy is told apart by its owner alone: a legend owned by a legend is an edit copy, one owned
// by a drawing is not.
bool CDrawingLegend::IsEditCopy() const
{
    CDataUnknown* owner = GetOwner();
    return owner && owner->GetTypeCode() == kTypeDrawingLegend;
}

bool CDrawingLegend::Attach()
{
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void CDrawingLegend::RemoveAllEntries()
{
    CDataFactory* factory = GetDataFactory();
    // Each removal takes one entry out; the guard ends the loop should one stay.
    size_t guard = m_entries.Size();
    // Removing from the back spares renumbering, as no entry stands behind the one removed: three
    // entries go as 2, 1, 0.
    while (factory && !m_entries.Empty() && guard-- > 0) {
        // Ids are places: the last entry is the one of the highest id.
        CDrawingLegendItem* last = m_entries.FindById(static_cast<int32_t>(m_entries.Size()) - 1);
        if (!last) {
            break;
        }
        factory->RemoveObject(last);
    }
}

// The edit copy and the entries are removed before the base class takes the legend down. While
// changes are being replayed the entries are left alone here.
void CDrawingLegend::unComplete()
{
    if (m_editCopy) {
        CancelEdit(m_editCopy.Get());
    }
    if (!ReplaysChanges(this)) {
        RemoveAllEntries();
    }
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

// ---- entries ------------------------------------------------------------------------------

void CDrawingLegend::Renumber(CDrawingLegendItem* start, int32_t position, size_t count)
{
    // Every entry of the stretch leaves the id index before any takes its new id, so that no
    // new id meets an old one still filed.
    std::vector<CDrawingLegendItem*> stretch;
    // Stops at the end of the list, so a count that is too large does no harm; DetachChild passes
    // the whole list size.
    for (CDrawingLegendItem* entry = start; entry && stretch.size() < count;
         entry = m_entries.Next(entry)) {
        stretch.push_back(entry);
    }
    if (stretch.empty()) {
        return;
    }
    // Read before the stretch leaves the list, since its place could not be found afterwards. Null
    // means the stretch began at the front.
    CDrawingLegendItem* before = m_entries.Prev(stretch.front());
    for (CDrawingLegendItem* entry : stretch) {
        m_entries.Remove(entry);
    }
    // Puts the entries back in the same order with rising ids: a stretch of ids 3 and 4 given
    // position 2 becomes 2 and 3. No reference is released or taken, so the list keeps the ones it
    // had.
    for (CDrawingLegendItem* entry : stretch) {
        entry->SetObjectId(position++);
        if (before) {
            m_entries.InsertAfter(entry, before);
        } else {
            m_entries.InsertBefore(entry, m_entries.Front());
        }
        before = entry;
    }
}

// Takes two kinds of children: a legend becomes the edit copy, an entry joins the list. Anything
// else is refused.
bool CDrawingLegend::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    if (child->GetTypeCode() == kTypeDrawingLegend) {
        if (auto* copy = ExactCast<CDrawingLegend>(child)) {
            m_editCopy = XPtr<CDrawingLegend>(copy);
            return true;
        }
        return false;
    }
    CDrawingLegendItem* entry = EntryOf(child);
    if (!entry) {
        return false;
    }
    ReportDrawingChanged(this);
    if (!AttachToList(m_entries, child)) {
        return false;
    }
    // The id the entry came with is replaced by the last place: when it is the fourth entry, the
    // size is 4 and its id becomes 3.
    Renumber(entry, static_cast<int32_t>(m_entries.Size()) - 1, 1);
    return true;
}

void CDrawingLegend::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    // The edit copy is not in the entry list, so it is dealt with first and no entry is
    // renumbered.
    if (child == m_editCopy.Get()) {
        m_editCopy.ResetObjectPtr();
        return;
    }
    CDrawingLegendItem* entry = EntryOf(child);
    if (!entry || !m_entries.Holds(entry)) {
        return;
    }
    ReportDrawingChanged(this);
    // The entry's id is its place: the ones behind it move up by one.
    const int32_t place = entry->GetId();
    CDrawingLegendItem* next = m_entries.Next(entry);
    m_entries.Remove(entry);
    // Removing id 1 from 0 to 3 starts at the old 2, which becomes 1, and the old 3 becomes 2.
    if (next) {
        Renumber(next, place, m_entries.Size());
    }
    // Gives back the list's reference. This may be the last one, so the entry must not be used
    // after it.
    entry->Release();
}

void CDrawingLegend::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode != kTypeDrawingLegendItem) {
        out.ResetObjectPtr();
        return;
    }
    MakeListIterator(static_cast<XChDrawingLegend*>(this), m_entries, out);
}

bool CDrawingLegend::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode != kTypeDrawingLegendItem) {
        out.ResetObjectPtr();
        return false;
    }
    return FindObjectInListById(m_entries, id, &out);
}

// Moves one entry next to another; value points to the pair of the two and extra must be the
// entries' type code. Unfit input changes nothing, and the answer is 0 either way.
int32_t CDrawingLegend::MoveEntry(int32_t code, const void* value, int32_t extra)
{
    if (extra != kTypeDrawingLegendItem || !value) {
        return 0;
    }
    const CSuppressedDoing scope(this, IsEditCopy());
    const auto* pair = static_cast<const SObjectPair*>(value);
    CDrawingLegendItem* entry = EntryOf(pair->object);
    CDrawingLegendItem* place = EntryOf(pair->reference);
    if (!entry || !m_entries.Holds(entry)) {
        return 0;
    }
    // A reference entry that is not in this list counts as none given.
    if (place && !m_entries.Holds(place)) {
        place = nullptr;
    }
    // Ids are places: the stretch between the old and the new place takes new ids.
    const int32_t from = entry->GetId();
    // Noted before the move, because a move towards the back renumbers from this entry on.
    CDrawingLegendItem* oldNext = m_entries.Next(entry);
    XPtr<CDataUnknown> previous;
    const bool moved = code == kStructureAfter
                           ? ywx::MoveAfter(m_entries, entry, place, &previous)
                           : ywx::MoveBefore(m_entries, entry, place, &previous);
    if (!moved) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChangeNewFirst(entry, code, place, previous.Get());
    }
    // The ids are still the old ones here, so the new place follows from the new neighbour. If its
    // id is below the old place, the entry lands one behind it; otherwise the neighbour itself
    // slides forward by one and its id is the place.
    CDrawingLegendItem* newPrevious = m_entries.Prev(entry);
    int32_t to = 0;
    if (newPrevious) {
        const int32_t id = newPrevious->GetId();
        to = id < from ? id + 1 : id;
    }
    // With ids 0 to 4, moving 3 behind 0 gives place 1, and three entries are renumbered from the
    // moved one: 3, 1, 2 become 1, 2, 3. Moving 1 behind 3 gives place 3, and renumbering starts
    // at the old 2: 2, 3, 1 become 1, 2, 3.
    if (to < from) {
        Renumber(entry, to, static_cast<size_t>(from - to) + 1);
    } else if (oldNext) {
        Renumber(oldNext, from, static_cast<size_t>(to - from) + 1);
    }
    ReportDrawingChanged(this);
    return 0;
}

int32_t CDrawingLegend::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        // Adds that many new entries to those already there; it does not set the total. Zero and
        // negative counts do nothing.
        case kLegendPropEntryCount: {
            if (!value) {
                return 0;
            }
            int32_t count = 0;
            std::memcpy(&count, value, sizeof count);
            if (count <= 0) {
                return 0;
            }
            // Summed in 64 bits so a huge count cannot overflow. Too large a count is refused
            // whole, with no entry added.
            if (static_cast<int64_t>(m_entries.Size()) + count > kMaxEntries) {
                SetLastError(kErrValueRejected);
                return 0;
            }
            CDataFactory* factory = GetDataFactory();
            for (int32_t i = 0; factory && i < count; ++i) {
                factory->AddObject(CDrawingLegendItem::Make(this).Get());
            }
            return 0;
        }
        case kStructureAfter:
        case kStructureBefore:
            return MoveEntry(propertyId, value, extra);
        default: {
            const int32_t flags = CDataHolded::SetPropertyById(propertyId, value, extra);
            // The base class's change flags are spent on the notice here, and the caller gets 0.
            if (flags != 0) {
                NotifyChanged(this, static_cast<uint32_t>(flags));
            }
            return 0;
        }
    }
}

// When a criteria object is deleted, the entries whose rule item has its id go with it.
void CDrawingLegend::OnObjectDeleted(CDataUnknown* object)
{
    if (!object || object->GetTypeCode() != kTypeCriteria) {
        return;
    }
    const int32_t criteria = object->GetId();
    // Collected first, since removing entries while walking the list would change it underfoot.
    std::vector<XPtr<CDataUnknown>> tied;
    for (CDrawingLegendItem* entry : m_entries.Items()) {
        if (entry->RuleItem() && entry->RuleItem()->GetId() == criteria) {
            tied.emplace_back(entry);
        }
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // From the back, so that the entries still to be removed are not renumbered: with 1 and 3
        // tied, 3 goes first and 1 keeps its id.
        for (auto it = tied.rbegin(); it != tied.rend(); ++it) {
            factory->RemoveObject(it->Get());
        }
    }
    // The copy holds entries of its own and cleans them the same way. A copy cannot begin an edit,
    // so this goes one level deep.
    if (m_editCopy) {
        m_editCopy->OnObjectDeleted(object);
    }
}

// ---- the interface ------------------------------------------------------------------------

bool CDrawingLegend::BeginEdit(XPtr<XChDrawingLegend>& out)
{
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (IsEditCopy() || !factory) {
        return false;
    }
    {
        const CSuppressedDoing scope(this);
        // Only one edit exists at a time; starting another throws the unfinished copy away.
        if (m_editCopy) {
            factory->RemoveObject(m_editCopy.Get());
        }
        XPtr<CDrawingLegend> copy(new CDrawingLegend(this, GetId()));
        factory->AddObject(copy.Get());
        // AttachChild stores the copy it accepts, so a different pointer here means it was not
        // attached.
        if (m_editCopy.Get() != copy.Get()) {
            return false;
        }
        CFullCopy(copy.Get(), 0).Execute(this);
    }
    out = XPtr<XChDrawingLegend>(m_editCopy.Get());
    return true;
}

// Accepts only the copy this legend currently holds; null or a copy from an earlier edit gives
// false.
bool CDrawingLegend::CancelEdit(XChDrawingLegend* copy)
{
    CDataFactory* factory = GetDataFactory();
    if (!copy || !m_editCopy || copy != static_cast<XChDrawingLegend*>(m_editCopy.Get()) ||
        !factory) {
        return false;
    }
    const CSuppressedDoing scope(this);
    // Removing the copy makes DetachChild clear m_editCopy, so a second reference keeps the object
    // alive through the call.
    XPtr<CDrawingLegend> held = m_editCopy;
    factory->RemoveObject(held.Get());
    return true;
}

bool CDrawingLegend::ApplyEdit(XChDrawingLegend* copy)
{
    CDataFactory* factory = GetDataFactory();
    if (!copy || !m_editCopy || copy != static_cast<XChDrawingLegend*>(m_editCopy.Get()) ||
        !factory) {
        return false;
    }
    XPtr<CDrawingLegend> source = m_editCopy;
    CDoingScope doing(factory);
    // The old entries have to go first, as the copy's entries would otherwise be added behind
    // them. The copy itself stays attached until CancelEdit, the next BeginEdit or unComplete
    // removes it.
    RemoveAllEntries();
    CFullCopy(this, 0).Execute(source.Get());
    return true;
}

void CDrawingLegend::GetItems(XPtr<XIterator>& out)
{
    GetChildList(kTypeDrawingLegendItem, out);
}

bool CDrawingLegend::AddItem(XPtr<XChDrawingLegendItem>& out)
{
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    CDoingScope doing(factory);
    // Active only when this legend is an edit copy; on the real legend the addition is recorded as
    // usual.
    const CSuppressedDoing scope(this, IsEditCopy());
    XPtr<CDrawingLegendItem> entry = CDrawingLegendItem::Make(this);
    factory->AddObject(entry.Get());
    // Success is judged by the list itself, and out stays null if the entry did not get in.
    if (!m_entries.Contains(entry.Get())) {
        return false;
    }
    out = XPtr<XChDrawingLegendItem>(entry.Get());
    return true;
}

bool CDrawingLegend::RemoveItem(XChDrawingLegendItem* item)
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* data = item ? item->AsDataObject() : nullptr;
    // The item must belong to this very legend: an entry of the edit copy is refused by the
    // original, and the other way round.
    if (!factory || !data || data->GetOwner() != this) {
        return false;
    }
    CDoingScope doing(factory);
    const CSuppressedDoing scope(this, IsEditCopy());
    factory->RemoveObject(data);
    return true;
}

// The id is the place from 0, so the same id may name another entry after a move or removal. Out
// is null when nothing is found.
bool CDrawingLegend::FindItem(int32_t id, XPtr<XChDrawingLegendItem>& out)
{
    CDrawingLegendItem* entry = m_entries.FindById(id);
    out = XPtr<XChDrawingLegendItem>(entry);
    return entry != nullptr;
}

// ---- storing ------------------------------------------------------------------------------

void CDrawingLegend::WriteProperties(XAction& action)
{
    // Stored as a property because SetPropertyById answers it by making that many entries.
    const auto count = static_cast<int32_t>(m_entries.Size());
    action.OnProperty(kLegendPropEntryCount, &count, 0);
    CDataHolded::WriteProperties(action);
}

void CDrawingLegend::WriteChildren(XAction& action)
{
    ForEachInListIf(m_entries, action, nullptr, nullptr);
    CDataHolded::WriteChildren(action);
}

}  // namespace ywx

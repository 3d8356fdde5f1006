/*
 * Builds an index of what each tracked doing touches, then uses it to accept or reject tracked
 * items together with the items that depend on them. IndexDoing turns a doing's records into
 * entries, the searches compare the entries of one object to find related doings, and Process
 * walks from a start item through those doings to their items, handing each to a walker. Applier
 * walkers change the project; collector walkers only list what is reached, which is how the checks
 * answer. Rejecting replays doings backwards and then accepts the items noted along the way, while
 * accepting just removes the tracking records.
 */
#include "undo/TrackAcceptReject.h"

#include <algorithm>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "model/CPosition.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/RejectRepair.h"
#include "undo/TrackCodes.h"
#include "undo/TrackDeletion.h"
#include "undo/TrackFixers.h"
#include "undo/TrackSearches.h"

namespace ywx {

namespace {

// The code of the entry made for the owner box of a removed box.
constexpr int32_t kCodeOwnerOfRemovedBox = 12;
constexpr int32_t kRecordKindStructure = kRecordStructure;
constexpr int32_t kRecordKindReference = kRecordReference;

CProject* ProjectOfTracking(CTracking& tracking)
{
    CDataFactory* factory = tracking.GetDataFactory();
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

// Copies the doings into a vector of its own, so callers can remove doings from the item while
// they loop. A null item gives an empty list.
std::vector<CTrackDoing*> DoingsOf(CTrackItem* item, bool reverse)
{
    CTrackItem::CDoingCollector collector(reverse);
    if (item) {
        item->EnumerateDoings(&collector);
    }
    return collector.Doings();
}

// True for a reference record that carries one of the two structure codes. The accept search and
// the added-object search leave such entries out, so an item that names an object only in this way
// does not become dependent.
bool IsPlacementReference(const CTrackObjectIndex::SEntry& entry)
{
    return entry.recordKind == kRecordKindReference &&
           (entry.code == kStructureAfter || entry.code == kStructureBefore);
}

}  // namespace

// ---- item set ----

bool CTrackItemSet::Insert(CTrackItem* item)
{
    if (!item || !m_seen.insert(item).second) {
        return false;
    }
    m_items.emplace_back(item);
    return true;
}

// ---- index builders ----

void CTracking::CObjectCollector::Add(CDataUnknown* object, int32_t code, int32_t recordKind)
{
    // An object of an untracked type gets no entry, so no search can reach a doing through it.
    if (object && m_tracking.IsTrackedType(object->GetTypeCode())) {
        m_tracking.m_index.Insert(object, code, recordKind, m_doing);
    }
}

bool CTracking::CObjectCollector::Visit(CDataUnknown* object, int32_t propertyId,
                                        int32_t recordKind, int32_t /*role*/)
{
    Add(object, propertyId, recordKind);
    return true;
}

// The owner is entered before the box itself. Say box P under Q is deleted: Q gets an entry with
// code 12 and P one with its own property id, both for this doing. If another item deletes Q,
// accepting that item finds this doing through Q, because the code-12 entry is not a
// kStructureBefore entry.
bool CTracking::CObjectDelCollector::Visit(CDataUnknown* object, int32_t propertyId,
                                           int32_t recordKind, int32_t role)
{
    if (object && object->GetTypeCode() == kTypePosition && recordKind == kRecordKindStructure) {
        if (auto* position = dynamic_cast<CPosition*>(object)) {
            Add(position->GetOwnerPosition(), kCodeOwnerOfRemovedBox, recordKind);
        }
    }
    return CObjectCollector::Visit(object, propertyId, recordKind, role);
}

bool CTracking::IndexDoing(CTrackDoing* doing)
{
    if (!doing) {
        return false;
    }
    // Tests a bit, not the kind: deletion is 4 and assignment is 5 (binary 101), so both come
    // here, while edit 1, add 2 and move 3 have that bit clear.
    if ((doing->GetState() & kChangeDelete) != 0) {
        CObjectDelCollector builder(*this, doing);
        EnumerateTrackDoingRecords(doing, builder);
    } else {
        CObjectCollector builder(*this, doing);
        EnumerateTrackDoingRecords(doing, builder);
    }
    // What the doing changes as an edit and as a move, for the search of the earlier item
    // that a new edit or move of the same thing settles.
    for (const int32_t kind :
         {static_cast<int32_t>(kChangeEdit), static_cast<int32_t>(kChangeMove)}) {
        CUndoComparer::CCmp match(kind);
        EnumerateTrackDoingRecords(doing, match);
        if (match.Found()) {
            m_index.InsertChangeMatch(kind, match.Result().object.Get(), doing, doing->GetId());
        }
    }
    return true;
}

// With a doing, only its entries go. With null the whole index is emptied, which
// ReopenTrackedChanges relies on before it registers the doings again.
bool CTracking::UnindexDoing(CTrackDoing* doing)
{
    if (doing) {
        m_index.EraseDoing(doing);
    } else {
        m_index.Clear();
    }
    return true;
}

CPosition* CTracking::FindHashedPosition(int32_t id) const
{
    // The cast gives null when the index hands back null or an object that is no CPosition.
    return dynamic_cast<CPosition*>(m_index.FindPosition(id));
}

// ---- searches ----

void ITrackDoingsCollector::SetOutput(std::vector<CTrackDoing*>* out)
{
    m_out = out;
    // Doings already in the output count as listed, so Collect does not add them twice. A null
    // output empties the list and makes Collect return false.
    m_listed.clear();
    if (m_out) {
        m_listed.insert(m_out->begin(), m_out->end());
    }
}

// Works object by object: one matching own entry opens the object, then every entry on it is
// tested as related. If X has entries of D1 and D2, collecting for D1 lists D2 when an X entry of
// D1 passes MatchOwn and the D2 entry passes MatchRelated. A doing related through several objects
// is listed once.
bool ITrackDoingsCollector::Collect(CTrackDoing* doing)
{
    if (!m_out) {
        return false;
    }
    for (CDataUnknown* object : m_index.ObjectsOf(doing)) {
        const std::vector<SEntry>* entries = m_index.EntriesOf(object);
        if (!entries) {
            continue;
        }
        const bool starts = std::any_of(entries->begin(), entries->end(),
                                        [&](const SEntry& own) { return MatchOwn(own, doing); });
        if (!starts) {
            continue;
        }
        for (const SEntry& related : *entries) {
            if (MatchRelated(related, doing) && m_listed.insert(related.doing).second) {
                m_out->push_back(related.doing);
            }
        }
    }
    return true;
}

bool CTracking::CRejectSearch::MatchRelated(const SEntry& entry, CTrackDoing* doing)
{
    // Compares items, not doings: a deletion by another doing of the same item is replayed along
    // with it and is no dependency.
    return entry.doing->GetItem() != doing->GetItem() && entry.code == kStructureBefore &&
           entry.recordKind == kRecordKindStructure;
}

bool CTracking::CRejectSearch::MatchOwn(const SEntry& entry, CTrackDoing* doing)
{
    // A deleted object counts too: undoing its change needs it back, which only the reject
    // of the item that deleted it brings.
    return entry.doing == doing && entry.code != kStructureBefore && entry.code != kStructureAfter;
}

bool CTracking::CAcceptSearch::MatchRelated(const SEntry& entry, CTrackDoing* doing)
{
    // Another deletion entry of the object does not count as related. A different doing of the
    // same item can pass here; CollectDependencies drops it later.
    return entry.doing != doing && !IsPlacementReference(entry) && entry.code != kStructureBefore;
}

bool CTracking::CAcceptSearch::MatchOwn(const SEntry& entry, CTrackDoing* doing)
{
    return entry.doing == doing && entry.recordKind == kRecordKindStructure &&
           entry.code == kStructureBefore;
}

bool CTracking::CRejectApplier::CAddRejectSearch::MatchRelated(const SEntry& entry,
                                                               CTrackDoing* doing)
{
    // Mirrors the accept search, with kStructureAfter, the added side, in place of
    // kStructureBefore.
    return entry.doing != doing && !IsPlacementReference(entry) && entry.code != kStructureAfter;
}

bool CTracking::CRejectApplier::CAddRejectSearch::MatchOwn(const SEntry& entry, CTrackDoing* doing)
{
    return entry.doing == doing && entry.recordKind == kRecordKindStructure &&
           entry.code == kStructureAfter;
}

// Returns false for an empty input and leaves found untouched. Otherwise found is replaced and the
// result is true even if nothing turned up, so callers must look at found itself.
bool CTracking::SelectItems(const std::vector<CTrackDoing*>& doings,
                            std::vector<CTrackDoing*>& found, ITrackDoingsCollector& search)
{
    if (doings.empty()) {
        return false;
    }
    std::vector<CTrackDoing*> output;
    search.SetOutput(&output);
    for (CTrackDoing* doing : doings) {
        search.Collect(doing);
    }
    // The search object outlives this call, so it must not keep a pointer to the local output.
    search.SetOutput(nullptr);
    // One given doing can be related to another given one; those are filtered out here, and the
    // rest keep the order of discovery.
    const std::unordered_set<CTrackDoing*> given(doings.begin(), doings.end());
    found.clear();
    for (CTrackDoing* doing : output) {
        if (given.count(doing) == 0) {
            found.push_back(doing);
        }
    }
    return true;
}

// ---- dependency walks ----

void CTracking::CDependEnumer::CollectDependencies(CTrackItemSet& set,
                                                   const std::vector<CTrackDoing*>& related,
                                                   CTrackItem* item)
{
    for (CTrackDoing* doing : related) {
        CTrackItem* dependent = doing ? doing->GetItem() : nullptr;
        // Several doings of one dependent item end up as a single member of the set, and an item
        // is never its own dependent.
        if (dependent && dependent != item && AcceptDependency(item, dependent)) {
            set.Insert(dependent);
        }
    }
}

void CTracking::CRejectCollector::VisitItem(CTrackItem* item)
{
    m_out.emplace_back(item);
}

void CTracking::CAcceptCollector::VisitItem(CTrackItem* item)
{
    m_out.emplace_back(item);
}

void CTracking::Process(CTrackItem* start, IDependEnumer& walker)
{
    // Depth first with a stack of our own: a chain of dependent items as long as the list
    // never deepens the call stack. Each item is visited once, after its dependents.
    struct SFrame {
        XPtr<CTrackItem> item;
        std::vector<XPtr<CTrackItem>> dependents;
        size_t next = 0;
    };
    std::unordered_set<CTrackItem*> seen;
    std::vector<SFrame> stack;
    auto enter = [&](CTrackItem* item) {
        // Marking an item on entry is what ends cycles: if A needs B and B needs A, the second A
        // is refused, B is visited and then A. Null and detached items are turned away before they
        // are marked.
        if (!item || item->IsDetached() || !seen.insert(item).second) {
            return;
        }
        SFrame frame;
        frame.item = XPtr<CTrackItem>(item);
        std::vector<CTrackDoing*> related;
        // Dependents are worked out once, on entry, before any of them is visited and possibly
        // removed from the project.
        SelectItems(DoingsOf(item, false), related, walker.GetSearch());
        CTrackItemSet dependents;
        walker.CollectDependencies(dependents, related, item);
        frame.dependents = dependents.Items();
        stack.push_back(std::move(frame));
    };
    XPtr<CDataUnknown> pin(this);
    enter(start);
    while (!stack.empty()) {
        SFrame& top = stack.back();
        if (top.next < top.dependents.size()) {
            // The dependent is copied and the counter advanced before enter runs, because enter
            // may grow the stack and leave top dangling. For the same reason the loop starts
            // afresh afterwards.
            XPtr<CTrackItem> dependent = top.dependents[top.next++];
            enter(dependent.Get());
            continue;
        }
        // Moved out of the frame before the pop, so the item is still held during its visit.
        XPtr<CTrackItem> item = std::move(top.item);
        stack.pop_back();
        // The visit of a dependent may have detached this item in the meantime.
        if (!item->IsDetached()) {
            walker.VisitItem(item.Get());
        }
    }
}

// ---- reject ----

CTracking::CRejectApplier::CRejectApplier(CTracking& tracking)
    : m_tracking(tracking),
      m_search(std::make_unique<CRejectSearch>(tracking.m_index)),
      m_addSearch(std::make_unique<CAddRejectSearch>(tracking.m_index))
{
}

// Defined here because unique_ptr needs the complete CAddRejectSearch to delete it, and the
// applier's class body only declares that class.
CTracking::CRejectApplier::~CRejectApplier() = default;

CTracking::IDoingsCollector& CTracking::CRejectApplier::GetSearch()
{
    return *m_search;
}

// Only notes the items that also changed objects these doings added. RejectItem accepts them when
// the whole walk is over.
void CTracking::CRejectApplier::CollectAfterAccepts(CTrackItem* item,
                                                    const std::vector<CTrackDoing*>& doings)
{
    std::vector<CTrackDoing*> related;
    m_tracking.SelectItems(doings, related, *m_addSearch);
    CollectDependencies(m_acceptAfterwards, related, item);
}

void CTracking::CRejectApplier::VisitItem(CTrackItem* item)
{
    // Declared before the repair and so released after it: the item is still held while the
    // repair's destructor runs.
    XPtr<CTrackItem> pin(item);
    // Mends what the replay alone leaves behind: built before it, gone after it.
    CRejectRepair repair(item);
    // Has to come before the replay, since RejectDoing removes the doings this search starts from.
    CollectAfterAccepts(item, DoingsOf(item, false));
    for (CTrackDoing* doing : DoingsOf(item, true)) {
        m_tracking.RejectDoing(doing);
    }
    if (!item->IsDetached()) {
        if (CDataFactory* factory = m_tracking.GetDataFactory()) {
            factory->RemoveObject(item);
        }
    }
}

void CTracking::RejectDoing(CTrackDoing* doing)
{
    CProject* project = ProjectOfTracking(*this);
    if (!doing || !project) {
        return;
    }
    XPtr<CTrackDoing> pin(doing);
    // Shared ownership is taken before the tracking record is removed, so the doing is still there
    // for Replay. Without a live doing, neither the record nor the project is touched.
    const std::shared_ptr<CDoing> live = doing->Keeper().GetLiveDoing();
    if (!live) {
        return;
    }
    // Built while the doing's records can still be read and destroyed when the function ends, so
    // it brackets both the removal and the replay. It is null unless the doing is a box deletion
    // or a box move.
    const std::unique_ptr<Utils::IFixedOperation> fixer = MakeFixerFor(kFixModeUndo, doing);
    project->RemoveObject(doing);
    // The former value is put back instead of false, so an enclosing tracked replay keeps its
    // flag.
    const bool saved = project->IsTrackedReplay();
    project->SetTrackedReplay(true);
    live->Replay(CDoing::kReplayUndo);
    project->SetTrackedReplay(saved);
}

bool CTracking::RejectItem(CTrackItem* item)
{
    if (!item) {
        return true;
    }
    XPtr<CDataUnknown> pin(this);
    XPtr<CTrackItem> pinItem(item);
    CUndoLocker locker(this);
    CRejectApplier applier(*this);
    Process(item, applier);
    // A copy, walked only after all rejects are done. An item noted here may itself have been
    // rejected later in the same walk, which is why detached ones are skipped.
    const std::vector<XPtr<CTrackItem>> later = applier.AcceptAfterwards().Items();
    for (const XPtr<CTrackItem>& each : later) {
        if (!each->IsDetached()) {
            AcceptItem(each.Get());
        }
    }
    return true;
}

// ---- accept ----

void CTracking::CAcceptApplier::VisitItem(CTrackItem* item)
{
    XPtr<CTrackItem> pin(item);
    CDataFactory* factory = m_tracking.GetDataFactory();
    if (!factory) {
        return;
    }
    // Nothing is replayed: the changes stay in the project as they are, and only their tracking
    // records go.
    for (CTrackDoing* doing : DoingsOf(item, false)) {
        if (!doing->IsDetached()) {
            factory->RemoveObject(doing);
        }
    }
    if (!item->IsDetached()) {
        factory->RemoveObject(item);
    }
}

// Accepts the dependent items as well; CanAcceptItem tells beforehand which ones those are. A null
// item counts as done.
bool CTracking::AcceptItem(CTrackItem* item)
{
    if (!item) {
        return true;
    }
    XPtr<CDataUnknown> pin(this);
    XPtr<CTrackItem> pinItem(item);
    CUndoLocker locker(this);
    CAcceptApplier applier(*this);
    Process(item, applier);
    return true;
}

// ---- checks ----

bool CTracking::CanRejectItem(CTrackItem* item)
{
    if (!item) {
        return false;
    }
    std::vector<XPtr<CTrackItem>> reached;
    // Takes the same walk as RejectItem, but with a walker that only lists, so the project is not
    // changed.
    CRejectCollector collector(m_index, reached);
    Process(item, collector);
    auto last = std::find_if(reached.rbegin(), reached.rend(),
                             [item](const XPtr<CTrackItem>& each) { return each.Get() == item; });
    if (last != reached.rend()) {
        // A reverse iterator's base lies one element further on, so next(last).base() points at
        // the found element itself. With reached {B, A} and item A, last.base() is the end, the
        // next one's base is index 1, A is erased and B remains.
        reached.erase(std::next(last).base());
    }
    // Any item left over would be rejected along with this one, so the answer is then no.
    return reached.empty() && CanRejectAssignment(item);
}

bool CTracking::CanRejectAssignment(CTrackItem* /*item*/)
{
    return true;
}

bool CTracking::CanAcceptItem(CTrackItem* item, std::vector<XPtr<CTrackItem>>& out)
{
    out.clear();
    if (!item) {
        return false;
    }
    CAcceptCollector collector(m_index, out);
    Process(item, collector);
    // What stays in out are the other items an accept would take along, so a false result for a
    // real item comes with its reason.
    std::erase_if(out, [item](const XPtr<CTrackItem>& each) { return each.Get() == item; });
    return out.empty();
}

}  // namespace ywx

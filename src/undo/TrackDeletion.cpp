/*
 * Replays deletions and assignments for two purposes, and picks the operations that mend box
 * relations around a replay. CaptureDeletion undoes an item's doings so that the deleted objects
 * exist again for a moment, lets CPostUndoAction store them in each deletion doing as souls, and
 * then redoes the doings. ReopenTrackedChanges restores ids and objects from the doings, redoes
 * them in list order and rebuilds the object index. Both drive a CUndoer, which decides whether a
 * doing is replayed and holds a fixer across the replay, and both keep the project's
 * tracked-replay flag set meanwhile.
 */
#include "undo/TrackDeletion.h"

#include <unordered_set>

#include "core/CProject.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChRecord.h"
#include "undo/BufObjEnumer.h"
#include "undo/CDataHolded.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/TrackCodes.h"
#include "undo/TrackInfo.h"
#include "undo/TrackSearches.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

constexpr int32_t kAssignmentFillsBox = 2;
constexpr int32_t kMovedBoxBits = kChangeOnBoxes | kChangeMove;
// Asks for the records of the old and the new side together; the old side alone is 0x1.
constexpr int32_t kBothSides = 0x3;
constexpr int32_t kSubChartType = kTypeSubChart;

CProject* ProjectOfObject(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

// The type code is compared first, so the cast is tried only on position objects; anything else,
// null included, gives null.
CPosition* AsPosition(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypePosition ? dynamic_cast<CPosition*>(object)
                                                            : nullptr;
}

// Calls the visitor for every object the doing's records name.
template <class F>
class CVisitAll final : public Utils::IBufObjEnumer {
public:
    CVisitAll(int32_t mask, F visit) : m_mask(mask), m_visit(std::move(visit)) {}
    int32_t GetRecordMask() override { return m_mask; }
    bool Visit(CDataUnknown* object, int32_t propertyId, int32_t recordKind, int32_t role) override
    {
        return m_visit(object, propertyId, recordKind, role);
    }

private:
    int32_t m_mask;
    F m_visit;
};

// The enumerator lives only for this call, so a visitor may capture the caller's locals by
// reference. The visitor's result goes straight back to the enumeration; the searches below return
// false once they have what they need.
template <class F>
void WalkDoing(CTrackDoing* doing, int32_t mask, F visit)
{
    CVisitAll<F> enumerator(mask, std::move(visit));
    EnumerateTrackDoingRecords(doing, enumerator);
}

// The project's tracked-replay flag and Track Changes suspension for the lifetime.
class CTrackedReplayScope {
public:
    CTrackedReplayScope(CProject* project, CTracking* tracking)
        : m_project(project), m_locker(tracking)
    {
        if (m_project) {
            m_saved = m_project->IsTrackedReplay();
            m_project->SetTrackedReplay(true);
        }
    }
    // Puts back the value found at the start, so nested scopes do not clear the flag of an outer
    // one. The body runs before m_locker is destroyed, so tracking is still suspended when the
    // flag changes back.
    ~CTrackedReplayScope()
    {
        if (m_project) {
            m_project->SetTrackedReplay(m_saved);
        }
    }
    CTrackedReplayScope(const CTrackedReplayScope&) = delete;
    CTrackedReplayScope& operator=(const CTrackedReplayScope&) = delete;

private:
    CProject* m_project;
    CUndoLocker m_locker;
    bool m_saved = false;
};

// Collects the objects a held data object refers to.
class CReferenceCollector final : public XAction {
public:
    // Stores plain pointers without holding the objects; out must outlive the collector.
    explicit CReferenceCollector(std::vector<CDataUnknown*>& out) : m_out(out) {}
    void OnReference(CDataUnknown* object) override
    {
        if (object) {
            m_out.push_back(object);
        }
    }

private:
    std::vector<CDataUnknown*>& m_out;
};

// The position with the id among the owner's children, else among their children (depth
// first) unless the first child is a hierarchy box.
CPosition* FindResurrectedPosition(CPosition* owner, int32_t id)
{
    for (CPosition* child : owner->Children()) {
        if (child->GetId() == id) {
            return child;
        }
    }
    // Only the first child decides whether the second level is searched. The search ends at
    // grandchildren: a box three levels below the owner is not found.
    if (owner->Children().empty() || owner->Children().front()->IsHierarchyBox()) {
        return nullptr;
    }
    for (CPosition* child : owner->Children()) {
        for (CPosition* below : child->Children()) {
            if (below->GetId() == id) {
                return below;
            }
        }
    }
    return nullptr;
}

}  // namespace

// ---- undoers ----

bool CTracking::CUndoer::IsApplicable(CTrackDoing* doing)
{
    if (!doing) {
        return false;
    }
    const int32_t kind = doing->GetEffectiveKind();
    return kind == kChangeDelete || kind == kChangeAssign;
}

// A deletion qualifies at once. An assignment needs assignment info with a type other than 0; type
// 2 qualifies only if one of the item's doings names a record that has no person, and other types
// qualify directly. With an applicable doing the result depends only on m_redo, otherwise it is
// kModeNone and operator() replays nothing.
int32_t CTracking::CUndoer::GetUndoOperationType(CTrackDoing* doing) const
{
    bool applicable = false;
    const int32_t kind = doing ? doing->GetEffectiveKind() : 0;
    if (kind == kChangeDelete) {
        applicable = true;
    } else if (kind == kChangeAssign) {
        CTrackItem* item = doing->GetItem();
        XPtr<XObj> info;
        XPtr<nmTrack::IInfoBase> typed;
        if (item && item->GetAssignInfo(&info) && info) {
            typed = XPtr<nmTrack::IInfoBase>::Cast(info.Get());
        }
        XPtr<nmTrack::IHumanInfo> human;
        const int32_t type = typed ? typed->GetAssignmentInfo(human) : 0;
        if (type != 0) {
            applicable = type != kAssignmentFillsBox;
            // The item cannot be null here, because a type other than 0 could only come from its
            // info.
            if (!applicable) {
                // Re-applied only when the box had no person before the assignment.
                for (CTrackDoing* each : item->Doings()) {
                    XPtr<XChRecord> record;
                    WalkDoing(each, kBothSides,
                              [&](CDataUnknown* object, int32_t property, int32_t recordKind,
                                  int32_t role) {
                                  // Only the first matching record of a doing is taken; the walk
                                  // goes on, but later matches are ignored.
                                  if (!record && recordKind == kRecordReference &&
                                      property == XChRecord::kPropPersonId &&
                                      role == Utils::kRoleObject && object &&
                                      object->GetTypeCode() == kTypeRecord) {
                                      record = XPtr<XChRecord>::Cast(object);
                                  }
                                  return true;
                              });
                    XPtr<XChPerson> person;
                    // One record without a person is enough, so the remaining doings are not
                    // looked at. A doing that names no such record decides nothing.
                    if (record && !record->GetPerson(person)) {
                        applicable = true;
                        break;
                    }
                }
            }
        }
    }
    if (!applicable) {
        return kModeNone;
    }
    return m_redo ? kModeRedo : kModeUndo;
}

void CTracking::CUndoer::operator()(CTrackDoing* doing)
{
    if (!IsApplicable(doing)) {
        return;
    }
    XPtr<CDataUnknown> pin(doing);
    const int32_t mode = GetUndoOperationType(doing);
    // Made before the replay and reset right after it, ahead of the callback, so that the callback
    // sees the structure with the fixer already gone. The pointer may be null, as MakeFixerFor has
    // no fixer for some doings.
    std::unique_ptr<Utils::IFixedOperation> fixer = MakeFixer(mode, doing);
    if (mode == kModeUndo) {
        doing->ReplayUndo();
        fixer.reset();
        if (m_afterUndo) {
            (*m_afterUndo)(doing);
        }
    } else if (mode == kModeRedo) {
        doing->ReplayRedo();
        fixer.reset();
        if (m_afterRedo) {
            (*m_afterRedo)(doing);
        }
    }
}

std::unique_ptr<Utils::IFixedOperation> CTracking::CUndoerOpen::MakeFixer(int32_t /*mode*/,
                                                                          CTrackDoing* doing)
{
    // The mode is ignored: reopening only redoes, so the redo variant is asked for directly.
    return MakeFixerFor(kFixModeRedo, doing);
}

std::unique_ptr<Utils::IFixedOperation> CTracking::CUndoerSave::MakeFixer(int32_t /*mode*/,
                                                                          CTrackDoing* /*doing*/)
{
    // A capture undoes and redoes the same doings in one go, and no relation fixer is chosen from
    // their records for it.
    return std::make_unique<Utils::CDelBranchFixer::CFakeOperation>();
}

// ---- fixers of a doing ----

CTracking::EFixKind CTracking::ClassifyFix(CTrackDoing* doing, XPtr<CPosition>& first,
                                           XPtr<CPosition>& second)
{
    // Both outputs are cleared first, so kFixNone leaves them null. For a deletion first is the
    // owner and second the deleted box; for a move first is the former owner and second the moved
    // box.
    first.ResetObjectPtr();
    second.ResetObjectPtr();
    if (!doing) {
        return kFixNone;
    }
    const int32_t state = doing->GetState();
    // For example 0x104, a deletion on boxes, passes, while 0x204, a deletion on data, does not
    // and falls through to the move test.
    if (ChangeKindOf(state) == kChangeDelete && (state & kChangeOnBoxes)) {
        CPosition* found = nullptr;
        WalkDoing(doing, kBothSides,
                  [&](CDataUnknown* object, int32_t property, int32_t recordKind, int32_t) {
                      if (recordKind == kRecordStructure && property == kStructureBefore) {
                          found = AsPosition(object);
                      }
                      // Ends the walk at the first deleted box. An object that is no position
                      // leaves found null, so the walk continues.
                      return found == nullptr;
                  });
        if (found) {
            first = XPtr<CPosition>(found->GetOwnerPosition());
            second = XPtr<CPosition>(found);
            return kFixDelete;
        }
        return kFixNone;
    }
    // The mask is 0x103, and both kind bits must be set along with the box bit. A box addition,
    // 0x102, gives 0x102 and a box assignment, 0x105, gives 0x101, so neither passes.
    if ((state & kMovedBoxBits) == kMovedBoxBits) {
        CPosition* moved = nullptr;
        CPosition* former = nullptr;
        WalkDoing(doing, kBothSides,
                  [&](CDataUnknown* object, int32_t property, int32_t recordKind, int32_t role) {
                      if (recordKind != kRecordReference || property != kStructureOwner) {
                          return true;
                      }
                      // The same owner record names both parties: the object role gives the moved
                      // box, the before role the owner it had. The first position found for each
                      // role is kept.
                      if (role == Utils::kRoleObject && !moved) {
                          moved = AsPosition(object);
                      } else if (role == Utils::kRoleBefore && !former) {
                          former = AsPosition(object);
                      }
                      return !moved || !former;
                  });
        // A move with only one side known gets no fixer.
        if (moved && former) {
            first = XPtr<CPosition>(former);
            second = XPtr<CPosition>(moved);
            return kFixMove;
        }
    }
    return kFixNone;
}

// Turns the classification into a fixer object, passing the box first and the owner second, the
// reverse of the order ClassifyFix fills them. Callers create it before the replay and let it go
// afterwards. Null means that the doing is neither a box deletion nor a box move, and the replay
// then runs without one.
std::unique_ptr<Utils::IFixedOperation> CTracking::MakeFixerFor(int32_t fixMode, CTrackDoing* doing)
{
    XPtr<CPosition> first;
    XPtr<CPosition> second;
    const EFixKind kind = ClassifyFix(doing, first, second);
    const int32_t tag = doing ? doing->GetStamp() : 0;
    const bool undo = fixMode == kFixModeUndo;
    if (kind == kFixDelete) {
        if (undo) {
            return std::make_unique<Utils::Fixers::CDelUndo>(second.Get(), first.Get(), tag);
        }
        return std::make_unique<Utils::Fixers::CDelRedo>(second.Get(), first.Get(), tag);
    }
    if (kind == kFixMove) {
        if (undo) {
            return std::make_unique<Utils::Fixers::CMoveUndo>(second.Get(), first.Get(), tag);
        }
        return std::make_unique<Utils::Fixers::CMoveRedo>(second.Get(), first.Get(), tag);
    }
    return nullptr;
}

// ---- capturing a deletion ----

std::vector<XPtr<CDataUnknown>> CTracking::CPostUndoAction::CollectSouls(CTrackDoing* doing)
{
    std::vector<XPtr<CDataUnknown>> souls;
    std::unordered_set<CDataUnknown*> seen;
    WalkDoing(doing, kBothSides,
              [&](CDataUnknown* object, int32_t property, int32_t recordKind, int32_t role) {
                  // Takes the objects that the doing deleted, not those it merely refers to. An
                  // object named by several records is listed once, in the order first met.
                  if (object && role == Utils::kRoleObject && recordKind == kRecordStructure &&
                      property == kStructureBefore && seen.insert(object).second) {
                      souls.emplace_back(object);
                  }
                  return true;
              });
    return souls;
}

void CTracking::CPostUndoAction::operator()(CTrackDoing* doing)
{
    // Runs just after a doing was undone, when its deleted objects are back in the project and can
    // be written out. Assignments are replayed by the same undoer but have no souls to store.
    if (!m_project || !doing || doing->GetEffectiveKind() != kChangeDelete) {
        return;
    }
    const std::vector<XPtr<CDataUnknown>> souls = CollectSouls(doing);
    std::unordered_set<CDataUnknown*> listed;
    // The full set has to exist before the loop below, because an owner may come later in the list
    // than the object it owns.
    for (const XPtr<CDataUnknown>& soul : souls) {
        listed.insert(soul.Get());
    }
    CSoulManager manager;
    std::vector<CDataUnknown*> kept;
    for (const XPtr<CDataUnknown>& soul : souls) {
        // An object that the undo did not bring back has no place in the project and is left out.
        if (soul->IsDetached()) {
            continue;
        }
        // An object whose owner is a soul as well travels inside its owner's body.
        if (listed.count(soul->GetOwner()) != 0) {
            continue;
        }
        // Only objects the manager took are passed on as kept objects, so nested ones are covered
        // by their owner alone.
        if (manager.AddSoul(soul.Get(), std::make_shared<CUndoBuf>())) {
            kept.push_back(soul.Get());
        }
    }
    std::shared_ptr<CUndoBuf> block;
    manager.WriteSouls(block);
    // CaptureDeletion runs with the counter at 1. It is set to 0 just while the souls and kept
    // objects are stored in the doing, and the 1 is put back afterwards.
    const int32_t depth = m_project->ExchangeQuietCounter(0);
    doing->SetPropertyById(kDoingPropSouls, block->GetBytes(),
                           static_cast<int32_t>(block->GetSize()));
    doing->CollectKeptObjects(kept);
    m_project->ExchangeQuietCounter(depth);
}

void CTracking::CaptureDeletion(CTrackItem* item)
{
    if (!item || ChangeKindOf(item->GetFlags()) != kChangeDelete) {
        return;
    }
    XPtr<CDataUnknown> pinItem(item);
    CTrackItem::CDoingCollector collector(false);
    item->EnumerateDoings(&collector);
    // Holds the doings for the whole capture, since both loops below need the same list whatever
    // the replays do to the item.
    std::vector<XPtr<CTrackDoing>> doings(collector.Doings().begin(), collector.Doings().end());
    // A box deletion with a single doing is not captured: flags 0x104 with one doing end here,
    // with two they go on. Deletions that are not on boxes, such as 0x204, go on with one doing as
    // well.
    if ((item->GetFlags() & kChangeOnBoxes) != 0 && doings.size() <= 1) {
        return;
    }
    CProject* project = ProjectOfObject(this);
    if (!project) {
        return;
    }
    const int32_t depth = project->ExchangeQuietCounter(1);
    {
        CPostUndoAction post(project);
        CUndoerSave undoer(false, nullptr, &post);
        CUndoerSave redoer(true, nullptr, nullptr);
        CTrackedReplayScope replay(project, this);
        // Undoing goes from last to first and redoing from first to last, so the project ends in
        // the deleted state it started from. Souls are stored during the first loop only, each
        // right after its own doing was undone; the redoer has no callback.
        for (auto it = doings.rbegin(); it != doings.rend(); ++it) {
            undoer(it->Get());
        }
        for (const XPtr<CTrackDoing>& doing : doings) {
            redoer(doing.Get());
        }
    }
    project->ExchangeQuietCounter(depth);
}

// ---- reopening tracked changes ----

void CTracking::AddKeptObject(CDataUnknown* object)
{
    // The set keeps out duplicates while the vector holds the objects and their order.
    if (object && m_keptSet.insert(object).second) {
        m_kept.emplace_back(object);
    }
}

void CTracking::ReopenTrackedChanges()
{
    XPtr<CDataUnknown> pin(this);
    CProject* project = ProjectOfObject(this);
    const bool wasBusy = m_busy;
    m_busy = true;
    // Works on a copy, so the list can change during the replay without disturbing the loops.
    const std::vector<XPtr<CTrackDoing>> doings(m_doings.Items().begin(), m_doings.Items().end());
    // All doings reserve their ids before the first one restores any, so the two loops must not be
    // merged.
    for (const XPtr<CTrackDoing>& doing : doings) {
        doing->ReserveIds();
    }
    for (const XPtr<CTrackDoing>& doing : doings) {
        // A new handler for each doing keeps its list of resurrected objects from mixing with that
        // of another doing.
        CResurectHandler handler;
        doing->RestoreIds(&handler);
    }
    for (const XPtr<CTrackDoing>& doing : doings) {
        doing->RegisterWithIndex();
    }
    if (project) {
        CUndoLocker locker(this);
        project->BeginDoing(0, 0, true);
        {
            CUndoerOpen redoer(true, nullptr, nullptr);
            // Gets no tracking object because the locker above already suspends tracking for this
            // whole block.
            CTrackedReplayScope replay(project, nullptr);
            // Redone in list order, since a later doing builds on the state left by the earlier
            // ones. The undoer passes over everything but deletions and applicable assignments.
            for (const XPtr<CTrackDoing>& doing : doings) {
                redoer(doing.Get());
            }
        }
        // The object index is rebuilt from the replayed doings.
        UnindexDoing(nullptr);
        // Registration is done a second time because the entries made before the replay have just
        // been cleared.
        for (const XPtr<CTrackDoing>& doing : doings) {
            doing->RegisterWithIndex();
        }
        for (const XPtr<CTrackDoing>& doing : doings) {
            if (doing->GetEffectiveKind() != kChangeDelete) {
                continue;
            }
            // Keeps every object named on either side of a deletion, neighbours and owners
            // included, not just the deleted ones.
            WalkDoing(doing.Get(), kBothSides,
                      [this](CDataUnknown* object, int32_t, int32_t, int32_t) {
                          AddKeptObject(object);
                          return true;
                      });
        }
        project->EndDoing(kResultOk, false);
    }
    m_busy = wasBusy;
}

// ---- resurrection ----

void CTracking::CResurectHandler::PreResurect(int64_t /*key*/, CDataUnknown* /*owner*/,
                                              std::shared_ptr<CUndoBuf>& /*extra*/)
{
    // No relation fixer brackets a box read back from its soul: the box is deleted again by
    // the replay that follows at once, and a repair around it would move it under one of its
    // former siblings and regroup its owner, after which the reopened doings no longer find
    // the objects they name.
}

void CTracking::CResurectHandler::PostResurect(int64_t key, CDataUnknown* owner,
                                               std::shared_ptr<CUndoBuf>& /*extra*/)
{
    if (!owner) {
        return;
    }
    XPtr<CDataUnknown> found;
    // The key carries both the type and the id of the object; a missing object adds nothing to the
    // list.
    if (owner->FindObject(KeyType(key), KeyId(key), &found) && found) {
        // The objects a holder refers to are listed ahead of the holder itself.
        if (dynamic_cast<CDataHolded*>(found.Get())) {
            CReferenceCollector collector(m_resurrected);
            found->AcceptAction(collector);
        }
        m_resurrected.push_back(found.Get());
    }
    CPosition* position = AsPosition(owner);
    if (!position) {
        return;
    }
    CPosition* coBox = position->CoBoxChild();
    // The rest concerns only a box that came back under an owner whose co-box child has a twin.
    if (KeyType(key) != kTypePosition || !coBox || !coBox->Twin()) {
        return;
    }
    CPosition* back = FindResurrectedPosition(position, KeyId(key));
    CPosition* backOwner = back ? back->GetOwnerPosition() : nullptr;
    CDataUnknown* above = backOwner ? backOwner->GetOwner() : nullptr;
    // The box must hang under a box owned directly by a sub chart and must not be a twin yet;
    // otherwise its state is left alone.
    if (back && above && above->GetTypeCode() == kSubChartType && !back->Twin()) {
        XPtr<CPosition> hold(back);
        // The twin bit is changed while the box is unbound and the box is bound again afterwards,
        // so the binding is made with the new state. The hold keeps the box alive across the gap.
        back->UnbindFromRecord();
        back->SetStoredStateBits(kStateTwin, true);
        back->BindToRecord();
    }
}

}  // namespace ywx

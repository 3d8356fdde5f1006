/*
 * Takes a position out of a co-manager arrangement while a tracked change runs, then rebuilds the
 * arrangement around the result. The work is done by scoped objects: constructors take the
 * structure apart and destructors put it back, so the change itself must happen during the
 * solver's lifetime. The solver parks the children of the effective owner and hangs the position
 * directly below that owner. Its keepers separately preserve the subordinates of a co-manager
 * group, the owner's combined layout and an assistant's place. Early returns leave members empty,
 * and the destructors read that as nothing to restore.
 */
#include "undo/CCoManagerTrackSolver.h"

#include <vector>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChRecord.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CTrackReplayPause.h"
#include "undo/CTracking.h"
#include "undo/TrackStructure.h"

namespace ywx::Utils {

namespace {

namespace ts = ::ywx::TrackStructure;

// Relative kind of CreateRelative: a new sibling after the position.
constexpr int32_t kRelativeNextSibling = 0;
constexpr int32_t kPlainArrangement = 0;
constexpr int32_t kKeepArrangement = 256;
constexpr int32_t kNewId = -1;

int32_t LinkKindOf(CPosition* position)
{
    // -1 stands for no position, so callers can compare the result without a null test of their
    // own.
    return position ? position->GetLinkKind() : -1;
}

// The owner, or the owner's owner when the owner is a group.
CPosition* EffectiveOwner(CPosition* position)
{
    return position ? position->GetCoBoxOwner() : nullptr;
}

// Whether the position is the top or lies in its branch: a move there would make a loop.
bool StandsIn(const CPosition* position, const CPosition* top)
{
    for (const CPosition* up = position; up; up = up->GetOwnerPosition()) {
        if (up == top) {
            return true;
        }
    }
    return false;
}

// Null when the object belongs to no project.
XChTracking* TrackingFace(CDataUnknown* object)
{
    CProject* project = ts::ProjectOf(object);
    return project ? project->GetTrackingObject() : nullptr;
}

}  // namespace

// ---- actions ----

CCoManagerTrackSolver::IAction::IAction(CPosition* position) : m_position(position) {}

CCoManagerTrackSolver::IAction::~IAction() = default;

void CCoManagerTrackSolver::CoActionStd::Apply(CPosition* member)
{
    CPosition* p = m_position.Get();
    if (!p || !member) {
        return;
    }
    CPosition* owner = p->GetOwnerPosition();
    // A group of two is about to shrink to one member, so its arrangement is reset to plain first.
    // This has to precede the move, after which p no longer leads to this group.
    if (p->GetLinkKind() == kLinkCoManaged && owner && ts::MemberCount(owner) == 2) {
        ts::SetBranchArrangement(owner, kPlainArrangement, kNewId);
    }
    ts::MovePosition(p, member, true);
}

CPosition* CCoManagerTrackSolver::CoActionStd::GetTarget()
{
    return EffectiveOwner(m_position.Get());
}

bool CCoManagerTrackSolver::CoActionStd::IsApplicable()
{
    // Applies when the effective owner is itself a group box, that is, when the position reports
    // to a whole co-manager group and not to a single box.
    return LinkKindOf(EffectiveOwner(m_position.Get())) == kLinkCoBox;
}

CPosition* CCoManagerTrackSolver::CoActionStd::FindMember()
{
    CPosition* effective = EffectiveOwner(m_position.Get());
    if (LinkKindOf(effective) != kLinkCoBox) {
        return nullptr;
    }
    CPosition* group = effective->GetOwnerPosition();
    if (!group) {
        return nullptr;
    }
    // The first co-managed child stands for the group: the keeper puts its placeholder beside it,
    // and Apply hangs the position under it.
    for (CPosition* child : group->Children()) {
        if (child->GetLinkKind() == kLinkCoManaged) {
            return child;
        }
    }
    return nullptr;
}

bool CCoManagerTrackSolver::CoActionUndo::IsApplicable()
{
    return LinkKindOf(m_position.Get()) == kLinkCoManaged;
}

// ---- subordinate keeper ----

CoSubordinateKeeper::CoSubordinateKeeper(CCoManagerTrackSolver::IAction* action) : m_action(action)
{
    if (!action || !action->GetTarget() || !action->IsApplicable()) {
        return;
    }
    m_project = ts::ProjectOf(action->GetTarget());
    XPtr<CPosition> member(action->FindMember());
    if (!member) {
        return;
    }
    XPtr<CPosition> group(member->GetOwnerPosition());
    if (!group) {
        return;
    }
    // Collected before anything changes, so that the command below acts on the members as they
    // stood and not on a list it is altering.
    std::vector<XPtr<CPosition>> coManaged;
    for (CPosition* child : group->Children()) {
        if (child->GetLinkKind() == kLinkCoManaged) {
            coManaged.emplace_back(child);
        }
    }
    if (coManaged.empty()) {
        return;
    }
    CTrackReplayPause pause(member.Get());
    CUndoLocker locker(TrackingFace(member.Get()));
    CPosition* coBox = group->CoBoxChild();
    // Remembered because the group box is about to lose its role; the destructor gives the
    // collapsed state to a box of the rebuilt group.
    m_hadFlag = coBox && (coBox->StoredState() & kStateCollapsed) != 0;
    ts::SetCollapsed(member.Get(), false);
    // The new sibling is a temporary placeholder. It marks the group's place while the members are
    // ungrouped, and the destructor gathers them under it before deleting it.
    XPtr<XChPosition> holder;
    member->CreateRelative(kRelativeNextSibling, &holder);
    m_holder = XPtr<CPosition>(holder ? dynamic_cast<CPosition*>(holder.Get()) : nullptr);
    if (m_project) {
        XPtr<CStdListIterator> targets(new CStdListIterator);
        for (const XPtr<CPosition>& each : coManaged) {
            targets->Add(static_cast<detail::CPositionChAdaptor*>(each.Get()));
        }
        targets->Reset();
        m_project->ExecuteCommand(XCommand::InitKind13WithInt(kPlainArrangement, targets.Get()));
    }
    // Set only after the early returns have passed, so the destructor rebuilds nothing unless the
    // group was really taken apart. Apply comes last, when the member already stands as an
    // ordinary box.
    m_manager = group;
    action->Apply(member.Get());
}

CoSubordinateKeeper::~CoSubordinateKeeper()
{
    CPosition* group = m_manager.Get();
    if (group && !group->Children().empty()) {
        CUndoLocker locker(TrackingFace(group));
        CTrackReplayPause pause(group);
        CHierarchy* hierarchy = ts::HierarchyOf(group);
        CPosition* holder = m_holder.Get();
        if (holder && hierarchy && !holder->IsDetached()) {
            // One move per child that stood beside the holder when the rebuild began; the
            // holder itself stays where it is.
            std::vector<XPtr<CPosition>> moved;
            for (CPosition* child : group->Children()) {
                if (child != holder) {
                    moved.emplace_back(child);
                }
            }
            for (const XPtr<CPosition>& child : moved) {
                if (!child->IsDetached()) {
                    ts::MovePosition(child.Get(), holder, true);
                }
            }
            // Read after the moves but before the placeholder goes, since its owner can no longer
            // be reached through it afterwards. The list includes the placeholder itself.
            CPosition* holderOwner = holder->GetOwnerPosition();
            std::vector<XPtr<CPosition>> siblings;
            if (holderOwner) {
                for (CPosition* child : holderOwner->Children()) {
                    siblings.emplace_back(child);
                }
            }
            // The person is reached through the placeholder's record, so it must be fetched before
            // the placeholder is deleted.
            XPtr<CDataUnknown> person;
            XPtr<XChRecord> record;
            if (holder->GetRecord(&record) && record) {
                record->GetPersonObject(&person);
            }
            // The count includes the placeholder. Three siblings leave two real ones and it is
            // removed directly; two or fewer leave at most one, and the deletion goes through the
            // command instead.
            if (siblings.size() > 2) {
                ts::RemovePosition(holder);
            } else {
                ts::DeleteThroughCommand(holder);
            }
            // The project keeps no check that asks for the holder's person to stay.
            if (person && !person->IsDetached()) {
                ts::DeleteThroughCommand(person.Get());
            }
            // Just one box gets the collapsed state back: the first surviving sibling that is not
            // co-managed.
            if (m_hadFlag) {
                for (const XPtr<CPosition>& sibling : siblings) {
                    if (sibling.Get() != holder && !sibling->IsDetached() &&
                        sibling->GetLinkKind() != kLinkCoManaged) {
                        ts::SetCollapsed(sibling.Get(), true);
                        break;
                    }
                }
            }
        }
    }
    m_holder.ResetObjectPtr();
    m_manager.ResetObjectPtr();
}

// ---- layout keeper ----

CoLayoutKeeper::CoLayoutKeeper(CPosition* position, int32_t flags)
    : m_position(position), m_flags(flags)
{
    if (position && (position->StoredState() & kStateCombined)) {
        XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOrder);
        // The mask is tested as well as the result, so an order is saved only when the style
        // really supplied one.
        if (position->GetStyle(layout, 0) && (layout.GetMask() & CPosLayout::kMaskOrder)) {
            m_savedValue = layout.order;
        }
    }
    // Takes the position out of the combined layout for the keeper's lifetime; the destructor
    // applies the saved order again.
    ApplyValue(-1);
}

CoLayoutKeeper::~CoLayoutKeeper()
{
    ApplyValue(m_savedValue);
}

void CoLayoutKeeper::ApplyValue(int32_t value)
{
    CPosition* position = m_position.Get();
    if (!position || position->IsDetached()) {
        return;
    }
    CUndoLocker locker((m_flags & kFlagSuspend) ? TrackingFace(position) : nullptr);
    std::unique_ptr<CTrackReplayPause> pause;
    if (m_flags & kFlagReplayPause) {
        pause = std::make_unique<CTrackReplayPause>(position);
    }
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOrder);
    // One number carries both settings: zero or more turns the combined flag on with that order,
    // while a negative value turns it off.
    layout.layoutFlags = value >= 0 ? static_cast<uint32_t>(kStateCombined) : 0U;
    layout.order = value;
    position->SetStyle(layout);
}

// ---- assistant keeper ----

CoAssistantKeeper::CoAssistantKeeper(CPosition* position) : m_position(position)
{
    if (position && position->GetLinkKind() == kLinkAssistant) {
        if (CPosition* owner = position->GetOwnerPosition()) {
            // The arrangement is saved as long as the assistant still hangs under its original
            // owner. The destructor takes -1 to mean that nothing was saved.
            m_savedCode = owner->BranchArrangement();
        }
    }
}

CoAssistantKeeper::~CoAssistantKeeper()
{
    CPosition* position = m_position.Get();
    if (!position || position->IsDetached() || m_savedCode == -1) {
        return;
    }
    CPosition* owner = position->GetOwnerPosition();
    // The position already stands in an assistant arrangement, so there is nothing to repair.
    if (owner && ts::IsAssistantsCode(owner->BranchArrangement())) {
        return;
    }
    XPtr<XChPosition> managerFace;
    const int32_t kind = position->GetManager(&managerFace);
    auto* manager = managerFace ? dynamic_cast<CPosition*>(managerFace.Get()) : nullptr;
    if (kind < kLinkCoBox || kind > kLinkSubordinate || !manager) {
        return;
    }
    XPtr<CPosition> hold(manager);
    XPtr<XChPosition> groupFace;
    CPosition* group = nullptr;
    if (manager->GetAssistantGroup(&groupFace) && groupFace) {
        group = dynamic_cast<CPosition*>(groupFace.Get());
    }
    // An existing assistant group keeps its own arrangement; the saved code is applied only to a
    // group made here.
    if (!group) {
        group = ts::AddAssistantGroup(manager, kNewId);
        if (group) {
            ts::SetBranchArrangement(group, m_savedCode, kNewId);
        }
    }
    if (group) {
        ts::MovePosition(position, group, true);
    }
}

// ---- solver ----

CCoManagerTrackSolver::CCoManagerTrackSolver(CPosition* position, int32_t flags, int32_t code)
{
    if (!position) {
        return;
    }
    CTracking* tracking = ts::TrackingOf(position);
    if (!tracking) {
        return;
    }
    const bool recording = tracking->IsTrackingOn() && !tracking->IsSuspended();
    // Without active recording the solver does nothing, unless the caller asks for it with
    // kFlagAlways.
    if (!recording && (flags & kFlagAlways) == 0) {
        return;
    }
    m_active = true;
    m_tracking = XPtr<CTracking>(tracking);
    m_savedTag = tracking->GetInspectorTag();
    // Made before anything moves, because it reads the arrangement of the position's present
    // owner.
    if ((flags & kFlagNoAssistantKeeper) == 0) {
        m_assistantKeeper = std::make_unique<CoAssistantKeeper>(position);
    }
    CPosition* owner = position->GetOwnerPosition();
    // An explicit code becomes the tag. The special value takes the owner's arrangement instead,
    // and leaves the tag alone when there is no owner.
    if (code != kOwnerArrangement) {
        tracking->SetInspectorTag(code);
    } else if (owner) {
        tracking->SetInspectorTag(owner->BranchArrangement());
    }
    m_action = std::make_unique<CoActionStd>(position);
    // This constructor may already move the position, so owners are looked up again from here on.
    m_subordinateKeeper = std::make_unique<CoSubordinateKeeper>(m_action.get());
    m_position = XPtr<CPosition>(position);
    // A twin keeps its place. The owner and parking members stay empty, so the destructor just
    // restores the tag and releases the keepers.
    if (position->StoredState() & kStateTwin) {
        return;
    }
    XPtr<CPosition> o(EffectiveOwner(position));
    m_owner = o;
    m_layoutKeeper = std::make_unique<CoLayoutKeeper>(o.Get(), CoLayoutKeeper::kFlagSuspend);
    if (!o) {
        return;
    }
    // A position directly below O that is not co-managed already stands where the rearrangement
    // would put it.
    if (o.Get() == position->GetOwnerPosition() && position->GetLinkKind() != kLinkCoManaged) {
        return;
    }
    if (!ts::ChartOf(o.Get()) || !ts::HierarchyOf(o.Get())) {
        return;
    }
    // A filled parking member is also the destructor's sign that children may have to be brought
    // back.
    m_parking = XPtr<CPosition>(ts::ParkingOf(o.Get()));
    if (!m_parking) {
        return;
    }
    CUndoLocker locker(TrackingFace(o.Get()));
    // The same precaution as in CoActionStd::Apply: a direct owner with two members will keep just
    // one once the position leaves.
    if (CPosition* direct = position->GetOwnerPosition();
        direct && direct->CoBoxChild() && ts::MemberCount(direct) == 2) {
        ts::SetBranchArrangement(direct, kPlainArrangement, kNewId);
    }
    if (!ts::HoldsGroup(o.Get())) {
        ts::SetGroupBox(o.Get(), true, kKeepArrangement, kNewId, 0);
    }
    if (CPosition* coBox = ts::AddCoManager(o.Get(), kNewId)) {
        ts::MovePosition(position, coBox, true);
    }
    // Every child of O waits at the parking position; the loop ends when one does not move.
    while (!o->Children().empty()) {
        XPtr<CPosition> first(o->Children().front());
        ts::MovePosition(first.Get(), m_parking.Get(), true);
        if (!o->Children().empty() && o->Children().front() == first.Get()) {
            break;
        }
    }
    // With O's children parked, its branch returns to the plain arrangement and the position
    // becomes a direct child of O for the coming change.
    ts::SetBranchArrangement(o.Get(), kPlainArrangement, kNewId);
    ts::MovePosition(position, o.Get(), false);
}

CCoManagerTrackSolver::~CCoManagerTrackSolver()
{
    // Restored before the moves below, so that they run under the tag the solver found at the
    // start.
    if (m_active && m_tracking) {
        m_tracking->SetInspectorTag(m_savedTag);
    }
    CPosition* o = m_owner.Get();
    if (m_active && m_parking && o && !o->IsDetached() && ts::ChartOf(o) && ts::HierarchyOf(o)) {
        CUndoLocker locker(TrackingFace(o));
        // Taken before the parked children return; afterwards the last child would be one of them.
        XPtr<CPosition> last(o->Children().empty() ? nullptr : o->Children().back());
        if (last) {
            ts::SetGroupBox(o, true, kKeepArrangement, kNewId, 0);
        }
        while (!m_parking->Children().empty()) {
            XPtr<CPosition> first(m_parking->Children().front());
            ts::MovePosition(first.Get(), o, true);
            // The same child still in front means the move had no effect, and another round would
            // never end.
            if (!m_parking->Children().empty() && m_parking->Children().front() == first.Get()) {
                break;
            }
        }
        // Read again now that the parked children are back, so it is normally the last of those.
        // If none came back it is the earlier child itself, and the StandsIn test prevents a move
        // into its own branch.
        CPosition* target = o->Children().empty() ? nullptr : o->Children().back();
        if (last && !last->IsDetached() && target && !StandsIn(target, last.Get())) {
            ts::MovePosition(last.Get(), target, true);
        }
        // A box that stays in O's branch (a manager was put above it) leaves O's group as it
        // is unless one member remains in it; a box that left takes O's group with it as the
        // hierarchy's own clean-up does when a box leaves a group, which sees the group box
        // as O's only child.
        CPosition* p = m_position.Get();
        const bool stayed = p && !p->IsDetached() && StandsIn(p, o);
        // With one member or none left there is no group to show, so the box is switched off; two
        // or more keep it.
        if ((stayed ? ts::BoxMemberCount(o) : ts::MemberCount(o)) <= 1) {
            ts::SetGroupBox(o, false, kKeepArrangement, kNewId, 0);
        }
    }
    // The subordinate keeper goes first because it was built on the action. Each reset runs a
    // keeper's restoring destructor, so this order is also the order in which the group, the
    // assistant's place and the layout are put back. The held positions and the tracking object
    // are let go last.
    m_subordinateKeeper.reset();
    m_action.reset();
    m_assistantKeeper.reset();
    m_layoutKeeper.reset();
    m_owner.ResetObjectPtr();
    m_parking.ResetObjectPtr();
    m_position.ResetObjectPtr();
    m_tracking.ResetObjectPtr();
}

}  // namespace ywx::Utils

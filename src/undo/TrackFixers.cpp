#include "undo/TrackFixers.h"

#include "core/CProject.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/PositionGroups.h"
#include "undo/CTrackReplayPause.h"
#include "undo/TrackStructure.h"

namespace ywx::Utils::Fixers {

namespace {

namespace ts = ::ywx::TrackStructure;

constexpr int32_t kKeepArrangement = 256;
constexpr int32_t kPlainArrangement = 0;
constexpr int32_t kNewId = -1;
constexpr int32_t kArrangementKindBits = 0x1F;
constexpr int32_t kAssistantsKind = 21;

bool Exists(const XPtr<CPosition>& position)
{
    return position && !position->IsDetached();
}

// A group the box held before the fixer touched it is dissolved only when at most one member
// is left inside it: its group box is one child however many members it holds. A group the
// fixer made only to carry the children goes whenever the box has at most one child.
void DissolveSmallGroup(CPosition* box, bool hadGroup)
{
    const size_t members = hadGroup ? ts::BoxMemberCount(box) : ts::MemberCount(box);
    if (members <= 1) {
        ts::SetGroupBox(box, false, kKeepArrangement, kNewId, 0);
    }
}

// Moves the first child of from under to until from is empty or a move leaves it in place.
void MoveEveryChild(CPosition* from, CPosition* to)
{
    while (from && to && !from->Children().empty()) {
        XPtr<CPosition> first(from->Children().front());
        ts::MovePosition(first.Get(), to, true);
        if (!from->Children().empty() && from->Children().front() == first.Get()) {
            return;
        }
    }
}

}  // namespace

bool CDelUndo::MatchesTag(int32_t code, int32_t tag)
{
    if (code == tag) {
        return true;
    }
    return (tag & kArrangementKindBits) == kAssistantsKind &&
           (code & kArrangementKindBits) == kAssistantsKind;
}

CDelUndo::CDelUndo(CPosition* position, CPosition* parent, int32_t tag)
    : CFixedBase(kUndoFixer), m_position(position), m_parent(parent), m_tag(tag)
{
    // A box that sat in its manager's group comes back under the manager: the group box is no
    // place to wait for it, as it goes once its members leave for the parking position.
    if (CPosition* group = m_parent.Get(); group && group->IsGroup()) {
        m_parent = XPtr<CPosition>(group->GetCoBoxOwner());
    }
    m_action = std::make_unique<CCoManagerTrackSolver::CoActionUndo>(m_parent.Get());
    m_subordinateKeeper = std::make_unique<CoSubordinateKeeper>(m_action.get());
    CPosition* q = m_parent.Get();
    if (!Exists(m_parent) || !ts::ChartOf(q) || !ts::HierarchyOf(q)) {
        return;
    }
    CTrackReplayPause pause(q);
    m_layoutKeeper = std::make_unique<CoLayoutKeeper>(q, CoLayoutKeeper::kFlagReplayPause);
    m_parking = XPtr<CPosition>(ts::ParkingOf(q));
    if (!m_parking) {
        return;
    }
    m_parentHadGroup = ts::HoldsGroup(q);
    if (ts::MemberCount(q) >= 1 && !m_parentHadGroup) {
        ts::SetGroupBox(q, true, kKeepArrangement, kNewId, 0);
    }
    if (q->BranchArrangement() == kArrangementCoManagers) {
        const int32_t plain = kPlainArrangement;
        q->SetProperty(kPosPropBranchArrangement, &plain, 0);
    }
    MoveEveryChild(q, m_parking.Get());
}

void CDelUndo::Fix(CPosition* position)
{
    m_position = XPtr<CPosition>(position);
}

CDelUndo::~CDelUndo()
{
    CPosition* p = m_position.Get();
    CPosition* parking = m_parking.Get();
    if (Exists(m_position) && parking && ts::ChartOf(p) && ts::HierarchyOf(p)) {
        CTrackReplayPause pause(p);
        CPosition* t = nullptr;
        for (CPosition* child : parking->Children()) {
            if (child != p && MatchesTag(child->BranchArrangement(), m_tag)) {
                t = child;
                break;
            }
        }
        if (!t) {
            t = ts::AddCoManager(parking, kNewId);
            if (t) {
                ts::SetBranchArrangement(t, m_tag, kNewId);
            }
        }
        XPtr<CPosition> holdT(t);
        CPosition* b = t ? t->CoBoxChild() : nullptr;
        if (b && !p->Children().empty()) {
            XPtr<CPosition> holdB(b);
            if (b->AssistantGroupChild() && p->AssistantGroupChild()) {
                MoveEveryChild(p->AssistantGroupChild(), b->AssistantGroupChild());
            }
            const bool coBoxHadGroup = ts::HoldsGroup(b);
            if (!coBoxHadGroup) {
                ts::SetGroupBox(b, true, kKeepArrangement, kNewId, 0);
            }
            while (!p->Children().empty()) {
                if (!ts::HoldsGroup(p)) {
                    ts::SetGroupBox(p, true, kKeepArrangement, kNewId, 0);
                }
                XPtr<CPosition> first(p->Children().front());
                ts::MovePosition(first.Get(), b, true);
                if (!p->Children().empty() && p->Children().front() == first.Get()) {
                    break;
                }
            }
            DissolveSmallGroup(b, coBoxHadGroup);
        }
        // A box that is already there stays: moving a member into its own group box would
        // take it out to the group's owner and break the group up.
        if (t && p->GetOwnerPosition() != t) {
            ts::MovePosition(p, t, true);
        }
        if (Exists(m_parent)) {
            MoveEveryChild(parking, m_parent.Get());
            DissolveSmallGroup(m_parent.Get(), m_parentHadGroup);
        }
        ts::SetGroupBox(parking, true, kPlainArrangement, kNewId, 0);
    }
    m_subordinateKeeper.reset();
    m_action.reset();
    m_layoutKeeper.reset();
    m_parking.ResetObjectPtr();
    m_parent.ResetObjectPtr();
    m_position.ResetObjectPtr();
}

CDelRedo::CDelRedo(CPosition* position, CPosition* parent, int32_t /*tag*/)
    : CFixedBase(kRedoFixer), m_position(position)
{
    if (!position) {
        return;
    }
    CTrackReplayPause pause(parent ? static_cast<CDataUnknown*>(parent) : position);
    m_solver = std::make_unique<CCoManagerTrackSolver>(position, CCoManagerTrackSolver::kFlagAlways,
                                                       CCoManagerTrackSolver::kOwnerArrangement);
}

CDelRedo::~CDelRedo()
{
    if (m_solver) {
        CTrackReplayPause pause(m_position.Get());
        m_solver.reset();
    }
}

CMoveUndo::CMoveUndo(CPosition* position, CPosition* parent, int32_t tag) : CFixedBase(kUndoFixer)
{
    if (position) {
        CTrackReplayPause pause(parent ? static_cast<CDataUnknown*>(parent) : position);
        CPosition* owner = position->GetOwnerPosition();
        if (owner && owner->CoBoxChild() && ts::MemberCount(owner) == 2) {
            ts::SetBranchArrangement(owner, kPlainArrangement, kNewId);
        }
    }
    m_inner = std::make_unique<CDelUndo>(position, parent, tag);
}

CMoveUndo::~CMoveUndo() = default;

CMoveRedo::CMoveRedo(CPosition* position, CPosition* parent, int32_t tag)
    : CFixedBase(kRedoFixer), m_inner(std::make_unique<CDelRedo>(position, parent, tag))
{
}

CMoveRedo::~CMoveRedo() = default;

}  // namespace ywx::Utils::Fixers

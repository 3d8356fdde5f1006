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
    m_action = std::make_unique<CCoManagerTrackSolver::CoActionUndo>(parent);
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
    if (ts::MemberCount(q) >= 1 && !ts::HoldsGroup(q)) {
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
            if (!ts::HoldsGroup(b)) {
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
            if (ts::MemberCount(b) <= 1) {
                ts::SetGroupBox(b, false, kKeepArrangement, kNewId, 0);
            }
        }
        if (t) {
            ts::MovePosition(p, t, true);
        }
        if (Exists(m_parent)) {
            MoveEveryChild(parking, m_parent.Get());
            if (ts::MemberCount(m_parent.Get()) <= 1) {
                ts::SetGroupBox(m_parent.Get(), false, kKeepArrangement, kNewId, 0);
            }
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

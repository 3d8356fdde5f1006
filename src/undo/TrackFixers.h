#pragma once

#include <cstdint>
#include <memory>

#include "core/XPtr.h"
#include "undo/CCoManagerTrackSolver.h"

namespace ywx {

class CPosition;

namespace Utils {

// Repairs the group, co-manager and assistant structure around the replay of a tracked
// deletion or move: made just before the replay, ended (deleted) just after it.
class IFixedOperation {
public:
    virtual ~IFixedOperation() = default;
    // Names the position concerned when it exists only after the fixer was made.
    virtual void Fix(CPosition* position) = 0;
};

class CFixedBase : public IFixedOperation {
public:
    static constexpr int32_t kUndoFixer = 1;
    static constexpr int32_t kRedoFixer = 2;

    explicit CFixedBase(int32_t direction) : m_direction(direction) {}
    void Fix(CPosition*) override {}
    int32_t Direction() const { return m_direction; }

private:
    int32_t m_direction;
};

struct CDelBranchFixer {
    // Repairs nothing.
    class CFakeOperation final : public CFixedBase {
    public:
        CFakeOperation() : CFixedBase(kUndoFixer) {}
    };
};

namespace Fixers {

// Undo of a deletion: Q's children wait at the parking position while P comes back, then
// P joins the parked branch whose arrangement the deletion was made in, and everything goes
// back under Q.
class CDelUndo final : public CFixedBase {
public:
    CDelUndo(CPosition* position, CPosition* parent, int32_t tag);
    ~CDelUndo() override;
    void Fix(CPosition* position) override;
    // Whether a parked branch of the arrangement code is the one the tag names: the same code,
    // or any assistants code for an assistants tag.
    static bool MatchesTag(int32_t code, int32_t tag);

private:
    XPtr<CPosition> m_position;
    XPtr<CPosition> m_parent;
    XPtr<CPosition> m_parking;
    std::unique_ptr<CoLayoutKeeper> m_layoutKeeper;
    int32_t m_tag = 0;
    // Whether the parent held its group before the fixer gathered its children into one.
    bool m_parentHadGroup = false;
    std::unique_ptr<CCoManagerTrackSolver::IAction> m_action;
    std::unique_ptr<CoSubordinateKeeper> m_subordinateKeeper;
};

// Redo of a deletion: the co-manager solver brackets the replay.
class CDelRedo final : public CFixedBase {
public:
    CDelRedo(CPosition* position, CPosition* parent, int32_t tag);
    ~CDelRedo() override;

private:
    std::unique_ptr<CCoManagerTrackSolver> m_solver;
    XPtr<CPosition> m_position;
};

// Undo of a move: a co-manager group of two ends before the position goes back.
class CMoveUndo final : public CFixedBase {
public:
    CMoveUndo(CPosition* position, CPosition* parent, int32_t tag);
    ~CMoveUndo() override;
    void Fix(CPosition* position) override { m_inner->Fix(position); }

private:
    std::unique_ptr<CDelUndo> m_inner;
};

class CMoveRedo final : public CFixedBase {
public:
    CMoveRedo(CPosition* position, CPosition* parent, int32_t tag);
    ~CMoveRedo() override;

private:
    std::unique_ptr<CDelRedo> m_inner;
};

}  // namespace Fixers
}  // namespace Utils
}  // namespace ywx

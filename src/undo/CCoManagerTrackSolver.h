#pragma once

#include <cstdint>
#include <memory>

#include "core/XPtr.h"

namespace ywx {

class CPosition;
class CProject;
class CTracking;

namespace Utils {

class CoLayoutKeeper;
class CoAssistantKeeper;
class CoSubordinateKeeper;

// Brackets a structural edit of one position (a move, a removal, a redo of a removal) so that
// Track Changes lists it as one plain edit of that position: the constructor flattens the
// co-manager and group structure around the position, the destructor rebuilds it, both with
// Track Changes recording suspended. Meanwhile the item inspector's tag is the branch
// arrangement the edit belongs to.
class CCoManagerTrackSolver {
public:
    // Act even while Track Changes is off or suspended.
    static constexpr int32_t kFlagAlways = 1;
    // Keep no assistant keeper.
    static constexpr int32_t kFlagNoAssistantKeeper = 2;
    // The arrangement code taken from the position's owner.
    static constexpr int32_t kOwnerArrangement = -1;

    // What a subordinate keeper does to the position it is built on.
    class IAction {
    public:
        explicit IAction(CPosition* position);
        virtual ~IAction();
        IAction(const IAction&) = delete;
        IAction& operator=(const IAction&) = delete;
        // Acts on the position with the member as its new parent.
        virtual void Apply(CPosition* member) = 0;
        // The position whose relation is tested.
        virtual CPosition* GetTarget() = 0;
        virtual bool IsApplicable() = 0;
        virtual CPosition* FindMember() = 0;

    protected:
        XPtr<CPosition> m_position;
    };
    // For an ordinary edit: the position leaves the shared subordinates of a co-manager group
    // for its first co-manager.
    class CoActionStd final : public IAction {
    public:
        using IAction::IAction;
        void Apply(CPosition* member) override;
        CPosition* GetTarget() override;
        bool IsApplicable() override;
        CPosition* FindMember() override;
    };
    // For a fixer that takes back a removal or move of a co-manager: it only names the
    // co-manager.
    class CoActionUndo final : public IAction {
    public:
        using IAction::IAction;
        void Apply(CPosition*) override {}
        CPosition* GetTarget() override { return m_position.Get(); }
        bool IsApplicable() override;
        CPosition* FindMember() override { return m_position.Get(); }
    };

    CCoManagerTrackSolver(CPosition* position, int32_t flags, int32_t code);
    ~CCoManagerTrackSolver();
    CCoManagerTrackSolver(const CCoManagerTrackSolver&) = delete;
    CCoManagerTrackSolver& operator=(const CCoManagerTrackSolver&) = delete;

    bool IsActive() const { return m_active; }

private:
    XPtr<CPosition> m_position;
    XPtr<CPosition> m_parking;
    XPtr<CPosition> m_owner;
    std::unique_ptr<CoLayoutKeeper> m_layoutKeeper;
    std::unique_ptr<CoAssistantKeeper> m_assistantKeeper;
    bool m_active = false;
    int32_t m_savedTag = 0;
    std::unique_ptr<IAction> m_action;
    std::unique_ptr<CoSubordinateKeeper> m_subordinateKeeper;
    XPtr<CTracking> m_tracking;
};

// Takes the co-managed subordinates of a co-manager group off while an edit runs and builds
// the group again afterwards through a temporary holder box.
class CoSubordinateKeeper {
public:
    explicit CoSubordinateKeeper(CCoManagerTrackSolver::IAction* action);
    ~CoSubordinateKeeper();
    CoSubordinateKeeper(const CoSubordinateKeeper&) = delete;
    CoSubordinateKeeper& operator=(const CoSubordinateKeeper&) = delete;

    CPosition* Holder() const { return m_holder.Get(); }

private:
    XPtr<CPosition> m_manager;
    CProject* m_project = nullptr;
    CCoManagerTrackSolver::IAction* m_action = nullptr;
    XPtr<CPosition> m_holder;
    bool m_hadFlag = false;
};

// Takes a position out of its combined box for its lifetime and puts it back at the end.
class CoLayoutKeeper {
public:
    // Suspend Track Changes while applying; hold a tracked-replay pause while applying.
    static constexpr int32_t kFlagSuspend = 1;
    static constexpr int32_t kFlagReplayPause = 2;

    CoLayoutKeeper(CPosition* position, int32_t flags);
    ~CoLayoutKeeper();
    CoLayoutKeeper(const CoLayoutKeeper&) = delete;
    CoLayoutKeeper& operator=(const CoLayoutKeeper&) = delete;

    int32_t SavedValue() const { return m_savedValue; }

private:
    void ApplyValue(int32_t value);

    XPtr<CPosition> m_position;
    int32_t m_savedValue = -1;
    int32_t m_flags = 0;
};

// Gives an assistant that an edit took out of every assistants group a group again, with the
// arrangement its former owner had.
class CoAssistantKeeper {
public:
    explicit CoAssistantKeeper(CPosition* position);
    ~CoAssistantKeeper();
    CoAssistantKeeper(const CoAssistantKeeper&) = delete;
    CoAssistantKeeper& operator=(const CoAssistantKeeper&) = delete;

private:
    XPtr<CPosition> m_position;
    int32_t m_savedCode = -1;
};

}  // namespace Utils
}  // namespace ywx

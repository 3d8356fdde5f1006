#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "undo/CSoulManager.h"
#include "undo/CTracking.h"
#include "undo/TrackFixers.h"

namespace ywx {

class CDataUnknown;
class CProject;

// Applies one track doing backwards (undo) or forwards (redo), with a relation fixer around
// the replay, when the doing is a deletion or an assignment.
class CTracking::CUndoer {
public:
    class IPostAction {
    public:
        virtual void operator()(CTrackDoing* doing) = 0;

    protected:
        ~IPostAction() = default;
    };

    static constexpr int32_t kModeNone = 0;
    static constexpr int32_t kModeUndo = 1;
    static constexpr int32_t kModeRedo = 2;

    CUndoer(bool redo, IPostAction* afterRedo, IPostAction* afterUndo)
        : m_redo(redo), m_afterRedo(afterRedo), m_afterUndo(afterUndo)
    {
    }
    virtual ~CUndoer() = default;

    static bool IsApplicable(CTrackDoing* doing);
    int32_t GetUndoOperationType(CTrackDoing* doing) const;
    void operator()(CTrackDoing* doing);

protected:
    virtual std::unique_ptr<Utils::IFixedOperation> MakeFixer(int32_t mode, CTrackDoing* doing) = 0;

private:
    bool m_redo;
    IPostAction* m_afterRedo;
    IPostAction* m_afterUndo;
};

// The undoer of reopening a file: real fixers.
class CTracking::CUndoerOpen final : public CTracking::CUndoer {
public:
    using CUndoer::CUndoer;

protected:
    std::unique_ptr<Utils::IFixedOperation> MakeFixer(int32_t mode, CTrackDoing* doing) override;
};

// The undoer of capturing a deletion: nothing is repaired, the replay comes straight back.
class CTracking::CUndoerSave final : public CTracking::CUndoer {
public:
    using CUndoer::CUndoer;

protected:
    std::unique_ptr<Utils::IFixedOperation> MakeFixer(int32_t mode, CTrackDoing* doing) override;
};

// Run on a deletion doing right after its undo: the deleted objects exist again, and their
// bodies are stored on the doing.
class CTracking::CPostUndoAction final : public CTracking::CUndoer::IPostAction {
public:
    explicit CPostUndoAction(CProject* project) : m_project(project) {}
    void operator()(CTrackDoing* doing) override;

    // The objects a step removed: each object of a structure record that placed it last
    // before it left.
    static std::vector<XPtr<CDataUnknown>> CollectSouls(CTrackDoing* doing);

private:
    CProject* m_project;
};

// Told around each soul a reopened doing brings back.
class CTracking::CResurectHandler final : public CSoulManager::IResurrectHandler {
public:
    void PreResurect(int64_t key, CDataUnknown* owner, std::shared_ptr<CUndoBuf>& extra) override;
    void PostResurect(int64_t key, CDataUnknown* owner, std::shared_ptr<CUndoBuf>& extra) override;
    const std::vector<CDataUnknown*>& Resurrected() const { return m_resurrected; }

private:
    std::vector<CDataUnknown*> m_resurrected;
};

}  // namespace ywx

#pragma once

#include <vector>

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

class CTrackDoing;
class ITrackDoingsCollector;

// The project's Track Changes object, as far as the project asks it.
class XChTracking : public virtual XObj {
public:
    // True while its recording of changes is suspended.
    virtual bool IsSuspended() = 0;
    // Raises (true) or lowers (false) its suspend counter.
    virtual void Suspend(bool on) = 0;
    // The switch that frames the reading of a file (or a copy) into the project: on before,
    // off after. Answers whether the mode changed.
    virtual bool SetReadFileMode(bool /*on*/) { return false; }
    virtual bool IsNotReadingFile() { return true; }
    // True while a scope inside the read-file switch runs.
    virtual bool IsBusy() { return false; }

    // Opens and closes one tracked user action; only the outermost open keeps its id.
    virtual void BeginAction(int32_t /*actionId*/) {}
    virtual void EndAction() {}
    // Opens an action and answers whether the open counted: an open made while tracking is off
    // or suspended does not, and its end must not be counted either.
    virtual bool OpenAction(int32_t actionId)
    {
        BeginAction(actionId);
        return true;
    }

    // The items newest first, without the pairs that cancel each other; none without a list.
    virtual void EnumerateItemsOrdered(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    // The doings the search relates to the given ones, without the given ones; false when
    // none are given or nothing is recorded.
    virtual bool SelectItems(const std::vector<CTrackDoing*>& /*doings*/,
                             std::vector<CTrackDoing*>& /*found*/,
                             ITrackDoingsCollector& /*search*/)
    {
        return false;
    }

protected:
    ~XChTracking() override = default;
};

// Suspends the tracking object's recording of changes for its lifetime.
class CUndoLocker {
public:
    explicit CUndoLocker(XChTracking* tracking) : m_tracking(tracking)
    {
        if (m_tracking) {
            m_tracking->Suspend(true);
        }
    }
    ~CUndoLocker()
    {
        if (m_tracking) {
            m_tracking->Suspend(false);
        }
    }
    CUndoLocker(const CUndoLocker&) = delete;
    CUndoLocker& operator=(const CUndoLocker&) = delete;

private:
    XPtr<XChTracking> m_tracking;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "undo/XChTracking.h"

namespace ywx {

// Opens one tracked user action on a project's Track Changes object for its lifetime.
class CUndoActionScope {
public:
    CUndoActionScope(XChTracking* tracking, int32_t actionId) : m_tracking(tracking)
    {
        if (m_tracking) {
            m_tracking->BeginAction(actionId);
        }
    }
    ~CUndoActionScope()
    {
        if (m_tracking) {
            m_tracking->EndAction();
        }
    }
    CUndoActionScope(const CUndoActionScope&) = delete;
    CUndoActionScope& operator=(const CUndoActionScope&) = delete;

private:
    XPtr<XChTracking> m_tracking;
};

}  // namespace ywx

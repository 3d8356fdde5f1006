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
            m_counted = m_tracking->OpenAction(actionId);
        }
    }
    // Only an open that counted is closed: an end without its begin would close an action
    // that someone else opened.
    ~CUndoActionScope()
    {
        if (m_tracking && m_counted) {
            m_tracking->EndAction();
        }
    }
    CUndoActionScope(const CUndoActionScope&) = delete;
    CUndoActionScope& operator=(const CUndoActionScope&) = delete;

private:
    XPtr<XChTracking> m_tracking;
    bool m_counted = false;
};

}  // namespace ywx

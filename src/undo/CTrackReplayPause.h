#pragma once

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XTrackedReplay;

// Clears the project's tracked-replay flag for its lifetime and puts the old value back at its
// end, so that changes made meanwhile get their normal follow-ups. Does nothing for an object
// without a project.
class CTrackReplayPause {
public:
    explicit CTrackReplayPause(CDataUnknown* object);
    ~CTrackReplayPause();
    CTrackReplayPause(const CTrackReplayPause&) = delete;
    CTrackReplayPause& operator=(const CTrackReplayPause&) = delete;

private:
    XPtr<CDataUnknown> m_project;
    XTrackedReplay* m_flag = nullptr;
    bool m_saved = false;
};

}  // namespace ywx

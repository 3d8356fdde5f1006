/*
 * Switches a project's tracked-replay flag off for a scope: the constructor reaches it through the
 * object's data factory, holds the factory and saves the old value, which the destructor writes
 * back.
 */
#include "undo/CTrackReplayPause.h"

#include "core/CDataFactory.h"
#include "core/XTrackedReplay.h"

namespace ywx {

CTrackReplayPause::CTrackReplayPause(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    m_flag = factory ? factory->AsTrackedReplay() : nullptr;
    if (!m_flag) {
        return;
    }
    m_project = XPtr<CDataUnknown>(factory);
    m_saved = m_flag->IsTrackedReplay();
    m_flag->SetTrackedReplay(false);
}

CTrackReplayPause::~CTrackReplayPause()
{
    if (m_flag) {
        m_flag->SetTrackedReplay(m_saved);
    }
}

}  // namespace ywx

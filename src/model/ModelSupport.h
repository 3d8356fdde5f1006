#pragma once

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XProject.h"
#include "core/XTrackedReplay.h"

namespace ywx {

// The project that owns the object's factory; null while the object is not in one.
inline XProject* ProjectOf(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    XObj* owner = factory ? factory->GetOwnerInterface() : nullptr;
    return owner ? owner->AsProject() : nullptr;
}

// Whether an undo or redo step replays.
inline bool IsReplayingUndo(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory && factory->IsReplaying();
}

// Whether an undo or redo step replays or Track Changes applies recorded changes: dependent
// objects are then restored by the replayed records, not made again.
inline bool IsReplayingAny(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    if (!factory) {
        return false;
    }
    if (factory->IsReplaying()) {
        return true;
    }
    XTrackedReplay* tracked = factory->AsTrackedReplay();
    return tracked && tracked->IsTrackedReplay();
}

inline bool IsRecordingSuspended(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return !factory || factory->IsRecordingSuspended();
}

inline void NotifyChanged(CDataUnknown* object, uint32_t flags)
{
    if (CDataFactory* factory = object ? object->GetDataFactory() : nullptr) {
        factory->NotifyChanged(object, flags);
    }
}

// Version word of a write: the action's, or the current format's.
constexpr int32_t kCurrentFormatVersion = 0x000B00F2;

}  // namespace ywx

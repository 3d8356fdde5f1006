#pragma once

#include "core/CDataUnknown.h"
#include "core/XPtr.h"
#include "model/ModelSupport.h"
#include "undo/XChTracking.h"

namespace ywx {

// Whether Track Changes records the structure edits made on the object's project. It does not
// yet: its branches of the structure operations stay off until it records them.
inline bool IsTrackingOn(const CDataUnknown* /*object*/)
{
    return false;
}

// The Track Changes object of the object's project, held by hold; null without one.
inline XChTracking* ProjectTracking(const CDataUnknown* object, XPtr<XChTracking>& hold)
{
    XProject* project = ProjectOf(object);
    if (!project || !project->GetTracking(&hold)) {
        hold.ResetObjectPtr();
    }
    return hold.Get();
}

}  // namespace ywx

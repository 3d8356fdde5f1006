#pragma once

#include "core/CDataUnknown.h"
#include "core/XPtr.h"
#include "model/ModelSupport.h"
#include "undo/CTracking.h"
#include "undo/XChTracking.h"

namespace ywx {

// The Track Changes object of the object's project, held by hold; null without one.
inline XChTracking* ProjectTracking(const CDataUnknown* object, XPtr<XChTracking>& hold)
{
    XProject* project = ProjectOf(object);
    if (!project || !project->GetTracking(&hold)) {
        hold.ResetObjectPtr();
    }
    return hold.Get();
}

// Whether Track Changes is switched on in the object's project.
inline bool IsTrackingOn(const CDataUnknown* object)
{
    XPtr<XChTracking> hold;
    auto* tracking = dynamic_cast<CTracking*>(ProjectTracking(object, hold));
    return tracking && tracking->IsTrackingOn();
}

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/CDataUnknown.h"
#include "core/XPtr.h"

namespace ywx {

// Tells the drawing that hosts the object (its nearest owner of type -36) that it changed.
void ReportDrawingChanged(CDataUnknown* object);

// A shared format record of the object's project by type and id; null when there is none.
XPtr<CDataUnknown> FindFormatRecord(CDataUnknown* object, int32_t typeCode, int32_t id);

// The id of an object, -1 for none: how references are written.
inline int32_t IdOrNone(CDataUnknown* object)
{
    return object ? object->GetId() : -1;
}

// Undo, redo or Track Changes replays recorded changes: dependent objects come back through
// the replayed records, not made again.
bool ReplaysChanges(CDataUnknown* object);

// The start-up of the drawing content: shapes make their tables and legends, and staging-area
// items are made by type code. Called once by the model's start-up.
void StartDrawingContent();

}  // namespace ywx

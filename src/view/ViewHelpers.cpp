/*
 * Small queries on boxes, segments, drawings and data objects that accept null and then answer
 * false or null, next to one process-wide pair of zoom limits.
 */
#include "view/ViewHelpers.h"

#include "boxes/CQVBox.h"
#include "core/CDataUnknown.h"
#include "entities/XChConnector.h"
#include "entities/XChDrawing.h"
#include "scene/CQVConnectorSegment.h"

namespace ywx {

namespace {
constexpr uint32_t kStateBit9 = 0x200;
// Handed out by value, so setting new limits changes only what later callers of
// GetDefaultZoomLimits receive, not pairs they already hold.
ZoomLimitPair g_defaultZoomLimits{kDefaultMinimumZoom, kDefaultMaximumZoom};
}  // namespace

ZoomLimitPair GetDefaultZoomLimits()
{
    return g_defaultZoomLimits;
}

void SetDefaultZoomLimits(const ZoomLimitPair& limits)
{
    g_defaultZoomLimits = limits;
}

bool TestStateBit9(const CDataUnknown* object)
{
    return object && (object->GetStateWord() & kStateBit9) != 0;
}

bool IsObjectKind6(XChDrawing* drawing)
{
    return drawing && drawing->GetDrawingType() == kDrawingPicture;
}

bool IsConnectorHidden(const CQVConnectorSegment* segment)
{
    // No segment and no connector both end as null here.
    XChConnector* connector = segment ? segment->GetConnector() : nullptr;
    return connector && connector->GetModeBit() != 0;
}

XChSubChart* GetBoxSubChart(const CQVBox* box)
{
    return box ? box->GetSubChartObject() : nullptr;
}

bool IsSelectableBox(const CQVBox* box)
{
    return box && box->IsSelectable();
}

}  // namespace ywx

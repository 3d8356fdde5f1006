/*
 * Links drawing content to its surroundings: it walks up the owner chain to report a change, asks
 * the object's factory for shared format records, and registers the makers of hosted content and
 * staging-area items.
 */
#include "entities/DrawingContent.h"

#include "core/CDataFactory.h"
#include "core/DataCreators.h"
#include "entities/CDrawing.h"
#include "entities/CDrawingLegend.h"
#include "entities/CDrawingTable.h"
#include "entities/CStagingAreaItem.h"
#include "model/ModelSupport.h"

namespace ywx {

void ReportDrawingChanged(CDataUnknown* object)
{
    for (CDataUnknown* p = object ? object->GetOwner() : nullptr; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeDrawing) {
            if (auto* drawing = dynamic_cast<CDrawing*>(p)) {
                drawing->NotifyDrawingChanged();
            }
            // The nearest owner with the drawing type code ends the walk, even if the cast fails,
            // so outer drawings are not told.
            return;
        }
    }
}

XPtr<CDataUnknown> FindFormatRecord(CDataUnknown* object, int32_t typeCode, int32_t id)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    if (!factory) {
        return {};
    }
    // An interned record wins over a cached one of the same type and id.
    if (CDataCached* offered = factory->InternedRecord(typeCode, id)) {
        return XPtr<CDataUnknown>(offered);
    }
    return XPtr<CDataUnknown>(factory->FindCachedRecord(typeCode, id));
}

bool ReplaysChanges(CDataUnknown* object)
{
    return IsReplayingAny(object);
}

void StartDrawingContent()
{
    SetHostedMaker(kHostedTable, &CDrawingTable::Make);
    SetHostedMaker(kHostedLegend, &CDrawingLegend::Make);
    BindCreateFunction(kTypeStagingAreaItem, &CStagingAreaItem::Creator);
}

}  // namespace ywx

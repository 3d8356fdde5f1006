/*
 * Small helpers for copying parts of a project: they recognise or find a scenario's chart cache,
 * climb the chain of owners, add a box to a chart and link the field definitions. None keeps state
 * between calls, and the lookups answer a missing object with false or null.
 */
#include "storage/copy/CopyStorageSupport.h"

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"

namespace ywx::copysupport {

bool IsScenarioChartCache(CDataUnknown* object)
{
    CDataUnknown* owner = object ? object->GetOwner() : nullptr;
    return object && owner && object->GetTypeCode() == kTypeChartCache &&
           owner->GetTypeCode() == kTypeScenario;
}

void LinkAllFieldDefs(CProject& project)
{
    XPtr<XIterator> fields;
    project.GetFieldDefs(&fields);
    // The definitions are gathered first so that one command can take them all; with an empty list
    // no command is run.
    XPtr<CFakeIterator> list(new CFakeIterator);
    for (const XPtr<XObj>& field : ItemsOf(fields.Get())) {
        list->Add(field.Get());
    }
    if (list->GetCount() == 0) {
        return;
    }
    project.ExecuteCommand(XCommand::XCommandWithObject(
        kCmdLinkObjects, static_cast<XIterator*>(list.Get()), static_cast<XProject*>(&project)));
}

XPtr<XChPosition> AddBoxBelowRoot(XChSubChart& subChart)
{
    XChPosition* root = subChart.GetRootPosition();
    XPtr<XChHierarchy> hierarchy;
    if (!root || !root->GetHierarchy(&hierarchy) || !hierarchy) {
        return {};
    }
    XPtr<XChPosition> made;
    hierarchy->InsertSubordinate(&made, root, kNextFreeId);
    return made;
}

CDataUnknown* ChartCacheOf(CDataUnknown* scenario)
{
    XPtr<CDataUnknown> cache;
    if (scenario && scenario->FindObject(kTypeChartCache, kNextFreeId, &cache)) {
        // The lookup's reference ends on return, so the caller gets a plain pointer that keeps
        // nothing alive.
        return cache.Get();
    }
    return nullptr;
}

CDataUnknown* OwnerOfType(CDataUnknown* object, int32_t typeCode)
{
    // A null object skips the loop and gives null.
    for (CDataUnknown* at = object; at; at = at->GetOwner()) {
        if (at->GetTypeCode() == typeCode) {
            return at;
        }
    }
    return nullptr;
}

}  // namespace ywx::copysupport

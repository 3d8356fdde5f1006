/*
 * Spreads one style property over design items and over a chart's positions. PostPropertyToItems
 * issues a project command for each matching item of a design, and both the project defaults and
 * the chart's designs go through it. ApplyPropertyToChart then walks the positions with
 * ApplyToPosition, which sets styles directly. The property's field mask is shared state: it is
 * narrowed to choose what an object takes and put back afterwards, so nothing else may rely on it
 * during a call.
 */
#include "model/StylePosting.h"

#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignList.h"
#include "definitions/XDesignDefaults.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/ChartHelpers.h"
#include "styles/EXProperty.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

// Fields of a line style that belong to a position's connectors rather than to the position.
constexpr uint32_t kConnectorLineFields = 0x41;
// Fields that positions do not take from a chart-wide line style and branch spacing.
constexpr uint32_t kLineFieldsNotForPositions = 0x20;
constexpr uint32_t kSpacingFieldsNotForPositions = 0x10;
// The connectors that take a position's connector fields.
constexpr int32_t kPostedConnectorKeys[] = {0, 6};

void PostToObject(CProject& project, XProperty* property, XObj* target)
{
    project.ExecuteCommand(XCommand::InitKind6WithObject(property, target));
}

void ApplyToConnectors(CPosition& position, XProperty* property)
{
    for (const int32_t key : kPostedConnectorKeys) {
        XPtr<CDataUnknown> connector;
        if (position.FindObject(kTypeConnector, key, connector) && connector) {
            connector->SetStyle(property);
        }
    }
}

struct SPositionPosting {
    XProperty* property;
};

void ApplyToPosition(XChPosition* visited, void* context)
{
    auto* position = dynamic_cast<CPosition*>(visited);
    if (!position || position->DrawingCount() != 0) {
        return;
    }
    XProperty* property = static_cast<SPositionPosting*>(context)->property;
    const bool lineStyle = property->GetPropId() == kPropLineStyle;
    // This is the mask as ApplyPropertyToChart narrowed it, not the caller's. A line style with
    // 0x63 arrives here as 0x43; the position and its co-box then take 0x02 and their connectors
    // 0x41.
    const uint32_t start = property->GetMask();
    // The co-box is held by the walk's position while the style changes reach it.
    XPtr<CPosition> coBox(position->CoBoxChild());
    if (lineStyle) {
        property->SetMask(start & ~kConnectorLineFields);
    }
    // The qualified call runs the base class's SetStyle directly, past any override in CPosition.
    position->CDataUnknown::SetStyle(property);
    if (coBox) {
        coBox->CDataUnknown::SetStyle(property);
    }
    if (lineStyle) {
        property->SetMask(start & kConnectorLineFields);
        ApplyToConnectors(*position, property);
        if (coBox) {
            ApplyToConnectors(*coBox, property);
        }
    }
    // The walk hands the same property to the next position, which must find the full mask again.
    property->SetMask(start);
}

}  // namespace

void PostPropertyToItems(XObj* container, XProperty* property)
{
    auto design = XPtr<XChBoxDesign>::Cast(container);
    CDataUnknown* data = container ? container->AsDataObject() : nullptr;
    CProject* project = data ? GetOwningProject(data) : nullptr;
    // The project is looked up from the container itself, so a design outside any project gets
    // nothing.
    if (!design || !property || !project) {
        return;
    }
    XPtr<XIterator> lists;
    design->GetDesignLists(lists);
    // The items are gathered first: a command may change the lists it came from.
    std::vector<XPtr<XChDesignItem>> items;
    XPtr<XObj> next;
    while (lists && lists->Next(next)) {
        auto list = XPtr<XChDesignList>::Cast(next);
        XPtr<XChDesignItem> item;
        // A list without an item of this kind is left alone; no item is created for it.
        if (list && list->FindItem(property->GetPropId(), item) && item) {
            items.push_back(item);
        }
        next.ResetObjectPtr();
    }
    for (const XPtr<XChDesignItem>& item : items) {
        PostToObject(*project, property, item.Root());
    }
}

void ApplyPropertyToProjectDefaults(XObj* project, XProperty* property)
{
    auto* target = dynamic_cast<CProject*>(project);
    if (!target || !property) {
        return;
    }
    for (const int32_t id : {kFieldCtgDefaultsId, kDrawingDefaultsId}) {
        XPtr<CDataUnknown> defaults;
        // A default design that is not found is skipped without keeping the other from its turn.
        if (target->CDataUnknown::FindObject(kTypeDesignMap, id, &defaults) && defaults) {
            PostPropertyToItems(defaults.Root(), property);
        }
    }
}

void ApplyPropertyToChart(XObj* chart, XProperty* property, bool withLayoutDefaults)
{
    auto* target = dynamic_cast<CChart*>(chart);
    if (!target || !property || property->GetMask() == 0) {
        return;
    }
    // The counted reference keeps the chart alive while commands and the walk run.
    XPtr<CChart> hold(target);
    const uint32_t before = property->GetMask();
    if (withLayoutDefaults) {
        // Designs take the property with the caller's full mask; the fields left out below concern
        // positions only.
        PostPropertyToItems(target->SubChartDesign(), property);
    }
    // Counted copies are made first, so no command runs while the loop over the level designs is
    // open, and each design stays alive until its turn.
    std::vector<XPtr<CDataUnknown>> designs;
    for (const auto& [level, design] : target->LevelDesigns()) {
        designs.emplace_back(design);
    }
    for (const XPtr<CDataUnknown>& design : designs) {
        PostPropertyToItems(design.Get(), property);
    }
    // A mask of 0x30 becomes 0x10 for a line style and 0x20 for a branch spacing. A branch spacing
    // with 0x10 alone comes to 0, and the walk is skipped.
    uint32_t mask = before;
    switch (property->GetPropId()) {
        case kPropLineStyle:
            mask &= ~kLineFieldsNotForPositions;
            break;
        case kPropBranchSpacing:
            mask &= ~kSpacingFieldsNotForPositions;
            break;
        case kPropLineShadow:
        case kPropBranchStyle:
            break;
        // Properties of other kinds stop at the designs and never reach positions.
        default:
            property->SetMask(before);
            return;
    }
    if (mask != 0) {
        property->SetMask(mask);
        SPositionPosting posting{property};
        // The guard lives only to the end of this block, so it covers the walk and not the posting
        // to designs.
        CChartFlagGuard span(target, true);
        target->WalkPositions(&ApplyToPosition, &posting, false, false);
    }
    property->SetMask(before);
}

}  // namespace ywx

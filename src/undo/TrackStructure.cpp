/*
 * Turns requests to restructure a CPosition into calls on the hierarchy that owns it. Most of the
 * changing functions look the hierarchy up from the position, hand over the position as its
 * XChPosition interface and do nothing when the lookup fails; boxes that the hierarchy makes come
 * back through a cast the other way. Deletion by command goes to the project instead, and
 * collapsing is a style set on the position itself. The lookups answer null for a null or foreign
 * object, so they can be chained without checks.
 */
#include "undo/TrackStructure.h"

#include "core/CProject.h"
#include "core/XCommand.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/PositionGroups.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CTracking.h"

namespace ywx::TrackStructure {

namespace {

XChPosition* Face(CPosition* position)
{
    return position ? static_cast<detail::CPositionChAdaptor*>(position) : nullptr;
}

CPosition* FromFace(XChPosition* position)
{
    return position ? dynamic_cast<CPosition*>(position) : nullptr;
}

}  // namespace

CProject* ProjectOf(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

CTracking* TrackingOf(CDataUnknown* object)
{
    CProject* project = ProjectOf(object);
    XChTracking* tracking = project ? project->GetTrackingObject() : nullptr;
    return tracking ? dynamic_cast<CTracking*>(tracking) : nullptr;
}

CHierarchy* HierarchyOf(CPosition* position)
{
    XPtr<XChHierarchy> hierarchy;
    if (!position || !position->GetHierarchy(&hierarchy) || !hierarchy) {
        return nullptr;
    }
    // The hierarchy holds its charts, which hold their positions: it outlives this call.
    return dynamic_cast<CHierarchy*>(hierarchy.Get());
}

CChart* ChartOf(CPosition* position)
{
    return position ? dynamic_cast<CChart*>(position->GetChartObject()) : nullptr;
}

CPosition* ParkingOf(CPosition* position)
{
    CChart* chart = ChartOf(position);
    return chart ? chart->TrackParkingPosition() : nullptr;
}

size_t MemberCount(const CPosition* position)
{
    if (!position) {
        return 0;
    }
    // The assistants box must itself be among the children: with an empty list the unsigned
    // subtraction would wrap round.
    return position->Children().size() - (position->AssistantGroupChild() ? 1U : 0U);
}

size_t BoxMemberCount(const CPosition* position)
{
    if (!position) {
        return 0;
    }
    const CPosition* assistants = position->AssistantGroupChild();
    size_t count = 0;
    for (const CPosition* child : position->Children()) {
        if (child == assistants) {
            continue;
        }
        // The members of a group stand beside each other under the owner: a group box
        // that holds them is not a member of its own.
        count += child->IsGroup() ? child->Children().size() : 1U;
    }
    return count;
}

bool HoldsGroup(const CPosition* position)
{
    return position && (position->StoredState() & kStateHasGroups) != 0;
}

bool IsAssistantsCode(int32_t code)
{
    // The leading qualifier is needed: the bare name would find this function first and recurse
    // without end.
    return ::ywx::IsAssistantsCode(code);
}

void MovePosition(CPosition* position, CPosition* parent, bool cleanup)
{
    // The hierarchy comes from the moved position, not from the parent; a null parent leaves the
    // position where it is.
    if (CHierarchy* hierarchy = HierarchyOf(position); hierarchy && parent) {
        hierarchy->Relink(Face(position), Face(parent), cleanup);
    }
}

void SetGroupBox(CPosition* position, bool on, int32_t code, int32_t id, int32_t flag)
{
    if (CHierarchy* hierarchy = HierarchyOf(position)) {
        hierarchy->SetGroup(Face(position), on, code, id, flag);
    }
}

void SetBranchArrangement(CPosition* position, int32_t code, int32_t id)
{
    if (CHierarchy* hierarchy = HierarchyOf(position)) {
        hierarchy->SetArrangement(Face(position), code, id);
    }
}

CPosition* AddCoManager(CPosition* position, int32_t id)
{
    CHierarchy* hierarchy = HierarchyOf(position);
    if (!hierarchy) {
        return nullptr;
    }
    XPtr<XChPosition> made;
    hierarchy->AddCoManager(&made, Face(position), id);
    // The result is a plain pointer that carries no ownership, since the smart pointer that
    // received the box ends with this call.
    return FromFace(made.Get());
}

CPosition* AddAssistantGroup(CPosition* position, int32_t id)
{
    CHierarchy* hierarchy = HierarchyOf(position);
    if (!hierarchy) {
        return nullptr;
    }
    XPtr<XChPosition> made;
    hierarchy->CreateGroupPositions(&made, Face(position), id);
    return FromFace(made.Get());
}

void RemovePosition(CPosition* position)
{
    if (CHierarchy* hierarchy = HierarchyOf(position)) {
        hierarchy->DeletePositionEverywhere(Face(position));
    }
}

void DeleteThroughCommand(CDataUnknown* object)
{
    if (CProject* project = ProjectOf(object)) {
        project->ExecuteCommand(XCommand::InitKind4ForObject(object));
    }
}

void SetCollapsed(CPosition* position, bool collapsed)
{
    if (!position) {
        return;
    }
    // The mask names the flag being set, so that a value of 0 means expanded rather than nothing
    // to apply.
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskFlag100);
    layout.layoutFlags = collapsed ? static_cast<uint32_t>(kStateCollapsed) : 0U;
    position->SetStyle(layout);
}

}  // namespace ywx::TrackStructure

/*
 * Edits the tree of positions in a chart: it adds boxes beside, below or above others, moves and
 * removes branches, and rebuilds a level around a co-box or a group. Creation runs through
 * NewPosition, moves through ReparentPosition and removal through RemovePosition, so their checks
 * hold for the larger edits too. Those edits borrow the root of a spare sub-chart as a parking
 * place for children while their owner is replaced, and then reset its arrangements. They rely on
 * it being empty at the start, since MoveChildren takes along whatever it finds there.
 */
#include <memory>

#include "core/CDataFactory.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/StructureSupport.h"
#include "styles/CLineStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CCoManagerTrackSolver.h"
#include "undo/CUndoActionScope.h"

namespace ywx {

namespace {

// Track Changes actions of the chart's structure edits.
constexpr int32_t kActionCreatePosition = 258;
constexpr int32_t kActionMovePosition = 259;
// What the parking position's arrangements return to.
constexpr int32_t kParkedAssistants = kArrangementAssistants;
constexpr int32_t kParkedBranch = 0;

void SetInt(CDataUnknown* object, int32_t propertyId, int32_t value, int32_t extra = 0)
{
    object->SetProperty(propertyId, &value, extra);
}

void Place(CPosition* owner, int32_t code, CPosition* child, CPosition* reference)
{
    // The pair is ordered: the box to place comes first, the box it goes next to second. The
    // reference may be null, as when ChangeGroupLevel places the first box of a level without an
    // assistants group.
    CDataUnknown* pair[2] = {child, reference};
    owner->SetProperty(code, pair, kTypePosition);
}

int32_t IdOf(CDataUnknown* object)
{
    return object ? object->GetId() : kTypeNone;
}

// The children other than the assistants group, in order.
std::vector<XPtr<CPosition>> OrdinaryChildren(const CPosition& position)
{
    // A held copy rather than the live list, because callers move or remove children while they
    // loop over the result.
    std::vector<XPtr<CPosition>> out;
    for (CPosition* child : position.Children()) {
        if (child != position.AssistantGroupChild()) {
            out.emplace_back(child);
        }
    }
    return out;
}

// Sets or clears the combined-box flag with its number through the position-layout style.
void SetCombined(CPosition* position, bool on, int32_t number)
{
    // Only the order field is marked in the mask, and the flag travels with it. Switching off
    // writes -1 as the number, so a caller that wants to restore the box must read the number
    // first.
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOrder);
    layout.layoutFlags = on ? static_cast<uint32_t>(kStateCombined) : 0U;
    layout.order = on ? number : -1;
    position->SetStyle(layout);
}

}  // namespace

CPosition* CChart::ParkingPosition() const
{
    return dynamic_cast<CPosition*>(RootOf(m_spareSubChart1.Get()));
}

CPosition* CChart::TrackParkingPosition() const
{
    return dynamic_cast<CPosition*>(RootOf(m_spareSubChart2.Get()));
}

CDataUnknown* CChart::SubChartWithId(int32_t id) const
{
    auto found = m_subChartsById.find(id);
    return found == m_subChartsById.end() ? nullptr : found->second;
}

// The object is first made on its own, so the twin bit and the preset are already in place when it
// is handed to the factory under the undo scope. The caller gets what the factory returns, or null
// when there is no factory, no owner or no object.
CPosition* CChart::NewPosition(CPosition* owner, int32_t id, bool twin,
                               const std::function<void(CPosition&)>& preset)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory || !owner) {
        return nullptr;
    }
    XPtr<CDataUnknown> made;
    if (!CPosition::Creator(owner, id, made) || !made) {
        return nullptr;
    }
    auto* position = static_cast<CPosition*>(made.Get());
    if (twin) {
        position->SetStoredStateBits(kStateTwin, true);
    }
    if (preset) {
        preset(*position);
    }
    XPtr<XChTracking> tracking;
    CUndoActionScope action(ProjectTracking(this, tracking), kActionCreatePosition);
    return static_cast<CPosition*>(factory->CreateObject(owner, kTypePosition, id, position));
}

void CChart::MoveChildren(CPosition* from, CPosition* to, bool front)
{
    // A round that moves nothing ends the loop: a refused move would otherwise repeat forever.
    while (from && to && !from->Children().empty()) {
        XPtr<CPosition> child(front ? from->Children().front() : from->Children().back());
        CPosition* group = child.Get() == from->AssistantGroupChild() ? child.Get() : nullptr;
        if (group && to->AssistantGroupChild()) {
            // Only one assistants group fits: its members join the one already there.
            CPosition* into = to->AssistantGroupChild();
            while (!group->Children().empty()) {
                CPosition* member = group->Children().front();
                ReparentPosition(member, into, true);
                // The same member still in front means its move was refused, so the inner loop
                // stops and the group stays.
                if (!group->Children().empty() && group->Children().front() == member) {
                    break;
                }
            }
            // The move of the last member may already have removed the group through
            // ReparentPosition; it is removed here only if it still belongs to from.
            if (group->Children().empty() && group->GetOwnerPosition() == from) {
                RemovePosition(group);
            }
        } else {
            ReparentPosition(child.Get(), to, true);
        }
        if (!from->Children().empty() &&
            (front ? from->Children().front() : from->Children().back()) == child.Get()) {
            return;
        }
    }
}

void CChart::RemovePosition(CDataUnknown* object)
{
    // Null and detached objects are ignored, so callers can pass the result of a lookup such as
    // Twin or SubChartWithId unchecked.
    if (CDataFactory* factory = GetDataFactory(); factory && object && !object->IsDetached()) {
        factory->RemoveObject(object);
    }
}

CPosition* CChart::CreateSiblingPosition(CPosition* reference, bool before, int32_t id)
{
    CPosition* owner = reference ? reference->GetOwnerPosition() : nullptr;
    CPosition* made = NewPosition(owner, id, false, nullptr);
    if (!made) {
        return nullptr;
    }
    XPtr<CPosition> hold(made);
    CPosition* twin = reference->Twin();
    // For a co-managed reference the new box is needed twice: a twin with the same id goes under
    // the owner of the reference's twin.
    if (reference->GetLinkKind() == kLinkCoManaged && twin && twin->GetOwnerPosition()) {
        NewPosition(twin->GetOwnerPosition(), id, true, nullptr);
    }
    Place(owner, before ? kPosPropPlaceBefore : kPosPropPlaceAfter, made, reference);
    return made;
}

CPosition* CChart::CreateChildPosition(CPosition* owner, int32_t id)
{
    CPosition* made = NewPosition(owner, id, false, nullptr);
    if (!made) {
        return nullptr;
    }
    XPtr<CPosition> hold(made);
    CPosition* coBox = owner->CoBoxChild();
    CPosition* coBoxTwin = coBox ? coBox->Twin() : nullptr;
    if (coBoxTwin && coBoxTwin->GetOwnerPosition()) {
        NewPosition(coBoxTwin->GetOwnerPosition(), id, true, nullptr);
    }
    return made;
}

CPosition* CChart::InsertPositionAbove(CPosition* position, int32_t id)
{
    CPosition* owner = position ? position->GetOwnerPosition() : nullptr;
    if (!owner) {
        return nullptr;
    }
    XPtr<CPosition> holdPosition(position);
    // Spacing and arrangement are read before the tree changes. An owner without its own spacing
    // falls back to that of the owner one level up; when that has none either, the id stays
    // kTypeNone and no spacing is set.
    CDataCached* spacing = owner->SpacingFormat();
    if (!spacing && owner->GetOwnerPosition()) {
        spacing = owner->GetOwnerPosition()->SpacingFormat();
    }
    const int32_t spacingId = IdOf(spacing);
    const int32_t arrangement = owner->BranchArrangement();
    XPtr<CPosition> made;
    {
        XPtr<XChTracking> tracking;
        CUndoActionScope action(ProjectTracking(this, tracking), kActionCreatePosition);
        made = XPtr<CPosition>(NewPosition(owner, id, false, nullptr));
        if (!made) {
            return nullptr;
        }
        // Done while position is still a child of owner: the new box lands next to it and so
        // stands in its place once position moves down.
        Place(owner, kPosPropPlaceAfter, made.Get(), position);
    }
    {
        // While Track Changes records, the move reaches it as one plain edit of the position.
        std::unique_ptr<Utils::CCoManagerTrackSolver> solver;
        if (IsTrackingOn(this)) {
            solver = std::make_unique<Utils::CCoManagerTrackSolver>(
                position, 0, Utils::CCoManagerTrackSolver::kOwnerArrangement);
        }
        XPtr<XChTracking> tracking;
        CUndoActionScope action(ProjectTracking(this, tracking), kActionMovePosition);
        ReparentPosition(position, made.Get(), true);
    }
    SetInt(made.Get(), kPosPropBranchArrangement, arrangement);
    if (spacingId != kTypeNone) {
        SetInt(made.Get(), kPosPropSpacing, spacingId);
    }
    return made.Get();
}

// Moves a position under a new owner and keeps its twin in step. The old twin is removed before
// the move; afterwards a new one is created only if the position is co-managed, has no twin, and
// the new owner's co-box has its branch on a sub-chart and an owned twin there. A null argument or
// an unchanged owner does nothing.
void CChart::ReparentPosition(CPosition* position, CPosition* newOwner, bool deleteEmptyGroup)
{
    CPosition* oldOwner = position ? position->GetOwnerPosition() : nullptr;
    if (!position || !newOwner || newOwner == oldOwner) {
        return;
    }
    XPtr<CPosition> hold(position);
    XPtr<CPosition> holdOld(oldOwner);
    {
        XPtr<XChTracking> tracking;
        CUndoActionScope action(ProjectTracking(this, tracking), kActionMovePosition);
        if (position->GetLinkKind() == kLinkCoManaged && position->Twin()) {
            RemovePosition(position->Twin());
        }
        position->SetProperty(kPosPropReparent, static_cast<CDataUnknown*>(newOwner), 0);
        CPosition* coBox = newOwner->CoBoxChild();
        if (position->GetLinkKind() == kLinkCoManaged && !position->Twin() && coBox &&
            (coBox->StoredState() & kStateBranchOnSubChart) && coBox->Twin() &&
            coBox->Twin()->GetOwnerPosition()) {
            NewPosition(coBox->Twin()->GetOwnerPosition(), position->GetId(), true, nullptr);
        }
    }
    // Only an emptied group goes; an ordinary box that loses its last child stays. A caller that
    // still uses the old owner afterwards must hold it.
    if (deleteEmptyGroup && oldOwner && oldOwner->IsGroup() && oldOwner->Children().empty()) {
        RemovePosition(oldOwner);
    }
}

// Switches the co-box structure off or on. An empty co-box is simply removed; one with children
// hands them to the child with the given id; without a co-box a new box is made with that id and
// takes the subordinates of the ordinary children.
void CChart::SetCoManagerStructure(CPosition* position, int32_t id, int32_t arrangement)
{
    if (!position) {
        return;
    }
    XPtr<XChTracking> tracking;
    CUndoLocker locker(ProjectTracking(this, tracking));
    XPtr<CPosition> hold(position);
    XPtr<CPosition> coBox(position->CoBoxChild());
    CPosition* parking = ParkingPosition();
    if (coBox && coBox->Children().empty()) {
        RemovePosition(coBox.Get());
        SetInt(position, kPosPropBranchArrangement, arrangement);
        return;
    }
    if (coBox) {
        // The child that takes the co-box's place; children after the assistants group and the
        // co-box, as they stand first.
        CPosition* keeper = nullptr;
        for (CPosition* child : position->Children()) {
            if (child != position->AssistantGroupChild() && child != coBox.Get() &&
                child->GetId() == id) {
                keeper = child;
                break;
            }
        }
        CDataUnknown* subChart = (coBox->StoredState() & kStateBranchOnSubChart)
                                     ? SubChartWithId(coBox->GetId())
                                     : nullptr;
        const bool subChartMissing = (coBox->StoredState() & kStateBranchOnSubChart) && !subChart;
        // What the exchange needs is looked up before the first edit, so a missing keeper, parking
        // position or sub-chart leaves the tree as it was.
        if (!keeper || !parking || subChartMissing) {
            return;
        }
        XPtr<CPosition> holdKeeper(keeper);
        XPtr<CDataUnknown> holdSubChart(subChart);
        const int32_t spacingId = IdOf(coBox->SpacingFormat());
        const CPairD offset = coBox->AssistantOffset();
        const int32_t assistants = coBox->AssistantArrangement();
        const int32_t branch = coBox->BranchArrangement();
        const bool combined = (keeper->StoredState() & kStateCombined) != 0;
        const int32_t combineNumber = keeper->StoredCombineNumber();
        if (combined) {
            // The keeper is not combined while it is rebuilt; flag and number are put back once
            // its new children are in.
            SetCombined(keeper, false, combineNumber);
        }
        if (subChart) {
            // The membership calls form a pair: the sub-chart gets the co-box with 1 before the
            // co-box is removed, and the keeper with 0 after the branch has moved to it.
            subChart->SetProperty(kPosPropMembership, static_cast<CDataUnknown*>(coBox.Get()), 1);
        }
        // The parking position takes the arrangements of the co-box before the children arrive,
        // and the keeper takes them before the children leave again, so the branch meets the same
        // arrangements at each stop. They were copied out above because the co-box is gone by
        // then.
        SetInt(parking, kPosPropAssistantArrangement, assistants);
        SetInt(parking, kPosPropBranchArrangement, branch);
        MoveChildren(coBox.Get(), parking, true);
        RemovePosition(coBox.Get());
        const double pair[2] = {offset.first, offset.second};
        keeper->SetProperty(kPosPropAssistantOffset, pair, kExtraFollowUp);
        SetInt(keeper, kPosPropAssistantArrangement, assistants);
        SetInt(keeper, kPosPropBranchArrangement, branch);
        if (spacingId != kTypeNone) {
            SetInt(keeper, kPosPropSpacing, spacingId);
        }
        MoveChildren(parking, keeper, true);
        if (combined) {
            SetCombined(keeper, true, combineNumber);
        }
        SetInt(parking, kPosPropAssistantArrangement, kParkedAssistants);
        SetInt(parking, kPosPropBranchArrangement, kParkedBranch);
        if (subChart) {
            subChart->SetProperty(kPosPropMembership, static_cast<CDataUnknown*>(keeper), 0);
        }
        SetInt(position, kPosPropBranchArrangement, arrangement);
        return;
    }
    if (!parking) {
        return;
    }
    int32_t spacingId = kTypeNone;
    bool first = true;
    // Strips the ordinary children of their subordinates and gathers these in the parking
    // position. The spacing of the first child is kept for the new box.
    for (const XPtr<CPosition>& child : OrdinaryChildren(*position)) {
        if (child->StoredState() & kStateBranchOnSubChart) {
            RemovePosition(SubChartWithId(child->GetId()));
        }
        while (CPosition* group = child->AssistantGroupChild()) {
            const size_t members = group->Children().size();
            // The first assistants group met moves whole; later ones give up their members one by
            // one to the parked group. With two members the count goes from 2 to 1 in one round
            // and to 0 in the next, and a group still there at 0 is removed.
            if (!parking->AssistantGroupChild()) {
                ReparentPosition(group, parking, true);
            } else if (members != 0) {
                ReparentPosition(group->Children().front(), parking->AssistantGroupChild(), true);
            } else {
                RemovePosition(group);
            }
            // The identity test comes first, so a group that has left the child is not read for
            // its count.
            if (child->AssistantGroupChild() == group && group->Children().size() == members) {
                break;  // nothing moved this round
            }
        }
        MoveChildren(child.Get(), parking, true);
        if (first) {
            spacingId = IdOf(child->SpacingFormat());
            first = false;
        }
    }
    SetInt(position, kPosPropBranchArrangement, arrangement);
    CPosition* made = NewPosition(position, id, false, nullptr);
    if (made && spacingId != kTypeNone) {
        SetInt(made, kPosPropSpacing, spacingId);
    }
    if (!OrdinaryChildren(*position).empty() && position->CoBoxChild()) {
        MoveChildren(parking, position->CoBoxChild(), true);
    }
}

// Adds a group between a position and its ordinary children, or dissolves the groups directly
// below it. The assistants group of the position is not part of the level in either case.
void CChart::ChangeGroupLevel(CPosition* position, int32_t id, bool insert, bool copyLineStyles)
{
    CPosition* parking = ParkingPosition();
    if (!position || !parking) {
        return;
    }
    XPtr<XChTracking> tracking;
    CUndoLocker locker(ProjectTracking(this, tracking));
    XPtr<CPosition> hold(position);
    if (insert) {
        const int32_t arrangement = position->BranchArrangement();
        SetInt(parking, kPosPropBranchArrangement, arrangement);
        for (const XPtr<CPosition>& child : OrdinaryChildren(*position)) {
            ReparentPosition(child.Get(), parking, true);
        }
        CPosition* group = NewPosition(position, id, false, [](CPosition& made) {
            // Runs inside NewPosition, before the factory gets the object, so the group is created
            // with both arrangements already equal.
            made.PresetArrangements(made.BranchArrangement(), made.BranchArrangement());
        });
        if (group) {
            XPtr<CPosition> holdGroup(group);
            if (copyLineStyles) {
                XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(
                    CLineStyle::kMaskDirection | CLineStyle::kMaskColor | CLineStyle::kMaskWidth);
                if (position->GetStyle(line, 0) && line.GetMask() != 0) {
                    group->SetStyle(line);
                }
                XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(
                    CShadowStyle::kAllFieldsMask);
                if (position->GetStyle(shadow, 0) && shadow.GetMask() != 0) {
                    group->SetStyle(shadow);
                }
            }
            SetInt(group, kPosPropBranchArrangement, arrangement);
            MoveChildren(parking, group, true);
        } else {
            // The level could not be made: the children go back where they were.
            MoveChildren(parking, position, true);
        }
        SetInt(parking, kPosPropBranchArrangement, kParkedBranch);
        return;
    }
    // Only the grouping positions of the level dissolve. A file may put plain boxes beside a
    // group: they keep their own subordinates, and the members take their group's place among
    // them.
    const std::vector<XPtr<CPosition>> level = OrdinaryChildren(*position);
    std::vector<XPtr<CPosition>> groups;
    std::vector<XPtr<CPosition>> order;
    for (const XPtr<CPosition>& child : level) {
        if (!child->IsGroup()) {
            order.push_back(child);
            continue;
        }
        groups.push_back(child);
        // The wanted order is written down before the groups are emptied: plain P, group G with a
        // and b, then plain Q gives P, a, b, Q.
        for (CPosition* member : child->Children()) {
            order.emplace_back(member);
        }
    }
    if (groups.empty()) {
        return;
    }
    // Read before the groups are emptied, since moving the last child out can remove a group. With
    // several groups the first one decides for the position.
    const int32_t arrangement = groups.front()->BranchArrangement();
    if (groups.size() == 1) {
        SetInt(parking, kPosPropBranchArrangement, arrangement);
    }
    for (const XPtr<CPosition>& group : groups) {
        MoveChildren(group.Get(), parking, true);
    }
    SetInt(position, kPosPropBranchArrangement, arrangement);
    MoveChildren(parking, position, true);
    SetInt(parking, kPosPropBranchArrangement, kParkedBranch);
    if (groups.size() == level.size()) {
        return;
    }
    CPosition* previous = position->AssistantGroupChild();
    for (const XPtr<CPosition>& box : order) {
        // A member that ended up elsewhere is skipped. Each placed box becomes the reference for
        // the next, so the level is strung together from the assistants group onwards.
        if (box->GetOwnerPosition() == position) {
            Place(position, kPosPropPlaceAfter, box.Get(), previous);
            previous = box.Get();
        }
    }
}

void CChart::DeleteBranchSubChart(CPosition* position)
{
    if (!position) {
        return;
    }
    // A position with its branch on a sub-chart loses that sub-chart; only one without it has its
    // twin removed.
    if (position->StoredState() & kStateBranchOnSubChart) {
        RemovePosition(SubChartWithId(position->GetId()));
    } else if (position->Twin()) {
        RemovePosition(position->Twin());
    }
}

void CChart::RemovePositionFromChart(CPosition* position)
{
    if (!position) {
        return;
    }
    XPtr<CPosition> hold(position);
    // Held before the removal, so that a group emptied by it can be tested and removed afterwards.
    // The sub-chart goes first, while the position still has the state and id that lead to it.
    XPtr<CPosition> owner(position->GetOwnerPosition());
    DeleteBranchSubChart(position);
    RemovePosition(position);
    if (owner && owner->IsGroup() && owner->Children().empty()) {
        RemovePosition(owner.Get());
    }
}

}  // namespace ywx

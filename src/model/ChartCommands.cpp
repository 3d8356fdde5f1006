/*
 * Carries out the drop, arrange and move commands on a project's chart. HandleChartCommand picks a
 * handler by the command's kind, and the handler tests whether its objects belong to the project
 * before it changes anything. A drop of positions becomes one move command per position, so it
 * ends in MovePositions like a plain move. An arrange command marks the selected boxes in a
 * CArrangement and changes the chart only in Finish, so one unfit box leaves everything as it was.
 */
#include "model/ChartCommands.h"

#include <unordered_set>
#include <vector>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "model/CPerson.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/PositionGroups.h"
#include "model/SelectionAnalyser.h"
#include "model/XChHierarchy.h"
#include "model/XChartUpdate.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XChTracking.h"

namespace ywx {

namespace {

// Move modes of the move command.
constexpr int32_t kMoveUnder = 2;
constexpr int32_t kMoveBefore = 1;
// Structure code that orders a position after a reference (none: to the front).
constexpr int32_t kOrderAfter = -36;
// The error of a box that cannot be arranged, and of an inner box.
constexpr int32_t kErrNotArrangeable = -4;
constexpr int32_t kErrInnerBox = 2;

bool IsRecordPosition(CPosition* position)
{
    return position && IsHierarchyLinkKind(position->GetKind());
}

// The position must not be null here, unlike in IsRecordPosition, which tests for it.
bool HoldsGroup(CPosition* position)
{
    return (position->StoredState() & kStateHasGroups) != 0;
}

// The cast goes up by way of CPositionChAdaptor, so the result is the XChPosition of that base. A
// null position stays null, which lets callers pass a missing target straight through.
XChPosition* Face(CPosition* position)
{
    return position ? static_cast<XChPosition*>(static_cast<detail::CPositionChAdaptor*>(position))
                    : nullptr;
}

// A null object, an object that is no data object and a data object of another class all give
// null, so callers need just one test.
CPosition* PositionOf(XObj* object)
{
    return dynamic_cast<CPosition*>(object ? object->AsDataObject() : nullptr);
}

XPtr<XChHierarchy> HierarchyOf(CPosition* position)
{
    XPtr<XChHierarchy> hierarchy;
    if (position) {
        position->GetHierarchy(&hierarchy);
    }
    return hierarchy;
}

// Returns a copy of the child list. The loops over it move children or change arrangements, and
// iterating the live list would break once a child leaves it.
std::vector<CPosition*> ChildrenOf(CPosition* position)
{
    return {position->Children().begin(), position->Children().end()};
}

// ---- Move ----

// The box that stands for the position's record in the chart. A box whose branch goes on on a
// page of its own is itself the box of its record: its copy at the top of that page only shows
// it there, so a box moved beside it stays beside the box, and the box moves itself.
CPosition* BoxOfRecordInChart(CPosition* position, CDataUnknown* chart)
{
    // The box in the chart wins; the continuation is looked up only when there is none.
    CPosition* found = position->FindPositionInChart(chart);
    return found ? found : position->FindContinuationInChart(chart);
}

// The target of a move in the chart: the box itself for a place beside it, where its branch goes
// on for a place below it.
CPosition* TargetInChart(CPosition* target, CDataUnknown* chart, int32_t mode)
{
    return mode == kMoveUnder ? target->FindContinuationInChart(chart)
                              : BoxOfRecordInChart(target, chart);
}

// Checks the whole selection before the first move. A single position is then moved directly,
// while several go through CSelectionAnalyser, whose verdict decides which roots move and by which
// call.
void MovePositions(CProject& project, CPosition* target, int32_t mode,
                   const std::vector<XPtr<XObj>>& items)
{
    CDoingScope doing(&project);
    if (!target || items.empty()) {
        return;
    }
    XPtr<XChHierarchy> hierarchy = HierarchyOf(target);
    // The hierarchy must exist for the comparison below to mean anything: a position without one
    // would otherwise match a target without one.
    if (!hierarchy) {
        return;
    }
    std::vector<CPosition*> positions;
    positions.reserve(items.size());
    for (const XPtr<XObj>& item : items) {
        CPosition* position = PositionOf(item.Get());
        // Every position must be of the target's hierarchy, else nothing moves.
        if (!position || HierarchyOf(position).Get() != hierarchy.Get()) {
            return;
        }
        positions.push_back(position);
    }
    if (positions.size() == 1) {
        CPosition* primary = BoxOfRecordInChart(positions.front(), nullptr);
        // The test is made on the box that was found, not on the item passed in, so a look-up that
        // gives null ends the move here.
        if (!IsRecordPosition(primary)) {
            return;
        }
        hierarchy->MovePositionGuarded(
            Face(primary), Face(TargetInChart(target, positions.front()->GetChartObject(), mode)),
            mode);
        return;
    }
    CSelectionAnalyser analyser(positions.front()->GetSubChartObject(),
                                (target->StoredState() & kStateCombined) != 0);
    for (CPosition* position : positions) {
        analyser.Add(position);
    }
    // Looked up once, before the first move, so all roots of a selection are placed against the
    // same target box.
    CPosition* counterpart = TargetInChart(target, positions.back()->GetChartObject(), mode);
    switch (analyser.Verdict()) {
        case CSelectionAnalyser::kVerdictOneBranch:
            hierarchy->MovePositionGuarded(Face(analyser.Roots().front()), Face(counterpart), mode);
            return;
        case CSelectionAnalyser::kVerdictAllMembers:
            hierarchy->MoveBranch(Face(analyser.Roots().front()), Face(counterpart), mode);
            return;
        case CSelectionAnalyser::kVerdictRoots: {
            // Each move lands next to the target: moving in reverse keeps the given order.
            std::vector<CPosition*> roots = analyser.Roots();
            if (mode == kMoveBefore || mode == kMoveUnder) {
                std::reverse(roots.begin(), roots.end());
            }
            // Keeps a reference to each root while the loop runs, so a root still waiting for its
            // turn stays valid while earlier ones are moved.
            std::vector<XPtr<CDataUnknown>> held(roots.begin(), roots.end());
            for (CPosition* root : roots) {
                hierarchy->MovePositionGuarded(Face(root), Face(counterpart), mode);
            }
            return;
        }
        // With any other verdict the selection stays where it is.
        default:
            return;
    }
}

// ---- Arrange ----

class CArrangement {
public:
    CArrangement(int32_t code) : m_code(code) {}

    // Call this for each selected box before Finish. It only checks and marks, and changes no
    // position.
    void AddSelectedBox(CPosition* box);
    void Finish();

private:
    bool IsMarked(CPosition* position) const { return m_marks.count(position) != 0; }
    void Unmark(CPosition* position) { m_marks.erase(position); }
    void MoveToAssistants();
    bool CollectMarkedBoxes();
    CPosition* FindCommonGroup();
    CPosition* ReferenceFor(CPosition* group);
    void RelinkCollected(CPosition* parent, bool frontOfParent);

    // The first error stays: later boxes are ignored and Finish then does nothing.
    int32_t m_error = 0;
    int32_t m_code;
    // Set by the first box that passes the kind and twin tests; the boxes after it must have the
    // same parent.
    CPosition* m_parent = nullptr;
    XPtr<CDataUnknown> m_parentHold;
    XPtr<XChHierarchy> m_hierarchy;
    int32_t m_count = 0;
    // Filled in child order from the marks and emptied by RelinkCollected, which also takes the
    // marks away.
    std::vector<CPosition*> m_collected;
    // The boxes the command works on; kept apart from every object's own state.
    std::unordered_set<CPosition*> m_marks;
};

void CArrangement::AddSelectedBox(CPosition* box)
{
    if (m_error != 0) {
        return;
    }
    if (!IsRecordPosition(box)) {
        m_error = kErrNotArrangeable;
        return;
    }
    if (box->StoredState() & kStateTwin) {
        m_error = kErrInnerBox;
        return;
    }
    // Boxes directly below the parent and boxes inside its groups can be selected together, since
    // the collecting steps look in both places.
    CPosition* branchParent = box->GetCoBoxOwner();
    if (!m_parent) {
        m_parent = branchParent;
        m_parentHold = XPtr<CDataUnknown>(branchParent);
        m_hierarchy = HierarchyOf(branchParent);
    }
    if (!branchParent || branchParent != m_parent || !m_hierarchy) {
        m_error = kErrNotArrangeable;
        return;
    }
    // A box that is already an assistant needs no move, so it is not marked. It has still set
    // m_parent by now, which Finish needs to write the code.
    if (IsAssistantsCode(m_code) && box->GetKind() == kLinkAssistant) {
        return;
    }
    // A box selected twice is inserted once, so m_count is the number of different marked boxes.
    if (m_marks.insert(box).second) {
        ++m_count;
    }
}

// Puts the collected boxes below the given parent. With frontOfParent only the assistants among
// them are relinked and ordered to the front, while the others stay where they are and just lose
// their mark.
void CArrangement::RelinkCollected(CPosition* parent, bool frontOfParent)
{
    // Relinking takes a box out of its old place, so references are kept until the loop is done.
    const std::vector<XPtr<CDataUnknown>> held(m_collected.begin(), m_collected.end());
    for (CPosition* box : m_collected) {
        if (!frontOfParent || box->GetKind() == kLinkAssistant) {
            m_hierarchy->Relink(Face(box), Face(parent), true);
            if (frontOfParent) {
                m_hierarchy->OrderAcrossCharts(Face(box), kOrderAfter, nullptr);
            }
        }
        Unmark(box);
    }
    m_collected.clear();
}

// Makes sure that the parent has an assistant group, collects the marked boxes from below the
// parent and from its other groups, and relinks them into that group. Parents and groups whose
// boxes were taken may get arrangement 0 on the way.
void CArrangement::MoveToAssistants()
{
    if (!m_parent->AssistantGroupChild()) {
        m_hierarchy->CreateGroupPositions(nullptr, Face(m_parent), kNextFreeId);
    }
    // Read again after the creation, as the group may still be missing; nothing has been collected
    // or moved at that point.
    CPosition* group = m_parent->AssistantGroupChild();
    if (!group) {
        return;
    }
    bool flag = false;
    int32_t firstId = kNextFreeId;
    for (CPosition* child : ChildrenOf(m_parent)) {
        if (child == group) {
            continue;
        }
        if (child->GetKind() != kLinkGroup) {
            if (child == m_parent->CoBoxChild()) {
                flag = true;
            } else if (IsMarked(child)) {
                m_collected.push_back(child);
                // Keeps the id of the first marked child only; kNextFreeId stands for none found
                // so far.
                firstId = firstId == kNextFreeId ? child->GetId() : firstId;
            } else {
                flag = false;
            }
            continue;
        }
        bool innerFlag = false;
        int32_t innerFirst = kNextFreeId;
        for (CPosition* member : ChildrenOf(child)) {
            if (member == child->CoBoxChild()) {
                innerFlag = true;
            } else if (IsMarked(member)) {
                m_collected.push_back(member);
                innerFirst = innerFirst == kNextFreeId ? member->GetId() : innerFirst;
            } else {
                innerFlag = false;
            }
        }
        if (innerFlag) {
            m_hierarchy->SetArrangement(Face(child), 0, innerFirst);
        }
    }
    // The flag is set here if the co-box child was met and no unmarked plain child came after it.
    // With the children co-box, A, B and both A and B marked, firstId is the id of A; with B
    // unmarked the flag is false and the arrangement stays.
    if (flag) {
        m_hierarchy->SetArrangement(Face(m_parent), 0, firstId);
    }
    RelinkCollected(m_parent->AssistantGroupChild(), false);
}

// Collects the marked boxes, assistants first, and answers whether the selection covers all the
// other boxes of the parent. An unmarked assistant does not count against it. With A and B below
// the parent and C in a group, marking A, B and C gives true, marking only A and B gives false.
bool CArrangement::CollectMarkedBoxes()
{
    bool all = true;
    CPosition* group = m_parent->AssistantGroupChild();
    if (group) {
        for (CPosition* member : ChildrenOf(group)) {
            if (IsMarked(member)) {
                m_collected.push_back(member);
            }
        }
    }
    for (CPosition* child : ChildrenOf(m_parent)) {
        if (child == group) {
            continue;
        }
        if (child->GetKind() != kLinkGroup) {
            if (child == m_parent->CoBoxChild()) {
                continue;
            }
            if (IsMarked(child)) {
                m_collected.push_back(child);
            } else {
                all = false;
            }
            continue;
        }
        bool flag = false;
        int32_t firstId = kNextFreeId;
        for (CPosition* member : ChildrenOf(child)) {
            if (member == child->CoBoxChild()) {
                flag = true;
            } else if (IsMarked(member)) {
                m_collected.push_back(member);
                firstId = firstId == kNextFreeId ? member->GetId() : firstId;
            } else {
                all = false;
                flag = false;
            }
        }
        // Resets a group whose co-box child was followed by marked members only. This is done
        // before the boxes are relinked, while firstId still names a member of this group.
        if (flag) {
            m_hierarchy->SetArrangement(Face(child), 0, firstId);
        }
    }
    return all;
}

// Finds a group that can take the new arrangement as it is: the collected boxes must share one
// owner, and that owner must have no unmarked record position among its children. Null makes
// Finish create a new group.
CPosition* CArrangement::FindCommonGroup()
{
    if (!HoldsGroup(m_parent) || m_collected.empty()) {
        return nullptr;
    }
    CPosition* group = m_collected.front()->GetOwnerPosition();
    for (CPosition* box : m_collected) {
        if (box->GetOwnerPosition() != group) {
            return nullptr;
        }
    }
    if (!group) {
        return nullptr;
    }
    for (CPosition* child : group->Children()) {
        if (IsRecordPosition(child) && !IsMarked(child)) {
            return nullptr;
        }
    }
    // A group without groups of its own that is arranged for co-managers is not reused.
    if (!HoldsGroup(group) && IsCoManagersCode(group->BranchArrangement())) {
        return nullptr;
    }
    return group;
}

CPosition* CArrangement::ReferenceFor(CPosition* group)
{
    // The new group goes where the first selected box stood: after the child before the one
    // that holds it, or after that child when the box is not its first.
    CPosition* passed = nullptr;
    // Take the children P and G, where G holds A and B. Marking B gives G, so the new group
    // follows it; marking A gives P, which puts the new group between P and G. Marking P gives
    // null, the front, when nothing stands before it.
    for (CPosition* child : ChildrenOf(m_parent)) {
        if (child == m_parent->AssistantGroupChild() || child == group) {
            continue;
        }
        std::vector<CPosition*> members;
        if (child->GetKind() == kLinkGroup) {
            for (CPosition* member : child->Children()) {
                // The co-box child is left out, so that the first real member has index 0.
                if (member != child->CoBoxChild()) {
                    members.push_back(member);
                }
            }
        } else {
            members.push_back(child);
        }
        for (size_t i = 0; i < members.size(); ++i) {
            if (IsMarked(members[i])) {
                return i == 0 ? passed : child;
            }
        }
        passed = child;
    }
    return passed;
}

// Applies the code in one of three ways: as assistants, on the parent itself when its whole branch
// is selected, or on a group that holds just the selected boxes.
void CArrangement::Finish()
{
    if (m_error != 0 || !m_parent) {
        return;
    }
    if (IsAssistantsCode(m_code)) {
        if (m_count > 0) {
            MoveToAssistants();
        }
        // Reached also when the selected boxes were assistants before: nothing moves then, but the
        // code is still written to the parent.
        m_hierarchy->SetPositionValue84(Face(m_parent), m_code);
        return;
    }
    if (CollectMarkedBoxes()) {
        if (HoldsGroup(m_parent) || m_parent->BranchArrangement() != m_code) {
            // A co-manager code is written as 0 first and set for real after the relinking below;
            // another code is written at once.
            const int32_t code = IsCoManagersCode(m_code) ? 0 : m_code;
            // A numbered-group member leaves its group for the change and comes back after.
            const bool numbered = (m_parent->StoredState() & kStateCombined) != 0;
            // Must be read before the style change below, which replaces the stored number with
            // kNoOrdinal.
            const int32_t number = m_parent->StoredCombineNumber();
            XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOrder);
            if (numbered) {
                layout.layoutFlags = 0;
                layout.order = CPosLayout::kNoOrdinal;
                m_parent->SetStyle(layout);
            }
            if (HoldsGroup(m_parent)) {
                m_hierarchy->SetGroup(Face(m_parent), false, code, kNextFreeId, 0);
            } else {
                m_hierarchy->SetArrangement(Face(m_parent), code, kNextFreeId);
            }
            if (numbered) {
                layout.layoutFlags = kStateCombined;
                layout.order = number;
                m_parent->SetStyle(layout);
            }
        }
        // The boxes are below this parent already, so only collected assistants have to leave
        // their group.
        RelinkCollected(m_parent, true);
        if (IsCoManagersCode(m_code)) {
            CPosition* target = m_parent;
            // If the parent still holds groups, the co-manager code goes to its first child
            // instead of the parent.
            if (HoldsGroup(m_parent) && !m_parent->Children().empty()) {
                target = m_parent->Children().front();
            }
            m_hierarchy->SetArrangement(Face(target), m_code, kNextFreeId);
        }
        return;
    }
    CPosition* group = FindCommonGroup();
    if (!group) {
        XPtr<XChPosition> made;
        m_hierarchy->CreateGroupAndChild(&made, Face(m_parent), kNextFreeId);
        group = PositionOf(made.Root());
        if (!group) {
            return;
        }
        // The place must be found before RelinkCollected runs, because ReferenceFor looks for
        // marks and the relinking removes them.
        m_hierarchy->OrderAcrossCharts(Face(group), kOrderAfter, Face(ReferenceFor(group)));
        RelinkCollected(group, false);
    }
    m_hierarchy->SetArrangement(Face(group), m_code, kNextFreeId);
}

}  // namespace

void HandleArrangeCommand(CProject& project, const XCommand& command)
{
    if (command.Value().Kind() != kVarInt) {
        return;
    }
    std::vector<CPosition*> boxes;
    const std::vector<XPtr<XObj>> items = ItemsOrSelf(command.Target());
    for (const XPtr<XObj>& item : items) {
        CPosition* box = PositionOf(item.Get());
        // Another project's boxes are not this command's to arrange.
        if (box && box->GetDataFactory() != &project) {
            return;
        }
        // Null entries are kept on purpose: AddSelectedBox turns them into an error, so a
        // selection with an object that is no position arranges nothing.
        boxes.push_back(box);
    }
    if (boxes.empty()) {
        return;
    }
    CDoingScope doing(&project);
    CUndoLocker tracking(project.GetTrackingObject());
    CArrangement arrangement(command.Value().GetInt());
    for (CPosition* box : boxes) {
        arrangement.AddSelectedBox(box);
    }
    arrangement.Finish();
}

void HandleMoveCommand(CProject& project, const XCommand& command)
{
    CPosition* target = PositionOf(command.Value().GetObject());
    if (target && target->GetDataFactory() != &project) {
        return;
    }
    MovePositions(project, target, command.Value().GetObjectWord(), ItemsOrSelf(command.Target()));
}

// Persons dropped onto a person get a link to it, positions dropped onto a position are moved
// under it. Items that do not fit are skipped one by one, unlike in a move, where one misfit stops
// the whole command.
void HandleDropCommand(CProject& project, const XCommand& command)
{
    XObj* dropped = command.Value().GetObject();
    CDataUnknown* onto = dropped ? dropped->AsDataObject() : nullptr;
    if (!onto || onto->GetDataFactory() != &project) {
        return;
    }
    const int32_t type = onto->GetTypeCode();
    if (type != kTypePerson && type != kTypePosition) {
        return;
    }
    const std::vector<XPtr<XObj>> items = ItemsOrSelf(command.Target());
    CDoingScope doing(&project);
    if (type == kTypePerson) {
        for (const XPtr<XObj>& item : items) {
            CDataUnknown* object = item->AsDataObject();
            // Only persons with the same owner as the person they are dropped onto are linked.
            if (object && object->GetTypeCode() == kTypePerson &&
                object->GetOwner() == onto->GetOwner()) {
                object->SetProperty(kPersonLinkTarget, static_cast<XObj*>(onto), 0);
            }
        }
        return;
    }
    // The type code was limited to person or position above and persons have returned, so the
    // object is a position here.
    auto* target = static_cast<CPosition*>(onto);
    XPtr<XChHierarchy> hierarchy = HierarchyOf(target);
    for (const XPtr<XObj>& item : items) {
        CPosition* position = PositionOf(item.Get());
        if (!IsRecordPosition(position) || !hierarchy ||
            HierarchyOf(position).Get() != hierarchy.Get()) {
            continue;
        }
        // Each position travels as its own command and so takes the single-position way through
        // MovePositions, without the selection analysis.
        XCommand move = XCommand::InitKind14ForObjects(Face(target), kMoveUnder, Face(position));
        HandleMoveCommand(project, move);
    }
}

// Kinds other than these three are ignored without an error.
void HandleChartCommand(CProject& project, const XCommand& command)
{
    switch (command.Kind()) {
        case kCmdReparent:
            HandleDropCommand(project, command);
            return;
        case kCmdChartOperation:
            HandleArrangeCommand(project, command);
            return;
        case kCmdSubtreeMove:
            HandleMoveCommand(project, command);
            return;
        default:
            return;
    }
}

void InstallChartCommands()
{
    SetChartCommandHandler(&HandleChartCommand);
}

}  // namespace ywx

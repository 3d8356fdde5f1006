// The editing operations of the staging area: boxes taken out of the chart into the staging
// area, parked nodes put back into the chart, moved, reordered and deleted. Each operation
// reduces its selection to the topmost members first and runs as one undoable step.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "entities/XChScenario.h"
#include "model/RecordLinks.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChStagingAreaItem.h"
#include "panels/common/XTypedIter.h"
#include "panels/info/StagingAreaWrap.h"
#include "panels/info/StagingModelAccess.h"
#include "styles/CBranchLayout.h"
#include "styles/CStagingAreaItemStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx::SAWrap {

namespace {

using CItemStyleProp = CPropT<CStagingAreaItemStyle, kPropStagingAreaItemStyle>;

// Mode of a placement under the target box.
constexpr int32_t kPlaceBelow = 0;

XCommand ValueCommand(XObj* value, XObj* target)
{
    XVariant parameter;
    if (value) {
        parameter = XVariant::InitObject(value);
    }
    return XCommand::InitKind5WithValue(parameter, target);
}

}  // namespace

// The chart objects a branch job queues for removal, with the owners of the queued boxes
// counted so that a co-managed box learns in constant time whether a sibling took the shared
// branch already.
struct SRemovalList {
    std::vector<XPtr<XObj>> objects;
    std::unordered_map<XChPosition*, int32_t> owners;
    XChPosition* lastOwner = nullptr;
    std::vector<XPtr<XChPosition>> holds;

    // Counts the box as queued; the box itself is listed once its branch is done, so that the
    // boxes below it go first: a box the chart removes must have nothing left below it.
    void Queue(XChPosition* position)
    {
        if (!position) {
            return;
        }
        XPtr<XChPosition> owner = StagingModel::OwnerPosition(position);
        lastOwner = owner.Get();
        if (owner) {
            ++owners[owner.Get()];
            holds.push_back(std::move(owner));
        }
    }
    // Whether a box other than the last one queued has this owner.
    bool EarlierWithOwner(XChPosition* owner) const
    {
        const auto it = owners.find(owner);
        const int32_t count = it == owners.end() ? 0 : it->second;
        return count - (lastOwner == owner ? 1 : 0) > 0;
    }
};

// ---- taking boxes into the staging area ----

namespace {

// One box taken into the staging area: the person sits in the new node's item, the box is
// queued for removal. Positions of kinds other than 2 to 6 without a person stay.
// Answers the box queued for removal; null when the box stays.
XPtr<XChPosition> RunBranchItemStep(XChPosition* position, ItemBase* node, SRemovalList& list)
{
    XPtr<XChPerson> person;
    GetRecordLinkedObject(position, person);
    XPtr<XChRecord> record;
    position->GetRecord(&record);
    XChStagingAreaItem* item =
        node && node->GetContent() ? node->GetContent()->GetStagingItem() : nullptr;
    const int32_t kind = StagingModel::KindOf(position);
    bool remove = false;
    if (item && person && record) {
        CProject* project = StagingModel::ProjectOfInterface(record.Get());
        StagingModel::Send(project, ValueCommand(nullptr, record.Root()));
        StagingModel::Send(StagingModel::ProjectOfInterface(item),
                           ValueCommand(person.Root(), detail::RootOf(item)));
        remove = true;
    } else {
        remove = (kind >= StagingModel::kKindCoManaged && kind <= StagingModel::kKindGroup);
    }
    if (!remove) {
        return {};
    }
    XPtr<XChPosition> queued(position);
    if (StagingModel::StateOf(position) & StagingModel::kStateLinked) {
        if (XPtr<XChPosition> link = StagingModel::LinkPosition(position)) {
            queued = link;
        }
    }
    list.Queue(queued.Get());
    return queued;
}

// The box whose children go along with the position; null when a co-managed sibling queued
// earlier took the shared branch.
XPtr<XChPosition> ChooseSource(XChPosition* position, const SRemovalList& list)
{
    XPtr<XChPosition> p(position);
    if (StagingModel::StateOf(position) & StagingModel::kStateStandsFor) {
        if (XPtr<XChPosition> represented = StagingModel::RepresentedPosition(position)) {
            p = represented;
        }
    }
    if (XPtr<XChPosition> branch = StagingModel::BranchPosition(p.Get())) {
        if (p.Get() != position &&
            (StagingModel::StateOf(branch.Get()) & StagingModel::kStateStandsFor)) {
            XPtr<XIterator> members;
            if (branch->GetCombinedPartners(&members) != 0) {
                XPtr<XChPosition> member;
                while (NextAs<XChPosition>(members, member)) {
                    if (StagingModel::LinkPosition(member.Get()).Get() == position) {
                        return member;
                    }
                }
            }
        }
        return branch;
    }
    if (StagingModel::KindOf(position) == StagingModel::kKindCoManaged) {
        XPtr<XChPosition> owner = StagingModel::OwnerPosition(position);
        if (owner && list.EarlierWithOwner(owner.Get())) {
            return {};
        }
        return StagingModel::SharedBranch(position);
    }
    return XPtr<XChPosition>(position);
}

}  // namespace

namespace {

// The walk of one taken branch, with a stack of its own: a frame per box, its children taken
// before its arrangement is recorded.
struct SBranchFrame {
    XPtr<XChPosition> position;
    ItemBase* stands = nullptr;  // the node that stands for the box
    std::vector<XPtr<XChPosition>> children;
    size_t next = 0;
    bool hasSource = false;
    XPtr<XChPosition> removal;  // listed for removal once the branch below is done
};

void RecordArrangement(XChPosition* position, ItemBase* node)
{
    if (!node) {
        return;
    }
    XPtr<XChPosition> owner = StagingModel::OwnerPosition(position);
    int32_t code = 0;
    // A top box has no owner whose arrangement it came from: nothing is recorded.
    if (!owner || !StagingModel::BranchLayoutCode(owner.Get(), code)) {
        return;
    }
    XPropAuto<CItemStyleProp> style(0);
    style.mask = CStagingAreaItemStyle::kMaskStagingValue1;
    style.stagingValue1 = code;
    node->SetItemStyle(style);
}

ItemBase* TakeBranch(XChPosition* top, ItemBase* parent, ItemBase* root, SRemovalList& list)
{
    std::vector<SBranchFrame> stack;
    ItemBase* answer = nullptr;
    auto push = [&](XChPosition* position, ItemBase* under) {
        SBranchFrame frame;
        frame.position = XPtr<XChPosition>(position);
        const int32_t kind = StagingModel::KindOf(position);
        if (kind >= StagingModel::kKindCoManaged && kind <= StagingModel::kKindSubordinate) {
            ItemBase* host = under ? under : root;
            frame.stands =
                host && host->GetContent() ? host->GetContent()->CreateChildNode() : nullptr;
            frame.removal = RunBranchItemStep(position, frame.stands, list);
        } else {
            frame.stands = under;
        }
        XPtr<XChPosition> source = ChooseSource(position, list);
        frame.hasSource = static_cast<bool>(source);
        if (source) {
            std::vector<XPtr<XChPosition>> children;
            StagingModel::ChildPositions(source.Get(), children);
            for (XPtr<XChPosition>& child : children) {
                if (StagingModel::KindOf(child.Get()) != StagingModel::kKindCoBox) {
                    frame.children.push_back(std::move(child));
                }
            }
        }
        stack.push_back(std::move(frame));
    };
    push(top, parent);
    std::unordered_set<XChPosition*> seen{top};
    while (!stack.empty()) {
        SBranchFrame& frame = stack.back();
        if (frame.next < frame.children.size()) {
            XChPosition* child = frame.children[frame.next++].Get();
            // A damaged chart that loops is walked once.
            if (seen.insert(child).second) {
                push(child, frame.stands);
            }
            continue;
        }
        if (frame.hasSource) {
            RecordArrangement(frame.position.Get(), frame.stands);
        }
        if (frame.removal) {
            list.objects.emplace_back(frame.removal.Root());
        }
        ItemBase* stands = frame.stands;
        stack.pop_back();
        if (stack.empty()) {
            answer = stands;
        }
    }
    return answer;
}

}  // namespace

void HierarchyHolder::RunBranchJob(ItemBase* parent, ItemBase* before,
                                   const std::vector<XChPosition*>& positions)
{
    std::vector<XChPosition*> normalized = positions;
    {
        ItemBase::PosBranchNormalizer normalizer(&normalized);
        normalizer.Normalize();
        normalizer.Apply();
    }
    for (XChPosition* position : normalized) {
        if (!position) {
            break;
        }
        SRemovalList list;
        ItemBase* node = TakeBranch(position, parent, GetRoot(), list);
        if (!node) {
            break;
        }
        if (!list.objects.empty()) {
            XPtr<CStdListIterator> removal(new CStdListIterator);
            for (const XPtr<XObj>& object : list.objects) {
                removal->Add(object.Get());
            }
            removal->Reset();
            StagingModel::Send(StagingModel::ProjectOfInterface(position),
                               XCommand::InitKind4ForObject(removal.Root()));
        }
        if (before) {
            PlaceNodesBefore(before, {node});
        }
    }
}

void HierarchyHolder::MovePositionsToStaging(ItemBase* target,
                                             const std::vector<XChPosition*>& positions)
{
    if (target && !target->IsStagingNode()) {
        return;
    }
    CDoingScope doing(Project());
    RunBranchJob(target, nullptr, positions);
}

void HierarchyHolder::MovePositionsToStagingBefore(ItemBase* before,
                                                   const std::vector<XChPosition*>& positions)
{
    // Without a node to stand before there is no place to put the branches.
    if (!before || !before->IsParentStagingNode()) {
        return;
    }
    CDoingScope doing(Project());
    RunBranchJob(before->GetParent(), before, positions);
}

std::vector<XChPosition*> HierarchyHolder::PositionsOfPersons(std::vector<XChPerson*>& persons)
{
    std::vector<XChPosition*> positions;
    if (!m_hierarchy || persons.empty()) {
        return positions;
    }
    std::unordered_set<XObj*> wanted;
    for (XChPerson* person : persons) {
        wanted.insert(detail::RootOf(person));
    }
    std::unordered_set<XObj*> found;
    XPtr<XIterator> records;
    m_hierarchy->GetRecords(records);
    XPtr<XChRecord> record;
    while (!wanted.empty() && NextAs<XChRecord>(records, record)) {
        XPtr<XChPerson> person;
        if (!record->GetPerson(person) || !person || !wanted.count(person.Root())) {
            continue;
        }
        XPtr<XIterator> boxes;
        XPtr<XChPosition> first;
        if (!record->GetPositions(boxes) || !NextAs<XChPosition>(boxes, first) || !first) {
            continue;
        }
        // The record keeps its boxes alive for the operation.
        positions.push_back(first.Get());
        wanted.erase(person.Root());
        found.insert(person.Root());
    }
    persons.erase(std::remove_if(persons.begin(), persons.end(),
                                 [&](XChPerson* p) { return found.count(detail::RootOf(p)) != 0; }),
                  persons.end());
    return positions;
}

void HierarchyHolder::MovePersonsToStaging(ItemBase* target, std::vector<XChPerson*>& persons)
{
    const std::vector<XChPosition*> positions = PositionsOfPersons(persons);
    if (!positions.empty()) {
        MovePositionsToStaging(target, positions);
    }
}

void HierarchyHolder::MovePersonsToStagingBefore(ItemBase* before, std::vector<XChPerson*>& persons)
{
    const std::vector<XChPosition*> positions = PositionsOfPersons(persons);
    if (!positions.empty()) {
        MovePositionsToStagingBefore(before, positions);
    }
}

// ---- putting nodes into the chart ----

namespace {

// One node being placed: its new box, its children still to place and how they went.
struct SPlaceFrame {
    ItemBase* node = nullptr;
    XChPosition* target = nullptr;
    int32_t mode = 0;
    XPtr<XChPosition> created;
    std::vector<ItemBase*> copies;  // the children to copy, in order
    size_t next = 0;
    ItemBase* pending = nullptr;  // the child being moved
    bool started = false;
    bool childrenPlaced = true;
};

// Restores the arrangement the parked branch had below the new box; an assistant arrangement
// follows the assistants the target box already has (53 without).
void RestoreArrangement(ItemBase* node, XChPosition* target, XChPosition* created)
{
    XPropAuto<CItemStyleProp> style(0);
    if (!node->GetItemStyle(style) ||
        (style.mask & CStagingAreaItemStyle::kMaskStagingValue1) == 0) {
        return;
    }
    int32_t code = style.stagingValue1;
    // The item keeps no mark of a code never recorded, which reads as the tree: the chart's own
    // arrangement needs no command.
    if (code == CBranchLayout::kBranchTree) {
        return;
    }
    if (CBranchLayout::IsAssistantCode(code)) {
        code = CBranchLayout::kBranchOneColumnLeftAssistants;
        int32_t assistants = 0;
        target->GetChildCount(assistants);
        for (int32_t i = 0; i < assistants; ++i) {
            XPtr<XChPosition> assistant;
            target->GetAssistant(i, &assistant);
            if (StagingModel::KindOf(assistant.Get()) == StagingModel::kKindAssistant) {
                XPtr<XChPosition> owner = StagingModel::OwnerPosition(assistant.Get());
                StagingModel::BranchLayoutCode(owner.Get(), code);
                break;
            }
        }
    }
    XPtr<CStdListIterator> targets(new CStdListIterator);
    targets->Add(detail::RootOf(created));
    targets->Reset();
    StagingModel::Send(node->GetFactory(), XCommand::InitKind13WithInt(code, targets.Root()));
}

// Puts the person in, restores the arrangement and, when moving, lets the parked item go:
// only once the new box exists and shows the person, so that nothing is lost when the chart
// refused the box.
bool FinishPlacing(SPlaceFrame& frame, bool copy)
{
    ItemBase* node = frame.node;
    const std::shared_ptr<IContent> content = node->GetContent();
    if (!frame.created || !content) {
        return false;
    }
    XPtr<XChPerson> person;
    content->GetPerson(person);
    if (copy) {
        content->CopyPersonInto(frame.created.Get(), frame.target);
    } else {
        content->MovePersonInto(frame.created.Get(), frame.target);
    }
    if (frame.mode == kPlaceBelow) {
        RestoreArrangement(node, frame.target, frame.created.Get());
    }
    XPtr<XChPerson> shown;
    GetRecordLinkedObject(frame.created.Get(), shown);
    const bool personPlaced =
        !person || (copy ? static_cast<bool>(shown) : shown.Root() == person.Root());
    const bool placed = personPlaced && frame.childrenPlaced;
    if (!copy && placed && node->GetChildren().empty()) {
        content->Delete();
        delete node;
    }
    return placed;
}

}  // namespace

bool HierarchyHolder::PlaceNode(ItemBase* top, XChPosition* target, int32_t mode, bool copy)
{
    // A parked tree may nest as deep as a file makes it: the walk keeps a stack of its own.
    std::vector<SPlaceFrame> stack;
    auto push = [&stack](ItemBase* node, XChPosition* under, int32_t placeMode) {
        SPlaceFrame frame;
        frame.node = node;
        frame.target = under;
        frame.mode = placeMode;
        stack.push_back(std::move(frame));
    };
    push(top, target, mode);
    bool result = false;
    bool childDone = false;  // the last popped frame's result is waiting in result
    while (!stack.empty()) {
        SPlaceFrame& frame = stack.back();
        if (!frame.started) {
            frame.started = true;
            if (!frame.node || !frame.target || !frame.node->GetContent()) {
                result = false;
                childDone = true;
                stack.pop_back();
                continue;
            }
            frame.created = frame.node->GetContent()->CreatePositionNear(frame.target, frame.mode);
            if (copy) {
                frame.copies = frame.node->GetChildren();
            }
        }
        if (childDone) {
            childDone = false;
            if (!copy) {
                const std::vector<ItemBase*>& children = frame.node->GetChildren();
                if (!result || (!children.empty() && children.front() == frame.pending)) {
                    // A child that could not be placed stays parked with the rest.
                    frame.childrenPlaced = false;
                    frame.next = SIZE_MAX;
                }
            } else {
                frame.childrenPlaced = result && frame.childrenPlaced;
            }
        }
        ItemBase* child = nullptr;
        if (frame.created) {
            if (!copy) {
                if (frame.next != SIZE_MAX && !frame.node->GetChildren().empty()) {
                    child = frame.node->GetChildren().front();
                    frame.pending = child;
                }
            } else if (frame.next < frame.copies.size()) {
                child = frame.copies[frame.next++];
            }
        }
        if (child) {
            XChPosition* under = frame.created.Get();
            push(child, under, kPlaceBelow);
            continue;
        }
        result = FinishPlacing(frame, copy);
        childDone = true;
        stack.pop_back();
    }
    return result;
}

void HierarchyHolder::RunPlaceJob(XChPosition* target, int32_t mode,
                                  const std::vector<ItemBase*>& nodes, bool copy)
{
    if (!target) {
        return;
    }
    std::vector<ItemBase*> normalized = nodes;
    {
        StagingAreaBranchNormalizer normalizer(&normalized);
        normalizer.Normalize();
        normalizer.Apply();
    }
    CDoingScope doing(Project());
    for (ItemBase* node : normalized) {
        if (node == GetRoot() || !PlaceNode(node, target, mode, copy)) {
            break;
        }
    }
}

void HierarchyHolder::PlaceInChart(XChPosition* target, int32_t mode,
                                   const std::vector<ItemBase*>& nodes)
{
    RunPlaceJob(target, mode, nodes, false);
}

void HierarchyHolder::CopyToChart(XChPosition* target, int32_t mode,
                                  const std::vector<ItemBase*>& nodes)
{
    RunPlaceJob(target, mode, nodes, true);
}

// ---- moving and reordering ----

bool HierarchyHolder::MoveUnderNormalized(ItemBase* parent, const std::vector<ItemBase*>& nodes)
{
    if (!parent) {
        parent = GetRoot();
    }
    if (!parent || !parent->IsStagingNode()) {
        return false;
    }
    for (ItemBase* node : nodes) {
        if (node && !node->Contains(parent)) {
            node->MoveTo(parent);
        }
    }
    return true;
}

bool HierarchyHolder::MoveNodesUnder(ItemBase* parent, const std::vector<ItemBase*>& nodes)
{
    std::vector<ItemBase*> normalized = nodes;
    {
        StagingAreaBranchNormalizer normalizer(&normalized);
        normalizer.Normalize();
        normalizer.Apply();
    }
    CDoingScope doing(Project());
    return MoveUnderNormalized(parent, normalized);
}

bool HierarchyHolder::PlaceNodesBefore(ItemBase* before, const std::vector<ItemBase*>& nodes)
{
    ItemBase* parent = before ? before->GetParent() : nullptr;
    if (!parent || !MoveUnderNormalized(parent, nodes)) {
        return false;
    }
    ItemBase* anchor = before;
    for (ItemBase* node : nodes) {
        if (!node || node == anchor || node->GetParent() != parent) {
            continue;
        }
        node->MoveBefore(anchor);
        anchor = node;
    }
    return true;
}

bool HierarchyHolder::MoveNodesBefore(ItemBase* before, const std::vector<ItemBase*>& nodes)
{
    std::vector<ItemBase*> normalized = nodes;
    {
        StagingAreaBranchNormalizer normalizer(&normalized);
        normalizer.Normalize();
        normalizer.Apply();
    }
    CDoingScope doing(Project());
    if (!before) {
        return MoveUnderNormalized(GetRoot(), normalized);
    }
    return PlaceNodesBefore(before, normalized);
}

// ---- deleting and adding ----

void HierarchyHolder::DeleteNodes(const std::vector<ItemBase*>& nodes)
{
    CDoingScope doing(Project());
    std::unordered_set<ItemBase*> deleted;
    for (ItemBase* node : nodes) {
        if (!node || node == GetRoot() || deleted.count(node)) {
            continue;
        }
        if (node->IsStagingNode()) {
            const std::vector<ItemBase*> children = node->GetChildren();
            PlaceNodesBefore(node, children);
        }
        if (node->GetContent()) {
            node->GetContent()->Delete();
        }
        deleted.insert(node);
    }
    if (deleted.empty() || !m_root) {
        return;
    }
    // Children before their parents, so that no node is destroyed twice.
    std::vector<ItemBase*> order;
    std::vector<std::pair<ItemBase*, size_t>> stack{{m_root.get(), 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->GetChildren().size()) {
            ItemBase* child = node->GetChildren()[next++];
            stack.emplace_back(child, 0);
            continue;
        }
        if (deleted.count(node)) {
            order.push_back(node);
        }
        stack.pop_back();
    }
    for (ItemBase* node : order) {
        delete node;
    }
}

ItemBase* HierarchyHolder::AddNewItem(ItemBase* parent)
{
    if (!parent) {
        parent = GetRoot();
    }
    if (!parent || !parent->GetContent()) {
        return nullptr;
    }
    CDoingScope doing(Project());
    ItemBase* node = parent->GetContent()->CreateChildNode();
    XChStagingAreaItem* item =
        node && node->GetContent() ? node->GetContent()->GetStagingItem() : nullptr;
    if (!item) {
        // The model made no item: no node stands for nothing.
        delete node;
        return nullptr;
    }
    AssignNewPerson(node);
    return node;
}

bool HierarchyHolder::AssignNewPerson(ItemBase* node)
{
    XChStagingAreaItem* item =
        node && node->GetContent() ? node->GetContent()->GetStagingItem() : nullptr;
    XPtr<XChScenario> scenario;
    if (!item || !m_hierarchy || m_hierarchy->GetScenario(scenario) < 0 || !scenario) {
        return false;
    }
    CDoingScope doing(Project());
    XPtr<XChPerson> person;
    if (scenario->CreatePerson(person) < 0 || !person) {
        return false;
    }
    StagingModel::Send(StagingModel::ProjectOfInterface(item),
                       ValueCommand(person.Root(), detail::RootOf(item)));
    return true;
}

}  // namespace ywx::SAWrap

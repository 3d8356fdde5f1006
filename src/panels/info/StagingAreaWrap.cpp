/*
 * Presents one hierarchy's staging area as a tree of nodes and turns changes to nodes into changes
 * of the model. Rebuild walks the model into ItemBase nodes, parked items first and then orphans.
 * A node keeps the tree links and asks its content object for whatever depends on what it wraps.
 * When an orphan is parked, a blank adder makes the item and the node swaps its content, so node
 * pointers survive the change. Assignments, deletions and styles travel as commands through
 * StagingModel::Send, while items are created, re-parented and reordered by direct calls on the
 * model objects. Rebuild replaces the root and thereby discards every earlier node.
 */
#include "panels/info/StagingAreaWrap.h"

#include <algorithm>
#include <unordered_set>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChFieldVal.h"
#include "entities/XChScenario.h"
#include "model/RecordLinks.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"
#include "panels/common/XTypedIter.h"
#include "panels/info/StagingModelAccess.h"
#include "styles/EXProperty.h"
#include "styles/ObjectProperty.h"
#include "styles/XProperty.h"

namespace ywx::SAWrap {

namespace {

// Ids are cut to 16 bits so that they cannot spill into the type code held in the upper half of a
// key.
constexpr uint32_t kLowIdMask = 0xFFFF;

// A null value leaves the variant as default-constructed. DetachPerson and Delete send that empty
// value to take the person off a staging item.
XCommand ValueCommand(XObj* value, XObj* target)
{
    XVariant parameter;
    if (value) {
        parameter = XVariant::InitObject(value);
    }
    return XCommand::InitKind5WithValue(parameter, target);
}

// The project's only scenario; null with none or several.
XPtr<XChScenario> OnlyScenario(CProject* project)
{
    XPtr<XIterator> scenarios;
    if (project) {
        static_cast<XProject*>(project)->GetScenarios(&scenarios);
    }
    XPtr<XChScenario> first;
    if (!NextAs<XChScenario>(scenarios, first)) {
        return {};
    }
    // One further entry is enough to give up: Run could not tell which scenario a blank person
    // belongs to.
    XPtr<XObj> second;
    if (scenarios->Next(second) && second) {
        return {};
    }
    return first;
}

}  // namespace

// Id 5 gives 0x0FA80005. Id 65541 is 0x10005, loses its upper half to the mask and gives the same
// key.
int32_t StagingItemKey(int32_t itemId)
{
    return static_cast<int32_t>((static_cast<uint32_t>(itemId) & kLowIdMask) |
                                static_cast<uint32_t>(kStagingItemKeyBase));
}

// Id 5 gives 0xFFF80005, which is -524283 as a signed value. Orphan keys are thus negative, and as
// their upper half stays 0xFFF8 they can equal neither kRootKey (0) nor kNoObjectKey (-1).
int32_t OrphanKey(int32_t personId)
{
    return static_cast<int32_t>((static_cast<uint32_t>(personId) & kLowIdMask) | kOrphanKeyBase);
}

// ---- BaseContent ----

XPtr<XChPosition> BaseContent::CreatePositionNear(XChPosition* position, int32_t mode)
{
    // This program keeps no adding switch to turn off while the box is made: the position is
    // asked directly.
    switch (mode) {
        case 0:
            return StagingModel::AddRelatedPosition(position, StagingModel::kRelationBelow);
        case 1:
            return StagingModel::AddRelatedPosition(position, StagingModel::kRelationBefore);
        case 2:
            return StagingModel::AddRelatedPosition(position, StagingModel::kRelationAfter);
        default:
            // An unknown mode makes no box. The empty result is harmless to pass on, since
            // MovePersonInto and CopyPersonInto both return early on a null position.
            return {};
    }
}

// Moves the person by clearing the old place and then assigning the person to the record of the
// new box. The checks come before the first change, so a box without a record leaves the person
// where it was.
void BaseContent::MovePersonInto(XChPosition* newPosition, XChPosition* /*target*/)
{
    XPtr<XChRecord> record;
    XPtr<XChPerson> person;
    if (!newPosition || !newPosition->GetRecord(&record) || !record || !GetPerson(person) ||
        !person) {
        return;
    }
    // The local pointer has to be filled before this call: an orphan's DetachPerson drops the
    // content's own reference, and GetPerson would find nothing afterwards.
    DetachPerson();
    CProject* project = StagingModel::ProjectOfInterface(record.Get());
    StagingModel::Send(project, ValueCommand(person.Root(), record.Root()));
}

// Leaves the source untouched: a new person is made in the scenario of the new box, given the
// source's field values and only then assigned to the record. A false return means that the record
// was not assigned.
bool BaseContent::CopyPersonInto(XChPosition* newPosition, XChPosition* /*target*/)
{
    XPtr<XChRecord> record;
    XPtr<XChPerson> person;
    if (!newPosition || !newPosition->GetRecord(&record) || !record || !GetPerson(person) ||
        !person) {
        return false;
    }
    XPtr<XChScenario> scenario;
    newPosition->GetScenario(&scenario);
    XPtr<XChPerson> copy;
    if (!scenario || scenario->CreatePerson(copy) < 0 || !copy) {
        // No new person: the box stays vacant rather than show the parked person twice.
        return false;
    }
    CProject* project = StagingModel::ProjectOfInterface(copy.Get());
    XPtr<XIterator> values;
    person->GetFieldValues(values);
    XPtr<XObj> next;
    std::vector<XPtr<XObj>> sources;
    while (values && values->Next(next) && next) {
        sources.push_back(std::move(next));
    }
    XPtr<XIterator> definitions;
    if (project) {
        static_cast<XProject*>(project)->GetFieldDefs(&definitions);
    }
    XPtr<XChFieldDef> definition;
    // Goes by the project's field definitions and pairs the two persons' values by field id. A
    // field that either person lacks is skipped, and the copy keeps whatever it was created with
    // there.
    while (NextAs<XChFieldDef>(definitions, definition)) {
        const int32_t fieldId = definition->GetId();
        XPtr<XChFieldVal> from;
        XPtr<XChFieldVal> to;
        if (!person->FindFieldValue(fieldId, from) || !from || !copy->FindFieldValue(fieldId, to) ||
            !to) {
            continue;
        }
        // Declared inside the loop so that each field starts from an empty variant and no value
        // carries over from the field before.
        XVariant value;
        GetValueOfInterface(from.Root(), value);
        StagingModel::Send(project, XCommand::InitKind5WithValue(value, to.Root()));
    }
    // The assignment comes last, so the box receives a person whose fields are already filled in.
    StagingModel::Send(StagingModel::ProjectOfInterface(record.Get()),
                       ValueCommand(copy.Root(), record.Root()));
    return true;
}

// ---- HolderContent ----

HolderContent::HolderContent(HierarchyHolder* holder)
    : m_hierarchy(holder ? holder->GetHierarchy() : nullptr), m_holder(holder)
{
}

// A null parent stands for the top level of the staging area, so dropping an item on the root
// un-nests it.
bool HolderContent::AcceptChild(XChStagingAreaItem* child)
{
    return child && child->SetParent(nullptr);
}

bool HolderContent::GetHierarchy(XPtr<XChHierarchy>& out)
{
    out = m_hierarchy;
    return static_cast<bool>(out);
}

bool HolderContent::GetPerson(XPtr<XChPerson>& out)
{
    // Callers may reuse one pointer for many nodes, as FindNodeByPerson does. Without the reset
    // the root would seem to hold the person of the node asked before it.
    out.ResetObjectPtr();
    return false;
}

CProject* HolderContent::GetFactory()
{
    return StagingModel::ProjectOfInterface(m_hierarchy.Get());
}

// The model item is made first, then the node that wraps it. The node's constructor enters it in
// the root's child list, so the tree owns the returned pointer.
ItemBase* HolderContent::CreateChildNode()
{
    XPtr<XChStagingAreaItem> item;
    StagingModel::CreateTopItem(m_hierarchy.Get(), item);
    ItemBase* root = m_holder ? m_holder->GetRoot() : nullptr;
    return root ? new ItemBase(item.Get(), root, m_holder) : nullptr;
}

// ---- StagingAreaContent ----

StagingAreaContent::StagingAreaContent(XChStagingAreaItem* item, ItemBase* owner)
    : m_item(item), m_owner(owner)
{
}

bool StagingAreaContent::AcceptChild(XChStagingAreaItem* child)
{
    return child && m_item && child->SetParent(m_item.Get());
}

// Here this item is the fixed one and the other is moved in front of it. PlaceBeforeOf is the
// opposite side of the same call.
bool StagingAreaContent::AcceptBefore(XChStagingAreaItem* other)
{
    return other && m_item && other->MoveBefore(m_item.Get());
}

// Only the assignment is cleared. The item stays in the staging area as an empty box, and the node
// keeps wrapping it.
void StagingAreaContent::DetachPerson()
{
    if (m_item) {
        StagingModel::Send(GetFactory(), ValueCommand(nullptr, m_item.Root()));
    }
}

bool StagingAreaContent::GetHierarchy(XPtr<XChHierarchy>& out)
{
    if (!m_item) {
        out.ResetObjectPtr();
        return false;
    }
    return m_item->GetHierarchy(out);
}

bool StagingAreaContent::GetPerson(XPtr<XChPerson>& out)
{
    if (!m_item) {
        out.ResetObjectPtr();
        return false;
    }
    return m_item->GetPerson(out);
}

CProject* StagingAreaContent::GetFactory()
{
    return StagingModel::ProjectOfInterface(m_item.Get());
}

int32_t StagingAreaContent::GetKey()
{
    return m_item ? StagingItemKey(m_item->GetId()) : kNoObjectKey;
}

ItemBase* StagingAreaContent::CreateChildNode()
{
    XPtr<XChStagingAreaItem> child;
    if (m_item) {
        m_item->CreateChild(child);
    }
    return m_owner ? new ItemBase(child.Get(), m_owner, m_owner->GetHolder()) : nullptr;
}

// Asks the sibling's content to take this item in front of itself. Since the root and orphans
// answer false to AcceptBefore, a parked item can be placed only before another parked item.
bool StagingAreaContent::PlaceBeforeOf(const std::shared_ptr<IContent>& other)
{
    return other && m_item && other->AcceptBefore(m_item.Get());
}

// Deletes from the model only. The node stays in the tree, still wrapping its item, until it is
// destroyed or the tree is rebuilt.
void StagingAreaContent::Delete()
{
    if (!m_item) {
        return;
    }
    CProject* project = GetFactory();
    XPtr<XChPerson> person;
    if (m_item->GetPerson(person) && person) {
        // The person is taken off before the orphan test, so that this item's own hold does not
        // count in the answer. A person still shown elsewhere survives the deletion of the item.
        StagingModel::Send(project, ValueCommand(nullptr, m_item.Root()));
        if (StagingModel::IsOrphan(person.Get(), nullptr)) {
            StagingModel::Send(project, XCommand::InitKind4ForInterface(person.Get()));
        }
    }
    StagingModel::Send(project, XCommand::InitKind4ForInterface(m_item.Get()));
}

// The parent has to be the root or a parked item. An orphan has no item to nest under, so it must
// be converted first, which MoveTo attempts through ConvertToStaging.
bool StagingAreaContent::MoveUnder(IContent* parent)
{
    return parent && parent->IsStagingNode() && m_item && parent->AcceptChild(m_item.Get());
}

// ---- OrphanContent ----

OrphanContent::OrphanContent(XChPerson* person, XChHierarchy* hierarchy, ItemBase* owner)
    : m_person(person), m_hierarchy(hierarchy), m_owner(owner)
{
}

// No command is sent, because an orphan has no item to clear. The content merely forgets the
// person, and GetKey answers kNoObjectKey from then on.
void OrphanContent::DetachPerson()
{
    m_person.ResetObjectPtr();
}

bool OrphanContent::GetHierarchy(XPtr<XChHierarchy>& out)
{
    out = m_hierarchy;
    return static_cast<bool>(out);
}

bool OrphanContent::GetPerson(XPtr<XChPerson>& out)
{
    out = m_person;
    return static_cast<bool>(out);
}

CProject* OrphanContent::GetFactory()
{
    return StagingModel::ProjectOfInterface(m_hierarchy.Get());
}

int32_t OrphanContent::GetKey()
{
    return m_person ? OrphanKey(m_person->GetId()) : kNoObjectKey;
}

bool OrphanContent::ConvertToStaging(const std::shared_ptr<IContent>& own, IContent* parent)
{
    XPtr<XChStagingAreaItem> made;
    bool done = false;
    // Under the root (whose content holds no item) the person becomes a top-level item, as it
    // does without a parent: the root is the staging area itself.
    XChStagingAreaItem* parentItem = parent ? parent->GetStagingItem() : nullptr;
    if (!parentItem) {
        Utils::StagingAreaRootBlankAdder adder(m_hierarchy.Get(), &made, m_person.Get());
        // An orphan parent also yields a null staging item and so lands in this branch. Testing
        // IsStagingNode before Run refuses it, otherwise the person would be parked at the top
        // level instead of below its parent.
        done = (!parent || parent->IsStagingNode()) && adder.Run();
    } else {
        Utils::StagingAreaItemBlankAdder adder(parentItem, &made, m_person.Get());
        done = adder.Run();
    }
    if (!done || !m_owner || !made) {
        return false;
    }
    // The caller's pointer keeps this content alive while the node takes its new one.
    const std::shared_ptr<IContent> keep = own;
    // From here the node no longer refers to this object, yet the next line still reads m_owner
    // from it.
    m_owner->SetContent(std::make_shared<StagingAreaContent>(made.Get(), m_owner));
    return m_owner->GetContent() != nullptr;
}

void OrphanContent::Delete()
{
    if (m_person) {
        StagingModel::Send(GetFactory(), XCommand::InitKind4ForInterface(m_person.Get()));
    }
}

// ---- ItemBase ----

ItemBase::ItemBase(XChPerson* person, ItemBase* parent, HierarchyHolder* holder)
    : m_holder(holder),
      m_content(
          std::make_shared<OrphanContent>(person, holder ? holder->GetHierarchy() : nullptr, this))
{
    // The content is already in place when the node becomes visible in its parent's list. It has
    // only stored the pointer to this node, so being handed a half-built node does no harm.
    Append(parent);
}

ItemBase::ItemBase(XChStagingAreaItem* item, ItemBase* parent, HierarchyHolder* holder)
    : m_holder(holder), m_content(std::make_shared<StagingAreaContent>(item, this))
{
    Append(parent);
}

// The root is not appended to anything. Its null parent is what ends the upward walks in Contains
// and in StagingAreaBranchNormalizer.
ItemBase::ItemBase(HierarchyHolder* holder)
    : m_holder(holder), m_content(std::make_shared<HolderContent>(holder))
{
}

// Links both directions of the tree and leaves the model alone. From here on the parent deletes
// the node, so nodes below a parent must come from new.
void ItemBase::Append(ItemBase* parent)
{
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
    }
}

ItemBase::~ItemBase()
{
    if (m_parent) {
        m_parent->RemoveChild(this);
        m_parent = nullptr;
    }
    // The subtree goes without a call per level: every node is cut loose from its children
    // before it is deleted.
    std::vector<ItemBase*> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        ItemBase* node = pending.back();
        pending.pop_back();
        // For a node A with children B and C, popping A puts B and C on the list. A's own child
        // list is then emptied, so its destructor finds nothing to descend into.
        pending.insert(pending.end(), node->m_children.begin(), node->m_children.end());
        node->m_children.clear();
        // With no parent set, the destructor does not call RemoveChild on a parent that has
        // already been deleted.
        node->m_parent = nullptr;
        delete node;
    }
}

// Unlinks without deleting, and leaves the child's own parent pointer as it was. The caller must
// set that pointer or delete the child.
void ItemBase::RemoveChild(ItemBase* child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
    }
}

// Climbs from the other node towards the root, so the cost is the depth and not the size of the
// subtree. A null argument answers false.
bool ItemBase::Contains(const ItemBase* other) const
{
    for (const ItemBase* p = other; p; p = p->m_parent) {
        if (p == this) {
            return true;
        }
    }
    return false;
}

void ItemBase::MoveTo(ItemBase* newParent)
{
    if (newParent == this) {
        return;
    }
    if (!newParent) {
        newParent = m_holder ? m_holder->GetRoot() : nullptr;
    }
    // A node never goes below itself.
    if (!newParent || Contains(newParent)) {
        return;
    }
    ItemBase* oldParent = m_parent;
    size_t oldIndex = 0;
    if (oldParent) {
        const auto it = std::find(oldParent->m_children.begin(), oldParent->m_children.end(), this);
        oldIndex = static_cast<size_t>(it - oldParent->m_children.begin());
        oldParent->RemoveChild(this);
    }
    // Set before the model is asked, because ConvertToStaging looks up the parent's content to
    // decide where the person is parked.
    m_parent = newParent;
    bool moved = false;
    bool lastConversion = true;
    // A parked item normally succeeds at the first MoveUnder. An orphan is refused, gets converted
    // and is tried again with its new content. After a failed conversion there is one last try,
    // which can still succeed if this node was parked and only a descendant failed. Content that
    // is already parked refuses conversion, so the loop ends.
    while (m_content) {
        if (m_content->MoveUnder(newParent->m_content.get())) {
            moved = true;
            break;
        }
        if (!lastConversion) {
            break;
        }
        lastConversion = ConvertToStaging();
    }
    if (moved) {
        // The node is listed under the new parent only once the model has agreed. It goes to the
        // end, even when the new parent is the old one.
        newParent->m_children.push_back(this);
        return;
    }
    // Refused: the node goes back where it stood, so that it is neither lost nor leaked.
    m_parent = oldParent;
    if (oldParent) {
        // The index was taken before the removal. In A, B, C the node C has index 2, and the
        // shortened list has size 2, so C is inserted at the end again.
        oldIndex = std::min(oldIndex, oldParent->m_children.size());
        oldParent->m_children.insert(
            oldParent->m_children.begin() + static_cast<std::ptrdiff_t>(oldIndex), this);
    }
}

// Parents must come first, since a child is parked below the staging item its parent has just
// received. Nodes converted before a failure stay converted.
bool ItemBase::ConvertToStaging()
{
    // Pre-order with a stack of its own; a failure stops the rest.
    std::vector<ItemBase*> stack{this};
    while (!stack.empty()) {
        ItemBase* node = stack.back();
        stack.pop_back();
        if (!node->m_content) {
            return false;
        }
        // A copy of the pointer, not a reference to the member: the conversion replaces the node's
        // content while a method of the old content is still running.
        const std::shared_ptr<IContent> own = node->m_content;
        IContent* parentContent = node->m_parent ? node->m_parent->m_content.get() : nullptr;
        if (!own->ConvertToStaging(own, parentContent)) {
            return false;
        }
        // Pushed in reverse so that the first child is popped first and the items are made in the
        // order of the siblings.
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    return true;
}

// The model decides first, and a refusal leaves the tree untouched. The list is reordered only
// when both nodes share a parent.
bool ItemBase::MoveBefore(ItemBase* sibling)
{
    if (!m_content || !sibling || sibling == this ||
        !m_content->PlaceBeforeOf(sibling->m_content)) {
        return false;
    }
    if (m_parent) {
        std::vector<ItemBase*>& list = m_parent->m_children;
        const auto self = std::find(list.begin(), list.end(), this);
        if (self != list.end() && std::find(list.begin(), list.end(), sibling) != list.end()) {
            // Moving C before A in A, B, C erases C, giving A, B, and inserts it at A, giving C,
            // A, B. The sibling is searched again because the erase invalidates iterators behind
            // the removed place.
            list.erase(self);
            list.insert(std::find(list.begin(), list.end(), sibling), this);
        }
    }
    return true;
}

bool ItemBase::GetPerson(XPtr<XChPerson>& out) const
{
    if (!m_content) {
        out.ResetObjectPtr();
        return false;
    }
    return m_content->GetPerson(out);
}

int32_t ItemBase::GetKey() const
{
    return m_content ? m_content->GetKey() : kNoObjectKey;
}

bool ItemBase::IsStagingNode() const
{
    return m_content && m_content->IsStagingNode();
}

bool ItemBase::GetHierarchy(XPtr<XChHierarchy>& out) const
{
    if (!m_content) {
        out.ResetObjectPtr();
        return false;
    }
    return m_content->GetHierarchy(out);
}

CProject* ItemBase::GetFactory() const
{
    return m_content ? m_content->GetFactory() : nullptr;
}

bool ItemBase::IsParentStagingNode() const
{
    return m_parent && m_parent->IsStagingNode();
}

bool ItemBase::GetItemStyle(XProperty& property) const
{
    XChStagingAreaItem* item = m_content ? m_content->GetStagingItem() : nullptr;
    if (property.GetPropId() != kPropStagingAreaItemStyle || !item) {
        return false;
    }
    return GetObjectProperty(detail::RootOf(item), &property);
}

void ItemBase::SetItemStyle(XProperty& property) const
{
    XChStagingAreaItem* item = m_content ? m_content->GetStagingItem() : nullptr;
    if (property.GetPropId() != kPropStagingAreaItemStyle || !item) {
        return;
    }
    StagingModel::Send(StagingModel::ProjectOfInterface(item),
                       XCommand::InitKind6WithObject(&property, detail::RootOf(item)));
}

// ---- normalizers ----

ItemBase* StagingAreaBranchNormalizer::GetStart()
{
    // Climbs from the first member only, so the members are expected to belong to one tree.
    if (!m_set || m_set->empty() || !m_set->front()) {
        return nullptr;
    }
    ItemBase* top = m_set->front();
    while (top->GetParent()) {
        top = top->GetParent();
    }
    return top;
}

void StagingAreaBranchNormalizer::GetChildren(ItemBase* member, std::vector<ItemBase*>& out)
{
    out = member->GetChildren();
}

XChPosition* ItemBase::PosBranchNormalizer::GetStart()
{
    if (!m_set || m_set->empty() || !m_set->front()) {
        return nullptr;
    }
    XChPosition* first = m_set->front();
    XPtr<XChPosition> top = StagingModel::SubChartTop(first);
    if (!top) {
        return first;
    }
    // The caller receives a raw pointer. Without this entry the reference would end with the local
    // variable.
    m_holds.push_back(top);
    return top.Get();
}

void ItemBase::PosBranchNormalizer::GetChildren(XChPosition* member, std::vector<XChPosition*>& out)
{
    std::vector<XPtr<XChPosition>> children;
    StagingModel::ChildPositions(member, children);
    for (XPtr<XChPosition>& child : children) {
        // The raw pointer is taken before the move, which hands the reference over to m_holds.
        out.push_back(child.Get());
        m_holds.push_back(std::move(child));
    }
}

XChPerson* ItemBase::OrphanBranchNormalizer::GetStart()
{
    return m_set && !m_set->empty() ? m_set->front() : nullptr;
}

void ItemBase::OrphanBranchNormalizer::GetChildren(XChPerson* member, std::vector<XChPerson*>& out)
{
    std::vector<XPtr<XChPerson>> linked;
    StagingModel::LinkedPersons(member, linked);
    for (XPtr<XChPerson>& person : linked) {
        out.push_back(person.Get());
        m_holds.push_back(std::move(person));
    }
}

// ---- HierarchyHolder: the tree ----

HierarchyHolder::HierarchyHolder(XChHierarchy* hierarchy) : m_hierarchy(hierarchy)
{
    // The root's content reads the hierarchy back from this holder, so m_hierarchy must be set
    // before this call.
    ResetRoot();
}

HierarchyHolder::~HierarchyHolder() = default;

// The previous tree is destroyed with its root, so node pointers obtained earlier must not be used
// after this.
void HierarchyHolder::ResetRoot()
{
    m_root = std::make_shared<ItemBase>(this);
}

CProject* HierarchyHolder::Project() const
{
    return StagingModel::ProjectOfInterface(m_hierarchy);
}

// Without a hierarchy the result is a bare root. Without a chart or a scenario it holds the parked
// items but no orphans.
void HierarchyHolder::Rebuild()
{
    ResetRoot();
    if (!m_hierarchy) {
        return;
    }
    // Parked items, nested as in the model: a walk with a stack of its own.
    {
        XPtr<XIterator> tops;
        StagingModel::GetStagingItems(m_hierarchy, tops);
        std::vector<std::pair<XPtr<XChStagingAreaItem>, ItemBase*>> stack;
        std::vector<XPtr<XChStagingAreaItem>> level;
        XPtr<XChStagingAreaItem> item;
        while (NextAs<XChStagingAreaItem>(tops, item)) {
            level.push_back(item);
        }
        // The stack returns the last entry first, so each level is pushed backwards. Siblings are
        // then created, and thereby appended to their parent, in model order.
        for (auto it = level.rbegin(); it != level.rend(); ++it) {
            stack.emplace_back(*it, m_root.get());
        }
        while (!stack.empty()) {
            auto [current, parent] = std::move(stack.back());
            stack.pop_back();
            auto* node = new ItemBase(current.Get(), parent, this);
            XPtr<XIterator> children;
            current->GetChildren(children);
            level.clear();
            while (NextAs<XChStagingAreaItem>(children, item)) {
                level.push_back(item);
            }
            for (auto it = level.rbegin(); it != level.rend(); ++it) {
                stack.emplace_back(*it, node);
            }
        }
    }
    const XPtr<XChart> chart = StagingModel::FirstChart(m_hierarchy);
    XPtr<XChScenario> scenario;
    if (!chart || m_hierarchy->GetScenario(scenario) < 0 || !scenario) {
        return;
    }
    // Keeps the persons alive while the orphans list and the normalizer work with raw pointers.
    std::vector<XPtr<XChPerson>> holds;
    std::vector<XChPerson*> orphans;
    XPtr<XIterator> persons;
    scenario->GetPersons(persons);
    XPtr<XChPerson> person;
    while (NextAs<XChPerson>(persons, person)) {
        if (StagingModel::IsOrphan(person.Get(), chart.Get())) {
            orphans.push_back(person.Get());
            holds.push_back(person);
        }
    }
    {
        // Leaves only the topmost orphans as starting points. If B is linked below A and the list
        // reads B, A, then B would be placed at the top level first and be skipped when A's links
        // are followed.
        ItemBase::OrphanBranchNormalizer normalizer(&orphans);
        normalizer.NormalizeEach();
    }
    // Orphans with the persons linked below them, whether orphans or not. Links should form a
    // forest; a person met twice (a damaged file that loops) gets no second node.
    std::unordered_set<XChPerson*> placed;
    std::vector<std::pair<XPtr<XChPerson>, ItemBase*>> stack;
    std::vector<XPtr<XChPerson>> linked;
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
        stack.emplace_back(XPtr<XChPerson>(*it), m_root.get());
    }
    while (!stack.empty()) {
        auto [current, parent] = std::move(stack.back());
        stack.pop_back();
        if (!placed.insert(current.Get()).second) {
            continue;
        }
        auto* node = new ItemBase(current.Get(), parent, this);
        StagingModel::LinkedPersons(current.Get(), linked);
        for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
            stack.emplace_back(*it, node);
        }
    }
}

// Searches in pre-order and returns the first match, so a parked item wins over an orphan node
// further down the root's list. A null person finds nothing.
ItemBase* HierarchyHolder::FindNodeByPerson(XChPerson* person) const
{
    if (!person || !m_root) {
        return nullptr;
    }
    std::vector<ItemBase*> stack{m_root.get()};
    XPtr<XChPerson> held;
    while (!stack.empty()) {
        ItemBase* node = stack.back();
        stack.pop_back();
        // Both sides are compared as root objects, the identity shared by the different interfaces
        // of one object.
        if (node->GetPerson(held) && held.Root() == detail::RootOf(person)) {
            return node;
        }
        const std::vector<ItemBase*>& children = node->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    return nullptr;
}

// ---- blank adders ----

namespace Utils {

// Without a result pointer the adder writes to its own slot, so Run can store through m_result
// unconditionally. As m_result may point into the object itself, a copy would refer to the wrong
// slot, which is why copying is deleted.
StagingAreaBlankAdderBase::StagingAreaBlankAdderBase(XPtr<XChStagingAreaItem>* result,
                                                     XChPerson* person)
    : m_result(result ? result : &m_ownResult), m_person(person)
{
}

// Secures the person before making the item, so that failing to get a person leaves no empty item
// behind. True means that the item exists and the assignment was sent.
bool StagingAreaBlankAdderBase::Run()
{
    CProject* project = GetFactory();
    if (!project) {
        return false;
    }
    XPtr<XChPerson> blank;
    if (!m_person) {
        XPtr<XChScenario> scenario = OnlyScenario(project);
        if (!scenario || scenario->CreatePerson(blank) < 0 || !blank) {
            return false;
        }
        m_person = blank;
    }
    *m_result = CreateItem();
    if (*m_result) {
        StagingModel::Send(project, ValueCommand(m_person.Root(), m_result->Root()));
        return true;
    }
    // Set only when Run created the person itself. A person passed in by the caller is therefore
    // never deleted when the item cannot be made.
    if (blank) {
        StagingModel::Send(project, XCommand::InitKind4ForInterface(blank.Get()));
    }
    return false;
}

StagingAreaItemBlankAdder::StagingAreaItemBlankAdder(XChStagingAreaItem* target,
                                                     XPtr<XChStagingAreaItem>* result,
                                                     XChPerson* person)
    : StagingAreaBlankAdderBase(result, person), m_target(target)
{
}

CProject* StagingAreaItemBlankAdder::GetFactory()
{
    return StagingModel::ProjectOfInterface(m_target);
}

// Nests the new item below the target. A null target gives an empty result, which Run treats as a
// failure.
XPtr<XChStagingAreaItem> StagingAreaItemBlankAdder::CreateItem()
{
    XPtr<XChStagingAreaItem> made;
    if (m_target) {
        m_target->CreateChild(made);
    }
    return made;
}

StagingAreaRootBlankAdder::StagingAreaRootBlankAdder(XChHierarchy* target,
                                                     XPtr<XChStagingAreaItem>* result,
                                                     XChPerson* person)
    : StagingAreaBlankAdderBase(result, person), m_target(target)
{
}

CProject* StagingAreaRootBlankAdder::GetFactory()
{
    return StagingModel::ProjectOfInterface(m_target);
}

// Makes the item at the top level of the hierarchy, the counterpart for a drop on the root, where
// no parent item exists.
XPtr<XChStagingAreaItem> StagingAreaRootBlankAdder::CreateItem()
{
    XPtr<XChStagingAreaItem> made;
    StagingModel::CreateTopItem(m_target, made);
    return made;
}

}  // namespace Utils

}  // namespace ywx::SAWrap

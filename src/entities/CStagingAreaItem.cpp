/*
 * Implements a node of a tree below a hierarchy; a node holds at most one person, two numbers and
 * an ordered list of child nodes. Styles, names and interface calls that change a node end in
 * SetPropertyById, which hands the change to SetPerson, SetValue, MoveChild or ChangeOwner. These
 * drop changes without effect and record the others with the data factory. The order of siblings
 * belongs to their owner, so an item asks its owner to move it. Removal and destruction walk the
 * tree with a stack of their own instead of recursion, so that depth costs no call stack.
 */
#include "entities/CStagingAreaItem.h"

#include <cstring>

#include "core/CDataFactory.h"
#include "core/CDataUnknownTyped.h"
#include "core/ResultCodes.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "definitions/XChIndex.h"
#include "model/CPerson.h"
#include "model/ModelSupport.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "styles/CStagingAreaItemStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

// ---- what an item that is only held answers ------------------------------------------------

bool XChStagingAreaItem::GetPerson(XPtr<XChPerson>& out)
{
    // The defaults clear out before they refuse, so a caller isn't left with an old pointer in it.
    out.ResetObjectPtr();
    return false;
}

bool XChStagingAreaItem::GetParent(XPtr<XChStagingAreaItem>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChStagingAreaItem::FindChild(int32_t /*id*/, XPtr<XChStagingAreaItem>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChStagingAreaItem::CreateChild(XPtr<XChStagingAreaItem>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChStagingAreaItem::GetHierarchy(XPtr<XChHierarchy>& out)
{
    out.ResetObjectPtr();
    return false;
}

namespace {

using S = CStagingAreaItemStyle;

// Change flag an item reports for itself and for the project's person index.
constexpr uint32_t kItemChanged = 4;
// As the value of the person property this id clears the person.
constexpr int32_t kNoPerson = -1;

CStagingAreaItem* ItemOf(CDataUnknown* object)
{
    // The type code is checked before the cast. Null and objects of other types, such as a
    // hierarchy as owner, give null, which callers use to tell a parent item from the top of the
    // tree.
    return object && object->GetTypeCode() == kTypeStagingAreaItem
               ? ExactCast<CStagingAreaItem>(object)
               : nullptr;
}

CStagingAreaItem* ItemOf(XChStagingAreaItem* item)
{
    return item ? ItemOf(item->AsDataObject()) : nullptr;
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------

CStagingAreaItem::CStagingAreaItem(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id)
{
    // An item below another shares its hierarchy: a deep tree costs no walk per item.
    if (CStagingAreaItem* parent = ItemOf(owner)) {
        m_hierarchy = parent->m_hierarchy;
        return;
    }
    // An item directly below a hierarchy finds it by going up its owners.
    for (CDataUnknown* p = owner; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeHierarchy) {
            m_hierarchy = p;
            break;
        }
        // The project object is its own data factory, so meeting it means that the top is reached
        // without a hierarchy.
        if (p == static_cast<CDataUnknown*>(p->GetDataFactory())) {
            break;
        }
    }
}

CStagingAreaItem::~CStagingAreaItem()
{
    // Items still listed lose this item's reference. An item about to go hands its own children
    // over first, so that no destruction reaches further down than one level.
    std::vector<CStagingAreaItem*> pending = m_children.TakeAll();
    while (!pending.empty()) {
        CStagingAreaItem* item = pending.back();
        pending.pop_back();
        // A count of 1 means that only the reference taken from the list is left, so the release
        // below destroys the item. Its children are moved to pending first. For a chain A, B, C
        // with A being destroyed, B hands over C and goes without children, then C goes. An item
        // held elsewhere keeps its children.
        if (item->RefCount() == 1) {
            std::vector<CStagingAreaItem*> children = item->m_children.TakeAll();
            pending.insert(pending.end(), children.begin(), children.end());
        }
        item->Release();
    }
}

bool CStagingAreaItem::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CStagingAreaItem(owner, id));
    return true;
}

bool CStagingAreaItem::Attach()
{
    // The structure record is made when this object goes, after the base class has attached the
    // item.
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

void CStagingAreaItem::RemoveDescendants()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory || m_children.Empty()) {
        return;
    }
    // Children before their parents, siblings in their order: a walk with a stack of its own,
    // as a staging tree may nest as deep as a file makes it.
    std::vector<XPtr<CStagingAreaItem>> order;
    // An item on the way down and the index of its next child to visit.
    struct SFrame {
        CStagingAreaItem* item;
        size_t next;
    };
    std::vector<SFrame> stack{{this, 0}};
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        const std::vector<CStagingAreaItem*>& children = frame.item->m_children.Items();
        if (frame.next < children.size()) {
            // The index moves on before the push, because the push may reallocate the stack and
            // leave frame dangling.
            CStagingAreaItem* child = children[frame.next++];
            stack.push_back({child, 0});
            continue;
        }
        if (frame.item != this) {
            // For an item with children A and B, where A has a1 and a2, the order becomes a1, a2,
            // A, B. The starting item itself is left out, as it is removed by its caller.
            order.emplace_back(frame.item);
        }
        stack.pop_back();
    }
    // Removals change the child lists, so they start only when the walk is over. The references in
    // order keep each item alive until its turn.
    for (const XPtr<CStagingAreaItem>& item : order) {
        factory->RemoveObject(item.Get());
    }
}

void CStagingAreaItem::unComplete()
{
    // The steps below may drop the last other reference to the item, which is still used at the
    // end.
    XPtr<CDataUnknown> pin(this);
    if (!IsReplayingUndo(this)) {
        // Taken to the end of its siblings first, so that undo puts it back where it stood.
        if (CDataUnknown* owner = GetOwner()) {
            // A null reference with the before code means the end of the list. The move goes
            // through the owner, which holds the list and records the old place.
            SObjectPair toEnd{this, nullptr};
            owner->SetProperty(kStructureBefore, &toEnd, kTypeStagingAreaItem);
        }
        if (m_person) {
            const int32_t none = kNoPerson;
            // Going through the property takes the item off the person's list and records the
            // change, which resetting the pointer alone would not do.
            SetPropertyById(kStagingPropPerson, &none, 0);
        }
        RemoveDescendants();
        // Anything a removal left behind goes one by one; a removal that takes nothing out
        // ends the loop.
        CDataFactory* factory = GetDataFactory();
        while (factory && !m_children.Empty()) {
            const size_t before = m_children.Size();
            factory->RemoveObject(m_children.Front());
            if (m_children.Size() >= before) {
                break;
            }
        }
    }
    CDataTNamed::unComplete();
}

// ---- children -----------------------------------------------------------------------------

bool CStagingAreaItem::AttachChild(CDataUnknown* child)
{
    // Objects of other types are refused before the list is touched.
    return ItemOf(child) && AttachToList(m_children, child);
}

void CStagingAreaItem::DetachChild(CDataUnknown* child)
{
    CStagingAreaItem* item = ItemOf(child);
    // The reference the list held is released only if the item was really taken out, so a second
    // detach changes nothing.
    if (item && m_children.Holds(item) && m_children.Remove(item)) {
        item->Release();
    }
}

void CStagingAreaItem::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode != kTypeStagingAreaItem) {
        out.ResetObjectPtr();
        return;
    }
    MakeListIterator(static_cast<XChStagingAreaItem*>(this), m_children, out);
}

bool CStagingAreaItem::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode != kTypeStagingAreaItem) {
        out.ResetObjectPtr();
        return false;
    }
    return FindObjectInListById(m_children, id, &out);
}

// ---- properties ---------------------------------------------------------------------------

void CStagingAreaItem::NotifyIndex()
{
    // Called when the person or the owner changes. Without a project or an index the notice is
    // left out.
    XProject* project = ProjectOf(this);
    XPtr<XChIndex> index;
    if (project && project->GetBuiltInIndex3(&index, true) && index) {
        NotifyChanged(index.Root()->AsDataObject(), kItemChanged);
    }
}

int32_t CStagingAreaItem::SetPerson(int32_t id)
{
    XPtr<CDataUnknown> wanted;
    if (id != kNoPerson) {
        // Persons are found in the scenario that holds the item's hierarchy.
        for (CDataUnknown* p = m_hierarchy; p; p = p->GetOwner()) {
            if (p->GetTypeCode() == kTypeScenario) {
                p->FindObject(kTypePerson, id, &wanted);
                break;
            }
        }
    }
    CPerson* person = wanted ? ExactCast<CPerson>(wanted.Get()) : nullptr;
    if (person == m_person.Get()) {
        return 0;
    }
    // Holds the former person until the change is recorded, as the item's own reference is dropped
    // below.
    XPtr<CDataUnknown> old = m_person;
    if (m_person) {
        if (auto* current = ExactCast<CPerson>(m_person.Get())) {
            current->RemoveStagingAreaItem(this);
        }
        m_person.ResetObjectPtr();
    }
    // A person already set aside in this hierarchy refuses a second item.
    if (person && person->AddStagingAreaItem(this)) {
        m_person = XPtr<CDataUnknown>(person);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kStagingPropPerson, old.Get(), m_person.Get());
    }
    NotifyChanged(this, kItemChanged);
    NotifyIndex();
    return 0;
}

int32_t CStagingAreaItem::SetValue(int32_t propertyId, int32_t& member, int32_t value)
{
    if (value == member) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Recorded before the member is overwritten, as the old value is read from the member
        // itself.
        factory->RecordValueChange(this, propertyId, &member, &value, 0, 0);
    }
    member = value;
    return 0;
}

int32_t CStagingAreaItem::MoveChild(int32_t code, const void* value)
{
    if (!value) {
        return 0;
    }
    const auto* pair = static_cast<const SObjectPair*>(value);
    CStagingAreaItem* child = ItemOf(pair->object);
    CStagingAreaItem* anchor = ItemOf(pair->reference);
    // A reference that is no child of this item counts as none.
    if (anchor && !m_children.Holds(anchor)) {
        anchor = nullptr;
    }
    XPtr<CDataUnknown> previous;
    // The namespace is spelled out because the member MoveBefore would otherwise hide the free
    // function.
    const bool moved = code == kStructureAfter
                           ? ywx::MoveAfter(m_children, child, anchor, &previous)
                           : ywx::MoveBefore(m_children, child, anchor, &previous);
    // Without a move there is neither a record nor a notice.
    if (!moved) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChangeNewFirst(child, code, anchor, previous.Get());
    }
    NotifyChanged(this, kItemChanged);
    return 0;
}

int32_t CStagingAreaItem::ChangeOwner(CDataUnknown* owner)
{
    CDataUnknown* old = GetOwner();
    // Items stand below items or a hierarchy, and only within one project.
    if (!owner || owner == old || owner->GetDataFactory() != GetDataFactory() ||
        (owner->GetTypeCode() != kTypeStagingAreaItem && owner->GetTypeCode() != kTypeHierarchy)) {
        return 0;
    }
    XPtr<CDataUnknown> pin(this);
    // Leaving the old owner may drop the references to the item and to that owner, and both are
    // needed for the record after the move.
    XPtr<CDataUnknown> oldOwner(old);
    MoveToOwner(owner);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kStructureOwner, oldOwner.Get(), owner);
    }
    NotifyIndex();
    return 0;
}

int32_t CStagingAreaItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    const auto number = [value] {
        int32_t out = 0;
        // Copies the bytes, so value needs no particular alignment. The cases below call this only
        // after a null check.
        std::memcpy(&out, value, sizeof out);
        return out;
    };
    switch (propertyId) {
        case kStagingPropPerson:
            return value ? SetPerson(number()) : 0;
        case kStagingPropValue1:
            return value ? SetValue(propertyId, m_value1, number()) : 0;
        case kStagingPropValue2:
            return value ? SetValue(propertyId, m_value2, number()) : 0;
        case kStructureAfter:
        case kStructureBefore:
            return MoveChild(propertyId, value);
        case kStructureOwner:
            // Here value is the new owner itself and not the address of a value.
            return ChangeOwner(static_cast<CDataUnknown*>(const_cast<void*>(value)));
        default:
            return CDataTNamed::SetPropertyById(propertyId, value, extra);
    }
}

// ---- styles and name ----------------------------------------------------------------------

bool CStagingAreaItem::GetStyle(XProperty& property, uint8_t flag)
{
    S* style = property.GetPropId() == kPropStagingAreaItemStyle ? RecordOf<S>(property) : nullptr;
    if (!style) {
        return CDataTNamed::GetStyle(property, flag);
    }
    // An empty mask asks for all fields; bits the style doesn't know are cut off. Both numbers are
    // filled in whatever the mask says, and the mask tells the reader which ones count.
    const uint32_t wanted = property.GetMask() ? property.GetMask() : S::kAllFieldsMask;
    style->mask = wanted & S::kAllFieldsMask;
    style->stagingValue1 = m_value1;
    style->stagingValue2 = m_value2;
    return true;
}

void CStagingAreaItem::SetStyle(XProperty& property)
{
    const S* style =
        property.GetPropId() == kPropStagingAreaItemStyle ? RecordOf<S>(property) : nullptr;
    if (!style) {
        return;
    }
    // Only masked fields are set, and through the property, so that a change is recorded and an
    // equal value is dropped.
    if (style->mask & S::kMaskStagingValue1) {
        SetPropertyById(kStagingPropValue1, &style->stagingValue1, 0);
    }
    if (style->mask & S::kMaskStagingValue2) {
        SetPropertyById(kStagingPropValue2, &style->stagingValue2, 0);
    }
}

int32_t CStagingAreaItem::GetPropIds(const int32_t** kinds)
{
    // The item lists no property kinds. A caller that wants only the count may pass null.
    if (kinds) {
        *kinds = nullptr;
    }
    return 0;
}

bool CStagingAreaItem::GetName(XVariant& out)
{
    out.Clear();
    // An item has no text of its own: its name is the person object, and without a person the
    // value stays empty and the result is false.
    if (m_person) {
        out.SetObject(m_person.Get());
    }
    return m_person != nullptr;
}

void CStagingAreaItem::SetName(const XVariant& value)
{
    int32_t id = kNoPerson;
    // A person object sets the person; an empty value or a null object clears it. Other kinds,
    // such as text, are rejected with an error and leave the item unchanged.
    if (value.Kind() == kVarObject) {
        CDataUnknown* object = value.GetObject() ? value.GetObject()->AsDataObject() : nullptr;
        if (value.GetObject() && (!object || object->GetTypeCode() != kTypePerson)) {
            SetLastError(kErrValueRejected);
            return;
        }
        id = object ? object->GetId() : kNoPerson;
    } else if (value.Kind() != kVarEmpty) {
        SetLastError(kErrValueRejected);
        return;
    }
    // Only the id is handed on, and SetPerson looks it up in the item's scenario.
    SetPropertyById(kStagingPropPerson, &id, 0);
}

// ---- the interface ------------------------------------------------------------------------

bool CStagingAreaItem::GetPerson(XPtr<XChPerson>& out)
{
    out = XPtr<XChPerson>::Cast(m_person ? m_person.Root() : nullptr);
    return static_cast<bool>(out);
}

bool CStagingAreaItem::GetParent(XPtr<XChStagingAreaItem>& out)
{
    // An item directly below the hierarchy has no parent item, and the result is false.
    CStagingAreaItem* parent = ItemOf(GetOwner());
    out = XPtr<XChStagingAreaItem>(parent);
    return parent != nullptr;
}

bool CStagingAreaItem::SetParent(XChStagingAreaItem* parent)
{
    // No parent means the top level, directly below the hierarchy.
    if (!parent) {
        if (!m_hierarchy) {
            return false;
        }
        SetPropertyById(kStructureOwner, m_hierarchy, 0);
        return true;
    }
    CStagingAreaItem* target = ItemOf(parent);
    if (!target) {
        return false;
    }
    // An item never goes below itself: the way up from the new parent must not meet it.
    for (CStagingAreaItem* p = target; p; p = ItemOf(p->GetOwner())) {
        if (p == this) {
            return false;
        }
    }
    // The cast matters because the pointer travels as void: ChangeOwner reads it back as
    // CDataUnknown, whose address may differ from that of the whole object.
    SetPropertyById(kStructureOwner, static_cast<CDataUnknown*>(target), 0);
    return true;
}

bool CStagingAreaItem::MoveBefore(XChStagingAreaItem* sibling)
{
    CDataUnknown* owner = GetOwner();
    CDataUnknown* other = sibling ? sibling->AsDataObject() : nullptr;
    // Only a true sibling can serve as the reference; a null one is refused here, although
    // MoveChild would take it as the end of the list.
    if (!owner || !other || other->GetOwner() != owner) {
        return false;
    }
    SObjectPair move{this, other};
    owner->SetProperty(kStructureBefore, &move, kTypeStagingAreaItem);
    return true;
}

bool CStagingAreaItem::FindChild(int32_t id, XPtr<XChStagingAreaItem>& out)
{
    // Looks at direct children only, not at deeper descendants.
    CStagingAreaItem* child = m_children.FindById(id);
    out = XPtr<XChStagingAreaItem>(child);
    return child != nullptr;
}

void CStagingAreaItem::GetChildren(XPtr<XIterator>& out)
{
    MakeListIterator(static_cast<XChStagingAreaItem*>(this), m_children, out);
}

bool CStagingAreaItem::CreateChild(XPtr<XChStagingAreaItem>& out)
{
    out.ResetObjectPtr();
    XPtr<CDataUnknown> made;
    CreateObjectTyped(kTypeStagingAreaItem, made, kNextFreeId);
    // If nothing was made, ItemOf gives null and the result is false.
    out = XPtr<XChStagingAreaItem>(ItemOf(made.Get()));
    return static_cast<bool>(out);
}

bool CStagingAreaItem::GetHierarchy(XPtr<XChHierarchy>& out)
{
    out = XPtr<XChHierarchy>::Cast(m_hierarchy ? static_cast<XObj*>(m_hierarchy) : nullptr);
    return static_cast<bool>(out);
}

// ---- storing ------------------------------------------------------------------------------

void CStagingAreaItem::WriteReferences(XAction& action)
{
    // The person is reported as a reference here and written by id in WriteProperties.
    if (m_person) {
        action.OnReference(m_person.Get());
    }
    CDataTNamed::WriteReferences(action);
}

void CStagingAreaItem::WriteProperties(XAction& action)
{
    // An item without a person writes no person property at all, not the value -1. The two numbers
    // are written in either case.
    if (m_person) {
        const int32_t id = m_person->GetId();
        action.OnProperty(kStagingPropPerson, &id, 0);
    }
    action.OnProperty(kStagingPropValue1, &m_value1, 0);
    action.OnProperty(kStagingPropValue2, &m_value2, 0);
    CDataTNamed::WriteProperties(action);
}

void CStagingAreaItem::WriteChildren(XAction& action)
{
    // The children go out in list order, ahead of what the base class writes.
    ForEachInListIf(m_children, action, nullptr, nullptr);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx

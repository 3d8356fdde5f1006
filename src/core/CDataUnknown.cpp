/*
 * Implements the life cycle shared by all data objects: reference counting, pinning of owners,
 * attaching, moving and detaching, walking the contents and passing values on. An object finds its
 * factory through a slot number copied from its owner, which indexes a global table. Until it
 * attaches, an object holds references to its owners up to the factory; Attach drops them and a
 * refused attach takes them again. The state bits record how far attaching got, and Detach,
 * MoveToOwner and ChangeStorageKey decide by them or update them, so their order matters. Setters
 * and getters first request any part not yet loaded, then forward to the overridable versions.
 */
#include "core/CDataUnknown.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/CDataFactory.h"
#include "storage/XAccessFilter.h"
#include "styles/IXPropSelector.h"
#include "styles/XProperty.h"
#include "undo/XAction.h"

namespace ywx {

// Entry 0 stays null, since slots are handed out from 1 upwards.
CDataFactory* g_dataFactories[CDataUnknown::kFactorySlots] = {};

namespace {

// Slots are handed out in turn, so that a slot freed by a factory is taken again only after all
// others have been: an object that outlives its factory finds none sooner than another one.
struct SFactorySlots {
    std::mutex lock;
    uint32_t next = 1;
};

SFactorySlots& FactorySlots()
{
    static SFactorySlots* registry = new SFactorySlots;  // outlives every data object
    return *registry;
}

// Tries each slot from 1 up once, starting where the last search stopped and wrapping from the
// last slot to 1. Throws when all are taken, so the caller's m_factorySlot stays unchanged.
uint16_t TakeFactorySlot(CDataFactory* factory)
{
    SFactorySlots& registry = FactorySlots();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (uint32_t tried = 1; tried < CDataUnknown::kFactorySlots; ++tried) {
        const uint32_t slot = registry.next;
        registry.next = slot + 1 == CDataUnknown::kFactorySlots ? 1 : slot + 1;
        if (!g_dataFactories[slot]) {
            g_dataFactories[slot] = factory;
            return static_cast<uint16_t>(slot);
        }
    }
    throw std::bad_alloc();
}

void FreeFactorySlot(uint16_t slot)
{
    SFactorySlots& registry = FactorySlots();
    std::lock_guard<std::mutex> guard(registry.lock);
    g_dataFactories[slot] = nullptr;
}

// The live-object map: per object that pins its owners, the owners it holds references to.
struct SLiveObjects {
    std::mutex lock;
    std::unordered_map<const CDataUnknown*, std::vector<CDataUnknown*>> pins;
};

SLiveObjects& LiveObjects()
{
    static SLiveObjects* live = new SLiveObjects;  // outlives every data object
    return *live;
}

// Gathers the children that an object hands to an action.
class CChildCollector final : public XAction {
public:
    explicit CChildCollector(std::vector<XPtr<CDataUnknown>>& children) : m_children(children) {}
    void OnChild(CDataUnknown* object) override
    {
        // The collected references keep the children alive while the walk applies actions that may
        // detach them.
        if (object) {
            m_children.emplace_back(object);
        }
    }

private:
    std::vector<XPtr<CDataUnknown>>& m_children;
};

// Hands the contents an object presents to an enumeration.
class CEnumAction final : public XAction {
public:
    explicit CEnumAction(XDataIterator& iterator) : m_iterator(iterator) {}
    void OnChild(CDataUnknown* object) override { m_iterator.OnObject(object); }

private:
    XDataIterator& m_iterator;
};

}  // namespace

// The factory slot comes from the owner, so the owner must have its own slot before children are
// built under it. PinOwners needs that slot to know where to stop.
CDataUnknown::CDataUnknown(CDataUnknown* owner, int32_t id)
    : m_id(id), m_owner(owner), m_factorySlot(owner ? owner->m_factorySlot : kNoFactorySlot)
{
    PinOwners();
}

CDataUnknown::~CDataUnknown()
{
    // Does nothing for an object that attached, because Attach has already given its pins back.
    UnpinOwners();
    // The factory's own data object goes last of all its parts: until then the objects its
    // members release still find it.
    if (m_factorySlot != kNoFactorySlot &&
        static_cast<CDataUnknown*>(g_dataFactories[m_factorySlot]) == this) {
        FreeFactorySlot(m_factorySlot);
    }
}

void CDataUnknown::SetOwnFactory(CDataFactory* factory)
{
    m_factorySlot = TakeFactorySlot(factory);
}

bool g_sharedRefCounts = false;

// The flag is a plain bool, so it has to be switched while no other thread is using data objects.
void ShareRefCounts(bool shared)
{
    g_sharedRefCounts = shared;
}

int CDataUnknown::Release()
{
    if (g_sharedRefCounts) [[unlikely]] {
        // Release ordering publishes this thread's writes and acquire ordering lets the thread
        // that reaches 0 see those of the others before it destroys the object.
        const int left =
            std::atomic_ref<int>(m_refCount).fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            // Back to 1 while the object goes: references taken and dropped by its final hook
            // and its destructor must not bring the count to 0 a second time.
            std::atomic_ref<int>(m_refCount).store(1, std::memory_order_relaxed);
            if ((m_state & kStateFinalReleased) == 0) {
                OnFinalRelease();
            }
            delete this;
        }
        return left;
    }
    // The count is left at 1 during destruction, for the same reason as above: a reference taken
    // and dropped by the hook goes 1, 2, 1. Dropping to 1 does not enter this branch, which tests
    // the count before the decrement.
    if (m_refCount == 1) {
        if ((m_state & kStateFinalReleased) == 0) {
            OnFinalRelease();
        }
        delete this;
        return 0;
    }
    return --m_refCount;
}

// For an object in B, with B in A and A in the factory, B and A are pinned and the factory is not.
// Any earlier pins must have been given back first, because the assignment replaces the stored
// list without releasing it.
void CDataUnknown::PinOwners()
{
    if (m_state & kStateNoOwnerPins) {
        return;
    }
    const CDataUnknown* stop = GetDataFactory();
    std::vector<CDataUnknown*> owners;
    for (CDataUnknown* p = m_owner; p && p != stop; p = p->m_owner) {
        p->AddRef();
        owners.push_back(p);
    }
    SLiveObjects& live = LiveObjects();
    std::lock_guard<std::mutex> guard(live.lock);
    live.pins[this] = std::move(owners);
}

void CDataUnknown::UnpinOwners()
{
    // The flag stands for pins that were not taken. It is used up here, so a later PinOwners pins
    // in the normal way.
    if (m_state & kStateNoOwnerPins) {
        m_state &= ~static_cast<uint32_t>(kStateNoOwnerPins);
        return;
    }
    std::vector<CDataUnknown*> owners;
    {
        SLiveObjects& live = LiveObjects();
        std::lock_guard<std::mutex> guard(live.lock);
        auto it = live.pins.find(this);
        if (it == live.pins.end()) {
            return;
        }
        owners = std::move(it->second);
        live.pins.erase(it);
    }
    // Released outside the lock: a release may destroy an owner, which unpins in turn.
    for (CDataUnknown* owner : owners) {
        owner->Release();
    }
}

// Tells whether an entry exists, not whether it lists owners: an object without an owner has an
// empty entry and still answers true.
bool CDataUnknown::HasOwnerPins(const CDataUnknown* object)
{
    SLiveObjects& live = LiveObjects();
    std::lock_guard<std::mutex> guard(live.lock);
    return live.pins.count(object) != 0;
}

// A set bit marks a part still to be loaded. Without a factory or a loader nothing is requested
// and the bit stays set.
void CDataUnknown::LoadOnDemand(uint32_t bit)
{
    if ((m_state & bit) == 0) {
        return;
    }
    if (XAccessFilter* loader = GetLoader()) {
        loader->RequestLoad(this, bit);
    }
}

XAccessFilter* CDataUnknown::GetLoader() const
{
    CDataFactory* const factory = GetDataFactory();
    return factory ? factory->GetAccessFilter() : nullptr;
}

void CDataUnknown::DoEnum(XDataIterator& iterator)
{
    CEnumAction action(iterator);
    AcceptAction(action);
}

// The default has no fields to offer: it empties the masks and answers false, which makes
// EnumProperties pass over the kind.
bool CDataUnknown::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    property.SetMask(0);
    property.ClearFieldMask(property.GetMarkedMask());
    return false;
}

// Gives an empty iterator instead of null, so callers can iterate without a test.
void CDataUnknown::GetObjects(int32_t /*typeCode*/, XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CStdListIterator);
}

// Presents the object's properties one kind at a time. The selector is asked twice, first by id to
// save building the property, then with the filled property in hand. A null visitor, selector or
// filter simply drops its step.
void CDataUnknown::EnumProperties(uint8_t flag, XPropVisitor* visitor, IXPropSelector* selector,
                                  XPropFilter* filter)
{
    const int32_t* kinds = nullptr;
    const int32_t count = GetPropIds(&kinds);
    if (!kinds) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = kinds[i];
        if (selector && !selector->HasPropId(kind)) {
            continue;
        }
        if (filter && filter->SkipsKind(kind, this)) {
            continue;
        }
        XPtr<XProperty> property;
        if (!CreateProperty(&property, kind) || !GetStyle(*property, flag)) {
            continue;
        }
        if (filter) {
            uint32_t mask = property->GetMask();
            // Only a narrower mask is taken: the filter cannot ask for fields not filled.
            if (filter->NarrowsMask(kind, &mask) && (mask & ~property->GetMask()) == 0) {
                property->SetMask(mask);
            }
        }
        if (selector && !selector->Accept(property.Get())) {
            continue;
        }
        if (visitor) {
            visitor->VisitProperty(property.Get());
        }
    }
}

XObj* CDataUnknown::GetFactory()
{
    CDataFactory* const factory = GetDataFactory();
    return factory ? factory->GetOwnerInterface() : nullptr;
}

bool CDataUnknown::GetValue(XVariant& out)
{
    LoadOnDemand(kUserOwnNotLoaded);
    return GetName(out);
}

void CDataUnknown::SetStyle(XProperty* property)
{
    LoadOnDemand(kUserOwnNotLoaded);
    if (property) {
        SetStyle(*property);
    }
}

void CDataUnknown::SetNameFromValue(const XVariant& value)
{
    LoadOnDemand(kUserOwnNotLoaded);
    SetName(value);
}

bool CDataUnknown::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>* out)
{
    LoadOnDemand(kUserChildrenNotLoaded);
    if (out) {
        return FindObject(typeCode, id, *out);
    }
    // A caller that passes null only wants to know whether the object exists, so the reference
    // found goes into a throwaway.
    XPtr<CDataUnknown> local;
    return FindObject(typeCode, id, local);
}

void CDataUnknown::GetObjects(int32_t typeCode, XPtr<XIterator>* out)
{
    LoadOnDemand(kUserChildrenNotLoaded);
    if (out) {
        GetObjects(typeCode, *out);
    }
}

// Takes the object into its owner, then tells the factory. The pins go first and m_owner is used
// right after, so something else must be holding the owner by then.
bool CDataUnknown::Attach()
{
    CDataFactory* const factory = GetDataFactory();
    m_state &= ~static_cast<uint32_t>(kStateDetached);
    m_state |= kStateAttachBegun;
    UnpinOwners();
    if (!m_owner || !m_owner->AttachChild(this)) {
        // Marking the object detached first sends Detach into its early branch, which restores the
        // pins and tells neither owner nor factory of an object they did not take.
        m_state |= kStateDetached;
        Detach();
        return false;
    }
    if (factory) {
        factory->NoteUsedId(GetTypeCode(), m_id);
        if (GetStorageKey() != kNoStorageKey) {
            factory->RegisterStorageKey(this);
        }
    }
    m_state |= kStateAttached;
    if (factory) {
        // Balanced by the -1 in Detach and MoveToOwner.
        factory->NoteWatchedContent(this, 1);
        factory->NoteAttached(this);
    }
    return true;
}

// Undoes the key registration made by Attach; Detach calls it while the object still has its owner
// and is not yet marked detached.
void CDataUnknown::unComplete()
{
    CDataFactory* const factory = GetDataFactory();
    if (factory && GetStorageKey() != kNoStorageKey) {
        factory->UnregisterStorageKey(this);
    }
}

void CDataUnknown::Detach()
{
    CDataFactory* const factory = GetDataFactory();
    // The owner may hold the last reference and drop it in DetachChild; this one keeps the object
    // valid to the end of the method.
    XPtr<CDataUnknown> self(this);
    if (m_state & kStateDetached) {
        if (m_state & kStateAttachBegun) {
            // The end of a refused attach: the object keeps its owners alive again.
            m_state &= ~static_cast<uint32_t>(kStateAttachBegun);
            PinOwners();
        }
        return;
    }
    // Obtained before anything changes and released after the owner has let go, so its lifetime
    // spans the whole removal.
    std::unique_ptr<IExternAction> action = GetExternActionPtr(kExtDetach);
    if (m_state & kStateAttachBegun) {
        unComplete();
    }
    // Set before the factory and the owner are told, so a nested Detach stops at the test above
    // and does not tell them again.
    m_state |= kStateDetached;
    if (factory) {
        factory->NoteWatchedContent(this, -1);
        factory->NoteDetached(this);
    }
    if (m_owner) {
        m_owner->DetachChild(this);
    }
    action.reset();
}

// Rehangs the object within one factory; a null, unchanged or foreign owner leaves it as it is.
// The id and the storage key's registration are not touched here, since the factory stays the
// same.
void CDataUnknown::MoveToOwner(CDataUnknown* newOwner)
{
    if (!newOwner || newOwner == m_owner || newOwner->m_factorySlot != m_factorySlot) {
        return;
    }
    XPtr<CDataUnknown> self(this);
    CDataFactory* const factory = GetDataFactory();
    m_state &= ~static_cast<uint32_t>(kStateAttachBegun);
    if (factory) {
        // Counted off while m_owner is still the old owner and counted on again once it is the new
        // one, so that both sides' counts stay right.
        factory->NoteWatchedContent(this, -1);
    }
    if (m_owner) {
        m_owner->DetachChild(this);
    }
    m_owner = newOwner;
    m_state &= ~static_cast<uint32_t>(kStateDetached);
    m_state |= kStateAttachBegun;
    newOwner->AttachChild(this);
    if (factory) {
        factory->NoteWatchedContent(this, 1);
        factory->NoteAttached(this);
    }
}

// Answers the whole state word from before the change, not just the attached bit.
uint32_t CDataUnknown::UpdateAttachedBit(bool clear)
{
    const uint32_t previous = m_state;
    if (clear) {
        m_state &= ~static_cast<uint32_t>(kStateAttached);
    } else {
        m_state |= kStateAttached;
    }
    return previous;
}

void CDataUnknown::forAllData(XDataAction& action)
{
    forAllData(action, nullptr);
}

// Visits the object and its contents in depth-first order, parents before children. When
// descendInto answers false the object has already had the action, but its contents are skipped; a
// null descendInto descends everywhere.
void CDataUnknown::forAllData(XDataAction& action, bool (*descendInto)(CDataUnknown&))
{
    // An explicit stack: how deep objects nest is up to the file that was read.
    std::vector<XPtr<CDataUnknown>> stack;
    stack.emplace_back(this);
    std::vector<XPtr<CDataUnknown>> children;
    while (!stack.empty()) {
        XPtr<CDataUnknown> object = std::move(stack.back());
        stack.pop_back();
        action.Apply(*object);
        if (descendInto && !descendInto(*object)) {
            continue;
        }
        // Gathered after the action ran, so children it added or removed are taken into account.
        children.clear();
        CChildCollector collector(children);
        object->AcceptAction(collector);
        // Pushed in reverse because the stack pops the last one first: for children A and B, A and
        // all below it are visited before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
    }
}

// Answers the record's id, or kNextFreeId with out untouched when there is no factory or no
// record.
int32_t CDataUnknown::InternValue(XProperty* property, int32_t typeCode, XPtr<CDataCached>* out)
{
    CDataFactory* const factory = GetDataFactory();
    CDataCached* record = factory ? factory->InternValue(property, typeCode) : nullptr;
    if (!record) {
        return kNextFreeId;
    }
    if (out) {
        *out = XPtr<CDataCached>(record);
    }
    return record->GetId();
}

// Stores a property by the id of a shared record. If it carries only some fields of fieldMask, the
// others are taken from the holder's present value, so that the record is complete. A null
// property, or one with no field of the mask, changes nothing.
void CDataUnknown::SetInternedProperty(XProperty* property, CDataUnknown* holder,
                                       int32_t propertyId, int32_t typeCode, uint32_t fieldMask)
{
    CDataFactory* const factory = GetDataFactory();
    const uint32_t carried = property ? property->GetMask() : 0;
    if ((carried & fieldMask) == 0) {
        return;
    }
    // A result kept from an earlier call with the same inputs saves the merge and the lookup.
    CDataCached* record =
        factory ? factory->KeptInternOver(property, carried, holder, typeCode, fieldMask) : nullptr;
    if (!record) {
        // With fieldMask 0x7 and carried 0x2, missing is 0x5: those two fields are asked of the
        // holder, then the given property is merged over them.
        const uint32_t missing = fieldMask & ~carried;
        XPtr<XProperty> merged(property);
        if (missing != 0) {
            XPtr<XProperty> complete;
            if (!CreateProperty(&complete, property->GetPropId())) {
                return;
            }
            complete->SetMask(missing);
            if (holder) {
                XVariant target = XVariant::InitObject(complete.Get());
                holder->GetName(target);
            }
            complete->Merge(property, 0);
            merged = complete;
        }
        if (factory) {
            record = factory->InternValueOver(merged.Get(), typeCode, holder);
            factory->KeepInternOver(property, carried, holder, typeCode, fieldMask, record);
        }
    }
    const int32_t id = record ? record->GetId() : kNextFreeId;
    // The scope below needs a factory to offer the record through, so without one kNextFreeId is
    // set directly.
    if (!factory) {
        SetProperty(propertyId, &id, 0);
        return;
    }
    // The holder that takes the id finds the record without looking it up.
    const CDataCacher::CInternedScope offered(*factory, record, typeCode);
    // The scope object must still be alive during this call, which is why it is a named local and
    // not a temporary.
    SetProperty(propertyId, &id, 0);
}

// Without a factory there is nowhere to keep the code, and it is dropped.
void CDataUnknown::SetLastError(int32_t code)
{
    CDataFactory* const factory = GetDataFactory();
    if (factory) {
        factory->SetLastError(code, false);
    }
}

void CDataUnknown::ChangeStorageKey(int32_t newKey, int32_t* keyField)
{
    CDataFactory* const factory = GetDataFactory();
    if (!keyField) {
        return;
    }
    // Only an attached object is in the factory's register: attaching registers it and its
    // detach takes it out. One that is not attached (read from a damaged file and never
    // attached, or already detached) would otherwise stay there after it dies.
    const bool attached = (m_state & kStateAttachBegun) != 0 && (m_state & kStateDetached) == 0;
    // The factory is given the object and not a key, so the old entry has to go before the key
    // field is overwritten.
    if (factory) {
        factory->UnregisterStorageKey(this);
    }
    *keyField = newKey;
    if (factory && attached) {
        factory->RegisterStorageKey(this);
    }
}

}  // namespace ywx

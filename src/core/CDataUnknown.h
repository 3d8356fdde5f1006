#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/DataObjectPool.h"
#include "core/TypeCodes.h"
#include "core/XDataUnknown.h"

namespace ywx {

class CDataCached;
class CDataFactory;
class XAccessFilter;

// The factories of live data objects, by slot; slot 0 is none. An object keeps its factory's
// two-byte slot in place of a pointer: a large chart has millions of objects, and the slot fits
// in room the object's other members leave unused.
extern CDataFactory* g_dataFactories[];

// Bits of a data object's state word.
enum EDataState : uint32_t {
    kStateBitsMask = 0x0000FF00,          // flags whose meaning belongs to the entity classes
    kUserBitsMask = 0x00FF0000,           // user bits, replaced together
    kUserOwnNotLoaded = 0x00010000,       // own properties still to be loaded
    kUserChildrenNotLoaded = 0x00020000,  // contained objects still to be loaded
    kUserCachedValue = 0x00800000,        // the object is a shared value record
    kStateNoOwnerPins = 0x08000000,       // holds no owner pins; the next unpin is skipped
    kStateFinalReleased = 0x10000000,     // OnFinalRelease has run
    kStateAttached = 0x20000000,          // attached; also the "unmarked" bit of marked saves
    kStateAttachBegun = 0x40000000,
    kStateDetached = 0x80000000,
    kStateInitial = kStateDetached | kStateNoOwnerPins,
};

// Whether threads other than the one that owns the model take and drop references to its
// objects. The counts are plain, and only while this is set are they changed atomically: a
// project's load takes millions of references on one thread. It is changed only while no other
// thread touches a count (set before the threads that share them are given work, cleared once
// they have all finished it), under the lock that hands out and collects that work, which
// orders the plain changes and the atomic ones.
extern bool g_sharedRefCounts;
void ShareRefCounts(bool shared);

// Storage key of objects that have none.
constexpr int64_t kNoStorageKey = -1;

// Base of every stored data object: id, owner, owning factory, reference count and state word.
// Objects are created detached, attached to their owner, detached again before they die.
class CDataUnknown : public XDataUnknown, public XProped, public XObject {
public:
    CDataUnknown(const CDataUnknown&) = delete;
    CDataUnknown& operator=(const CDataUnknown&) = delete;

    // Every data object, of whatever class, takes its memory from the data object pool.
    static void* operator new(std::size_t bytes) { return AllocateDataObject(bytes); }
    static void operator delete(void* object, std::size_t bytes) noexcept
    {
        FreeDataObject(object, bytes);
    }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
    {
        try {
            return AllocateDataObject(bytes);
        } catch (...) {
            return nullptr;
        }
    }
    // Only for an object whose constructor failed after the non-throwing new.
    static void operator delete(void* object, const std::nothrow_t&) noexcept
    {
        FreeDataObjectUnsized(object);
    }

    // XObj
    CDataUnknown* AsDataObject() override { return this; }
    int AddRef() override
    {
        if (g_sharedRefCounts) [[unlikely]] {
            return std::atomic_ref<int>(m_refCount).fetch_add(1, std::memory_order_relaxed) + 1;
        }
        return ++m_refCount;
    }
    int Release() override;

    // XDataUnknown
    uint32_t GetUserBits() override { return m_state & kUserBitsMask; }
    void SetUserBits(uint32_t bits) override
    {
        m_state = (m_state & ~static_cast<uint32_t>(kUserBitsMask)) | (bits & kUserBitsMask);
    }
    int32_t GetTypeCode() override { return kTypeNone; }
    int32_t GetId() override { return m_id; }
    void DoEnum(XDataIterator& iterator) override;
    void OnFinalRelease() override { m_state |= kStateFinalReleased; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& /*property*/) override {}
    bool GetName(XVariant& out) override
    {
        out.Clear();
        return false;
    }
    void SetName(const XVariant& /*value*/) override {}
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t /*typeCode*/, int32_t /*id*/, XPtr<CDataUnknown>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    int32_t SetPropertyById(int32_t /*propertyId*/, const void* /*value*/,
                            int32_t /*extra*/) override
    {
        return 0;
    }
    void ChangeKey(int32_t /*key*/) override {}
    std::unique_ptr<IExternAction> GetExternActionPtr(EExtAction /*code*/) override
    {
        return nullptr;
    }
    bool IsNotAttached() override { return (m_state & kStateAttached) == 0; }
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void DetachChild(CDataUnknown* /*child*/) override {}
    void Recache(XRecache& /*recache*/) override {}
    void RemapReferences(XRefMapper& /*mapper*/) override {}
    void OnObjectDeleted(CDataUnknown* /*object*/) override {}
    void OnObjectCreated(CDataUnknown* /*object*/) override {}
    void OnFieldWordChanging(XChFieldDef* /*fieldDef*/, uint32_t /*newWord*/) override {}
    void OnFieldWordChanged(XChFieldDef* /*fieldDef*/, uint32_t /*oldWord*/) override {}
    void OnFieldTypeChanging(XChFieldDef* /*fieldDef*/, int32_t /*newType*/) override {}
    void OnFieldTypeChanged(XChFieldDef* /*fieldDef*/, int32_t /*oldType*/) override {}
    void OnFieldFlagChanging(XChFieldDef* /*fieldDef*/) override {}
    void OnFieldFlagChanged(XChFieldDef* /*fieldDef*/) override {}
    void RemoveReferences(const CReferenceMap& /*replacements*/) override {}
    void OnResurrect(int32_t /*value*/, std::shared_ptr<CUndoBuf> /*buffer*/) override {}

    // XProped
    bool GetObjectStyle(uint8_t flag, XProperty& property) override
    {
        return GetStyle(property, flag);
    }
    void EnumProperties(uint8_t flag, XPropVisitor* visitor, IXPropSelector* selector,
                        XPropFilter* filter) override;
    int32_t GetPropIds(const int32_t** kinds) override
    {
        if (kinds) {
            *kinds = nullptr;
        }
        return 0;
    }

    // XObject
    int64_t GetStorageKey() override { return kNoStorageKey; }
    bool IsDetached() override { return (m_state & kStateDetached) != 0; }
    XObj* GetFactory() override;
    bool GetValue(XVariant& out) override;
    void SetStateBits(uint32_t mask, bool on) override
    {
        const uint32_t bits = mask & kStateBitsMask;
        m_state = on ? (m_state | bits) : (m_state & ~bits);
    }
    uint32_t GetStateBits() override { return m_state & kStateBitsMask; }

    // Entry points that first load missing content on demand.
    int32_t SetProperty(int32_t propertyId, const void* value, int32_t extra)
    {
        return SetPropertyById(propertyId, value, extra);
    }
    void SetStyle(XProperty* property);
    void SetNameFromValue(const XVariant& value);
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>* out = nullptr);
    void GetObjects(int32_t typeCode, XPtr<XIterator>* out);

    void Detach();
    // false sets the attached bit, true clears it; answers the previous state word.
    uint32_t UpdateAttachedBit(bool clear);
    // Applies the action to this object and to every object below it, parents first.
    void forAllData(XDataAction& action);
    // The same walk, in the same order, going below an object only where descendInto says so
    // (the object itself is still handed to the action).
    void forAllData(XDataAction& action, bool (*descendInto)(CDataUnknown&));

    // Interns a style property in the factory's value cache as a record of the type; answers
    // the record's id, or -1 when no record came back.
    int32_t InternValue(XProperty* property, int32_t typeCode, XPtr<CDataCached>* out = nullptr);
    // Completes the property's missing fields of the mask from the holder's current record,
    // interns the result and sets the property id to the record's id. Nothing happens when
    // the property sets none of the mask's fields.
    void SetInternedProperty(XProperty* property, CDataUnknown* holder, int32_t propertyId,
                             int32_t typeCode, uint32_t fieldMask);
    // Records an error with the factory; the first error of a batch is kept.
    void SetLastError(int32_t code);
    // Re-keys the object: the factory forgets the old storage key and learns the new one.
    void ChangeStorageKey(int32_t newKey, int32_t* keyField);
    XAccessFilter* GetLoader() const;

    // Moves an attached object to another owner of the same factory, keeping its registration
    // in the project: the old owner lets it go, the new one takes it, nothing is attached or
    // detached anew. The owners' own bookkeeping (ids, maps) is theirs.
    void MoveToOwner(CDataUnknown* newOwner);
    // Overwrites the id; the factory's maps are not told. For owners that key their children by
    // position.
    void SetObjectId(int32_t id) { m_id = id; }

    // The id without a virtual call, for containers that key their children by it.
    int32_t ObjectId() const { return m_id; }
    CDataUnknown* GetOwner() const { return m_owner; }
    CDataFactory* GetDataFactory() const { return g_dataFactories[m_factorySlot]; }
    uint32_t GetStateWord() const { return m_state; }
    // From now on the object pins no owners and its next unpin is skipped; the final teardown
    // of a project marks every object so before it detaches them.
    void SetNoOwnerPins() { m_state |= kStateNoOwnerPins; }
    int RefCount() const
    {
        if (g_sharedRefCounts) [[unlikely]] {
            return std::atomic_ref<int>(const_cast<int&>(m_refCount))
                .load(std::memory_order_relaxed);
        }
        return m_refCount;
    }

    // Whether the object has an entry in the live-object map (it pins its owners).
    static bool HasOwnerPins(const CDataUnknown* object);

    // The child of (type, id), loaded on demand, cast to T; false with an empty out pointer
    // when it is missing or no T.
    template <class T>
    bool FindObjectTyped(int32_t typeCode, int32_t id, XPtr<T>& out)
    {
        out.ResetObjectPtr();
        XPtr<CDataUnknown> found;
        if (!FindObject(typeCode, id, &found) || !found) {
            return false;
        }
        if constexpr (std::is_base_of_v<CDataUnknown, T>) {
            // A cast down from the data object is far cheaper than one across from the root.
            out = XPtr<T>(dynamic_cast<T*>(found.Get()));
        } else {
            out = XPtr<T>::Cast(found.Root());
        }
        return !out.IsNull();
    }
    // Creates a child of the type inside one undoable edit; -1 takes the next free id of the
    // type. Answers the new id, or -1 when nothing was created. (CDataUnknownTyped.h)
    template <class T>
    int32_t CreateObjectTyped(int32_t typeCode, XPtr<T>& out, int32_t id);
    // The children of the type; always an iterator, empty when there are none.
    void GetChildList(int32_t typeCode, XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        GetObjects(typeCode, &out);
        if (!out) {
            out = XPtr<XIterator>(new CFakeIterator);
        }
    }

    // How many factories can live at once, with slot 0 for none.
    static constexpr uint32_t kFactorySlots = 1u << 16;
    static constexpr uint16_t kNoFactorySlot = 0;

protected:
    CDataUnknown(CDataUnknown* owner, int32_t id);
    ~CDataUnknown() override;

    // For the factory, whose own data object is its own factory.
    void SetOwnFactory(CDataFactory* factory);
    // For a root object that has no owner to attach to: sets or clears bits of its life state
    // (detached, attach begun, attached, final hook run).
    void SetLifeBits(uint32_t bits, bool on)
    {
        m_state = on ? (m_state | bits) : (m_state & ~bits);
    }

    void PinOwners();
    void UnpinOwners();
    // For an attached object that moves to another owner of the same factory between its
    // owners' DetachChild and AttachChild.
    void ChangeOwner(CDataUnknown* owner) { m_owner = owner; }
    void LoadOnDemand(uint32_t bit);

private:
    int m_refCount = 0;
    int32_t m_id;
    CDataUnknown* m_owner;
    uint32_t m_state = kStateInitial;
    // Last, so that derived classes can put small members in the room after it.
    uint16_t m_factorySlot;
};

}  // namespace ywx

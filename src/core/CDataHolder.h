#pragma once

#include <array>
#include <cstdint>

#include "core/CDataCacher.h"
#include "core/TypeSlots.h"

namespace ywx {

// The layer of a data factory that hands out ids: one counter per id space (some type codes
// share a space), and the registry of creators through which objects are made by type code.
class CDataHolder : public CDataCacher {
public:
    // Makes the objects of one class. Creators are linked into one process-wide list at
    // start-up and never taken out of it.
    class Creator {
    public:
        explicit Creator(int32_t typeCode) : m_typeCode(typeCode) {}
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
        virtual ~Creator() = default;

        // Makes one object under the owner with the id; on success out holds the only
        // reference.
        virtual bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out) = 0;

        int32_t TypeCode() const { return m_typeCode; }
        Creator* Next() const { return m_next; }

    private:
        friend class CDataHolder;
        Creator* m_next = nullptr;
        int32_t m_typeCode;
    };

    // Links a creator in front of the registry.
    static void RegisterCreator(Creator& creator);
    // The creator searched first (the one registered last); null before start-up.
    static Creator* FirstCreator();
    // The first creator found for the type code, searching from the head.
    static Creator* FindCreator(int32_t typeCode);

    // The id space a type code draws its ids from.
    static int32_t IdSpaceOf(int32_t typeCode);

    // Keeps the id space's counter above an id that is now in use; an id at or above the
    // ceiling leaves it alone, so that new ids, which stay below, never meet it.
    void NoteUsedId(int32_t typeCode, int32_t id);
    // The next free id of the type's id space without taking it; -1 when the space has no
    // counter, kNoFreeId when the counter has reached the ceiling.
    int32_t PeekNextId(int32_t typeCode) const;
    void RaiseCounter(int index, int32_t value);
    int32_t GetCounter(int index) const;
    // Lets the first registered creator of the code make the object; out is left as it was
    // when there is none.
    void CreateFromRegistry(CDataUnknown* owner, int32_t typeCode, int32_t id,
                            XPtr<CDataUnknown>& out);

protected:
    CDataHolder();
    ~CDataHolder() override = default;

private:
    // Every object that attaches notes its id, so the counters sit in a table by type slot
    // instead of a tree searched per attach.
    void AddCounter(int32_t typeCode, int32_t first);

    std::array<int32_t, kTypeSlotCount> m_idCounters{};
    std::array<bool, kTypeSlotCount> m_hasCounter{};
    int32_t m_sequenceCounter = 1;
};

}  // namespace ywx

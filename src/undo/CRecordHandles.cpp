/*
 * Maps objects to small numbers and back, with a count of mentions for each. Acquire and
 * AddMention raise the count and Release lowers it, each moving the object's own reference count
 * in step unless the slot is uncounted. Freed numbers are reused, so a handle kept after its last
 * mention may come to name another object.
 */
#include "undo/CRecordHandles.h"

#include "core/CDataUnknown.h"

namespace ywx {

CRecordHandles& CRecordHandles::Instance()
{
    static CRecordHandles handles;
    return handles;
}

uint32_t CRecordHandles::Acquire(CDataUnknown* object)
{
    if (!object) {
        return kNullHandle;
    }
    uint32_t handle = kNullHandle;
    auto found = m_handles.find(object);
    if (found != m_handles.end()) {
        handle = found->second;
    } else {
        if (!m_free.empty()) {
            handle = m_free.back();
            m_free.pop_back();
        } else {
            m_slots.emplace_back();
            // The size is read after the append, so the first object gets handle 1 in slot 0 and 0
            // stays free to mean null.
            handle = static_cast<uint32_t>(m_slots.size());
        }
        // Whether the object is counted is settled once, at the first mention, so that the later
        // AddRef and Release calls balance.
        m_slots[handle - 1] = SSlot{object, 0, object->GetTypeCode() != kTypeProject};
        m_handles.emplace(object, handle);
    }
    SSlot& slot = m_slots[handle - 1];
    ++slot.mentions;
    if (slot.counted) {
        object->AddRef();
    }
    return handle;
}

bool CRecordHandles::AddMention(uint32_t handle)
{
    if (!IsLive(handle)) {
        return false;
    }
    SSlot& slot = m_slots[handle - 1];
    ++slot.mentions;
    if (slot.counted) {
        slot.object->AddRef();
    }
    return true;
}

void CRecordHandles::Release(uint32_t handle)
{
    if (!IsLive(handle)) {
        return;
    }
    SSlot& slot = m_slots[handle - 1];
    // Both values are copied out because clearing the slot wipes them before the final release
    // needs them.
    CDataUnknown* object = slot.object;
    const bool counted = slot.counted;
    if (--slot.mentions == 0) {
        // The handle goes before the reference: a release that destroys the object may
        // re-enter and must not find it.
        m_handles.erase(object);
        slot = SSlot{};
        m_free.push_back(handle);
    }
    if (counted) {
        object->Release();
    }
}

// A freed slot stays in the vector with 0 mentions, so the range check alone cannot tell a live
// handle.
const CRecordHandles::SSlot* CRecordHandles::Slot(uint32_t handle) const
{
    if (handle == kNullHandle || handle > m_slots.size()) {
        return nullptr;
    }
    const SSlot& slot = m_slots[handle - 1];
    return slot.mentions > 0 ? &slot : nullptr;
}

CDataUnknown* CRecordHandles::Resolve(uint32_t handle) const
{
    const SSlot* slot = Slot(handle);
    return slot ? slot->object : nullptr;
}

bool CRecordHandles::IsLive(uint32_t handle) const
{
    return Slot(handle) != nullptr;
}

// Null is never entered in the map, so looking it up also gives kNullHandle.
uint32_t CRecordHandles::Find(CDataUnknown* object) const
{
    auto found = m_handles.find(object);
    return found == m_handles.end() ? kNullHandle : found->second;
}

uint32_t CRecordHandles::GetMentions(uint32_t handle) const
{
    const SSlot* slot = Slot(handle);
    return slot ? slot->mentions : 0;
}

}  // namespace ywx

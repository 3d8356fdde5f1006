#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ywx {

class CDataUnknown;

// The handles by which change records held in memory name data objects, so that no object
// address is ever written into a record. Each mention of an object in a record holds one
// reference to it (the project, type -48, is never counted); the handle lives while any
// mention does. Used from the model's thread only.
class CRecordHandles {
public:
    static constexpr uint32_t kNullHandle = 0;

    static CRecordHandles& Instance();

    // One more mention of the object; its handle, kNullHandle for null.
    uint32_t Acquire(CDataUnknown* object);
    // One more mention of a live handle; false for a handle that names nothing.
    bool AddMention(uint32_t handle);
    // One mention less; the object's reference goes with it.
    void Release(uint32_t handle);
    // The object of a live handle; null for kNullHandle and for handles that name nothing.
    CDataUnknown* Resolve(uint32_t handle) const;
    bool IsLive(uint32_t handle) const;
    // The live handle of the object without adding a mention; kNullHandle when it has none.
    uint32_t Find(CDataUnknown* object) const;
    uint32_t GetMentions(uint32_t handle) const;

private:
    struct SSlot {
        CDataUnknown* object = nullptr;
        uint32_t mentions = 0;
        bool counted = false;  // whether the mentions hold references
    };

    const SSlot* Slot(uint32_t handle) const;

    std::vector<SSlot> m_slots;  // handle h lives in slot h - 1
    std::vector<uint32_t> m_free;
    std::unordered_map<CDataUnknown*, uint32_t> m_handles;
};

}  // namespace ywx

#pragma once

#include <cstddef>
#include <cstdint>

namespace ywx {

// Small tables indexed by type code: the codes of the stored classes (0 down to -63) and of the
// program's own classes (4000 up to 4015) each take a slot, every other code none. For lookups
// that run per object (id counters, the value cache's types), where a search of a tree would
// cost more than the work it guards.
constexpr size_t kTypeSlotCount = 80;
constexpr size_t kNoTypeSlot = kTypeSlotCount;

constexpr size_t TypeSlotOf(int32_t typeCode)
{
    constexpr int32_t kLowestStored = -63;
    constexpr int32_t kFirstOwn = 4000;
    constexpr int32_t kOwnSlots = static_cast<int32_t>(kTypeSlotCount) + kLowestStored - 1;
    if (typeCode <= 0 && typeCode >= kLowestStored) {
        return static_cast<size_t>(-typeCode);
    }
    if (typeCode >= kFirstOwn && typeCode < kFirstOwn + kOwnSlots) {
        return static_cast<size_t>(typeCode - kFirstOwn + 1 - kLowestStored);
    }
    return kNoTypeSlot;
}

static_assert(TypeSlotOf(0) == 0 && TypeSlotOf(-63) == 63 && TypeSlotOf(4000) == 64 &&
              TypeSlotOf(4015) == kTypeSlotCount - 1);
static_assert(TypeSlotOf(-64) == kNoTypeSlot && TypeSlotOf(4016) == kNoTypeSlot &&
              TypeSlotOf(1) == kNoTypeSlot && TypeSlotOf(3999) == kNoTypeSlot);

}  // namespace ywx

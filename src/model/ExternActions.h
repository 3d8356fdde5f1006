#pragma once

#include <cstdint>
#include <memory>

#include "core/XDataUnknown.h"
#include "undo/XDoingGroups.h"

namespace ywx {

class CDataUnknown;
class XChPosition;

namespace Utils {

// Brackets an attach: the changes it makes form one group of the project's current doing,
// tagged with the change code given (add box for a position). The group closes when the action
// is destroyed.
class CSepAutoDel final : public IExternAction {
public:
    // Tag of the group a position's attach runs in: add box.
    static constexpr int32_t kTagAddBox = 0x102;

    CSepAutoDel(XObj* project, int32_t tag) : m_group(project, tag) {}

private:
    CDoingGroupScope m_group;
};

}  // namespace Utils

// Casts the object to its storage interface and, when that works, sets or clears state bits.
void SetObjectStateBits(XObj* object, uint32_t mask, bool on);
// Bits 7 (0x80) and 20 (0x100000) of the position's state word.
bool IsStateBit7Set(XChPosition* position);
bool IsStateBit20Set(XChPosition* position);
// Whether the object's attach has begun and not yet ended.
bool IsAttaching(const CDataUnknown* object);

}  // namespace ywx

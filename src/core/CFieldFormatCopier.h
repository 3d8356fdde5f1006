#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class XChPosition;

// Copies the field values of one position onto another, for every field definition whose
// flags hold the selector's bits and 0x100, and optionally onto the whole branch below the
// target. Every value goes through a command to the target's project, so the copy is recorded
// like any edit.
class CFieldFormatCopier {
public:
    // The flag every copied field definition carries besides the selector's bits.
    static constexpr uint32_t kCopiedFieldFlag = 0x100;

    // The positions may be given as any interface of the position objects.
    CFieldFormatCopier(XObj* source, int32_t level, XObj* target, uint32_t selector);

    // Nothing happens without both positions.
    void Run(bool branch);
    // The value of one field, from the source onto the target.
    static void CopyField(XChPosition* target, XChPosition* source, int32_t fieldId);
    // The same onto the target and every position below it (and below the position it stands
    // for), depth first.
    static void CopyFieldToBranch(XChPosition* target, XChPosition* source, int32_t fieldId);

private:
    XPtr<XChPosition> m_target;
    uint32_t m_selector;
    XPtr<XChPosition> m_source;
    // Given by the staging area; the copy does not read it.
    [[maybe_unused]] int32_t m_level;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XVariant.h"

namespace ywx {

// The recorded type change of one object within an edit: the value it had before its first
// type change, and the flag of its latest one.
class CTypeChange {
public:
    CTypeChange() = default;
    CTypeChange(const XVariant& oldValue, uint8_t flag) : m_oldValue(oldValue), m_flag(flag) {}

    uint8_t GetFlag() const { return m_flag; }
    // Copies the old value; true when it is not empty.
    bool GetOldValue(XVariant* out) const
    {
        if (out) {
            *out = m_oldValue;
        }
        return m_oldValue.Kind() != kVarEmpty;
    }

    void SetFlag(uint8_t flag) { m_flag = flag; }
    void Clear() { m_oldValue.Clear(); }

private:
    XVariant m_oldValue;
    uint8_t m_flag = 0;
};

}  // namespace ywx

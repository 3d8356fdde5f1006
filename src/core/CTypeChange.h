#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "expressions/ITypeChange.h"

namespace ywx {

// The recorded type change of one object within an edit: the value it had before its first
// type change, and the flag of its latest one (set when the object was removed). Expressions
// read it through ITypeChange when the project reports its changes.
class CTypeChange final : public CObj, public expression::ITypeChange {
public:
    CTypeChange() = default;
    CTypeChange(const XVariant& oldValue, uint8_t flag) : m_oldValue(oldValue), m_flag(flag) {}
    CTypeChange(const CTypeChange& other)
        : XObj(), CObj(), expression::ITypeChange(), m_oldValue(other.m_oldValue),
          m_flag(other.m_flag)
    {
    }
    CTypeChange& operator=(const CTypeChange& other)
    {
        m_oldValue = other.m_oldValue;
        m_flag = other.m_flag;
        return *this;
    }
    ~CTypeChange() override = default;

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

    bool IsRemoved() override { return m_flag != 0; }
    bool GetValue(XVariant& out) override { return GetOldValue(&out); }

private:
    XVariant m_oldValue;
    uint8_t m_flag = 0;
};

}  // namespace ywx

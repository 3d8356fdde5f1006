#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ywx {

// A block of bytes with its size, shared through std::shared_ptr by the readers of recorded
// values.
class CUndoBuf {
public:
    CUndoBuf() = default;
    CUndoBuf(const void* bytes, size_t size)
        : m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size)
    {
    }

    size_t GetSize() const { return m_bytes.size(); }
    const uint8_t* GetBytes() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace ywx

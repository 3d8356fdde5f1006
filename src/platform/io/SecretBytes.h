#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvplatform {

// Overwrites memory so that a secret does not outlive its use; the compiler may not drop it.
void WipeMemory(void* data, size_t size);

// Bytes of a secret (a password, a derived key) that are wiped when they go away.
class CSecretBytes {
public:
    CSecretBytes() = default;
    explicit CSecretBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    CSecretBytes(const CSecretBytes&) = delete;
    CSecretBytes& operator=(const CSecretBytes&) = delete;
    CSecretBytes(CSecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    CSecretBytes& operator=(CSecretBytes&& other) noexcept
    {
        if (this != &other) {
            Clear();
            m_bytes = std::move(other.m_bytes);
        }
        return *this;
    }
    ~CSecretBytes() { Clear(); }

    void Clear()
    {
        WipeMemory(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
    }
    const uint8_t* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace qvplatform

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ywx {

// One rotor of the stream cipher: a ring of key bytes handed out in turn.
class CRotor {
public:
    CRotor() = default;
    ~CRotor();
    CRotor(const CRotor&) = delete;
    CRotor& operator=(const CRotor&) = delete;

    // Takes the bytes once; a rotor that already has a key keeps it and answers false.
    bool SetKey(const uint8_t* bytes, int count);
    uint8_t Next();
    uint8_t Peek() const { return m_bytes.empty() ? 0 : m_bytes[static_cast<size_t>(m_position)]; }
    void Seek(int position);
    void Reset() { m_position = 0; }

    int Length() const { return static_cast<int>(m_bytes.size()); }
    int Position() const { return m_position; }

private:
    std::vector<uint8_t> m_bytes;
    int m_position = 0;
};

}  // namespace ywx

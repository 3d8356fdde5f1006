#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ywx {

class XProject;

// The bytes of a byte-array option of a project, read back as binary values.
class CByteBuffer {
public:
    // A fresh buffer's block.
    static constexpr size_t kInitialCapacity = 1024;

    CByteBuffer() { Reset(); }

    // An empty block of the initial size, no cursor.
    void Reset();
    // Replaces the bytes by the option's; false, with the buffer empty, when the option holds
    // no byte array or no bytes.
    bool LoadOption(XProject* project, int32_t optionId, int32_t scope);
    // Puts the cursor at the start of the bytes.
    void Rewind() { m_cursor = 0; }
    // Copies n bytes at the cursor and moves past them; false, with nothing read, before Rewind
    // or when fewer than n remain.
    bool Read(void* destination, size_t n);
    // A little-endian 32-bit value.
    bool ReadInt32(int32_t& value);

    size_t GetLength() const { return m_length; }
    size_t GetCapacity() const { return m_data.size(); }

private:
    static constexpr size_t kNoCursor = SIZE_MAX;

    std::vector<uint8_t> m_data;
    size_t m_length = 0;
    size_t m_cursor = kNoCursor;
};

// Reads a stored list of 32-bit numbers; a trailing group of fewer than four bytes is left.
std::vector<int32_t> ReadInt32Option(XProject* project, int32_t optionId, int32_t scope);

}  // namespace ywx

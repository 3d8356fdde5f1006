#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/io/ByteStream.h"

namespace qvplatform {

// A growable stream held in memory.
class CMemoryByteStream final : public ByteStream {
public:
    CMemoryByteStream() = default;
    explicit CMemoryByteStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    CMemoryByteStream(const void* data, size_t size);

    bool Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition = nullptr) override;
    int64_t Read(void* buffer, int64_t size) override;
    int64_t Write(const void* data, int64_t size) override;
    bool SetSize(int64_t size) override;

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // Hands the content over and leaves the stream empty at position 0.
    std::vector<uint8_t> Take();

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

}  // namespace qvplatform

#pragma once

#include <cstdint>
#include <vector>

namespace ywx {

// The preview picture of a chart file: its kind, size in pixels and bytes.
class CThumbnail {
public:
    // Takes the bytes over; the byte count is at most their size.
    void Set(int kind, int width, int height, int byteCount, std::vector<uint8_t> bytes);
    void Clear() { Set(0, 0, 0, 0, {}); }
    // Copies byteCount bytes; with no bytes the record ends up all zeros.
    void Assign(int kind, int width, int height, int byteCount, const void* bytes);
    void CopyFrom(const CThumbnail& other);

    int Kind() const { return m_kind; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int ByteCount() const { return m_byteCount; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    bool HasMemory() const { return !m_bytes.empty(); }

private:
    int m_kind = 0;
    int m_width = 0;
    int m_height = 0;
    int m_byteCount = 0;
    std::vector<uint8_t> m_bytes;
};

}  // namespace ywx

/*
 * Keeps a picture record whose byte count equals its buffer length; Assign and CopyFrom both end
 * in Set, which enforces this.
 */
#include "storage/Thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ywx {

void CThumbnail::Set(int kind, int width, int height, int byteCount, std::vector<uint8_t> bytes)
{
    m_bytes = std::move(bytes);
    m_kind = kind;
    m_width = width;
    m_height = height;
    // For 10 bytes handed over, a count of 25 becomes 10 and -3 becomes 0.
    m_byteCount =
        std::clamp(byteCount, 0, static_cast<int>(std::min<size_t>(m_bytes.size(), INT32_MAX)));
    m_bytes.resize(static_cast<size_t>(m_byteCount));
}

void CThumbnail::Assign(int kind, int width, int height, int byteCount, const void* bytes)
{
    std::vector<uint8_t> copy;
    if (byteCount > 0 && bytes) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        copy.assign(p, p + byteCount);
    }
    // A null pointer or a count below 1 discards kind and dimensions too.
    if (copy.empty()) {
        Set(0, 0, 0, 0, {});
        return;
    }
    Set(kind, width, height, byteCount, std::move(copy));
}

void CThumbnail::CopyFrom(const CThumbnail& other)
{
    if (&other == this) {
        return;
    }
    Assign(other.m_kind, other.m_width, other.m_height, other.m_byteCount, other.m_bytes.data());
}

}  // namespace ywx

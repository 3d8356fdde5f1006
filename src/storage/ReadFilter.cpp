#include "storage/ReadFilter.h"

#include <algorithm>
#include <cstring>

namespace ywx {

CReadFilter::CReadFilter(XReadBytes* source, int headerSize) : m_source(source)
{
    const int size = std::clamp(headerSize, kMinHeaderSize, kMaxHeaderSize);
    m_buffer.resize(static_cast<size_t>(size));
    m_count = ReadSource(m_buffer.data(), size);
    m_exhausted = m_count < size;
}

int CReadFilter::ReadSource(void* buffer, int size)
{
    if (!m_source) {
        return 0;
    }
    const int n = m_source->Read(size, buffer);
    return std::clamp(n, 0, size);
}

int CReadFilter::Peek(const uint8_t** bytes)
{
    if (bytes) {
        *bytes = m_buffer.data() + m_offset;
    }
    return m_count;
}

int CReadFilter::Read(void* buffer, int size)
{
    if (!buffer || size <= 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    // The buffered bytes are handed out from an offset: moving the rest of a large header to
    // the front on every small read would cost its whole size each time.
    int copied = std::min(size, m_count);
    std::memcpy(out, m_buffer.data() + m_offset, static_cast<size_t>(copied));
    m_offset += copied;
    m_count -= copied;
    if (m_count == 0) {
        m_offset = 0;
    }

    const int rest = size - copied;
    if (rest >= kRefillSize && !m_exhausted) {
        const int direct = rest - rest % kRefillSize;
        const int got = ReadSource(out + copied, direct);
        m_exhausted = got < direct;
        copied += got;
    }
    while (copied < size && !m_exhausted) {
        // Only reached with the buffer empty.
        const int got = ReadSource(m_buffer.data(), kRefillSize);
        m_exhausted = got < kRefillSize;
        const int take = std::min(size - copied, got);
        std::memcpy(out + copied, m_buffer.data(), static_cast<size_t>(take));
        m_offset = take;
        m_count = got - take;
        if (m_count == 0) {
            m_offset = 0;
        }
        copied += take;
    }
    return copied;
}

}  // namespace ywx

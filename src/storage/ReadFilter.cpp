/*
 * Puts a small buffer in front of a byte source so that leading bytes can be looked at before they
 * are consumed. The constructor fills the buffer once. Peek, Read, CopyAhead and Skip all work
 * from that window first and turn to the source for what lies beyond it. A short read from the
 * source sets m_exhausted, after which the source is not read again.
 */
#include "storage/ReadFilter.h"

#include <algorithm>
#include <cstring>

namespace ywx {

CReadFilter::CReadFilter(XReadBytes* source, int headerSize) : m_source(source)
{
    // A request of 100 bytes becomes 1024, so the buffer can also serve as the refill area of
    // Read.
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
    // A negative count from the source is taken as 0 bytes, which then marks the source as
    // exhausted.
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
    // Whole 1024-byte blocks bypass the buffer. With 1024 bytes buffered, a read of 3000 copies
    // 1024, reads 1024 straight into out, and takes the last 952 from a refill that leaves 72
    // buffered.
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

int64_t CReadFilter::BytesLeft()
{
    if (!m_source) {
        return -1;
    }
    if (m_exhausted) {
        return m_count;
    }
    const int64_t rest = m_source->BytesLeft();
    return rest < 0 ? -1 : m_count + rest;
}

int64_t CReadFilter::CopyAhead(int64_t offset, void* buffer, int64_t size)
{
    if (!m_source || offset < 0 || size < 0 || (size > 0 && !buffer)) {
        return -1;
    }
    // The buffered bytes come first, then the source's from its place on.
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t copied = 0;
    if (offset < m_count) {
        copied = std::min<int64_t>(size, m_count - offset);
        std::memcpy(out, m_buffer.data() + m_offset + offset, static_cast<size_t>(copied));
    }
    if (copied == size || m_exhausted) {
        return copied;
    }
    // The source already stands m_count bytes ahead of the reader, so the offset shrinks by that.
    // With 100 buffered, offset 80 and size 50, 20 bytes come from the buffer and 30 from source
    // offset 0.
    const int64_t got = m_source->CopyAhead(offset + copied - m_count, out + copied, size - copied);
    return got < 0 ? (copied > 0 ? copied : -1) : copied + got;
}

bool CReadFilter::Skip(int64_t count)
{
    if (!m_source || count < 0) {
        return false;
    }
    // The source moves first: when it cannot, nothing is consumed.
    const int64_t buffered = std::min<int64_t>(count, m_count);
    const int64_t rest = count - buffered;
    if (rest > 0 && (m_exhausted || !m_source->Skip(rest))) {
        return false;
    }
    m_offset += static_cast<int>(buffered);
    m_count -= static_cast<int>(buffered);
    if (m_count == 0) {
        m_offset = 0;
    }
    return true;
}

}  // namespace ywx

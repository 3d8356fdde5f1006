/*
 * Keeps a byte stream in a vector with one position that seeks, reads and writes share. Reads stop
 * at the end of the content, while writes overwrite from the position and grow the vector when
 * they run past it. Take moves the content out and resets the position.
 */
#include "platform/io/MemoryByteStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qvplatform {

CMemoryByteStream::CMemoryByteStream(const void* data, size_t size)
{
    if (data && size) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.assign(p, p + size);
    }
}

bool CMemoryByteStream::Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition)
{
    int64_t target = 0;
    if (!SeekTarget(offset, origin, static_cast<int64_t>(m_position),
                    static_cast<int64_t>(m_bytes.size()), target)) {
        return false;
    }
    m_position = static_cast<size_t>(target);
    if (newPosition) {
        *newPosition = target;
    }
    return true;
}

int64_t CMemoryByteStream::Read(void* buffer, int64_t size)
{
    if (size < 0 || (size > 0 && !buffer)) {
        return -1;
    }
    // The position can lie past the end once SetSize has shrunk the content; testing it here keeps
    // the subtraction below from wrapping.
    if (m_position >= m_bytes.size()) {
        return 0;
    }
    const size_t n = std::min(static_cast<size_t>(size), m_bytes.size() - m_position);
    if (n) {
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    }
    m_position += n;
    return static_cast<int64_t>(n);
}

int64_t CMemoryByteStream::Write(const void* data, int64_t size)
{
    if (size < 0 || (size > 0 && !data)) {
        return -1;
    }
    if (size == 0) {
        return 0;
    }
    const size_t n = static_cast<size_t>(size);
    if (n > m_bytes.max_size() - m_position) {
        return -1;
    }
    try {
        // With 10 bytes and position 8, writing 5 gives 13 bytes. If the position lies beyond the
        // end, resize fills the gap with zeros.
        if (m_position + n > m_bytes.size()) {
            m_bytes.resize(m_position + n);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(m_bytes.data() + m_position, data, n);
    m_position += n;
    return size;
}

bool CMemoryByteStream::SetSize(int64_t size)
{
    if (size < 0 || static_cast<uint64_t>(size) > m_bytes.max_size()) {
        return false;
    }
    try {
        // The position stays where it was, even if the content now ends before it.
        m_bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::vector<uint8_t> CMemoryByteStream::Take()
{
    m_position = 0;
    return std::exchange(m_bytes, {});
}

}  // namespace qvplatform

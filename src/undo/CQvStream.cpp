/*
 * Keeps recorded bytes in a queue: Write appends at the end and Read removes from the front. Both
 * report failure by status code, including when memory runs out. The stream's lifetime in use is
 * tracked by a separate counter object, whose destruction hands the stream back and empties it for
 * the next user.
 */
#include "undo/CQvStream.h"

#include <cstring>
#include <new>

namespace nmStream {

CQvStream::CQvStream(IManager* manager)
    : m_buffer(new (std::nothrow) uint8_t[1]), m_manager(manager)
{
    // Starts at 1 because doubling 0 would never grow. Without a buffer, Write and Read fail at
    // once.
    m_capacity = m_buffer ? 1 : 0;
}

CQvStream::~CQvStream()
{
    m_buffer.reset();
    m_capacity = 0;
    m_size = 0;
}

CQvStream::CAddRefer::~CAddRefer()
{
    if (m_stream->m_manager) {
        m_stream->m_manager->ReturnStream(m_stream);
    }
    // The stream must still exist after ReturnStream, which only marks its entry free. Clearing
    // the counter lets the next AddRef make a new one.
    m_stream->m_size = 0;
    m_stream->m_counter = nullptr;
}

int CQvStream::AddRef()
{
    if (!m_counter) {
        m_counter = new CAddRefer(this);
    }
    return m_counter->AddRef();
}

int CQvStream::Release()
{
    return m_counter ? m_counter->Release() : 0;
}

int32_t CQvStream::Write(const void* data, size_t length, size_t* written)
{
    if (!m_buffer) {
        return kStreamFailed;
    }
    if (length == 0) {
        if (written) {
            *written = 0;
        }
        return kStreamOk;
    }
    // Subtracting from the limit avoids the wraparound that m_size + length could suffer.
    if (!data || length > kMaxSize - m_size) {
        return kStreamFailed;
    }
    const size_t needed = m_size + length;
    size_t capacity = m_capacity;
    // With capacity 4, 3 bytes held and 6 to add, needed is 9 and capacity goes 4, 8, 16.
    while (capacity < needed) {
        capacity *= 2;  // needed is at most kMaxSize, so this cannot overflow
    }
    if (capacity != m_capacity) {
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
        if (!grown) {
            // The old buffer and size are untouched here, so a failed growth loses nothing already
            // written.
            return kStreamFailed;
        }
        std::memcpy(grown.get(), m_buffer.get(), m_size);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_buffer.get() + m_size, data, length);
    m_size = needed;
    if (written) {
        *written = length;
    }
    return kStreamOk;
}

int32_t CQvStream::Read(void* destination, size_t length, size_t* read)
{
    if (!m_buffer) {
        return kStreamFailed;
    }
    // A request for more than is held gives a short read that still succeeds; the count in read
    // tells how much came.
    const size_t n = length < m_size ? length : m_size;
    if (n > 0) {
        if (!destination) {
            return kStreamFailed;
        }
        std::memcpy(destination, m_buffer.get(), n);
    }
    if (read) {
        *read = n;
    }
    const size_t rest = m_size - n;
    if (rest > 0) {
        // The ranges can overlap, so memcpy would not do: after reading 4 of 10 bytes, the other 6
        // move to offset 0.
        std::memmove(m_buffer.get(), m_buffer.get() + n, rest);
    }
    m_size = rest;
    return kStreamOk;
}

}  // namespace nmStream

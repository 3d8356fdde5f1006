/*
 * Collects writes in m_buffer and hands them to CStreamSaveBytes once the next one no longer fits
 * or Close is called, so bytes reach the stream in the order written.
 */
#include "storage/zdx/CBufferSaveBytes.h"

#include <cstring>

namespace ywx {

CBufferSaveBytes::CBufferSaveBytes(qvplatform::ByteStream* stream)
    : CStreamSaveBytes(stream), m_buffer(new uint8_t[kCapacity])
{
}

CBufferSaveBytes::~CBufferSaveBytes()
{
    m_fill = 0;
}

void CBufferSaveBytes::Flush()
{
    if (m_fill > 0) {
        CStreamSaveBytes::Write(static_cast<int>(m_fill), m_buffer.get());
        m_fill = 0;
    }
}

bool CBufferSaveBytes::Write(int size, const void* data)
{
    // A negative size or missing data goes to the base class before the cast to size_t could turn
    // -1 into a huge count.
    if (size < 0 || (size > 0 && !data)) {
        return CStreamSaveBytes::Write(size, data);
    }
    const auto count = static_cast<size_t>(size);
    if (m_fill + count > static_cast<size_t>(kCapacity)) {
        Flush();
        if (size >= kCapacity) {
            return CStreamSaveBytes::Write(size, data);
        }
    }
    NoteWriteBegun();
    if (count > 0) {
        std::memcpy(m_buffer.get() + m_fill, data, count);
        m_fill += count;
    }
    return Status() == kBytesNoError && HasStream();
}

bool CBufferSaveBytes::Close(int status)
{
    Flush();
    return CStreamSaveBytes::Close(status);
}

}  // namespace ywx

/*
 * Adapts a byte stream to the reader interface and remembers the first real failure, which blocks
 * later reads and rewinds. End of data is a milder state that Close and Rewind clear.
 */
#include "storage/qvx/StreamReadBytes.h"

#include "storage/FileBytesError.h"

namespace QVX {

int CStreamReadBytes::Read(int size, void* buffer)
{
    if (!m_stream || size <= 0 || !buffer ||
        (m_error != ywx::kBytesNoError && m_error != ywx::kBytesEndOfFile)) {
        return 0;
    }
    const int64_t n = m_stream->Read(buffer, size);
    if (n < 0) {
        m_error = ywx::kBytesReadFailed;
        return 0;
    }
    // A short read still returns its bytes: 30 of 100 gives 30 and marks the end.
    if (n < size) {
        m_error = ywx::kBytesEndOfFile;
    }
    return static_cast<int>(n);
}

bool CStreamReadBytes::Close(int status)
{
    if (m_error == ywx::kBytesEndOfFile) {
        m_error = ywx::kBytesNoError;
    }
    // An earlier read failure outranks the caller's status.
    if (m_error == ywx::kBytesNoError) {
        m_error = status;
    }
    m_stream = nullptr;
    return m_error == ywx::kBytesNoError;
}

bool CStreamReadBytes::Rewind()
{
    if (!m_stream) {
        return false;
    }
    if (m_error == ywx::kBytesEndOfFile) {
        m_error = ywx::kBytesNoError;
    }
    return m_error == ywx::kBytesNoError && m_stream->Seek(0, qvplatform::SeekOrigin::Begin);
}

}  // namespace QVX

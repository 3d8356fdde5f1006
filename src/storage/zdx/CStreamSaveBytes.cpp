#include "storage/zdx/CStreamSaveBytes.h"

#include "platform/io/ByteStream.h"

namespace ywx {

CStreamSaveBytes::~CStreamSaveBytes()
{
    CStreamSaveBytes::Close(kBytesNoError);
}

bool CStreamSaveBytes::Write(int size, const void* data)
{
    NoteWriteBegun();
    if (m_status != kBytesNoError || !m_stream) {
        return false;
    }
    if (size == 0) {
        return true;
    }
    if (size < 0 || !data || m_stream->Write(data, size) != size) {
        // Whatever the stream reported, a short or failed write is a short write.
        m_status = kBytesShortWrite;
        return false;
    }
    return true;
}

bool CStreamSaveBytes::Close(int status)
{
    if (m_status == kBytesNoError) {
        m_status = status;
    }
    m_stream = nullptr;
    return m_status == kBytesNoError;
}

}  // namespace ywx

#pragma once

#include "storage/FileBytesError.h"
#include "storage/XSaveBytes.h"

namespace qvplatform {
class ByteStream;
}

namespace ywx {

// A byte sink over a stream held in memory, which it does not own. It stops at its first
// failure: every later write answers false without writing, and the close answers false.
class CStreamSaveBytes : public XSaveBytes {
public:
    explicit CStreamSaveBytes(qvplatform::ByteStream* stream) : m_stream(stream) {}
    ~CStreamSaveBytes() override;
    CStreamSaveBytes(const CStreamSaveBytes&) = delete;
    CStreamSaveBytes& operator=(const CStreamSaveBytes&) = delete;

    bool Write(int size, const void* data) override;
    // Keeps the code when no failure is stored and lets go of the stream; false when a failure
    // is stored or nothing was ever written.
    bool Close(int status) override;

    int Status() const { return m_status; }

protected:
    bool HasStream() const { return m_stream != nullptr; }
    // The first write turns the untouched status into success.
    void NoteWriteBegun()
    {
        if (m_status == kBytesNotOpened) {
            m_status = kBytesNoError;
        }
    }

private:
    qvplatform::ByteStream* m_stream;
    int m_status = kBytesNotOpened;
};

}  // namespace ywx

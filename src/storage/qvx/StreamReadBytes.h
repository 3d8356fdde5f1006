#pragma once

#include "platform/io/ByteStream.h"
#include "storage/XReadBytes.h"

namespace QVX {

// The joined embedded object stream as a byte source for the project's load.
class CStreamReadBytes final : public ywx::XReadBytes {
public:
    explicit CStreamReadBytes(qvplatform::ByteStream* stream) : m_stream(stream) {}

    int Read(int size, void* buffer) override;
    bool Close(int status) override;
    bool Rewind() override;

    int Error() const { return m_error; }

private:
    qvplatform::ByteStream* m_stream;
    int m_error = 0;
};

}  // namespace QVX

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/zdx/CStreamSaveBytes.h"

namespace ywx {

// A stream sink that gathers the many small writes of an object stream into writes of up to
// 32 KB. A write that does not fit into the rest of the buffer and is as large as the buffer
// goes straight to the stream, after the bytes held. Bytes still held when the sink goes are
// dropped: owners close it first.
class CBufferSaveBytes final : public CStreamSaveBytes {
public:
    static constexpr int kCapacity = 0x8000;

    explicit CBufferSaveBytes(qvplatform::ByteStream* stream);
    ~CBufferSaveBytes() override;

    bool Write(int size, const void* data) override;
    bool Close(int status) override;

    int HeldBytes() const { return static_cast<int>(m_fill); }

private:
    void Flush();

    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_fill = 0;
};

}  // namespace ywx

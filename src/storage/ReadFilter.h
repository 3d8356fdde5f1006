#pragma once

#include <vector>

#include "core/XObj.h"
#include "storage/XReadBytes.h"
#include "storage/XReadFilter.h"

namespace ywx {

// Buffers the first bytes of a source so that every reader factory sees the same leading bytes,
// then hands the rest out in 1024-byte steps. The source is not owned and must outlive the filter.
class CReadFilter final : public XReadFilter, public CObj {
public:
    static constexpr int kMinHeaderSize = 1024;
    static constexpr int kRefillSize = 1024;
    // Recognisers never need more than this; a larger request is cut to it.
    static constexpr int kMaxHeaderSize = 1 << 20;

    CReadFilter(XReadBytes* source, int headerSize);

    int Peek(const uint8_t** bytes) override;
    int Read(void* buffer, int size) override;
    int64_t BytesLeft() override;
    int64_t CopyAhead(int64_t offset, void* buffer, int64_t size) override;
    bool Skip(int64_t count) override;

    bool IsExhausted() const { return m_exhausted; }
    // The byte source behind the filter.
    XReadBytes* Source() const { return m_source; }

private:
    int ReadSource(void* buffer, int size);

    XReadBytes* m_source;
    std::vector<uint8_t> m_buffer;
    // The buffered bytes not handed out yet: m_count of them from m_offset on.
    int m_offset = 0;
    int m_count = 0;
    bool m_exhausted = false;
};

}  // namespace ywx

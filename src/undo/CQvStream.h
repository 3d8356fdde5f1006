#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "undo/IQvStream.h"

namespace nmStream {

// The pooled change stream. Its buffer grows by doubling and keeps its size when the stream
// goes back to the pool, so a warm pool records without allocating.
class CQvStream final : public IQvStream {
public:
    // The most a stream holds: recorded steps keep their length in a signed 32-bit word.
    static constexpr size_t kMaxSize = 0x7FFFFFFF;

    explicit CQvStream(IManager* manager);
    ~CQvStream() override;
    CQvStream(const CQvStream&) = delete;
    CQvStream& operator=(const CQvStream&) = delete;

    // The first AddRef makes the counter; the count lives there, not in the stream.
    int AddRef() override;
    // 0 when nothing was counted. The last release hands the stream back to its manager.
    int Release() override;

    int32_t Write(const void* data, size_t length, size_t* written) override;
    int32_t Read(void* destination, size_t length, size_t* read) override;
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_size); }

    size_t GetCapacity() const { return m_capacity; }

private:
    // Counts the users of one stream; when the last goes, it returns the stream to its pool,
    // empty but with its buffer.
    class CAddRefer final : public ywx::CObj {
    public:
        explicit CAddRefer(CQvStream* stream) : m_stream(stream) {}
        ~CAddRefer() override;

    private:
        CQvStream* m_stream;
    };

    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_size = 0;
    IManager* m_manager;
    CAddRefer* m_counter = nullptr;
};

}  // namespace nmStream

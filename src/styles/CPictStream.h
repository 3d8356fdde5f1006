#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/io/ByteStream.h"
#include "undo/XAction.h"

namespace ywx {

// The bytes of a picture stream, delivered only when a writer asks for them.
class CPictStream final : public XAction::XOnDmnd {
public:
    // Receives the number, the bytes and their count.
    using Receiver = std::function<void(int32_t number, const uint8_t* bytes, int64_t size)>;
    // A picture is at most this large.
    static constexpr int64_t kMaxSize = (int64_t{1} << 32) - 1;

    CPictStream(int32_t number, qvplatform::ByteStream* stream) : m_number(number), m_stream(stream)
    {
    }

    // Writes the bytes as the property of the number; a writer that can fail learns when
    // they cannot be read.
    void WriteTo(XAction& action) override;
    // Reads the stream from its position to its end and hands the bytes over; false, with
    // nothing handed over, when the stream is empty, too large or fails.
    bool Deliver(const Receiver& receiver);

private:
    int32_t m_number;
    qvplatform::ByteStream* m_stream;
};

}  // namespace ywx

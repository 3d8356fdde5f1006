/*
 * Reads the rest of a stream into memory and hands it over as one numbered block. WriteTo passes
 * that block to an action as a property, or reports missing data if the action can take failures.
 */
#include "styles/CPictStream.h"

#include <vector>

#include "storage/FileResult.h"
#include "storage/XWriteFailure.h"

namespace ywx {

void CPictStream::WriteTo(XAction& action)
{
    const bool delivered = Deliver([&](int32_t number, const uint8_t* bytes, int64_t size) {
        action.OnProperty(number, bytes, static_cast<int32_t>(size));
    });
    if (!delivered) {
        if (auto* failure = dynamic_cast<XWriteFailure*>(&action)) {
            failure->OnWriteFailed(kFileNoData);
        }
    }
}

bool CPictStream::Deliver(const Receiver& receiver)
{
    using qvplatform::SeekOrigin;
    if (!m_stream) {
        return false;
    }
    int64_t position = 0;
    int64_t end = 0;
    // Measures what is left and returns to the starting point: position 100 and end 350 give 250
    // bytes.
    if (!m_stream->Seek(0, SeekOrigin::Current, &position) ||
        !m_stream->Seek(0, SeekOrigin::End, &end) || !m_stream->Seek(position, SeekOrigin::Begin)) {
        return false;
    }
    const int64_t size = end - position;
    // Property values carry 32-bit counts.
    if (size < 1 || size > kMaxSize || size > INT32_MAX) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int64_t read = 0;
    // One read may bring fewer bytes than asked for, so reading goes on until the block is full.
    while (read < size) {
        const int64_t n = m_stream->Read(bytes.data() + read, size - read);
        if (n <= 0) {
            return false;
        }
        read += n;
    }
    // Reached only with the complete block, whose memory is gone once this method returns.
    receiver(m_number, bytes.data(), size);
    return true;
}

}  // namespace ywx

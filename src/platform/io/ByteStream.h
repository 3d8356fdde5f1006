#pragma once

#include <cstdint>

namespace qvplatform {

enum class SeekOrigin { Begin, Current, End };

// The position a seek of a stream at position current and of the given size aims at; false when
// it would be negative or overflow. For streams that keep their position themselves.
inline bool SeekTarget(int64_t offset, SeekOrigin origin, int64_t current, int64_t size,
                       int64_t& target)
{
    const int64_t base = origin == SeekOrigin::Current ? current
                         : origin == SeekOrigin::End   ? size
                                                       : 0;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
        return false;
    }
    target = base + offset;
    return true;
}

// A seekable stream of bytes: the staging buffer of embedded streams, a file, or a stream of a
// compound file. Sizes and positions are 64-bit; reads and writes report -1 on failure.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Moves the position; false (position unchanged) when the target is negative or the stream
    // cannot seek. The new position is stored in newPosition when given.
    virtual bool Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition = nullptr) = 0;
    // Copies up to size bytes from the position on; 0 at the end, -1 on failure.
    virtual int64_t Read(void* buffer, int64_t size) = 0;
    // Writes size bytes at the position, growing the stream as needed; the count written or -1.
    virtual int64_t Write(const void* data, int64_t size) = 0;
    // Cuts or extends the stream (new bytes are zero); the position is kept.
    virtual bool SetSize(int64_t size) = 0;

    int64_t Position()
    {
        int64_t pos = 0;
        return Seek(0, SeekOrigin::Current, &pos) ? pos : -1;
    }
    int64_t Size()
    {
        int64_t here = 0;
        int64_t end = 0;
        if (!Seek(0, SeekOrigin::Current, &here) || !Seek(0, SeekOrigin::End, &end)) {
            return -1;
        }
        Seek(here, SeekOrigin::Begin);
        return end;
    }
};

}  // namespace qvplatform

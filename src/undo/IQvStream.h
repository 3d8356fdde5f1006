#pragma once

#include <cstddef>
#include <cstdint>

#include "core/XObj.h"

namespace nmStream {

// Results of the stream operations.
enum EStreamResult : int32_t {
    kStreamOk = 0,
    kStreamFailed = static_cast<int32_t>(0x80004005),
};

// An in-memory byte queue that recorded steps write their change records into. AddRef and
// Release count users; a stream whose users are gone goes back to its pool instead of dying.
class IQvStream : public virtual ywx::XObj {
public:
    // Appends the bytes at the end; all or nothing.
    virtual int32_t Write(const void* data, size_t length, size_t* written) = 0;
    // Takes up to length bytes from the front.
    virtual int32_t Read(void* destination, size_t length, size_t* read) = 0;
    virtual uint32_t GetSize() const = 0;

protected:
    ~IQvStream() override = default;
};

class CQvStream;

// Takes back the streams whose users are gone.
class IManager {
public:
    virtual void ReturnStream(CQvStream* stream) = 0;

protected:
    ~IManager() = default;
};

}  // namespace nmStream

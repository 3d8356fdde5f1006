#pragma once

#include <cstdint>
#include <memory>

#include "platform/io/ByteStream.h"

// Results of destroying a stream.
enum EStreamResult : int32_t {
    kStreamOk = 0,
    kStreamNoStore = 1,
    kStreamNotFound = static_cast<int32_t>(0x80030002u),
};

// The store of embedded picture bytes that a picture manager keeps: numbered streams. A number
// names a stream of kind 0 or 1; numbers are never reused within one store.
class IQvStreamMgr {
public:
    virtual ~IQvStreamMgr() = default;

    // A new stream: its number goes to number (0 when none could be made, the number is used
    // up all the same) and the stream to write the bytes into is returned; null on failure.
    virtual std::unique_ptr<qvplatform::ByteStream> CreateStream(int32_t* number, bool kind) = 0;
    // The stream of that number (kind 0, else kind 1) to read, at its start; null when none.
    virtual std::unique_ptr<qvplatform::ByteStream> OpenStream(int32_t number) = 0;
    // Destroys the kind-0 stream of the number, or with tryBoth the kind-1 one when there is no
    // kind-0 one; kStreamOk, kStreamNotFound or kStreamNoStore.
    virtual int32_t DestroyStream(int32_t number, bool tryBoth) = 0;
    // Deletes the store.
    virtual void DestroyStore() = 0;
};

#pragma once

#include <cstdint>
#include <memory>

#include "platform/io/ByteStream.h"

// The store of embedded picture bytes that a picture manager keeps: numbered entries, each one
// stream.
class IQvStreamMgr {
public:
    // A new entry: its number is stored in number and the stream to write the bytes into is
    // returned; null when no entry can be made.
    virtual std::unique_ptr<qvplatform::ByteStream> CreateEntry(int32_t* number, bool flag) = 0;
    // The stream of an entry, positioned at its start; null when there is no such entry.
    virtual std::unique_ptr<qvplatform::ByteStream> OpenEntry(int32_t number) = 0;
    virtual void ReleaseEntry(int32_t number, bool flag) = 0;

protected:
    ~IQvStreamMgr() = default;
};

#pragma once

#include <cstdint>

#include "platform/io/ByteStream.h"
#include "storage/filters/RotorCipher.h"

namespace ywx {

// The rotor cipher laid over a stream, chaining on: reads come back deciphered and writes go out
// enciphered. The stream is not owned and stays open.
class CCipherFile {
public:
    CCipherFile(qvplatform::ByteStream& file, const uint8_t* key, int keyLength);

    // Reads up to size bytes and deciphers them; the count read, -1 on failure.
    int64_t Read(uint8_t* buffer, int64_t size);
    // Enciphers the bytes in place and writes them; the count written, -1 on failure.
    int64_t Write(uint8_t* buffer, int64_t size);
    // Everything is written through at once; nothing is held back.
    bool Flush() { return true; }

private:
    qvplatform::ByteStream& m_file;
    CRotorCipher m_cipher;
};

}  // namespace ywx

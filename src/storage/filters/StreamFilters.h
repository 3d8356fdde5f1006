#pragma once

#include <cstdint>

#include "platform/io/ByteStream.h"

namespace ywx {

// Direction of a whole-stream filter.
enum EFilterMode : int {
    kFilterEncode = 0,  // compress or encipher
    kFilterDecode = 1,  // expand or decipher
};

// Limits of expansion: output may grow to this many times the input (deflate cannot do better
// than about 1032 to 1), plus a little for tiny inputs, and never past the absolute cap.
inline constexpr uint64_t kMaxExpansionRatio = 1100;
inline constexpr uint64_t kExpansionSlack = 64 * 1024;
inline constexpr uint64_t kMaxExpandedSize = uint64_t{1} << 30;

// The whole content of the stream is replaced by its gzip form (encode) or its expanded form
// (decode). Content that is not gzip passes through unchanged on decode. Results: 0 done;
// 103 empty stream, a stream of 4 GiB or more, or an expansion past the limits; 180 a damaged
// gzip member; 104 or 105 when the stream itself cannot be read or written. On any failure the
// stream keeps its content.
int GzipStream(qvplatform::ByteStream& stream, int mode,
               uint64_t maxExpandedSize = kMaxExpandedSize);

// Enciphers the stream behind a 10-byte "crypt." header that proves the key, or deciphers it.
// Results: 0 done; 103 empty or too large; 200 the key does not fit (the stream is unchanged);
// -1 the deciphered stream is empty; 104 or 105 when the stream cannot be read or written.
int CryptStream(qvplatform::ByteStream& stream, int mode, const uint8_t* key, int32_t keyLength);

}  // namespace ywx

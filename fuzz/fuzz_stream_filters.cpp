// Fuzzes the whole-stream gzip and cipher decoders, and checks that encoding then decoding gives
// the input back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "storage/filters/StreamFilters.h"

namespace {
// The limit is 4 MiB (1 << 22 is 4,194,304 bytes) and counts the leading operation byte too.
constexpr size_t kMaxInput = 1 << 22;
// The seeds encipher with this key.
constexpr uint8_t kSeedKey[] = {'p', 'w'};
constexpr int32_t kSeedKeyLength = 2;
constexpr size_t kMaxKeyLength = 64;

enum EOperation : uint8_t {
    kOpExpand = 0,
    kOpDecipher = 1,
    kOpDecipherWithOwnKey = 2,  // the next byte is the key length, then the key
    kOpRoundTrip = 3,
    kOpCount = 4,
};

void Check(bool condition)
{
    // Aborting ends the process, so a failed check shows up as a crash on the current input.
    if (!condition) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    // The remainder maps any first byte to an operation: 7 % 4 is 3, the round trip.
    const uint8_t op = data[0] % kOpCount;
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    switch (op) {
        case kOpExpand: {
            qvplatform::CMemoryByteStream s(rest, restSize);
            ywx::GzipStream(s, ywx::kFilterDecode);
            break;
        }
        case kOpDecipher: {
            qvplatform::CMemoryByteStream s(rest, restSize);
            // Decompression runs on the same stream, and only when deciphering returned 0.
            if (ywx::CryptStream(s, ywx::kFilterDecode, kSeedKey, kSeedKeyLength) == 0) {
                ywx::GzipStream(s, ywx::kFilterDecode);
            }
            break;
        }
        case kOpDecipherWithOwnKey: {
            if (restSize < 1) {
                break;
            }
            // The key is 0 to 63 bytes long: a length byte of 70 gives 70 % 64, so 6.
            const size_t keyLength = rest[0] % kMaxKeyLength;
            // restSize is at least 1 here, so the subtraction cannot wrap; a key running past the
            // input ends the case.
            if (restSize - 1 < keyLength) {
                break;
            }
            qvplatform::CMemoryByteStream s(rest + 1 + keyLength, restSize - 1 - keyLength);
            ywx::CryptStream(s, ywx::kFilterDecode, rest + 1, static_cast<int32_t>(keyLength));
            break;
        }
        case kOpRoundTrip: {
            if (restSize == 0) {
                break;
            }
            // The filters change the stream in place, so the comparison at the end needs its own
            // copy.
            const std::vector<uint8_t> original(rest, rest + restSize);
            qvplatform::CMemoryByteStream s(rest, restSize);
            Check(ywx::GzipStream(s, ywx::kFilterEncode) == 0);
            Check(ywx::CryptStream(s, ywx::kFilterEncode, kSeedKey, kSeedKeyLength) == 0);
            // Decoding undoes the steps in reverse order: the cipher was applied last and must
            // come off before gzip can read the data.
            Check(ywx::CryptStream(s, ywx::kFilterDecode, kSeedKey, kSeedKeyLength) == 0);
            Check(ywx::GzipStream(s, ywx::kFilterDecode) == 0);
            Check(s.Bytes() == original);
            break;
        }
        default:
            break;
    }
    return 0;
}

/*
 * Replaces the whole content of a seekable stream by a compressed, expanded, enciphered or
 * deciphered form. GzipStream and CryptStream measure the stream, choose a helper by mode and
 * return its file result. Each helper reads all input into memory, builds the full result there
 * and only then hands it to WriteWhole, so damaged data or a wrong key is found before the stream
 * is overwritten. The cipher runs over a memory stream, not over the caller's stream.
 */
#include "storage/filters/StreamFilters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "platform/io/Deflate.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/FileResult.h"
#include "storage/filters/CipherFile.h"

namespace ywx {

namespace {

constexpr int64_t kTransferSize = 32768;
constexpr uint64_t kMaxStreamSize = (uint64_t{1} << 32) - 1;

// The gzip member header as this program writes it: magic, deflate, no flags, no time, no extra
// flags, operating system 11.
constexpr std::array<uint8_t, 10> kGzipHeader = {0x1F, 0x8B, 0x08, 0x00, 0x00,
                                                 0x00, 0x00, 0x00, 0x00, 0x0B};
constexpr uint8_t kGzipMagic0 = 0x1F;
constexpr uint8_t kGzipMagic1 = 0x8B;
constexpr uint8_t kGzipMethodDeflate = 8;
constexpr size_t kGzipFixedHeaderSize = 10;
enum EGzipFlag : uint8_t {
    kGzipFlagHeaderCrc = 0x02,
    kGzipFlagExtra = 0x04,
    kGzipFlagName = 0x08,
    kGzipFlagComment = 0x10,
    kGzipReservedFlags = 0xE0,
};

constexpr char kCryptMagic[] = "crypt.";
constexpr size_t kCryptMagicSize = 6;
constexpr char kProtectedMagic[] = "protected.";
constexpr size_t kCryptHeaderSize = 10;
// The deciphered stream is empty, or too short to hold even the header.
constexpr int kCryptNothingDeciphered = -1;

// Size of the stream for filtering; 0 when it is empty, too large or cannot seek.
uint64_t FilterableSize(qvplatform::ByteStream& stream)
{
    // Measuring leaves the position at the end, so callers that return without reading or writing
    // seek back to the start themselves.
    int64_t size = 0;
    if (!stream.Seek(0, qvplatform::SeekOrigin::End, &size) || size <= 0 ||
        static_cast<uint64_t>(size) > kMaxStreamSize) {
        return 0;
    }
    return static_cast<uint64_t>(size);
}

bool ReadWhole(qvplatform::ByteStream& stream, uint64_t size, std::vector<uint8_t>& out)
{
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!stream.Seek(0, qvplatform::SeekOrigin::Begin)) {
        return false;
    }
    uint64_t done = 0;
    while (done < size) {
        // A short read counts as failure, since size was measured beforehand. For 70000 bytes the
        // requests are 32768, 32768 and 4464.
        const int64_t want = static_cast<int64_t>(std::min<uint64_t>(size - done, kTransferSize));
        const int64_t got = stream.Read(out.data() + done, want);
        if (got != want) {
            return false;
        }
        done += static_cast<uint64_t>(got);
    }
    return true;
}

bool WriteWhole(qvplatform::ByteStream& stream, const uint8_t* data, size_t size)
{
    if (!stream.Seek(0, qvplatform::SeekOrigin::Begin)) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const int64_t want = static_cast<int64_t>(std::min<size_t>(size - done, kTransferSize));
        if (stream.Write(data + done, want) != want) {
            return false;
        }
        done += static_cast<size_t>(want);
    }
    // Cutting comes after writing: when 5000 bytes become 800, the old tail from byte 800 on goes
    // here. The final seek leaves the stream ready to be read from its start.
    return stream.SetSize(static_cast<int64_t>(size)) &&
           stream.Seek(0, qvplatform::SeekOrigin::Begin);
}

uint32_t ReadLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void WriteLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Where the deflate data of a gzip member begin; 0 when the header is malformed or cut short.
size_t GzipDataOffset(const std::vector<uint8_t>& in)
{
    // The magic bytes are checked by Expand beforehand. Zero can stand for failure because a valid
    // offset is at least 10.
    if (in.size() < kGzipFixedHeaderSize || in[2] != kGzipMethodDeflate ||
        (in[3] & kGzipReservedFlags) != 0) {
        return 0;
    }
    const uint8_t flags = in[3];
    size_t pos = kGzipFixedHeaderSize;
    // The optional fields must be skipped in the order gzip fixes: extra, name, comment, header
    // CRC. With flags 0x0C, 4 extra bytes and the name a.txt, the data begin at 10 + 2 + 4 + 6 =
    // 22.
    if (flags & kGzipFlagExtra) {
        // pos never passes in.size() here, so the unsigned difference cannot wrap.
        if (in.size() - pos < 2) {
            return 0;
        }
        const size_t extra = static_cast<size_t>(in[pos]) | (static_cast<size_t>(in[pos + 1]) << 8);
        pos += 2;
        if (in.size() - pos < extra) {
            return 0;
        }
        pos += extra;
    }
    for (const uint8_t textFlag : {kGzipFlagName, kGzipFlagComment}) {
        if (flags & textFlag) {
            // The text ends at a zero byte, and the added 1 steps over it; a text without an end
            // means the header is cut short.
            const auto end = std::find(in.begin() + static_cast<std::ptrdiff_t>(pos), in.end(), 0);
            if (end == in.end()) {
                return 0;
            }
            pos = static_cast<size_t>(end - in.begin()) + 1;
        }
    }
    if (flags & kGzipFlagHeaderCrc) {
        if (in.size() - pos < 2) {
            return 0;
        }
        pos += 2;
    }
    return pos;
}

int Expand(qvplatform::ByteStream& stream, uint64_t size, uint64_t maxExpandedSize)
{
    std::vector<uint8_t> in;
    if (!ReadWhole(stream, size, in)) {
        return kFileNoData;
    }
    if (in.size() < 2 || in[0] != kGzipMagic0 || in[1] != kGzipMagic1) {
        stream.Seek(0, qvplatform::SeekOrigin::Begin);
        return kFileOk;  // not gzip: the content stays as it is
    }
    const size_t offset = GzipDataOffset(in);
    if (offset == 0) {
        return kFileObjectStreamDamaged;
    }
    // The smallest limit wins. An input of 100 bytes may grow to 100 * 1100 + 65536 = 175536
    // bytes; the product fits in 64 bits because size is below 4 GiB.
    const uint64_t cap =
        std::min({maxExpandedSize, kMaxStreamSize, size * kMaxExpansionRatio + kExpansionSlack});
    std::vector<uint8_t> out;
    size_t consumed = 0;
    const qvplatform::InflateStatus status = qvplatform::RawInflate(
        in.data() + offset, in.size() - offset, out, static_cast<size_t>(cap), &consumed);
    switch (status) {
        case qvplatform::InflateStatus::FinalBlock:
        case qvplatform::InflateStatus::InputEnd:
            break;  // a trailer after a final block is not needed to trust the data
        case qvplatform::InflateStatus::DataError:
            return kFileObjectStreamDamaged;
        case qvplatform::InflateStatus::TooLarge:
        case qvplatform::InflateStatus::NoMemory:
            return kFileBadStreamSize;
    }
    return WriteWhole(stream, out.data(), out.size()) ? kFileOk : kFileWriteFailed;
}

int Compress(qvplatform::ByteStream& stream, uint64_t size)
{
    std::vector<uint8_t> in;
    if (!ReadWhole(stream, size, in)) {
        return kFileNoData;
    }
    std::vector<uint8_t> out(kGzipHeader.begin(), kGzipHeader.end());
    if (!qvplatform::RawDeflate(in.data(), in.size(), out)) {
        return kFileWriteFailed;
    }
    return WriteWhole(stream, out.data(), out.size()) ? kFileOk : kFileWriteFailed;
}

int Decipher(qvplatform::ByteStream& stream, uint64_t size, const uint8_t* key, int32_t keyLength)
{
    // Too short for the header: damage, not a wrong key, and nothing is lost by saying so.
    if (size < kCryptHeaderSize) {
        stream.Seek(0, qvplatform::SeekOrigin::Begin);
        return kCryptNothingDeciphered;
    }
    std::vector<uint8_t> content;
    if (!ReadWhole(stream, size, content)) {
        return kFileNoData;
    }
    qvplatform::CMemoryByteStream file(std::move(content));
    CCipherFile cipher(file, key, keyLength);
    std::array<uint8_t, kCryptHeaderSize> header{};
    // Two headers prove the key: the ten characters "protected.", or "crypt." followed by the key
    // length as four little-endian bytes, so that 16 is stored as 10 00 00 00 in hex. A wrong key
    // is noticed because the deciphered bytes match neither.
    const bool verified =
        cipher.Read(header.data(), kCryptHeaderSize) == static_cast<int64_t>(kCryptHeaderSize) &&
        (std::memcmp(header.data(), kProtectedMagic, kCryptHeaderSize) == 0 ||
         (std::memcmp(header.data(), kCryptMagic, kCryptMagicSize) == 0 &&
          ReadLe32(header.data() + kCryptMagicSize) == static_cast<uint32_t>(keyLength)));
    if (!verified) {
        // Nothing has been written yet, so seeking back is all it takes to hand the stream back
        // unchanged.
        stream.Seek(0, qvplatform::SeekOrigin::Begin);
        return kFileProtected;
    }
    std::vector<uint8_t> plain(static_cast<size_t>(size) - kCryptHeaderSize);
    // This read goes on from byte 10, where the header read stopped, with the same cipher object.
    // A stream of exactly 10 bytes has no content: it is emptied and the result is
    // kCryptNothingDeciphered.
    if (!plain.empty() && cipher.Read(plain.data(), static_cast<int64_t>(plain.size())) !=
                              static_cast<int64_t>(plain.size())) {
        return kFileNoData;
    }
    if (!WriteWhole(stream, plain.data(), plain.size())) {
        return kFileWriteFailed;
    }
    return plain.empty() ? kCryptNothingDeciphered : kFileOk;
}

int Encipher(qvplatform::ByteStream& stream, uint64_t size, const uint8_t* key, int32_t keyLength)
{
    // The header adds 10 bytes, and the result must still pass FilterableSize when it is
    // deciphered later. Subtracting from the limit keeps the test itself from overflowing.
    if (size > kMaxStreamSize - kCryptHeaderSize) {
        return kFileBadStreamSize;
    }
    std::vector<uint8_t> content;
    try {
        content.resize(kCryptHeaderSize);
    } catch (const std::bad_alloc&) {
        return kFileNoData;
    }
    std::memcpy(content.data(), kCryptMagic, kCryptMagicSize);
    WriteLe32(content.data() + kCryptMagicSize, static_cast<uint32_t>(keyLength));
    std::vector<uint8_t> plain;
    if (!ReadWhole(stream, size, plain)) {
        return kFileNoData;
    }
    // Header and content go through the cipher in one write, as one run of bytes, which is the
    // order Decipher reads them in.
    content.insert(content.end(), plain.begin(), plain.end());
    qvplatform::CMemoryByteStream file;
    CCipherFile cipher(file, key, keyLength);
    if (cipher.Write(content.data(), static_cast<int64_t>(content.size())) !=
        static_cast<int64_t>(content.size())) {
        return kFileWriteFailed;
    }
    const std::vector<uint8_t>& out = file.Bytes();
    return WriteWhole(stream, out.data(), out.size()) ? kFileOk : kFileWriteFailed;
}

}  // namespace

int GzipStream(qvplatform::ByteStream& stream, int mode, uint64_t maxExpandedSize)
{
    const uint64_t size = FilterableSize(stream);
    if (size == 0) {
        return kFileBadStreamSize;
    }
    if (mode == kFilterDecode) {
        return Expand(stream, size, maxExpandedSize);
    }
    if (mode == kFilterEncode) {
        return Compress(stream, size);
    }
    // A mode that is neither encode nor decode changes nothing and counts as success.
    stream.Seek(0, qvplatform::SeekOrigin::Begin);
    return kFileOk;
}

int CryptStream(qvplatform::ByteStream& stream, int mode, const uint8_t* key, int32_t keyLength)
{
    const uint64_t size = FilterableSize(stream);
    if (size == 0) {
        return kFileBadStreamSize;
    }
    // The mode is tested before the key, so a call with another mode succeeds even without a key.
    if (mode != kFilterDecode && mode != kFilterEncode) {
        stream.Seek(0, qvplatform::SeekOrigin::Begin);
        return kFileOk;
    }
    // The key schedule needs at least one key byte; without one nothing can be proved.
    if (!key || keyLength <= 0) {
        stream.Seek(0, qvplatform::SeekOrigin::Begin);
        return kFileProtected;
    }
    return mode == kFilterDecode ? Decipher(stream, size, key, keyLength)
                                 : Encipher(stream, size, key, keyLength);
}

}  // namespace ywx

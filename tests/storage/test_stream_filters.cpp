/*
 * Checks the stream filters: gzip packing, the keyed cipher with its ten-byte header, and the file
 * wrapper that enciphers as it writes and deciphers as it reads. GzipStream and CryptStream
 * rewrite a CMemoryByteStream in place, so the tests compare its whole contents after a call, and
 * mostly expect a refused call to leave them alone. Encipher, a fresh CRotorCipher run with
 * chaining on, supplies the expected bytes for CryptStream and CCipherFile, which ties both to the
 * raw cipher; the raw cipher in turn is pinned by fixed answers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FilterTestUtil.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/FileResult.h"
#include "storage/filters/CipherFile.h"
#include "storage/filters/RotorCipher.h"
#include "storage/filters/StreamFilters.h"

using namespace ywx;
using qvplatform::CMemoryByteStream;
using qvtest::RandomBytes;
using qvtest::ToBytes;

namespace {
const std::vector<uint8_t> kGzipHead = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B};
// A zlib sync flush ends with these bytes, an empty stored block. Finding them last in the packed
// stream means that no gzip trailer follows.
const std::vector<uint8_t> kSyncEnd = {0x00, 0x00, 0xFF, 0xFF};

// Enciphers zeros with chaining off, so the output depends on the key and the position alone, and
// a repeat in it shows the cipher's period.
std::vector<uint8_t> KeyStream(const std::vector<uint8_t>& key, size_t n)
{
    CRotorCipher cipher(key.data(), static_cast<int>(key.size()), CRotorCipher::kDirectionEncipher,
                        0);
    std::vector<uint8_t> zeros(n, 0);
    cipher.Transform(zeros.data(), static_cast<int64_t>(zeros.size()));
    return zeros;
}

std::vector<uint8_t> Encipher(const std::vector<uint8_t>& key, std::vector<uint8_t> data)
{
    CRotorCipher c(key.data(), static_cast<int>(key.size()), CRotorCipher::kDirectionEncipher,
                   CRotorCipher::kChainingOn);
    c.Transform(data.data(), static_cast<int64_t>(data.size()));
    return data;
}
}  // namespace

TEST(GzipStreamTest, RoundTripAndWrittenForm)
{
    for (const size_t size : {size_t{1}, size_t{100}, size_t{70000}}) {
        std::vector<uint8_t> data = RandomBytes(size, static_cast<unsigned>(size));
        for (size_t i = 0; i < size / 2; ++i) {
            data[i] = 'q';  // part compressible, part not
        }
        CMemoryByteStream s(data);
        ASSERT_EQ(kFileOk, GzipStream(s, kFilterEncode));
        const std::vector<uint8_t>& packed = s.Bytes();
        // Ten bytes of head and four of tail must fit with something between them, or the iterator
        // ranges below would overlap or run outside.
        ASSERT_GT(packed.size(), 14u);
        EXPECT_EQ(kGzipHead, std::vector<uint8_t>(packed.begin(), packed.begin() + 10));
        EXPECT_EQ(kSyncEnd, std::vector<uint8_t>(packed.end() - 4, packed.end()));
        ASSERT_EQ(kFileOk, GzipStream(s, kFilterDecode));
        EXPECT_EQ(data, s.Bytes()) << size;
    }
}

TEST(GzipStreamTest, DecodeAcceptsStandardMembersAndPassesOtherDataThrough)
{
    const std::vector<uint8_t> data =
        ToBytes("standard member with a trailer, name and final block");
    CMemoryByteStream s(qvtest::StandardGzip(data));
    EXPECT_EQ(kFileOk, GzipStream(s, kFilterDecode));
    EXPECT_EQ(data, s.Bytes());

    // A lone 0x1F is the first gzip byte without the second, too little to be recognised, so it
    // passes through as plain data with kFileOk.
    for (const std::vector<uint8_t>& plain :
         {ToBytes("plain text, not gzip"), std::vector<uint8_t>{0x1F}}) {
        CMemoryByteStream p(plain);
        EXPECT_EQ(kFileOk, GzipStream(p, kFilterDecode));
        EXPECT_EQ(plain, p.Bytes());
    }
}

TEST(GzipStreamTest, FailuresLeaveTheStreamUnchanged)
{
    CMemoryByteStream empty;
    EXPECT_EQ(kFileBadStreamSize, GzipStream(empty, kFilterEncode));
    EXPECT_EQ(kFileBadStreamSize, GzipStream(empty, kFilterDecode));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    std::vector<uint8_t> badMethod = kGzipHead;
    badMethod[2] = 7;
    std::vector<uint8_t> reserved = kGzipHead;
    reserved[3] = 0x20;
    // Flag 0x08 promises a file name, but the bytes end after 'a', 'b' with no terminating zero.
    std::vector<uint8_t> cutName = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 0x03, 'a', 'b'};
    std::vector<uint8_t> corrupt = kGzipHead;
    // The low three bits of the first 0xFF read as a final block of type 3, which deflate
    // reserves, so inflating fails at once.
    corrupt.insert(corrupt.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const std::vector<uint8_t> zeros(1 << 20, 0);
    CMemoryByteStream bomb(zeros);
    ASSERT_EQ(kFileOk, GzipStream(bomb, kFilterEncode));
    const Case cases[] = {
        {"method", badMethod, kFileObjectStreamDamaged},
        {"reserved flags", reserved, kFileObjectStreamDamaged},
        {"cut name", cutName, kFileObjectStreamDamaged},
        {"corrupt deflate", corrupt, kFileObjectStreamDamaged},
    };
    for (const Case& c : cases) {
        CMemoryByteStream s(c.bytes);
        EXPECT_EQ(c.result, GzipStream(s, kFilterDecode)) << c.name;
        EXPECT_EQ(c.bytes, s.Bytes()) << c.name;
    }
    const std::vector<uint8_t> packed = bomb.Bytes();
    // The 1,048,576 zeros unpack far past the 4096-byte limit. The refusal must leave the packed
    // bytes whole, because the next decode, with no limit given, works on the same stream.
    EXPECT_EQ(kFileBadStreamSize, GzipStream(bomb, kFilterDecode, 4096));
    EXPECT_EQ(packed, bomb.Bytes());
    EXPECT_EQ(kFileOk, GzipStream(bomb, kFilterDecode));
    EXPECT_EQ(zeros.size(), bomb.Bytes().size());

    CMemoryByteStream other(ToBytes("abc"));
    EXPECT_EQ(kFileOk, GzipStream(other, 2));
    EXPECT_EQ(ToBytes("abc"), other.Bytes());
}

TEST(CryptStreamTest, RoundTripAddsTenBytes)
{
    const std::vector<uint8_t> key = ToBytes("project key");
    for (const size_t size : {size_t{1}, size_t{40000}}) {
        const std::vector<uint8_t> data = RandomBytes(size, 3);
        CMemoryByteStream s(data);
        ASSERT_EQ(kFileOk,
                  CryptStream(s, kFilterEncode, key.data(), static_cast<int32_t>(key.size())));
        EXPECT_EQ(size + 10, s.Bytes().size());
        // The header is the first stretch of one continuous cipher stream.
        std::vector<uint8_t> expected = ToBytes("crypt.");
        // The key length follows as four little-endian bytes, 11, 0, 0, 0 for this key; with the
        // six of "crypt." that makes the ten added bytes.
        expected.insert(expected.end(), {static_cast<uint8_t>(key.size()), 0, 0, 0});
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(Encipher(key, expected), s.Bytes());
        ASSERT_EQ(kFileOk,
                  CryptStream(s, kFilterDecode, key.data(), static_cast<int32_t>(key.size())));
        EXPECT_EQ(data, s.Bytes());
    }
}

TEST(CryptStreamTest, KeyMustProveItself)
{
    const std::vector<uint8_t> key = ToBytes("secret");
    CMemoryByteStream s(ToBytes("payload bytes"));
    ASSERT_EQ(kFileOk, CryptStream(s, kFilterEncode, key.data(), 6));
    const std::vector<uint8_t> enciphered = s.Bytes();
    const std::vector<uint8_t> sameLength = ToBytes("secreT");
    const std::vector<uint8_t> longer = ToBytes("secret!");
    // A wrong last letter, a wrong length and a zero length are each refused as kFileProtected.
    // They share one stream, so each attempt relies on the one before having kept the bytes and
    // the position.
    EXPECT_EQ(kFileProtected, CryptStream(s, kFilterDecode, sameLength.data(), 6));
    EXPECT_EQ(enciphered, s.Bytes());
    EXPECT_EQ(kFileProtected, CryptStream(s, kFilterDecode, longer.data(), 7));
    EXPECT_EQ(kFileProtected, CryptStream(s, kFilterDecode, key.data(), 0));
    EXPECT_EQ(enciphered, s.Bytes());
    EXPECT_EQ(0, s.Position());

    // A stream too short for the header is damaged, whatever the key: nothing deciphered, and
    // nothing lost.
    for (size_t size = 1; size < 10; ++size) {
        const std::vector<uint8_t> bytes(enciphered.begin(),
                                         enciphered.begin() + static_cast<std::ptrdiff_t>(size));
        CMemoryByteStream shortStream(bytes);
        EXPECT_EQ(-1, CryptStream(shortStream, kFilterDecode, key.data(), 6)) << size;
        EXPECT_EQ(bytes, shortStream.Bytes()) << size;
        EXPECT_EQ(0, shortStream.Position()) << size;
    }

    CMemoryByteStream empty;
    EXPECT_EQ(kFileBadStreamSize, CryptStream(empty, kFilterEncode, key.data(), 6));
    EXPECT_EQ(kFileBadStreamSize, CryptStream(empty, kFilterDecode, key.data(), 6));
}

TEST(CryptStreamTest, ProtectedHeaderAndHeaderOnlyStreams)
{
    const std::vector<uint8_t> key = ToBytes("k");
    // "protected." is also ten characters and is accepted in place of "crypt." plus the length;
    // decoding strips it and leaves "rest".
    std::vector<uint8_t> plain = ToBytes("protected.rest");
    CMemoryByteStream s(Encipher(key, plain));
    EXPECT_EQ(kFileOk, CryptStream(s, kFilterDecode, key.data(), 1));
    EXPECT_EQ(ToBytes("rest"), s.Bytes());

    CMemoryByteStream one(ToBytes("x"));
    ASSERT_EQ(kFileOk, CryptStream(one, kFilterEncode, key.data(), 1));
    std::vector<uint8_t> headerOnly = one.Bytes();
    // Eleven bytes less one leaves exactly the header. The key still matches, yet with no payload
    // the result is -1, and here the stream ends up empty instead of unchanged.
    headerOnly.pop_back();
    CMemoryByteStream h(headerOnly);
    EXPECT_EQ(-1, CryptStream(h, kFilterDecode, key.data(), 1));
    EXPECT_TRUE(h.Bytes().empty());
}

TEST(RotorCipherTest, KnownAnswersAndPeriod)
{
    // Computed independently from the key schedule and the chaining rule.
    EXPECT_EQ(
        std::vector<uint8_t>({0x4b, 0x57, 0x12, 0xc7, 0x9b, 0xba, 0x6c, 0x92, 0x33, 0xb6, 0xdb}),
        Encipher(ToBytes("ab"), ToBytes("hello world")));
    const std::vector<uint8_t> oneByteKey = {0x07};
    // Thirty bytes past 13800 allow the start to be compared with its repeat. The second check, at
    // half that distance, 6900, shows that the stream does not already repeat there.
    const std::vector<uint8_t> stream = KeyStream(oneByteKey, 13800 + 30);
    EXPECT_EQ(std::vector<uint8_t>({0xac, 0xf4, 0xb3, 0x79, 0xb6, 0x92, 0xa5, 0x57}),
              std::vector<uint8_t>(stream.begin(), stream.begin() + 8));
    EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + 30, stream.begin() + 13800));
    EXPECT_NE(std::vector<uint8_t>(stream.begin(), stream.begin() + 30),
              std::vector<uint8_t>(stream.begin() + 6900, stream.begin() + 6930));
}

TEST(RotorCipherTest, ChunkingChainingAndRekeying)
{
    const std::vector<uint8_t> key = ToBytes("chunks");
    const std::vector<uint8_t> data = RandomBytes(70000, 11);
    const std::vector<uint8_t> whole = Encipher(key, data);
    for (const size_t step : {size_t{1}, size_t{10}, size_t{32768}}) {
        CRotorCipher c(key.data(), 6, CRotorCipher::kDirectionEncipher, CRotorCipher::kChainingOn);
        std::vector<uint8_t> out = data;
        for (size_t pos = 0; pos < out.size(); pos += step) {
            // Cipher state carries over between calls, so each split must equal the single pass.
            // For 32768 the last piece is 70000 - 65536 = 4464 bytes.
            c.Transform(out.data() + pos, static_cast<int64_t>(std::min(step, out.size() - pos)));
        }
        EXPECT_EQ(whole, out) << step;
    }
    std::vector<uint8_t> changed = data;
    // One flipped bit must leave bytes 0 to 99 alone and, through chaining, alter the output after
    // byte 100 as well.
    changed[100] ^= 1;
    const std::vector<uint8_t> other = Encipher(key, changed);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 100, other.begin()));
    for (size_t i = 100; i < 120; ++i) {
        EXPECT_NE(whole[i], other[i]) << i;
    }
    CRotorCipher c(key.data(), 6, CRotorCipher::kDirectionDecipher, CRotorCipher::kChainingOn);
    // A cipher that already has a key refuses another and keeps the first, which the deciphering
    // below proves.
    EXPECT_FALSE(c.SetKey(ToBytes("other").data(), 5));
    std::vector<uint8_t> back = whole;
    c.Transform(back.data(), static_cast<int64_t>(back.size()));
    EXPECT_EQ(data, back);
}

TEST(CipherFileTest, ReadsDecipherAndWritesEncipher)
{
    const std::vector<uint8_t> key = ToBytes("file key");
    qvplatform::CMemoryByteStream file;
    {
        CCipherFile out(file, key.data(), 8);
        std::vector<uint8_t> data = ToBytes("abcdef");
        EXPECT_EQ(6, out.Write(data.data(), 6));
    }
    EXPECT_EQ(Encipher(key, ToBytes("abcdef")), file.Bytes());
    // The write left the position at the end. The reader starts a new cipher, so it has to begin
    // at byte 0 to stay in step with the writer.
    file.Seek(0, qvplatform::SeekOrigin::Begin);
    CCipherFile in(file, key.data(), 8);
    std::vector<uint8_t> buf(10);
    EXPECT_EQ(3, in.Read(buf.data(), 3));
    EXPECT_EQ(3, in.Read(buf.data() + 3, 10));
    buf.resize(6);
    EXPECT_EQ(ToBytes("abcdef"), buf);
}

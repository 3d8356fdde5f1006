/*
 * Checks the low-level pieces of the object stream format against bytes written out by hand:
 * packed integers, Ascii85 text, header recognition, format ids and the byte sinks that a save
 * writes through. The tables for packed integers and Ascii85 run each row in both directions, so
 * encoder and decoder cannot drift together unnoticed. No state passes between tests: the helpers
 * build fresh bytes, and each sink block makes its own stream. In those blocks data goes from the
 * sink to the stream, and the recorded sizes show when a flush took place.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "storage/FileBytesError.h"
#include "storage/xml/CAscii85.h"
#include "storage/zdx/CBufferSaveBytes.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The encoder answers size 0 for a value outside its range, so the result is then empty.
Bytes Packed(int32_t value)
{
    uint8_t out[ZD5::kPackedMaxSize] = {};
    const size_t size = ZD5::EncodePackedInt(value, out);
    return Bytes(out, out + size);
}

TEST(ZdxPackedInt, FormsAndLimits)
{
    // The top two bits of the first byte choose the form. With 11, one byte holds -1 minus its low
    // six bits, so -64 is 0xC0 + 63 = 0xFF. With 10, two bytes hold the value itself. With 00,
    // four bytes hold the value less 16384, high byte first, so the upper limit is 0x3FFFFFFF +
    // 0x4000 = 0x40003FFF.
    const struct {
        int32_t value;
        Bytes bytes;
    } cases[] = {
        {-1, {0xC0}},
        {-64, {0xFF}},
        {0, {0x80, 0x00}},
        {16383, {0xBF, 0xFF}},
        {16384, {0x00, 0x00, 0x00, 0x00}},
        {0x40003FFF, {0x3F, 0xFF, 0xFF, 0xFF}},
        // The end of properties travels as -1 - 63.
        {-1 - ZD5::kPropertyIdBias, {0xFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Packed(c.value), c.bytes) << c.value;
        // The size comes from the first byte alone. A wrong size stops the test here, before the
        // decoder could read past the bytes of the row.
        ASSERT_EQ(ZD5::PackedIntSize(c.bytes[0]), c.bytes.size()) << c.value;
        EXPECT_EQ(ZD5::DecodePackedInt(c.bytes.data()), c.value) << c.value;
    }
    // Outside the range there is no packed form, and the form with top bits 01 is never read.
    EXPECT_TRUE(Packed(-65).empty());
    EXPECT_TRUE(Packed(0x40004000).empty());
    EXPECT_TRUE(Packed(INT32_MIN).empty());
    EXPECT_EQ(ZD5::PackedIntSize(0x40), 0U);
    EXPECT_EQ(ZD5::PackedIntSize(0x7F), 0U);
}

TEST(ZdxAscii85, GroupsAndShortTail)
{
    // Four zero bytes shrink to a single z. The one-byte tail is written as two digits of its
    // plain value, not padded to four bytes first: 0x41 is 65 = 0 * 85 + 65, which gives ! and b.
    const struct {
        Bytes bytes;
        std::string text;
    } cases[] = {
        {{0, 0, 0, 0}, "z"},
        {{0x41}, "!b"},
        {{0, 0, 0, 0, 0x41}, "z!b"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        const QByteArray text = QV4::CAscii85::Encode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text.toStdString(), c.text);
        const QByteArray back = QV4::CAscii85::Decode(c.text);
        EXPECT_EQ(Bytes(back.begin(), back.end()), c.bytes) << c.text;
    }
    Bytes all;
    for (int i = 0; i < 263; ++i) {
        all.push_back(static_cast<uint8_t>(i * 37));
    }
    for (size_t length = 0; length <= 9; ++length) {
        const QByteArray text = QV4::CAscii85::Encode(all.data(), length);
        // The limit is five characters for each group begun: 5 bytes give (5 + 3) / 4 = 2 groups,
        // so at most 10 characters.
        EXPECT_LE(static_cast<size_t>(text.size()), (length + 3) / 4 * 5);
        const QByteArray back = QV4::CAscii85::Decode(text.toStdString());
        EXPECT_EQ(Bytes(back.begin(), back.end()), Bytes(all.begin(), all.begin() + length));
    }
}

// Builds the 56-byte header: signature, five 32-bit numbers with the low byte first, zeros up to
// offset 48, then the true version and the flags. The resize pins those last two fields to offsets
// 48 and 52.
Bytes PackedHeader(int32_t kind, int32_t storedVersion, int32_t trueVersion, int32_t flags)
{
    Bytes header = {'z', 'd', 'x', 0};
    auto put = [&](int32_t value) {
        for (int i = 0; i < 4; ++i) {
            header.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        }
    };
    put(kind);
    put(storedVersion);
    put(-1);
    put(-1);
    put(-1);
    header.resize(48, 0);
    put(trueVersion);
    put(flags);
    return header;
}

TEST(ZdxSniff, RecognisesOnlyReadableHeaders)
{
    const Bytes plain = {'z', 'd', '5', 0};
    EXPECT_TRUE(ZD5::SniffObjectStream(plain.data(), 4));
    EXPECT_FALSE(ZD5::SniffObjectStream(plain.data(), 3));
    const struct {
        const char* what;
        Bytes header;
        bool readable;
    } cases[] = {
        {"newest", PackedHeader(31, 0xB00F2, 0xB00F2, 0), true},
        {"old without extension", PackedHeader(7, 0x111F2, 0, 0), true},
        {"stored 7, true 15", PackedHeader(15, 0x700F2, 0x710F2, 0x10), true},
        {"future minor", PackedHeader(31, 0xB00F2, 0xBFFF2, 0), true},
        {"low byte", PackedHeader(31, 0xB00F2, 0xB00F3, 0), false},
        {"too new", PackedHeader(31, 0xB00F2, 0xC00F2, 0), false},
        {"kind 0", PackedHeader(0, 0xB00F2, 0xB00F2, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZD5::SniffObjectStream(c.header.data(), c.header.size()), c.readable) << c.what;
        // One byte less than the header is refused even for the readable rows, so a caller must
        // have the whole header at hand before asking.
        EXPECT_FALSE(ZD5::SniffObjectStream(c.header.data(), ZD5::kPackedHeaderSize - 1)) << c.what;
    }
}

TEST(ZdxFormatIds, VersionsAndRequests)
{
    EXPECT_EQ(ZD5::VersionForFormat(15), 0x710F2);
    EXPECT_EQ(ZD5::VersionForFormat(31), 0xB00F2);
    EXPECT_EQ(ZD5::VersionForFormat(3), 0);
    for (int32_t id : {-1, 0, 7, 11, 15, 19, 23, 27, 31}) {
        EXPECT_TRUE(ZD5::IsReadableStreamRequest(id)) << id;
    }
    for (int32_t id : {3, 4, 32, -2}) {
        EXPECT_FALSE(ZD5::IsReadableStreamRequest(id)) << id;
    }
}

// A stream that counts the writes that reach it and can fail them.
class CCountingStream final : public qvplatform::ByteStream {
public:
    bool Seek(int64_t, qvplatform::SeekOrigin, int64_t* = nullptr) override { return false; }
    int64_t Read(void*, int64_t) override { return -1; }
    // The size is recorded before the failure is answered, so the list counts attempts, including
    // the failed ones.
    int64_t Write(const void*, int64_t size) override
    {
        writes.push_back(size);
        return fail ? -1 : size;
    }
    bool SetSize(int64_t) override { return false; }

    std::vector<int64_t> writes;
    bool fail = false;
};

TEST(ZdxSaveBytes, BufferedWritesReachTheStream)
{
    constexpr int kCapacity = ywx::CBufferSaveBytes::kCapacity;
    const Bytes bytes(kCapacity + 1, 7);
    {
        // A full buffer waits for the next write; a write larger than the buffer goes through.
        CCountingStream stream;
        ywx::CBufferSaveBytes sink(&stream);
        EXPECT_TRUE(sink.Write(kCapacity, bytes.data()));
        EXPECT_TRUE(stream.writes.empty());
        EXPECT_TRUE(sink.Write(1, bytes.data()));
        EXPECT_EQ(stream.writes, (std::vector<int64_t>{kCapacity}));
        EXPECT_TRUE(sink.Close(ywx::kBytesNoError));
        EXPECT_EQ(stream.writes, (std::vector<int64_t>{kCapacity, 1}));
    }
    {
        CCountingStream stream;
        ywx::CBufferSaveBytes sink(&stream);
        EXPECT_TRUE(sink.Write(kCapacity + 1, bytes.data()));
        EXPECT_EQ(stream.writes, (std::vector<int64_t>{kCapacity + 1}));
        // Held bytes go first, then a buffer-sized write directly.
        EXPECT_TRUE(sink.Write(3, bytes.data()));
        // The empty buffer held a write of this size in the first block. Here three bytes are in
        // the way, so they are flushed and the same size bypasses the buffer.
        EXPECT_TRUE(sink.Write(kCapacity, bytes.data()));
        EXPECT_EQ(stream.writes, (std::vector<int64_t>{kCapacity + 1, 3, kCapacity}));
        EXPECT_TRUE(sink.Close(ywx::kBytesNoError));
    }
    {
        qvplatform::CMemoryByteStream stream;
        ywx::CBufferSaveBytes sink(&stream);
        EXPECT_TRUE(sink.Write(5, "abcde"));
        EXPECT_TRUE(sink.Close(ywx::kBytesNoError));
        EXPECT_EQ(stream.Bytes(), (Bytes{'a', 'b', 'c', 'd', 'e'}));
    }
}

TEST(ZdxSaveBytes, FailuresStick)
{
    {
        // Nothing written: the close answers false.
        CCountingStream stream;
        ywx::CBufferSaveBytes sink(&stream);
        EXPECT_FALSE(sink.Close(ywx::kBytesNoError));
    }
    {
        CCountingStream stream;
        stream.fail = true;
        ywx::CStreamSaveBytes sink(&stream);
        EXPECT_FALSE(sink.Write(4, "abcd"));
        EXPECT_EQ(sink.Status(), ywx::kBytesShortWrite);
        stream.fail = false;
        // The stream would take this write, but the sink remembers the first failure and answers
        // false without calling the stream, so the count stays at 1.
        EXPECT_FALSE(sink.Write(4, "abcd"));
        EXPECT_EQ(stream.writes.size(), 1U);
        EXPECT_FALSE(sink.Close(ywx::kBytesNoError));
    }
    {
        CCountingStream stream;
        stream.fail = true;
        ywx::CBufferSaveBytes sink(&stream);
        // Holding four bytes succeeds although the stream would fail. The failure shows only when
        // Close flushes, so the answer of Write alone does not prove that bytes arrived.
        EXPECT_TRUE(sink.Write(4, "abcd"));
        EXPECT_FALSE(sink.Close(ywx::kBytesNoError));
        EXPECT_EQ(sink.Status(), ywx::kBytesShortWrite);
    }
    {
        // A close code stands when no failure came first.
        CCountingStream stream;
        ywx::CStreamSaveBytes sink(&stream);
        EXPECT_TRUE(sink.Write(1, "a"));
        EXPECT_FALSE(sink.Close(ywx::kBytesReadFailed));
        EXPECT_EQ(sink.Status(), ywx::kBytesReadFailed);
    }
}

}  // namespace

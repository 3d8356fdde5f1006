/*
 * Checks the byte streams, the file writer that replaces its target on commit, MD5 and RC4, raw
 * deflate and the compound file signature. The streams and the writer work on memory or on files
 * in a temporary directory, and the ciphers and checksums are held against known answers. Opening,
 * beginning and committing return 0 for success and another value for an error, while stream reads
 * and writes return a byte count or -1.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/io/CompoundStorage.h"
#include "platform/io/Deflate.h"
#include "platform/io/FileByteStream.h"
#include "platform/io/Md5.h"
#include "platform/io/MemoryByteStream.h"
#include "platform/io/Rc4.h"
#include "platform/io/SafeFileWriter.h"

using namespace qvplatform;

namespace {
// Leaves out the terminating zero, so the result has just the characters of the text.
std::vector<uint8_t> Bytes(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// The marker text keeps a file that can't be opened apart from one that is empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, not
// the test. The bytes reach the disk when f is destroyed and closes the file.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(MemoryByteStreamTest, SeekReadWriteAndSize)
{
    CMemoryByteStream s;
    EXPECT_EQ(5, s.Write("hello", 5));
    int64_t pos = -1;
    EXPECT_TRUE(s.Seek(-2, SeekOrigin::End, &pos));
    EXPECT_EQ(3, pos);
    char buf[8] = {};
    EXPECT_EQ(2, s.Read(buf, 8));
    EXPECT_EQ(std::string("lo"), std::string(buf, 2));
    EXPECT_EQ(0, s.Read(buf, 8));
    // A refused seek must leave the position alone, which the next line checks: it is still 5, the
    // end of "hello".
    EXPECT_FALSE(s.Seek(-1, SeekOrigin::Begin));
    EXPECT_EQ(5, s.Position());
    // Writing past the end fills the gap with zeros.
    ASSERT_TRUE(s.Seek(7, SeekOrigin::Begin));
    // The size was 5 and the write lands at 7, so bytes 5 and 6 are the gap and the size becomes
    // 8.
    EXPECT_EQ(1, s.Write("x", 1));
    EXPECT_EQ(8, s.Size());
    EXPECT_EQ(0, s.Bytes()[5]);
    EXPECT_TRUE(s.SetSize(2));
    EXPECT_EQ(2, s.Size());
    EXPECT_FALSE(s.SetSize(-1));
    EXPECT_EQ(-1, s.Write(nullptr, 3));
}

TEST(FileByteStreamTest, OpensOnlyExistingRegularFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    CFileByteStream f;
    EXPECT_NE(0, f.Open(path, CFileByteStream::Mode::ReadOnly));
    EXPECT_NE(0, f.Open(dir.path(), CFileByteStream::Mode::ReadOnly));
    EXPECT_FALSE(QFile::exists(path));  // a read-write open never creates
    EXPECT_NE(0, f.Open(path, CFileByteStream::Mode::ReadWrite));
    EXPECT_FALSE(QFile::exists(path));
    WriteFile(path, "0123456789");
    ASSERT_EQ(0, f.Open(path, CFileByteStream::Mode::ReadOnly));
    EXPECT_EQ(10, f.Size());
    char buf[4];
    EXPECT_EQ(4, f.Read(buf, 4));
    EXPECT_EQ(-1, f.Write("x", 1));
    uint8_t head[16];
    // The file is shorter than the buffer, so the count returned is the file's 10 bytes. The head
    // is read by path and starts at the beginning, although f has already moved on to 4.
    EXPECT_EQ(10, ReadFileHead(path, head, sizeof head));
}

TEST(SafeFileWriterTest, ReplacesTargetOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.qvx"));
    WriteFile(path, "old content");
    CFileByteStream reader;
    // Opened before the commit and kept open through it. It can go on reading the old bytes only
    // if the commit puts a new file in place rather than writing into the old one.
    ASSERT_EQ(0, reader.Open(path, CFileByteStream::Mode::ReadOnly));
    {
        CSafeFileWriter w;
        ASSERT_EQ(0, w.Begin(path));
        EXPECT_TRUE(w.Write("new", 3));
        w.Discard();
    }
    EXPECT_EQ(QByteArray("old content"), ReadAll(path));
    {
        CSafeFileWriter w;
        ASSERT_EQ(0, w.Begin(path));
        EXPECT_TRUE(w.Write("new", 3));
    }  // dropped without commit
    EXPECT_EQ(QByteArray("old content"), ReadAll(path));
    CSafeFileWriter w;
    ASSERT_EQ(0, w.Begin(path));
    EXPECT_TRUE(w.Write("new", 3));
    EXPECT_EQ(0, w.Commit());
    EXPECT_EQ(QByteArray("new"), ReadAll(path));
    // A reader that had the old file open still sees the old bytes.
    char buf[16] = {};
    EXPECT_EQ(11, reader.Read(buf, sizeof buf));
    EXPECT_EQ(std::string("old content"), std::string(buf, 11));
    // One entry means that the discarded, the dropped and the committed writer all left no
    // temporary file behind. Hidden and system files are listed too, so a leftover with a dotted
    // name would be counted.
    EXPECT_EQ(1, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    EXPECT_NE(0, CSafeFileWriter().Begin(dir.filePath(QStringLiteral("no/such/dir/x"))));

    // Saving through a link updates the file it points to and keeps the link.
    const QString link = dir.filePath(QStringLiteral("link.qvx"));
    ASSERT_TRUE(QFile::link(path, link));
    CSafeFileWriter viaLink;
    // Replacing the link's own name would turn it into a regular file and leave the target old, so
    // the writer has to work on the file the link leads to.
    ASSERT_EQ(0, viaLink.Begin(link));
    EXPECT_TRUE(viaLink.Write("linked", 6));
    EXPECT_EQ(0, viaLink.Commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QByteArray("linked"), ReadAll(path));
}

TEST(CryptoTest, Md5AndRc4KnownAnswers)
{
    const Md5Digest d = Md5("abc", 3);
    EXPECT_EQ(QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72"),
              QByteArray(reinterpret_cast<const char*>(d.data()), 16));
    CRc4 rc4;
    std::vector<uint8_t> text = Bytes("Plaintext");
    // Without a key the call has to fail and leave the text unchanged, since the same buffer is
    // encrypted below and compared with the known answer.
    EXPECT_FALSE(rc4.Crypt(text.data(), text.size()));
    ASSERT_TRUE(rc4.SetKey("Key", 3));
    // The key stream runs on between calls.
    ASSERT_TRUE(rc4.Crypt(text.data(), 4));
    ASSERT_TRUE(rc4.Crypt(text.data() + 4, text.size() - 4));
    EXPECT_EQ(QByteArray::fromHex("bbf316e8d940af0ad3"),
              QByteArray(reinterpret_cast<const char*>(text.data()), 9));
    // A key has to hold 1 to 256 bytes; the lengths just outside, 0 and 257, are refused.
    EXPECT_FALSE(CRc4().SetKey("x", 0));
    std::vector<uint8_t> longKey(257, 1);
    EXPECT_FALSE(CRc4().SetKey(longKey.data(), longKey.size()));
}

TEST(DeflateTest, SyncFlushedRoundTripAndLimits)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> data(100000);
    for (size_t i = 0; i < data.size(); ++i) {
        // Runs of 50 equal bytes alternate with 47 random ones, so the input has both parts that
        // compress and parts that don't. The fixed seed makes it the same on each run.
        data[i] = static_cast<uint8_t>(i % 97 < 50 ? 'a' : rng());
    }
    std::vector<uint8_t> packed;
    ASSERT_TRUE(RawDeflate(data.data(), data.size(), packed));
    ASSERT_GE(packed.size(), 4u);
    // A sync flush ends in an empty stored block, whose length fields are these four bytes. No
    // block is marked final, so inflating gives back all the data but reports InputEnd.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}),
              std::vector<uint8_t>(packed.end() - 4, packed.end()));
    std::vector<uint8_t> out;
    EXPECT_EQ(InflateStatus::InputEnd, RawInflate(packed.data(), packed.size(), out, SIZE_MAX));
    EXPECT_EQ(data, out);

    std::vector<uint8_t> finished;
    ASSERT_TRUE(RawDeflate(data.data(), data.size(), finished, true));
    finished.push_back(0x99);  // bytes after the final block are left alone
    size_t consumed = 0;
    out.clear();
    EXPECT_EQ(InflateStatus::FinalBlock,
              RawInflate(finished.data(), finished.size(), out, SIZE_MAX, &consumed));
    EXPECT_EQ(finished.size() - 1, consumed);
    EXPECT_EQ(data, out);

    out.clear();
    // Output stops at exactly the limit, and the 1000 bytes made so far stay in the buffer.
    EXPECT_EQ(InflateStatus::TooLarge, RawInflate(packed.data(), packed.size(), out, 1000));
    EXPECT_EQ(1000u, out.size());

    // The low three bits of the first byte mark a final block of type 3, which deflate reserves,
    // so decoding fails at once.
    const uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0xFF};
    out.clear();
    EXPECT_EQ(InflateStatus::DataError, RawInflate(junk, sizeof junk, out, SIZE_MAX));
    EXPECT_EQ(0xCBF43926u, Crc32(0, "123456789", 9));
}

// The memory an expansion holds at its peak stays near what it may keep: a bomb is refused
// before it is expanded, and a stream of the cap's size needs the cap plus a small share, not the
// one and a half or twice the cap of a doubling buffer.
TEST(DeflateTest, TheOutputPeaksNearTheCap)
{
    constexpr size_t kMiB = size_t{1} << 20;
    std::vector<uint8_t> data(16 * kMiB + 1);
    for (size_t i = 0; i < data.size(); ++i) {
        // The pattern shifts every 4093 bytes, so output copied from the wrong place is likely to
        // be noticed.
        data[i] = static_cast<uint8_t>((i * 7 + i / 4093) % 251);
    }
    const std::vector<uint8_t> zeros(64 * kMiB, 0);
    std::vector<uint8_t> bomb;
    ASSERT_TRUE(RawDeflate(zeros.data(), zeros.size(), bomb));
    std::vector<uint8_t> whole;
    // The last byte is left out here, so this stream fills the 16 MiB cap exactly, while the next
    // one goes one byte past it.
    ASSERT_TRUE(RawDeflate(data.data(), data.size() - 1, whole, true));
    std::vector<uint8_t> longer;
    ASSERT_TRUE(RawDeflate(data.data(), data.size(), longer, true));

    struct SCase {
        const char* name;
        const std::vector<uint8_t>& packed;
        size_t cap;
        InflateStatus status;
        size_t peakLimit;
    };
    const SCase cases[] = {
        // Caps just past a power of two, where a doubling buffer reserves almost twice.
        {"bomb, small cap", bomb, kMiB + 1, InflateStatus::TooLarge, 2 * kMiB},
        {"bomb, odd cap", bomb, 3 * kMiB + 5, InflateStatus::TooLarge, 2 * kMiB},
        {"bomb", bomb, 16 * kMiB, InflateStatus::TooLarge, 2 * kMiB},
        {"the cap's size", whole, 16 * kMiB, InflateStatus::FinalBlock, 16 * kMiB + 2 * kMiB},
        {"one byte past the cap", longer, 16 * kMiB, InflateStatus::TooLarge, 16 * kMiB + 2 * kMiB},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> out;
        size_t peak = 0;
        EXPECT_EQ(test.status, RawInflate(test.packed.data(), test.packed.size(), out, test.cap,
                                          nullptr, &peak));
        EXPECT_LE(out.size(), test.cap);
        // Capacity is checked besides size because reserved memory counts even when unused. The
        // reported peak can't be below what the buffer still holds at the end.
        EXPECT_LE(out.capacity(), test.cap);
        EXPECT_LE(peak, test.peakLimit);
        EXPECT_GE(peak, out.capacity());
        if (test.status == InflateStatus::FinalBlock) {
            // Comparing against data.end() - 1 checks the length as well, since this form of
            // std::equal needs both ranges to be equally long.
            EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin(), data.end() - 1));
        }
    }
}

TEST(CompoundStorageTest, SignatureNeedsAllEightBytes)
{
    EXPECT_TRUE(HasCompoundFileSignature(kCompoundFileSignature.data(), 8));
    EXPECT_FALSE(HasCompoundFileSignature(kCompoundFileSignature.data(), 7));
    EXPECT_FALSE(HasCompoundFileSignature(nullptr, 8));
}

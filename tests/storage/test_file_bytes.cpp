/*
 * Exercises the byte layer below project loading and saving: CFileReadBytes as the source,
 * CFileSaveBytes as the sink, CReadFilter as the buffer in front of a source, and the CThumbnail
 * holder. Files are real ones in a temporary folder, while compound storage is played by fakes.
 * Their provider is a local of the test that sets it, so the test puts null back at its end.
 * CCountingSource logs the requested sizes, which lets the filter tests check how data was fetched
 * as well as what arrived.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "core/XPtr.h"
#include "platform/io/CompoundStorage.h"
#include "storage/FileReadBytes.h"
#include "storage/FileSaveBytes.h"
#include "storage/ReadFilter.h"
#include "storage/Thumbnail.h"

using namespace ywx;

namespace {
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
    // file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a missing file from comparing equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class CFakeStorage : public qvplatform::XCompoundStorage {
public:
    int Commit() override { return 0; }
};

class CFakeProvider : public qvplatform::XCompoundFileProvider {
public:
    std::shared_ptr<qvplatform::XCompoundStorage> Open(const QString&, int* error) override
    {
        *error = 0;
        return std::make_shared<CFakeStorage>();
    }
    std::shared_ptr<qvplatform::XCompoundStorage> Create(const QString&, int* error) override
    {
        *error = 0;
        return std::make_shared<CFakeStorage>();
    }
};

// A source of n bytes (byte i is i mod 251) that records the size of every read.
class CCountingSource : public XReadBytes {
public:
    explicit CCountingSource(int size) : m_size(size) {}
    int Read(int size, void* buffer) override
    {
        // Logs what was asked for, not what is given: a request of 1024 to a source of 10 bytes is
        // logged as 1024.
        m_reads.push_back(size);
        const int n = std::min(size, m_size - m_pos);
        for (int i = 0; i < n; ++i) {
            // 251 does not divide 1024, so data misplaced by one block shows: byte 1024 is 20,
            // byte 0 is 0.
            static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>((m_pos + i) % 251);
        }
        m_pos += n;
        return n;
    }
    bool Close(int) override { return true; }
    bool Rewind() override { return false; }

    std::vector<int> m_reads;

private:
    int m_size;
    int m_pos = 0;
};
}  // namespace

TEST(FileReadBytesTest, PlainFileEndAndRewind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qvx"));
    WriteFile(path, "0123456789");
    CFileReadBytes src(path, false);
    EXPECT_EQ(kBytesNotOpened, src.ErrorWord());
    char buf[16] = {};
    EXPECT_EQ(4, src.Read(4, buf));
    EXPECT_EQ(kBytesNoError, src.ErrorWord());
    // Six of the ten bytes remain after the first read, and this short answer is what sets the
    // end-of-file word.
    EXPECT_EQ(6, src.Read(16, buf));
    EXPECT_EQ(kBytesEndOfFile, src.ErrorWord());
    EXPECT_TRUE(src.Rewind());
    EXPECT_EQ(3, src.Read(3, buf));
    EXPECT_EQ('0', buf[0]);
    std::shared_ptr<qvplatform::XCompoundStorage> storage;
    EXPECT_FALSE(src.GetStorage(storage));
    EXPECT_TRUE(src.Close(0));
    EXPECT_EQ(QByteArray("0123456789"), ReadAll(path));
}

TEST(FileReadBytesTest, MissingAndCompoundFiles)
{
    QTemporaryDir dir;
    CFileReadBytes missing(dir.filePath(QStringLiteral("none.qvx")), true);
    char buf[8];
    EXPECT_EQ(0, missing.Read(8, buf));
    EXPECT_EQ(kBytesNotOpened, missing.ErrorWord());
    EXPECT_FALSE(missing.Close(0));

    const QString path = dir.filePath(QStringLiteral("c.doc"));
    QByteArray compound(reinterpret_cast<const char*>(qvplatform::kCompoundFileSignature.data()),
                        8);
    compound.append(504, '\0');
    WriteFile(path, compound);
    {
        CFileReadBytes src(path, false);
        // A compound file yields no plain bytes; its content is reached through GetStorage, which
        // fails here for lack of a provider.
        EXPECT_EQ(0, src.Read(8, buf));
        std::shared_ptr<qvplatform::XCompoundStorage> storage;
        EXPECT_FALSE(src.GetStorage(storage));
        EXPECT_EQ(kBytesNoCompoundSupport, src.ErrorWord());
    }
    CFakeProvider provider;
    qvplatform::SetCompoundFileProvider(&provider);
    {
        CFileReadBytes src(path, false);
        EXPECT_EQ(0, src.Read(8, buf));
        std::shared_ptr<qvplatform::XCompoundStorage> storage;
        EXPECT_TRUE(src.GetStorage(storage));
        EXPECT_NE(nullptr, storage);
        EXPECT_TRUE(src.Close(0));
    }
    qvplatform::SetCompoundFileProvider(nullptr);
}

TEST(FileSaveBytesTest, WritesThroughTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.qvx"));
    {
        CFileSaveBytes sink(path);
        // A write of no bytes still counts as use: Close then leaves an empty file, whereas the
        // unused sink further down fails to close.
        EXPECT_TRUE(sink.Write(0, nullptr));
        EXPECT_TRUE(sink.Close(0));
    }
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(0, QFile(path).size());
    // The read bits for group and others are in the mask but not in the expected value, so either
    // being set fails the test.
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner,
              QFile(path).permissions() &
                  (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    WriteFile(path, "previous");
    {
        // A save that ends with an error leaves the target as it was.
        CFileSaveBytes sink(path);
        EXPECT_TRUE(sink.Write(3, "new"));
        // Passing an error to Close gives up the save; the same code is then kept as the error
        // word.
        EXPECT_FALSE(sink.Close(kBytesShortWrite));
        EXPECT_EQ(kBytesShortWrite, sink.ErrorWord());
    }
    EXPECT_EQ(QByteArray("previous"), ReadAll(path));
    {
        CFileSaveBytes sink(path);
        EXPECT_TRUE(sink.Write(3, "new"));
    }  // never closed
    EXPECT_EQ(QByteArray("previous"), ReadAll(path));
    {
        CFileSaveBytes sink(path);
        EXPECT_TRUE(sink.Write(3, "new"));
        EXPECT_TRUE(sink.Write(4, "data"));
        std::shared_ptr<qvplatform::XCompoundStorage> storage;
        // Once plain bytes were written the sink gives out no storage; the next test covers the
        // reverse order.
        EXPECT_FALSE(sink.GetStorage(storage));
        EXPECT_TRUE(sink.Close(0));
    }
    EXPECT_EQ(QByteArray("newdata"), ReadAll(path));

    CFileSaveBytes unused(dir.filePath(QStringLiteral("unused.qvx")));
    EXPECT_FALSE(unused.Close(0));
    EXPECT_EQ(kBytesNotOpened, unused.ErrorWord());

    // The folder does not exist and the sink does not create it; the failure shows at the first
    // Write.
    CFileSaveBytes bad(dir.filePath(QStringLiteral("missing/dir/x.qvx")));
    EXPECT_FALSE(bad.Write(1, "x"));
    EXPECT_EQ(kBytesCreateFailed, bad.ErrorWord());
}

TEST(FileSaveBytesTest, StorageFirstRefusesPlainWrites)
{
    QTemporaryDir dir;
    CFakeProvider provider;
    qvplatform::SetCompoundFileProvider(&provider);
    CFileSaveBytes sink(dir.filePath(QStringLiteral("s.bin")));
    std::shared_ptr<qvplatform::XCompoundStorage> storage;
    EXPECT_TRUE(sink.GetStorage(storage));
    EXPECT_FALSE(sink.Write(1, "x"));
    EXPECT_TRUE(sink.Close(0));
    qvplatform::SetCompoundFileProvider(nullptr);
}

TEST(ReadFilterTest, ShortSourceIsBufferedWhole)
{
    CCountingSource source(10);
    XPtr<CReadFilter> filter(new CReadFilter(&source, 56));
    const uint8_t* head = nullptr;
    EXPECT_EQ(10, filter->Peek(&head));
    EXPECT_EQ(1, head[1]);
    // Exhausted speaks of the source: its 10 bytes are still unread in the buffer.
    EXPECT_TRUE(filter->IsExhausted());
    uint8_t buf[100];
    EXPECT_EQ(10, filter->Read(buf, 100));
    EXPECT_EQ(9, buf[9]);
    EXPECT_EQ(0, filter->Read(buf, 100));
    // The single request came back short, and that was enough to know the end; the later read that
    // returns 0 did not ask again.
    EXPECT_EQ(std::vector<int>{1024}, source.m_reads);
}

TEST(ReadFilterTest, LargeReadGoesStraightToTheSource)
{
    CCountingSource source(1 << 20);
    XPtr<CReadFilter> filter(new CReadFilter(&source, 56));
    std::vector<uint8_t> buf(5000);
    EXPECT_EQ(5000, filter->Read(buf.data(), 5000));
    // The first 1024 bytes fill the buffer, the three whole blocks that follow (3072) are
    // requested in one read, and the last 904 bytes come from a buffer filled with 1024 again.
    EXPECT_EQ((std::vector<int>{1024, 3072, 1024}), source.m_reads);
    for (int i : {0, 1023, 1024, 4095, 4096, 4999}) {
        EXPECT_EQ(i % 251, buf[static_cast<size_t>(i)]) << i;
    }
    const uint8_t* head = nullptr;
    // The last fill left 1024 - 904 = 120 bytes.
    EXPECT_EQ(120, filter->Peek(&head));
    EXPECT_EQ(5000 % 251, head[0]);
}

TEST(ReadFilterTest, SmallReadsWalkALargeHeaderInOrder)
{
    constexpr int kHeader = 64 * 1024;
    // 65536 + 3000 bytes are not a multiple of 7, so at least one read has to come back short.
    CCountingSource source(kHeader + 3000);
    XPtr<CReadFilter> filter(new CReadFilter(&source, kHeader));
    int offset = 0;
    uint8_t buf[7];
    while (offset < kHeader + 3000) {
        const int got = filter->Read(buf, 7);
        // Stops the test on a zero answer, which would otherwise loop for ever.
        ASSERT_GT(got, 0) << offset;
        for (int i = 0; i < got; ++i) {
            ASSERT_EQ((offset + i) % 251, buf[i]) << offset + i;
        }
        offset += got;
        const uint8_t* head = nullptr;
        // Peek after each read must show the next unread byte, without taking it.
        const int left = filter->Peek(&head);
        if (left > 0) {
            ASSERT_EQ(offset % 251, head[0]) << offset;
        }
    }
    EXPECT_EQ(kHeader + 3000, offset);
    EXPECT_EQ(0, filter->Read(buf, 7));
}

// A file read at places through a filter that has its first bytes buffered: copies across the
// buffer's end and the file's agree with the file, consume nothing, and end at the file's end;
// a skip then leaves the rest to plain reads. A source without places answers none.
TEST(ReadFilterTest, CopiesAheadOfAFileAcrossItsBufferAndSkips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qvml"));
    QByteArray bytes(5000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    WriteFile(path, bytes);
    CFileReadBytes file(path, false);
    XPtr<CReadFilter> filter(new CReadFilter(&file, 1024));
    uint8_t first[10];
    ASSERT_EQ(10, filter->Read(first, 10));
    // Counts the buffered bytes too: 5000 - 10.
    EXPECT_EQ(4990, filter->BytesLeft());
    struct SCase {
        // Offsets count from the filter's place, 10 here: offset 1000 covers file bytes 1010 to
        // 1109 and crosses 1024, and offset 4900 starts at 4910, leaving 90 of the 200 asked for.
        int64_t offset;
        int64_t size;
        int64_t copied;
    };
    // Within the buffer, across its end, past it, and running over the file's end.
    const SCase cases[] = {{0, 100, 100}, {1000, 100, 100}, {3000, 500, 500}, {4900, 200, 90}};
    for (const SCase& c : cases) {
        std::vector<uint8_t> out(static_cast<size_t>(c.size));
        ASSERT_EQ(c.copied, filter->CopyAhead(c.offset, out.data(), c.size)) << c.offset;
        for (int64_t i = 0; i < c.copied; ++i) {
            ASSERT_EQ((10 + c.offset + i) % 251, out[static_cast<size_t>(i)]) << c.offset + i;
        }
    }
    EXPECT_EQ(4990, filter->BytesLeft());
    // 10 + 4000 puts the place at 4010, so 990 bytes remain.
    EXPECT_TRUE(filter->Skip(4000));
    EXPECT_EQ(990, filter->BytesLeft());
    uint8_t rest[2000];
    ASSERT_EQ(990, filter->Read(rest, 2000));
    EXPECT_EQ(4010 % 251, rest[0]);
    EXPECT_EQ(4999 % 251, rest[989]);

    CCountingSource counting(5000);
    XPtr<CReadFilter> plain(new CReadFilter(&counting, 1024));
    EXPECT_EQ(-1, plain->BytesLeft());
    EXPECT_EQ(-1, plain->CopyAhead(2000, rest, 10));
    EXPECT_FALSE(plain->Skip(2000));
    // The refused calls took nothing: reading still starts at byte 0.
    ASSERT_EQ(10, plain->Read(first, 10));
    EXPECT_EQ(0, first[0]);
}

TEST(ThumbnailTest, AssignAndCopy)
{
    CThumbnail t;
    // A byte count of 0 leaves the thumbnail empty, even though kind, size and pointer are given.
    t.Assign(1, 20, 10, 0, "abc");
    EXPECT_EQ(0, t.Kind());
    EXPECT_EQ(0, t.Width());
    EXPECT_FALSE(t.HasMemory());
    t.Assign(1, 20, 10, 3, "abc");
    CThumbnail u;
    u.CopyFrom(t);
    EXPECT_EQ(3, u.ByteCount());
    EXPECT_EQ(20, u.Width());
    EXPECT_EQ('c', u.Bytes()[2]);
    u.Clear();
    EXPECT_EQ(0, u.ByteCount());
    EXPECT_FALSE(u.HasMemory());
}

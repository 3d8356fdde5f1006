/*
 * Exercises the record stream in both directions: CRecordStreamWriter fills a CVectorSink, then
 * PrepareProjectStream checks the image and sets the end of the records, and WalkRecordStream
 * reports groups and records to a CCollector. CFakeProject supplies the embedded payload, key and
 * save result, so a test can force each outcome. The remaining tests feed hand-made frames to the
 * reader, and check the checksum, protected files and the stream adapter. Preparing must come
 * before walking, since it delivers the end offset and, for a protected file, the readable bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FilterTestUtil.h"
#include "platform/io/Md5.h"
#include "platform/io/MemoryByteStream.h"
#include "platform/io/Rc4.h"
#include "storage/FileResult.h"
#include "storage/XSaveBytes.h"
#include "storage/filters/KeyBlob.h"
#include "storage/qvx/FrameReader.h"
#include "storage/qvx/RecordStreamWriter.h"
#include "storage/qvx/StreamReadBytes.h"

using namespace QVX;
using qvtest::ToBytes;

namespace {
constexpr int kObjectStreamFormat = 31;

class CVectorSink : public ywx::XSaveBytes {
public:
    bool Write(int size, const void* data) override
    {
        // An empty write counts as success and leaves data untouched, so a null pointer with size
        // 0 is fine.
        if (size > 0) {
            const auto* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        }
        return true;
    }
    bool Close(int) override { return true; }
    std::vector<uint8_t> bytes;
};

class CFakeProject : public XEmbeddedProject {
public:
    int SaveObjectStream(qvplatform::ByteStream& target, int formatId) override
    {
        savedFormat = formatId;
        // The payload goes out before saveResult is returned, so a failing save still leaves bytes
        // in target; the writer has to keep them away from its own sink.
        target.Write(payload.data(), static_cast<int64_t>(payload.size()));
        return saveResult;
    }
    qvplatform::CSecretBytes ProtectionKey() override
    {
        return qvplatform::CSecretBytes(std::vector<uint8_t>(key.begin(), key.end()));
    }
    int TemplateKind() override { return templateKind; }

    std::vector<uint8_t> payload;
    // An empty key gives an unprotected stream; the tests see this as a missing "Protected." in
    // the summary text.
    std::vector<uint8_t> key;
    int saveResult = 0;
    int savedFormat = 0;
    int templateKind = -1;
};

// Records the walk and joins the embedded stream.
class CCollector : public XFrameVisitor {
public:
    int OnGroupOpen(uint16_t tag, size_t) override
    {
        events.push_back(tag);
        return 0;
    }
    int OnGroupClose(uint16_t openTag, size_t) override
    {
        // The visitor is handed the opening tag, so it is turned into the closing mark to make
        // events read like the marks in the stream, for example 0x6001 for kGroupChart.
        events.push_back(CloseMarkOf(openTag));
        return 0;
    }
    int OnRecord(uint16_t tag, const uint8_t* data, size_t length,
                 const std::vector<uint16_t>& open) override
    {
        records.push_back(tag);
        // Only chunks whose innermost open group is the object stream belong to the payload; the
        // same tag elsewhere is just listed in records.
        if (tag == kRecordObjectChunk && !open.empty() && open.back() == kGroupObjectStream) {
            chunkSizes.push_back(length);
            embedded.AddChunk(data, length);
        }
        if (tag == kRecordSignatureText) {
            signatureText.assign(reinterpret_cast<const char*>(data), length);
        }
        return 0;
    }
    std::vector<uint16_t> events;
    std::vector<uint16_t> records;
    std::vector<size_t> chunkSizes;
    std::string signatureText;
    CEmbeddedStreamReader embedded;
};

// Builds a complete file in the order the reader expects: signature, records and nested groups,
// closing marks from the inside out, then the summary text and the trailer. The trailer has to be
// last because its sums cover everything written before it.
std::vector<uint8_t> WriteProject(CFakeProject& project, bool withEmbedded = true)
{
    CVectorSink sink;
    CRecordStreamWriter w(&sink);
    EXPECT_TRUE(w.WriteSignature());
    EXPECT_TRUE(w.WriteRecord(4, "info", 4));
    EXPECT_TRUE(w.WriteMark(kGroupChart));
    EXPECT_TRUE(w.WriteMark(kGroupBody));
    EXPECT_TRUE(w.WriteRecord(0x0123, "body text", 0));
    if (withEmbedded) {
        EXPECT_TRUE(w.WriteEmbeddedObjectStream(project, kObjectStreamFormat));
    }
    EXPECT_TRUE(w.WriteMark(CloseMarkOf(kGroupBody)));
    EXPECT_TRUE(w.WriteMark(CloseMarkOf(kGroupChart)));
    CSignatureInfo info;
    info.generationName = QStringLiteral("Quorvin 11.0");
    info.programVersion = QStringLiteral("1.2.3.4");
    EXPECT_TRUE(w.WriteSignatureText(info));
    EXPECT_TRUE(w.WriteTrailer());
    return sink.bytes;
}

// "UOCF", the groups and marks given, and a trailer with the right sums.
std::vector<uint8_t> Frame(const std::vector<uint16_t>& marks, bool trailer = true)
{
    CVectorSink sink;
    CRecordStreamWriter w(&sink);
    w.WriteSignature();
    for (const uint16_t m : marks) {
        w.WriteMark(m);
    }
    if (trailer) {
        w.WriteTrailer();
    }
    return sink.bytes;
}

// Takes the image by value because preparing works on the buffer itself, and callers compare or
// reuse their copy. A preparing error is returned as it is, so a test can't tell from the number
// alone which of the two steps refused the file.
int Walk(std::vector<uint8_t> image, CCollector* collector = nullptr,
         const CUnlockOptions& options = {})
{
    size_t end = 0;
    if (const int rc = PrepareProjectStream(image, options, &end); rc != 0) {
        return rc;
    }
    CCollector local;
    return WalkRecordStream(image.data(), end, collector ? *collector : local);
}
}  // namespace

TEST(FrameChecksumTest, ByteSumRotatingXorAndCount)
{
    // The sum adds the bytes: 0x55 + 0x4F + 0x43 + 0x46 = 0x012D. The second value takes in each
    // byte by xor and then turns left by one bit: 0x55 becomes 0xAA, then 0xE5 becomes 0x1CA,
    // 0x189 becomes 0x312, and 0x354 becomes 0x06A8. Its result therefore depends on byte order,
    // which the sum's does not.
    CFrameChecksum a;
    a.Add(reinterpret_cast<const uint8_t*>("UOCF"), 4);
    EXPECT_EQ(0x012D, a.Sum());
    EXPECT_EQ(0x06A8, a.Xor());
    EXPECT_EQ(4u, a.Count());
    CFrameChecksum b;
    b.Add(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(0x0126, b.Sum());
    EXPECT_EQ(0x0246, b.Xor());
    EXPECT_EQ(3u, b.Count());
}

TEST(RecordStreamWriterTest, WrittenProjectReadsBack)
{
    for (const bool withKey : {false, true}) {
        CFakeProject project;
        project.payload = qvtest::RandomBytes(200000, 9);  // several chunks, even compressed
        if (withKey) {
            project.key = ToBytes("pw");
        }
        const std::vector<uint8_t> file = WriteProject(project);
        EXPECT_EQ(kObjectStreamFormat, project.savedFormat);

        // The trailer covers everything before it.
        std::vector<uint8_t> image = file;
        size_t end = 0;
        CFrameTrailer trailer;
        ASSERT_EQ(0, PrepareProjectStream(image, {}, &end, &trailer));
        ASSERT_TRUE(trailer.present);
        // The end offset leaves out the trailer, and the count stored in the trailer equals that
        // offset: the trailer does not count itself.
        EXPECT_EQ(file.size() - kTrailerSize, end);
        EXPECT_EQ(end, trailer.count);
        CFrameChecksum sums;
        sums.Add(file.data(), end);
        EXPECT_EQ(sums.Sum(), trailer.sum);
        EXPECT_EQ(sums.Xor(), trailer.xorValue);

        CCollector c;
        ASSERT_EQ(0, WalkRecordStream(image.data(), end, c));
        EXPECT_EQ((std::vector<uint16_t>{kGroupChart, kGroupBody, kGroupObjectStream, 0x6023,
                                         0x6002, 0x6001}),
                  c.events);
        ASSERT_GE(c.chunkSizes.size(), 4u);
        // Only the last chunk may be shorter, so every other one must have the full size.
        for (size_t i = 0; i + 1 < c.chunkSizes.size(); ++i) {
            EXPECT_EQ(kObjectChunkSize, c.chunkSizes[i]);
        }
        EXPECT_TRUE(c.signatureText.empty());  // never read: it follows the chart group

        CUnlockOptions options;
        options.password = "pw";
        // The password holds the same bytes as the project's key; it is passed in both rounds, and
        // the first argument says whether the stream is protected.
        ASSERT_EQ(0, c.embedded.Finish(withKey, true, options));
        EXPECT_EQ(project.payload, c.embedded.Stream().Bytes());

        // The summary text sits after the chart group.
        const std::string text(file.begin(), file.end());
        const std::string expected =
            std::string(" Compatible with Quorvin 11.0 Embeded zud. Compressed.") +
            (withKey ? " Protected." : "") + " Saved by build 1.2.3.4";
        // The added zero byte checks that the text is stored with its terminator and that nothing
        // follows the build number.
        EXPECT_NE(std::string::npos, text.find(expected + '\0')) << withKey;
    }
}

TEST(RecordStreamWriterTest, EmbeddedStreamFailuresWriteNothing)
{
    CFakeProject project;
    project.payload = ToBytes("zdx");
    CVectorSink sink;
    CRecordStreamWriter w(&sink);
    w.WriteSignature();
    EXPECT_FALSE(w.WriteEmbeddedObjectStream(project, 29));  // not an object-stream format
    project.saveResult = ywx::kFileWriteFailed;
    EXPECT_FALSE(w.WriteEmbeddedObjectStream(project, kObjectStreamFormat));
    // Four bytes are the signature alone: neither the refused format nor the failed save, which
    // had already produced its payload, reached the sink.
    EXPECT_EQ(4u, sink.bytes.size());
    EXPECT_FALSE(w.Embedded());
    CSignatureInfo info;
    // For the oldest generation the text has a fixed version phrase and needs no generation name,
    // which is still unset here.
    info.oldestGeneration = true;
    info.programVersion = QStringLiteral("1.0.0.0");
    EXPECT_EQ(QByteArray(" Version 4.1.0. Saved by build 1.0.0.0"), BuildSignatureText(info));
    info.oldestGeneration = false;
    info.generationName = QStringLiteral("Quorvin 10.0");
    info.embedded = true;
    info.templateKind = 2;
    info.compressed = true;
    info.preview = true;
    EXPECT_EQ(QByteArray(" Preview. Compatible with Quorvin 10.0 Embeded zud. Branch Template. "
                         "Compressed. Saved by build 1.0.0.0"),
              BuildSignatureText(info));
}

TEST(RecordStreamWriterTest, RecordAndChunkLimits)
{
    CVectorSink sink;
    CRecordStreamWriter w(&sink);
    w.WriteSignature();
    w.WriteMark(kGroupChart);
    const std::vector<uint8_t> big(kMaxRecordData, 'x');
    EXPECT_TRUE(w.WriteRecord(0x0100, big.data(), big.size()));
    const size_t before = sink.bytes.size();
    // The length is refused before anything is written or read, which matters because it claims
    // one byte more than big holds.
    EXPECT_FALSE(w.WriteRecord(0x0100, big.data(), big.size() + 1));
    EXPECT_EQ(before, sink.bytes.size());
    // No data gives no chunk, an exact fit gives one and no empty chunk after it, and one byte
    // more gives a second chunk of size 1. Together that is the three sizes expected below.
    for (const size_t size : {size_t{0}, kObjectChunkSize, kObjectChunkSize + 1}) {
        const std::vector<uint8_t> data(size, 'z');
        EXPECT_TRUE(w.WriteObjectStreamGroup(data.data(), data.size()));
    }
    w.WriteMark(CloseMarkOf(kGroupChart));
    w.WriteTrailer();
    CCollector c;
    ASSERT_EQ(0, Walk(sink.bytes, &c));
    EXPECT_EQ((std::vector<size_t>{kObjectChunkSize, kObjectChunkSize, 1}), c.chunkSizes);
    EXPECT_EQ(static_cast<uint16_t>(0x0100), c.records.front());
    EXPECT_TRUE(w.WriteRecord(0x0D0B, nullptr, 0));  // a missing text is the empty text
    // Low byte first: tag 0x0D0B, length 1, then the single zero byte that stands for the empty
    // text.
    EXPECT_EQ((std::vector<uint8_t>{0x0B, 0x0D, 1, 0, 0}),
              std::vector<uint8_t>(sink.bytes.end() - 5, sink.bytes.end()));
}

TEST(FrameReaderTest, WalkCases)
{
    // The bytes added behind the closed chart group include end marks that match no open group.
    // They would be an error inside the group, but the walk stops when the chart group closes.
    std::vector<uint8_t> garbageAfter = Frame({kGroupChart, 0x6001}, false);
    garbageAfter.insert(garbageAfter.end(),
                        {0x21, 0x60, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x21, 0x60, 0x07, 0x60});
    std::vector<uint8_t> prefixed = {9, 9, 9, 9};
    const std::vector<uint8_t> plain = Frame({kGroupChart, 0x6001});
    prefixed.insert(prefixed.end(), plain.begin(), plain.end());
    std::vector<uint8_t> badSums = plain;
    // Changes bytes in the trailer only. The file must still open, so the stored sums are not a
    // condition for reading.
    badSums[badSums.size() - 8] ^= 0x55;
    badSums[badSums.size() - 1] ^= 0x55;
    std::vector<uint8_t> cutRecord = Frame({kGroupBody}, false);
    // The record announces 0x0010 = 16 bytes of data but only 10 follow.
    cutRecord.insert(cutRecord.end(),
                     {0x05, 0x00, 0x10, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'});
    // The extra pairs of groups make the frame long enough to get past the length check, so that
    // the single last byte, half of a two-byte mark, is what fails.
    std::vector<uint8_t> oddByte =
        Frame({kGroupBody, 0x4003, 0x6003, 0x4003, 0x6003, 0x4003, 0x6003}, false);
    oddByte.push_back(0x01);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    // Result 136 comes from a broken structure, 135 from too few bytes and 106 from an unknown
    // signature. A stream that ends with groups still open is accepted, but an end mark must fit
    // the innermost group; the exception shown here is 0x6020 inside 0x4016.
    const Case cases[] = {
        {"empty chart group", plain, 0},
        {"no trailer",
         Frame({kGroupChart, 0x4002, 0x4003, 0x6003, 0x6002, 0x6001, 0x4005, 0x6005}, false), 0},
        {"bytes after the chart group", garbageAfter, 0},
        {"four-byte prefix", prefixed, 0},
        {"wrong trailer sums", badSums, 0},
        {"stray end mark in 0x4016", Frame({kGroupChart, 0x4016, 0x6020, 0x6016, 0x6001}), 0},
        {"other end mark in 0x4016", Frame({kGroupChart, 0x4016, 0x6021, 0x6016, 0x6001}), 136},
        {"end mark without group", Frame({0x6001, 0x4001}), 136},
        {"end mark of another group", Frame({kGroupChart, 0x4002, 0x6001}), 136},
        {"groups left open", Frame({kGroupChart, kGroupBody, 0x4003, 0x4004}), 0},
        {"record cut short", cutRecord, 136},
        {"half a mark", oddByte, 136},
        {"too short", ToBytes("UOCF\x01\x40\x01\x60"), 135},
        {"not a project file", ToBytes("PK\x03\x04 some zip archive"), 106},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, Walk(c.bytes)) << c.name;
    }
    CCollector c;
    ASSERT_EQ(0, Walk(garbageAfter, &c));
    EXPECT_EQ((std::vector<uint16_t>{kGroupChart, 0x6001}), c.events);
    EXPECT_TRUE(c.records.empty());
}

TEST(FrameReaderTest, ProtectedFiles)
{
    const std::vector<uint8_t> plain = Frame({kGroupChart, kGroupBody, 0x6002, 0x6001});
    // The RC4 key is the MD5 digest of the password. The encryption covers the whole frame with
    // its signature, and only the marker in front stays readable, so the file can be recognised
    // without a password.
    const qvplatform::Md5Digest digest = qvplatform::Md5("open sesame", 11);
    qvplatform::CRc4 rc4;
    rc4.SetKey(digest.data(), digest.size());
    std::vector<uint8_t> body = plain;
    rc4.Crypt(body.data(), body.size());
    std::vector<uint8_t> file = ToBytes("protected.");
    file.insert(file.end(), body.begin(), body.end());

    EXPECT_EQ(ywx::kFileProtected, Walk(file));
    CUnlockOptions wrong;
    // Differs from the right password in the case of one letter. A wrong password gives the same
    // result as none at all.
    wrong.password = "open sesamE";
    EXPECT_EQ(ywx::kFileProtected, Walk(file, nullptr, wrong));
    CUnlockOptions right;
    right.password = "open sesame";
    CCollector c;
    EXPECT_EQ(0, Walk(file, &c, right));
    EXPECT_EQ(4u, c.events.size());
    std::vector<uint8_t> prefixed = {1, 2, 3, 4};
    prefixed.insert(prefixed.end(), file.begin(), file.end());
    // Four foreign bytes are accepted before the marker of a protected file too, just as before a
    // plain signature.
    EXPECT_EQ(0, Walk(prefixed, nullptr, right));
    EXPECT_EQ(ESignatureMatch::ProtectedAfterPrefix,
              RecogniseProjectFile(prefixed.data(), prefixed.size()));
}

TEST(StreamReadBytesTest, ReadsToTheEnd)
{
    qvplatform::CMemoryByteStream s(ToBytes("abcdef"));
    CStreamReadBytes src(&s);
    char buf[8];
    EXPECT_EQ(4, src.Read(4, buf));
    // Asking for 8 with 2 left returns 2; only the next call returns 0 for the end.
    EXPECT_EQ(2, src.Read(8, buf));
    EXPECT_EQ(0, src.Read(8, buf));
    EXPECT_TRUE(src.Rewind());
    EXPECT_EQ(3, src.Read(3, buf));
    EXPECT_TRUE(src.Close(0));
    // Closing ends reading although the stream, rewound and read to byte 3, still has bytes left.
    EXPECT_EQ(0, src.Read(3, buf));
    CStreamReadBytes failing(&s);
    // Close passes the caller's outcome on: code 0 gives true, an error code gives false.
    EXPECT_FALSE(failing.Close(ywx::kFileNoData));
}

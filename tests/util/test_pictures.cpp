/*
 * Builds small pictures in memory, passes them through the decoders, the stream store and the
 * picture manager, and compares sizes, pixels and bytes with values worked out by hand. Helpers in
 * the unnamed namespaces encode with Qt, or lay out PCX and TGA bytes and patch headers directly,
 * so that a test can damage one known field. Tests on the Pictures fixture get a manager and a
 * temporary directory of their own; the format and stream store tests need neither. Picture bytes
 * reach the manager by a file path or by a stream number, and a web address stands for a picture
 * that has not arrived.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "platform/text/TestGuiApp.h"
#include "styles/CPictureStyle.h"
#include "util/IQvStreamMgr.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CQvImgMgr.h"
#include "util/pictures/CStreamMgrImp.h"
#include "util/pictures/CXImgConverter.h"
#include "util/pictures/PictureDecoder.h"
#include "util/pictures/PictureFormats.h"
#include "util/pictures/ResourcePictures.h"

using namespace ywx;

namespace {

// Writes through a buffer straight into the returned array. A failed write is recorded with the
// format's name but does not stop the test, so the caller then works with whatever bytes were
// produced.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QImage Filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
}

// A 256-colour PCX: index = x + y, grey palette reversed; runs for every byte.
QByteArray MakePcx8(int w, int h)
{
    // The header is 128 bytes, and what is not set below stays zero, including the resolution
    // fields. Sizes are written as low bytes alone, so w must stay below 256 and h must not exceed
    // 256.
    QByteArray b(128, '\0');
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // PCX stores the last column and row, not the counts: a width of 4 is written as 3.
    b[8] = static_cast<char>(w - 1);
    b[10] = static_cast<char>(h - 1);
    b[65] = 1;
    b[66] = static_cast<char>(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The two top bits mark a run and the low six hold its length, here 1. The byte after
            // it is then taken as a plain value even when it is 0xC0 or more, which would
            // otherwise be read as a run mark itself.
            b.append(static_cast<char>(0xC1));
            b.append(static_cast<char>(x + y));
        }
    }
    // This mark and the 768 palette bytes after it must end the data, since a reader looks for the
    // palette 769 bytes from the end. A 4 by 3 picture takes 128 + 24 + 769 = 921 bytes.
    b.append(static_cast<char>(0x0C));
    for (int i = 0; i < 256; ++i) {
        const char v = static_cast<char>(255 - i);
        b.append(v).append(v).append(v);
    }
    return b;
}

// An uncompressed 24-bit TGA, stored top-down.
QByteArray MakeTga(int w, int h, QColor color)
{
    QByteArray b(18, '\0');
    // Type 2 is uncompressed true colour. Width and height get their low bytes alone, so both must
    // stay below 256.
    b[2] = 2;
    b[12] = static_cast<char>(w);
    b[14] = static_cast<char>(h);
    b[16] = 24;
    // This bit puts the first row at the top; without it a TGA is read bottom-up.
    b[17] = 0x20;
    for (int i = 0; i < w * h; ++i) {
        // TGA pixels are stored blue first.
        b.append(static_cast<char>(color.blue()))
            .append(static_cast<char>(color.green()))
            .append(static_cast<char>(color.red()));
    }
    return b;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Puts the bytes into a new stream and gives back its number. The writer is released on return,
// which matters because a stream cannot be opened for reading while its writer is alive.
int32_t Store(IQvStreamMgr& store, const QByteArray& bytes)
{
    int32_t number = 0;
    auto stream = store.CreateStream(&number, false);
    EXPECT_TRUE(stream);
    stream->Write(bytes.constData(), bytes.size());
    return number;
}

// The format goes in and out: 0 asks for the picture's own format and is replaced by the one used,
// another value asks for that format. A refused save comes back as a marker text, so one
// comparison covers both outcomes.
QByteArray Saved(IQvImage& picture, uint32_t& format)
{
    qvplatform::CMemoryByteStream out;
    if (!picture.SaveToStream(out, format)) {
        return "<failed>";
    }
    return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()),
                      static_cast<qsizetype>(out.Bytes().size()));
}

// GoogleTest makes a new fixture for each test, so pictures and settings do not carry over. The
// directory is declared before the manager and is therefore destroyed after it, which keeps the
// files in place for as long as the manager lives.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
    QTemporaryDir m_dir;
    CQvImgMgr m_manager{nullptr, 50, false};
};

}  // namespace

TEST(PictureFormats, FromPathsAndAddresses)
{
    // The return value and the format are separate answers: an EMF or JPEG path gives false and
    // still sets its format, while PCX and TGA give true.
    struct Case {
        const char* text;
        bool url;
        bool converted;
        uint32_t format;
    };
    const Case cases[] = {
        {"photo.PCX", false, true, kPicturePcx},
        {"photo.pcx", false, true, kPicturePcx},
        {"C:\\a\\photo.emf", false, false, kPictureEmf},
        {"/p/photo.JPEG", false, false, kPictureJpeg},
        {"https://example.com/a/logo.tga", true, true, kPictureTga},
        {"https://example.com/a/logo.tga?v=2", true, false, kPictureUnknown},
    };
    for (const Case& c : cases) {
        // A start value outside the expected results shows that the call wrote the format. The
        // address ending in "?v=2" relies on this: it must set kPictureUnknown, not leave 99.
        uint32_t format = 99;
        const bool converted =
            c.url ? GetPictureFormatOfUrl(c.text, format) : GetPictureFormatOfPath(c.text, format);
        EXPECT_EQ(converted, c.converted) << c.text;
        EXPECT_EQ(format, c.format) << c.text;
    }
    // Without an extension the caller's value is left alone, unlike the unrecognised address
    // above, which overwrites it.
    uint32_t unchanged = 7;
    EXPECT_FALSE(GetPictureFormatOfPath("picture", unchanged));
    EXPECT_EQ(unchanged, 7u);
    QString first;
    QString second;
    EXPECT_TRUE(GetPictureFormatExtensions(kPictureTiff, first, second));
    EXPECT_EQ(first, ".tif");
    EXPECT_EQ(second, ".tiff");
    // The strings still hold ".tif" and ".tiff" from the call before, so an empty result proves
    // that a failed lookup clears them.
    EXPECT_FALSE(GetPictureFormatExtensions(12, first, second));
    EXPECT_TRUE(first.isEmpty());
}

TEST_F(Pictures, EncodersAndGifRoundTrip)
{
    SPictureEncoder encoder;
    // Looking up by MIME type has no fallback, while looking up by format does: TGA is given the
    // JPEG encoder.
    EXPECT_FALSE(GetEncoderClsidOfMime("image/x-emf", encoder));
    ASSERT_TRUE(GetEncoderClsidOfFormat(kPictureTga, encoder));
    EXPECT_EQ(encoder.mime, "image/jpeg");
    ASSERT_TRUE(GetEncoderClsidOfFormat(kPictureGif, encoder));
    EXPECT_EQ(encoder.mime, "image/gif");

    QImage source = Filled(5, 3, QColor(10, 200, 30));
    // One pixel of another colour shows that positions survive the round trip. Two colours fit
    // easily into a GIF palette, so the pixels can be compared exactly.
    source.setPixel(0, 0, qRgb(250, 0, 0));
    QByteArray gif;
    ASSERT_TRUE(EncodePicture(source, encoder, gif));
    SDecodedPicture back;
    // With kPictureUnknown the decoder has to recognise the format from the bytes.
    ASSERT_EQ(DecodePicture(gif, kPictureUnknown, back), kPictureOk);
    EXPECT_EQ(back.image.size(), QSize(5, 3));
    EXPECT_EQ(back.image.pixel(0, 0), qRgb(250, 0, 0));
    EXPECT_EQ(back.image.pixel(4, 2), qRgb(10, 200, 30));
}

TEST_F(Pictures, DecodesPcxAndTga)
{
    SDecodedPicture pcx;
    ASSERT_EQ(DecodePicture(MakePcx8(4, 3), kPictureUnknown, pcx), kPictureOk);
    EXPECT_EQ(pcx.image.size(), QSize(4, 3));
    EXPECT_EQ(pcx.image.pixel(3, 2), qRgb(250, 250, 250));  // index 5, palette 255 - 5
    // The PCX header carries no resolution, so the size rests on exactly 96 dpi and needs no
    // tolerance.
    EXPECT_EQ(pcx.inches.width(), 4 / 96.0);

    SDecodedPicture tga;
    ASSERT_EQ(DecodePicture(MakeTga(3, 2, QColor(1, 2, 3)), kPictureTga, tga), kPictureOk);
    EXPECT_EQ(tga.image.pixel(2, 1), qRgb(1, 2, 3));
    // Run-length encoded: one run of six pixels.
    QByteArray rle = MakeTga(3, 2, QColor(1, 2, 3)).left(18);
    // Type 10 is run-length encoded true colour; the remaining header fields are those of the
    // uncompressed picture.
    rle[2] = 10;
    // The top bit marks a run and the low seven bits hold its length less one: 0x85 gives 5 + 1 =
    // 6 pixels, all of a 3 by 2 picture. The colour follows once, as blue, green, red.
    rle.append(static_cast<char>(0x85)).append(3).append(2).append(1);
    ASSERT_EQ(DecodePicture(rle, kPictureTga, tga), kPictureOk);
    EXPECT_EQ(tga.image.pixel(0, 0), qRgb(1, 2, 3));
    // Twenty bytes are the header, the run mark and one of the three colour bytes, so the data
    // ends inside a pixel.
    EXPECT_EQ(DecodePicture(rle.left(20), kPictureTga, tga), kPictureUnknownFormat);

    // Damage: a cut PCX, a header that claims too much, bytes that are no picture.
    QByteArray cut = MakePcx8(4, 3);
    // Leaves the header and 12 of the 24 pixel bytes, and no palette.
    cut.truncate(140);
    SDecodedPicture none;
    EXPECT_EQ(DecodePicture(cut, kPicturePcx, none), kPictureUnknownFormat);
    QByteArray huge = MakePcx8(4, 3);
    // The last column becomes 0x7FFF, a width of 32768, and the bytes per line are set to 0x8000
    // to agree with it. The header is consistent, so the refusal is for size and not for a
    // malformed picture.
    huge[8] = static_cast<char>(0xFF);
    huge[9] = static_cast<char>(0x7F);
    huge[66] = 0;
    huge[67] = static_cast<char>(0x80);
    EXPECT_EQ(DecodePicture(huge, kPicturePcx, none), kPictureOutOfMemory);
    EXPECT_EQ(DecodePicture("not a picture at all", kPictureUnknown, none), kPictureUnknownFormat);
    // As 32-bit pixels this picture would take just 80000 bytes, so kPictureOutOfMemory also
    // stands for a side that is too long, not for memory actually running out.
    EXPECT_EQ(DecodePicture(Encode(Filled(20000, 1, Qt::red), "png"), kPictureUnknown, none),
              kPictureOutOfMemory);
    // A damaged MNG that Qt's reader reads "successfully" into an empty picture.
    static const unsigned char kDamagedMng[] = {
        0x8A, 0x4D, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x00,
        0xA0, 0x80, 0x3C, 0xA0, 0x80, 0x78, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xA0, 0x80, 0x3C, 0xA0, 0x80, 0x78, 0xA0, 0x80, 0xB4, 0xA0, 0x80};
    // The length is given explicitly because the data contains zero bytes; the view refers to the
    // static array without copying it.
    const QByteArrayView mng(reinterpret_cast<const char*>(kDamagedMng), sizeof kDamagedMng);
    EXPECT_EQ(DecodePicture(mng, kPictureUnknown, none), kPictureUnknownFormat);
    // Asking for a scaled picture must report the same failure, and the result must still hold a
    // null image afterwards.
    EXPECT_EQ(DecodePicture(mng, kPictureUnknown, none, QSize(8, 8)), kPictureUnknownFormat);
    EXPECT_TRUE(none.image.isNull());
}

TEST_F(Pictures, ScaledDecodeKeepsPhysicalSize)
{
    SDecodedPicture picture;
    // The requested size is a box to fit into, not an exact size: 400 by 200 in 100 by 100 becomes
    // 100 by 50. The pixel count and the inches still describe the source, so layout does not
    // depend on the decoded scale.
    ASSERT_EQ(DecodePicture(Encode(Filled(400, 200, Qt::blue), "png"), kPictureUnknown, picture,
                            QSize(100, 100)),
              kPictureOk);
    EXPECT_EQ(picture.image.size(), QSize(100, 50));
    EXPECT_EQ(picture.pixels, QSize(400, 200));
    EXPECT_NEAR(picture.inches.width(), 400 / 96.0, 1e-3);
}

TEST(StreamStore, NumbersNamesAndKinds)
{
    // Names are the number in hexadecimal without padding. The second kind puts a 1 before eight
    // padded digits, so 26 (0x1a) becomes 1 followed by 0000001a, and equal numbers of different
    // kinds do not collide.
    EXPECT_EQ(CStreamMgrImp::StreamName(1, false), "1");
    EXPECT_EQ(CStreamMgrImp::StreamName(10, false), "a");
    EXPECT_EQ(CStreamMgrImp::StreamName(26, true), "10000001a");

    CStreamMgrImp store;
    ASSERT_TRUE(store.IsOpen());
    int32_t first = 0;
    {
        auto stream = store.CreateStream(&first, false);
        ASSERT_TRUE(stream);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(stream->Write("abc", 3), 3);
        // Not readable until its writer is done.
        EXPECT_FALSE(store.OpenStream(first));
    }
    int32_t second = 0;
    {
        // Both kinds draw from one counter: this stream is of the other kind and still gets number
        // 2.
        auto stream = store.CreateStream(&second, true);
        ASSERT_TRUE(stream);
        EXPECT_EQ(second, 2);
        stream->Write("xy", 2);
    }
    auto read = store.OpenStream(second);
    ASSERT_TRUE(read);
    char buffer[8] = {};
    // Asking for more than the stream holds returns the count actually read.
    EXPECT_EQ(read->Read(buffer, 8), 2);
    EXPECT_EQ(QByteArray(buffer, 2), "xy");
    // A stream opened for reading refuses writes with -1.
    EXPECT_EQ(read->Write("z", 1), -1);

    // Destroying needs the right kind as well as the number. Stream 2 was created with true, so
    // false finds nothing and leaves it readable.
    EXPECT_EQ(store.DestroyStream(second, false), kStreamNotFound);
    EXPECT_TRUE(store.OpenStream(second));
    EXPECT_EQ(store.DestroyStream(second, true), kStreamOk);
    EXPECT_FALSE(store.OpenStream(second));
    EXPECT_EQ(store.DestroyStream(first, false), kStreamOk);

    // Numbers are not given out again: 1 and 2 are both destroyed by now, and the next stream is
    // still 3.
    int32_t third = 0;
    store.CreateStream(&third, false);
    EXPECT_EQ(third, 3);
}

// Streams read back as soon as their writers are released, while their bytes may still be on
// their way to the file, and a store that goes with bytes still waiting.
TEST(StreamStore, StreamsReadBackWhileTheirBytesGoToTheFile)
{
    constexpr int kStreams = 64;
    // Lengths run from 20000 to 81551 bytes, so streams do not share a length. At a given position
    // the bytes of two streams differ by 7 times the difference of their numbers, modulo 256,
    // which is not zero for numbers below 64; data taken from the wrong stream therefore shows.
    auto bytesOf = [](int n) {
        QByteArray bytes(20000 + n * 977, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((i * 31 + n * 7) & 0xff);
        }
        return bytes;
    };
    auto store = std::make_unique<CStreamMgrImp>();
    ASSERT_TRUE(store->IsOpen());
    std::vector<int32_t> numbers;
    for (int n = 0; n < kStreams; ++n) {
        int32_t number = 0;
        auto stream = store->CreateStream(&number, false);
        ASSERT_TRUE(stream);
        const QByteArray bytes = bytesOf(n);
        ASSERT_EQ(stream->Write(bytes.constData(), bytes.size()), bytes.size());
        // The writer must be released before OpenStream, which refuses a stream that is still
        // being written.
        stream.reset();
        numbers.push_back(number);
        // Read at once, in two parts.
        auto read = store->OpenStream(number);
        ASSERT_TRUE(read);
        QByteArray back(bytes.size(), '\0');
        const int64_t half = bytes.size() / 2;
        ASSERT_EQ(read->Read(back.data(), half), half);
        // Asks for more than is left and must get just the rest. The first length, 20000, splits
        // evenly; 20977 splits into 10488 and 10489.
        ASSERT_EQ(read->Read(back.data() + half, bytes.size()), bytes.size() - half);
        EXPECT_EQ(back, bytes) << "stream " << n;
    }
    // A second pass, after the later streams have been written, catches bytes that were
    // overwritten or placed wrongly in the meantime.
    for (int n = 0; n < kStreams; ++n) {
        auto read = store->OpenStream(numbers[static_cast<size_t>(n)]);
        ASSERT_TRUE(read);
        const QByteArray bytes = bytesOf(n);
        QByteArray back(bytes.size(), '\0');
        ASSERT_EQ(read->Read(back.data(), bytes.size()), bytes.size());
        EXPECT_EQ(back, bytes) << "stream " << n;
    }
    // More streams, and the store gone before they can all be in the file.
    for (int n = 0; n < kStreams; ++n) {
        // The number is not wanted here, so a null pointer is passed for it.
        auto stream = store->CreateStream(nullptr, true);
        ASSERT_TRUE(stream);
        const QByteArray bytes = bytesOf(n);
        stream->Write(bytes.constData(), bytes.size());
    }
    // Nothing is compared after this: the test passes if the store can be destroyed without a
    // crash or a hang.
    store.reset();
}

TEST_F(Pictures, ManagerMapsAndForgetting)
{
    const QString path = WriteFile(m_dir, "a.png", Encode(Filled(4, 4, Qt::red), "png"));
    IQvImage* picture = m_manager.GetFilePicture(path, true);
    ASSERT_NE(picture, nullptr);
    // With false the manager only looks a picture up; with true it also creates one that is not
    // there.
    EXPECT_EQ(m_manager.GetFilePicture(path, false), picture);
    // Paths are compared with their case, so the upper-case path becomes a second entry even where
    // both would name the same file.
    EXPECT_NE(m_manager.GetFilePicture(path.toUpper(), true), picture);
    EXPECT_EQ(m_manager.GetUrlPicture("https://example.com/p.png", false), nullptr);

    const int32_t id = Store(*m_manager.GetStreamManager(), "bytes");
    // For stored pictures a format of 0 means lookup alone; a real format creates the picture.
    EXPECT_EQ(m_manager.GetStoredPicture(id, 0), nullptr);
    IQvImage* stored = m_manager.GetStoredPicture(id, kPicturePng);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(m_manager.GetStoredPicture(id, 0), stored);

    std::vector<QString> seen;
    m_manager.ForEach([&](CQvImg* p) { seen.push_back(p->GetLocation()); });
    // The three are the stored picture and the two file paths. The web address was merely looked
    // up and left no entry.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].isEmpty());  // stored pictures come first

    // Releasing a stored picture removes it from the manager and also destroys its stream, so the
    // number is of no further use.
    stored->Release();
    EXPECT_EQ(m_manager.GetStoredPicture(id, 0), nullptr);
    EXPECT_FALSE(m_manager.GetStreamManager()->OpenStream(id));
    // One Release is enough although the picture was fetched twice: fetching does not add a
    // reference. The pointer must not be used after this.
    picture->Release();
    EXPECT_EQ(m_manager.GetFilePicture(path, false), nullptr);
}

TEST_F(Pictures, FilePicturesDecodeAndFail)
{
    const QString path = WriteFile(m_dir, "a.png", Encode(Filled(192, 96, Qt::red), "png"));
    IQvImage* picture = m_manager.GetFilePicture(path, true);
    EXPECT_EQ(picture->GetState(), IQvImage::kStateReady);
    double w = 0;
    double h = 0;
    ASSERT_TRUE(picture->GetSizeInches(w, h));
    EXPECT_NEAR(w, 2.0, 1e-3);
    EXPECT_NEAR(h, 1.0, 1e-3);
    EXPECT_EQ(picture->GetImage().pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_TRUE(picture->IsOk());

    // A missing file still yields a picture object, so callers check its state and not the
    // pointer.
    IQvImage* missing = m_manager.GetFilePicture(m_dir.filePath("none.png"), true);
    EXPECT_EQ(missing->GetState(), IQvImage::kStateFailed);
    EXPECT_EQ(missing->GetStatusText(), "File Not Found");
    EXPECT_FALSE(missing->GetImage().isNull());  // the placeholder

    // A PCX file decodes directly.
    IQvImage* pcx = m_manager.GetFilePicture(WriteFile(m_dir, "p.PCX", MakePcx8(4, 3)), true);
    EXPECT_EQ(pcx->GetFormat(), kPicturePcx);
    EXPECT_EQ(pcx->GetImage().size(), QSize(4, 3));

    // A web picture is never fetched here: it shows the downloading placeholder.
    IQvImage* web = m_manager.GetUrlPicture("https://example.com/p.png", true);
    EXPECT_EQ(web->GetState(), IQvImage::kStatePending);
    EXPECT_EQ(web->GetImage(), m_manager.GetPlaceholder(CQvImgMgr::kPlaceholderDownloading));
    // There are no source bytes yet, and the placeholder on show must not be saved in their place.
    uint32_t format = 0;
    EXPECT_EQ(Saved(*web, format), "<failed>");
}

TEST_F(Pictures, SavingKeepsSourceBytes)
{
    // A format this program cannot draw is still copied byte for byte.
    const QByteArray wmf(
        "\xD7\xCD\xC6\x9A"
        "not really a metafile",
        25);
    IQvImage* metafile = m_manager.GetFilePicture(WriteFile(m_dir, "m.wmf", wmf), true);
    uint32_t format = 0;
    EXPECT_EQ(Saved(*metafile, format), wmf);
    EXPECT_EQ(format, kPictureWmf);

    // A stored PCX decodes and saves its own bytes.
    const QByteArray pcxBytes = MakePcx8(4, 3);
    IQvImage* pcx =
        m_manager.GetStoredPicture(Store(*m_manager.GetStreamManager(), pcxBytes), kPicturePcx);
    EXPECT_EQ(pcx->GetImage().size(), QSize(4, 3));
    format = 0;
    EXPECT_EQ(Saved(*pcx, format), pcxBytes);
    // Asked for another format, it is encoded.
    format = kPicturePng;
    // Saving in a different format needs the decoded picture, so these bytes come from the encoder
    // and not from the stream.
    const QByteArray png = Saved(*pcx, format);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(format, kPicturePng);

    // A truncated stored PNG draws the placeholder and saves back unchanged.
    QByteArray cut = Encode(Filled(50, 50, Qt::green), "png");
    // Half the file keeps the PNG signature but loses image data, so the format is recognised and
    // decoding fails.
    cut.truncate(cut.size() / 2);
    IQvImage* damaged =
        m_manager.GetStoredPicture(Store(*m_manager.GetStreamManager(), cut), kPicturePng);
    QImage canvas(60, 60, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CImgDrawRequest request(QRect(0, 0, 60, 60));
    EXPECT_FALSE(damaged->DrawOnDC(painter, request));
    EXPECT_EQ(damaged->GetState(), IQvImage::kStateFailed);
    EXPECT_EQ(damaged->GetLastStatus(), kPictureUnknownFormat);
    format = 0;
    // Copying the source bytes needs no decoding and works even for a damaged picture. Saving as
    // BMP does need it and fails.
    EXPECT_EQ(Saved(*damaged, format), cut);
    format = kPictureBmp;
    EXPECT_EQ(Saved(*damaged, format), "<failed>");
}

TEST_F(Pictures, PlacementAndSizing)
{
    IQvImage* wide = m_manager.GetFilePicture(
        WriteFile(m_dir, "w.png", Encode(Filled(200, 100, Qt::red), "png")), true);
    CPictureStyle style(CPictureStyle::kAllFieldsMask);
    style.SetAlign(0x1E);
    // The picture is twice as wide as high, so it fills the width at 100 by 50 and leaves 50 rows
    // free. This alignment centres it at (100 - 50) / 2 = 25, the next one puts it at the bottom
    // at 50, and no style centres it again.
    EXPECT_EQ(wide->PlaceInRect(QRect(0, 0, 100, 100), &style), QRect(0, 25, 100, 50));
    style.SetAlign(0x08);
    EXPECT_EQ(wide->PlaceInRect(QRect(0, 0, 100, 100), &style), QRect(0, 50, 100, 50));
    EXPECT_EQ(wide->PlaceInRect(QRect(0, 0, 100, 100), nullptr), QRect(0, 25, 100, 50));

    // The float placement takes the style's size, keeping the proportions.
    style.SetAlign(0x06);
    style.targetSize = {1.0, 1.0};
    // A target of 1 by 1 is a limit on both sides: the 2:1 picture becomes 1 by 0.5. Centred
    // across a width of 3, it starts at (3 - 1) / 2 = 1.
    const QRectF placed = wide->PlaceInRectF(QRectF(0, 0, 3, 3), style);
    EXPECT_DOUBLE_EQ(placed.width(), 1.0);
    EXPECT_DOUBLE_EQ(placed.height(), 0.5);
    EXPECT_DOUBLE_EQ(placed.x(), 1.0);

    // A percentage of a picture of unknown size is one of 20 by 25 points.
    IQvImage* web = m_manager.GetUrlPicture("https://example.com/p.png", true);
    // With auto size on, the target is read as percentages. At 100 the result is the assumed size
    // in inches: 20 / 72 = 0.2778 and 25 / 72 = 0.3472.
    style.SetAutoSize(true);
    style.targetSize = {100.0, 100.0};
    double w = 0;
    double h = 0;
    web->GetStyleSize(style, w, h);
    EXPECT_DOUBLE_EQ(w, 0.2777777777777778);
    EXPECT_DOUBLE_EQ(h, 0.3472222222222222);

    // A picture smaller than the rectangle is not enlarged, just centred: (300 - 100) / 2 = 100
    // and (300 - 50) / 2 = 125. A larger one is shrunk to fit: 1000 by 500 becomes 300 by 150,
    // starting at row 75.
    EXPECT_EQ(FitPictureInRect(QSize(100, 50), QSizeF(1, 0.5), QRect(0, 0, 300, 300), true),
              QRect(100, 125, 100, 50));
    EXPECT_EQ(FitPictureInRect(QSize(1000, 500), QSizeF(2, 1), QRect(0, 0, 300, 300), true),
              QRect(0, 75, 300, 150));
}

TEST_F(Pictures, ThumbnailAndDrawing)
{
    IQvImage* photo = m_manager.GetFilePicture(
        WriteFile(m_dir, "p.png", Encode(Filled(400, 300, Qt::red), "png")), true);
    // 400 by 300 fits into 72 by 72 as 72 by 54, which leaves (72 - 54) / 2 = 9 background rows
    // above and below. The picture covers rows 9 to 62, so the samples lie close to both edges.
    const QImage thumb = photo->MakeThumbnail(72, 72, true, 0xFFFFFF);
    ASSERT_EQ(thumb.size(), QSize(72, 72));
    EXPECT_EQ(thumb.pixel(36, 4), qRgb(255, 255, 255));
    EXPECT_EQ(thumb.pixel(36, 10), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(36, 62), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(36, 67), qRgb(255, 255, 255));

    // Drawing with a background colour and the default placement (top left).
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CPictureStyle style(CPictureStyle::kAllFieldsMask);
    // The background colour counts only with its mask bit set. Green reads the same whether red or
    // blue comes first, so this test does not settle the byte order.
    style.mask |= CPictureStyle::kMaskPictureWord;
    style.pictureWord = 0x00FF00;  // green
    CImgDrawRequest request(QRect(0, 0, 100, 100));
    request.style = &style;
    {
        // The painter must end before the canvas is read. The picture fits as 100 by 75 at the
        // top, so row 10 shows it and row 90 shows the background.
        QPainter painter(&canvas);
        EXPECT_TRUE(photo->DrawOnDC(painter, request));
    }
    EXPECT_EQ(canvas.pixel(50, 10), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(50, 90), qRgb(0, 255, 0));

    // A float target is not for DrawOnDC.
    CImgDrawRequest floatRequest(QRectF(0, 0, 10, 10));
    // The two calls split by the kind of target: DrawOnDC refuses a float rectangle, and
    // DrawOnGraphics accepts the same request.
    QPainter painter(&canvas);
    EXPECT_FALSE(photo->DrawOnDC(painter, floatRequest));
    EXPECT_TRUE(photo->DrawOnGraphics(painter, floatRequest));
    EXPECT_TRUE(photo->FillRectOnDC(painter, QRect(0, 0, 5, 5)));
}

TEST_F(Pictures, NinePartFrameKeepsCorners)
{
    QImage frame = Filled(30, 30, Qt::blue);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            frame.setPixel(x, y, qRgb(255, 0, 0));  // top-left corner red
        }
    }
    IQvImage* picture =
        m_manager.GetFilePicture(WriteFile(m_dir, "f.png", Encode(frame, "png")), true);
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CImgDrawRequest request(QRect(0, 0, 100, 100));
    request.flags |= CImgDrawRequest::kNinePart;
    // Margins of 10 cut the 30 by 30 frame into nine parts of 10 by 10, with the red square
    // filling exactly one corner.
    request.marginLeft = request.marginTop = request.marginRight = request.marginBottom = 10;
    {
        QPainter painter(&canvas);
        EXPECT_TRUE(picture->DrawOnDC(painter, request));
    }
    // Corners keep their size, so red ends at 10. Stretching the whole frame by 100 / 30 would
    // carry it to about 33 and make (15, 15) red. The last sample lies in the top edge, which is
    // stretched from blue pixels.
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(15, 15), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(50, 5), qRgb(0, 0, 255));
}

TEST_F(Pictures, PlaceholdersCookiesAndStatus)
{
    const QImage missing = m_manager.GetPlaceholder(CQvImgMgr::kPlaceholderMissing);
    EXPECT_FALSE(missing.isNull());
    // A placeholder that is already present is not replaced. The missing-picture one exists from
    // the start, while the second starts out null, accepts the 3 by 3 picture and then ignores the
    // 5 by 5 one.
    m_manager.SetPlaceholder(Encode(Filled(3, 3, Qt::red), "png"), CQvImgMgr::kPlaceholderMissing);
    EXPECT_EQ(m_manager.GetPlaceholder(CQvImgMgr::kPlaceholderMissing), missing);
    EXPECT_TRUE(m_manager.GetPlaceholder(CQvImgMgr::kPlaceholderSecond).isNull());
    m_manager.SetPlaceholder(Encode(Filled(3, 3, Qt::red), "png"), CQvImgMgr::kPlaceholderSecond);
    m_manager.SetPlaceholder(Encode(Filled(5, 5, Qt::red), "png"), CQvImgMgr::kPlaceholderSecond);
    EXPECT_EQ(m_manager.GetPlaceholder(CQvImgMgr::kPlaceholderSecond).size(), QSize(3, 3));

    // Cookies are separated by line ends; a repeated one is dropped, the order of first appearance
    // is kept and the final line end adds no empty entry.
    m_manager.SetCookies("a=1\r\nb=2\r\na=1\r\n");
    EXPECT_EQ(m_manager.GetCookies(), QStringList({"a=1", "b=2"}));

    EXPECT_EQ(m_manager.GetStatusText(), "");
    IQvImage* web = m_manager.GetUrlPicture("https://example.com/p.png", true);
    web->GetImage();  // asks for the download
    EXPECT_EQ(m_manager.GetRequestCount(), 1);
    // A failed picture leaves the downloading count and joins the failed one, hence 0 images and 1
    // failed.
    static_cast<CQvImg*>(web)->SetResultState(IQvImage::kStateFailed);
    EXPECT_EQ(m_manager.GetStatusText(), "Downloading 0 images... (1 failed)");
}

TEST_F(Pictures, DecodedCacheIsBounded)
{
    // Room for two pictures at four bytes a pixel, 80000 bytes, while the four loaded below would
    // need 160000. Older results must therefore be dropped, but the cache must not end up empty.
    m_manager.SetCacheBudget(100 * 100 * 4 * 2);
    std::vector<IQvImage*> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(m_manager.GetFilePicture(
            WriteFile(m_dir, QString("c%1.png").arg(i), Encode(Filled(100, 100, Qt::red), "png")),
            true));
        pictures.back()->GetImage();
    }
    EXPECT_LE(m_manager.GetCachedBytes(), 100 * 100 * 4 * 2);
    EXPECT_GT(m_manager.GetCachedBytes(), 0);
    // Drawing small keeps a small copy.
    m_manager.SetCacheBudget(CQvImgMgr::kDefaultCacheBytes);
    bool isPicture = false;
    // The size asked for is a minimum here: 20 by 20 gives a 32 by 32 copy, still far below the
    // 100 by 100 source.
    const QImage small = static_cast<CQvImg*>(pictures[0])->Decode(QSize(20, 20), isPicture);
    EXPECT_TRUE(isPicture);
    EXPECT_EQ(small.size(), QSize(32, 32));
}

TEST_F(Pictures, ResourcePicturesToTempFiles)
{
    QString path;
    // The file is left on disk for the caller, who has to delete it.
    ASSERT_TRUE(SaveResourceToTempFile(kPictureGif, path, kResPictureOnePixelGif));
    EXPECT_TRUE(path.endsWith(".gif"));
    EXPECT_TRUE(path.startsWith(QDir::tempPath()));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("~ri"));
    EXPECT_TRUE(QFile::exists(path));
    DeleteFileIfExists(path);
    EXPECT_FALSE(QFile::exists(path));

    // The format must match the resource; it does not ask for a conversion. The path still holds
    // the earlier file name, so its being empty shows that failure clears it. Number 1 names no
    // resource.
    EXPECT_FALSE(SaveResourceToTempFile(kPictureWmf, path, kResPictureOnePixelGif));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(SaveResourceToTempFile(kPictureGif, path, 1));

    QImage canvas(40, 20, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_TRUE(DrawResourceBitmap(kResPictureMissing, painter, QRect(0, 0, 40, 20), true));
    EXPECT_FALSE(DrawResourceBitmap(1, painter, QRect(0, 0, 40, 20), true));
}

namespace {

QImage HeaderTestPicture(int w, int h, QImage::Format format, int dotsPerMeter)
{
    // Pixels are set before the conversion because setPixel on an indexed image takes a palette
    // index, not a colour.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb(x * 40 % 256, y * 60 % 256, 90));
        }
    }
    image = image.convertToFormat(format);
    image.setDotsPerMeterX(dotsPerMeter);
    // The vertical density differs from the horizontal one, so code that swaps the two or uses one
    // for both is caught.
    image.setDotsPerMeterY(dotsPerMeter + 100);
    return image;
}

// The PNG without its resolution chunk.
QByteArray WithoutPngResolution(QByteArray png)
{
    // A PNG chunk is a 4-byte length, a 4-byte name, its data and a 4-byte check sum. The search
    // finds the name, so removal starts 4 bytes earlier and takes 4 + 4 + 9 + 4 = 21 bytes.
    // Without the chunk the data comes back unchanged.
    const qsizetype at = png.indexOf("pHYs");
    if (at >= 4) {
        png.remove(at - 4, 4 + 4 + 9 + 4);
    }
    return png;
}

// A JFIF header's unit and densities set anew.
QByteArray WithJfifDensity(QByteArray jpeg, int unit, int x, int y)
{
    // The explicit length takes the closing zero into the search. After those five bytes come two
    // of version, then the unit at 7 and the densities at 8 and 10, high byte first: 457 is
    // written as 0x01, 0xC9.
    const qsizetype at = jpeg.indexOf(QByteArrayView("JFIF\0", 5));
    if (at > 0) {
        jpeg[at + 7] = static_cast<char>(unit);
        jpeg[at + 8] = static_cast<char>(x >> 8);
        jpeg[at + 9] = static_cast<char>(x & 0xFF);
        jpeg[at + 10] = static_cast<char>(y >> 8);
        jpeg[at + 11] = static_cast<char>(y & 0xFF);
    }
    return jpeg;
}

// The BMP with no resolution in its header.
QByteArray WithoutBmpResolution(QByteArray bmp)
{
    // The two 4-byte densities lie 24 bytes into the information header, which follows the 14-byte
    // file header: 14 + 24 = 38.
    for (int i = 38; i < 46; ++i) {
        bmp[i] = '\0';
    }
    return bmp;
}

}  // namespace

// A picture measured from its header has exactly the size decoding it gives; where the header
// does not tell, the answer is no, and the picture is decoded.
TEST_F(Pictures, HeaderSizesAreTheDecodedSizes)
{
    struct SCase {
        const char* name;
        QByteArray bytes;
        bool fromHeader;
    };
    const QImage rgb = HeaderTestPicture(7, 5, QImage::Format_RGB32, 3780);
    const QImage print = HeaderTestPicture(13, 4, QImage::Format_RGB32, 11811);  // 300 dpi
    const QImage odd = HeaderTestPicture(3, 9, QImage::Format_ARGB32, 2835);     // 72 dpi
    const QImage palette = HeaderTestPicture(6, 6, QImage::Format_Indexed8, 5906);
    const QImage grey = HeaderTestPicture(5, 2, QImage::Format_Grayscale8, 4724);
    QByteArray badCrc = Encode(rgb, "png");
    // Offset 29 follows the 8-byte signature and the chunk's length, name and 13 data bytes: 8 + 4
    // + 4 + 13. The exclusive or is certain to change the byte, whatever it was.
    badCrc[29] = static_cast<char>(badCrc[29] ^ 0x55);  // the image header's check sum
    SPictureEncoder gifEncoder;
    EXPECT_TRUE(GetEncoderClsidOfFormat(kPictureGif, gifEncoder));
    QByteArray gif;
    EXPECT_TRUE(EncodePicture(rgb, gifEncoder, gif));
    QByteArray noFrame = Encode(rgb, "jpeg");
    // Two bytes of start mark and an 18-byte JFIF segment remain, so there is a density but no
    // frame header with the picture's size.
    noFrame.truncate(20);
    // The cut cases end just past a complete header: 33 bytes hold a PNG's signature and image
    // header, 80 bytes reach beyond a BMP's 54 bytes of headers. Both must be refused, since the
    // picture itself would not decode in full. For JPEG densities, unit 2 counts per centimetre,
    // so 118 is about 299.7 dpi, and unit 0 gives just a ratio.
    const SCase cases[] = {
        {"png", Encode(rgb, "png"), true},
        {"png 300 dpi", Encode(print, "png"), true},
        {"png alpha", Encode(odd, "png"), true},
        {"png palette", Encode(palette, "png"), true},
        {"png grey", Encode(grey, "png"), true},
        {"png without resolution", WithoutPngResolution(Encode(print, "png")), true},
        {"png damaged header", badCrc, false},
        {"png cut before its data", Encode(rgb, "png").left(33), false},
        {"jpeg", Encode(rgb, "jpeg"), true},
        {"jpeg 300 dpi", Encode(print, "jpeg"), true},
        {"jpeg 72 dpi", Encode(odd, "jpeg"), true},
        {"jpeg grey", Encode(grey, "jpeg"), true},
        {"jpeg per centimetre", WithJfifDensity(Encode(print, "jpeg"), 2, 118, 40), true},
        {"jpeg aspect only", WithJfifDensity(Encode(print, "jpeg"), 0, 1, 2), true},
        {"jpeg odd dpi", WithJfifDensity(Encode(print, "jpeg"), 1, 123, 457), true},
        {"jpeg without frame", noFrame, false},
        {"bmp", Encode(rgb, "bmp"), true},
        {"bmp 300 dpi", Encode(print, "bmp"), true},
        {"bmp palette", Encode(palette, "bmp"), true},
        {"bmp alpha", Encode(odd, "bmp"), true},
        {"bmp without resolution", WithoutBmpResolution(Encode(print, "bmp")), true},
        {"bmp cut", Encode(print, "bmp").left(80), false},
        {"gif", gif, false},
        {"pcx", MakePcx8(4, 3), false},
        {"not a picture", QByteArray("not a picture at all"), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QSize pixels;
        QSizeF inches;
        const bool fromHeader = ReadPictureHeaderSize(c.bytes, kPictureUnknown, pixels, inches);
        EXPECT_EQ(fromHeader, c.fromHeader);
        if (!fromHeader) {
            continue;
        }
        SDecodedPicture decoded;
        ASSERT_EQ(DecodePicture(c.bytes, kPictureUnknown, decoded), kPictureOk);
        EXPECT_EQ(pixels, decoded.pixels);
        EXPECT_EQ(inches, decoded.inches);
        // Comparing two QSizeF values allows a small rounding difference, so the sides are
        // compared again as plain doubles to demand exact equality.
        EXPECT_EQ(inches.width(), decoded.inches.width());
        EXPECT_EQ(inches.height(), decoded.inches.height());
    }
    // A TGA is known by its format alone, and goes to its decoder.
    QSize pixels;
    QSizeF inches;
    EXPECT_FALSE(
        ReadPictureHeaderSize(MakeTga(3, 2, QColor(1, 2, 3)), kPictureTga, pixels, inches));
}

// A file picture is measured from its header, and its pixel depth still comes from the picture;
// a JPEG and a BMP measure as their decoded pictures do.
TEST_F(Pictures, FilePicturesMeasureFromTheirHeaders)
{
    const QImage photo = HeaderTestPicture(40, 30, QImage::Format_RGB32, 5906);  // 150 dpi
    for (const char* format : {"png", "jpeg", "bmp"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = Encode(photo, format);
        SDecodedPicture decoded;
        // Decoding the same bytes directly gives the expected values, without going through the
        // manager.
        ASSERT_EQ(DecodePicture(bytes, kPictureUnknown, decoded), kPictureOk);
        IQvImage* picture = m_manager.GetFilePicture(
            WriteFile(m_dir, QStringLiteral("photo.") + QLatin1String(format), bytes), true);
        double w = 0;
        double h = 0;
        // Asked before this test requests pixels or depth from the picture, so the size is
        // measured first; what follows checks that depth and image still agree with the decoder
        // afterwards.
        ASSERT_TRUE(picture->GetSizeInches(w, h));
        EXPECT_EQ(w, decoded.inches.width());
        EXPECT_EQ(h, decoded.inches.height());
        CImgPixelInfo info;
        ASSERT_TRUE(picture->GetInfo(info));
        EXPECT_EQ(info.width, 40);
        EXPECT_EQ(info.height, 30);
        EXPECT_EQ(info.bitsPerPixel, decoded.bitsPerPixel);
        EXPECT_EQ(picture->GetImage().size(), QSize(40, 30));
        EXPECT_TRUE(picture->IsOk());
    }
}

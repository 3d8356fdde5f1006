// Fuzzes picture decoding: the first byte is the format hint, the rest the picture's bytes.
// Every input must decode or fail within the limits, whole and scaled.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "util/pictures/PictureDecoder.h"

namespace {

void EnsureApp()
{
    if (QGuiApplication::instance()) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_picture_decode";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApp();
    if (size < 1) {
        return 0;
    }
    const uint32_t hint = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    ywx::SDecodedPicture picture;
    const int32_t status = ywx::DecodePicture(bytes, hint, picture);
    if (status == ywx::kPictureOk) {
        if (picture.image.isNull() || picture.image.width() > ywx::kMaxPictureSide ||
            picture.image.height() > ywx::kMaxPictureSide) {
            std::abort();
        }
        ywx::SDecodedPicture scaled;
        if (ywx::DecodePicture(bytes, hint, scaled, QSize(8, 8)) == ywx::kPictureOk &&
            (scaled.image.width() > 8 || scaled.image.height() > 8)) {
            std::abort();
        }
    }
    QImage pcx;
    ywx::DecodePcx(bytes, pcx);
    return 0;
}

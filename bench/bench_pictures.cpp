// Painting boxes with photos: every box gets its picture from the manager, places it in its
// box and draws it, with a few thousand photo files shared among the boxes.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <vector>

#include "util/pictures/CQvImg.h"
#include "util/pictures/CQvImgMgr.h"

namespace {

constexpr int kPhotoFiles = 2000;

// Writes the files on the first call, which the benchmark makes before its timed loop, and returns
// the same list from then on. The directory is static like the list, so the files last until the
// program ends.
const std::vector<QString>& PhotoFiles()
{
    static QTemporaryDir dir;
    static std::vector<QString> paths = [] {
        std::vector<QString> out;
        for (int i = 0; i < kPhotoFiles; ++i) {
            QImage photo(96, 128, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i % 360, 200, 200));
            const QString path = dir.filePath(QStringLiteral("photo%1.png").arg(i));
            QImageWriter writer(path, "png");
            writer.write(photo);
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

// Each iteration starts with a new manager. With 1000 boxes each one has a file of its own; with
// 100000 each file serves 50 boxes.
void BM_DrawBoxPhotos(benchmark::State& state)
{
    const auto& files = PhotoFiles();
    const int boxes = static_cast<int>(state.range(0));
    QImage canvas(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CQvImgMgr manager(nullptr, 50, false);
        QPainter painter(&canvas);
        int drawn = 0;
        for (int i = 0; i < boxes; ++i) {
            IQvImage* photo =
                manager.GetFilePicture(files[static_cast<size_t>(i) % files.size()], true);
            // The strides scatter the boxes and the moduli keep them on the canvas: x is at most
            // 991 and y at most 983, so a 32 by 40 box ends within 1024 both ways. Box 27 wraps to
            // x = 999 % 992 = 7.
            const QRect box((i * 37) % 992, (i * 53) % 984, 32, 40);
            const QRect placed = photo->PlaceInRect(box, nullptr);
            CImgDrawRequest request(placed);
            drawn += photo->DrawOnDC(painter, request) ? 1 : 0;
        }
        benchmark::DoNotOptimize(drawn);
    }
    state.SetItemsProcessed(state.iterations() * boxes);
}
BENCHMARK(BM_DrawBoxPhotos)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

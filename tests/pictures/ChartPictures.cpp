// Writes PNG pictures of the repository's sample chart and of one small chart per branch
// arrangement, for a person to look at: each whole page the way the reader makes a picture of a
// chart (through its open and its picture output), and beside it the same page drawn larger in
// pieces ("-detail-N") where the whole picture is too small to read.
//
//   qv_chart_pictures OUTPUT_FOLDER [SAMPLE_CHART]
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ArrangementCharts.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPicture.h"

namespace {

constexpr double kDetailDpi = 144;
constexpr int kDetailWidth = 1400;
constexpr int kMaxDetailSide = 12000;

// The page at a readable size, cut into pieces no wider than a screen.
bool WriteDetail(ywx::CQVChart& chart, const QString& picture)
{
    const QRectF frame = chart.GetOutputPageFrame();
    const QSize pixels(std::min(kMaxDetailSide, int(std::ceil(frame.width() * kDetailDpi))),
                       std::min(kMaxDetailSide, int(std::ceil(frame.height() * kDetailDpi))));
    if (pixels.isEmpty()) {
        return false;
    }
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, kDetailDpi, kDetailDpi);
        chart.PrepareGraphics(g, nullptr, nullptr);
        ywx::ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        context.offScreen = true;
        chart.Draw(g, &context);
    }
    if (pixels.width() <= kDetailWidth) {
        return true;
    }
    bool ok = true;
    int piece = 1;
    for (int x = 0; x < pixels.width(); x += kDetailWidth, ++piece) {
        const QString name = QString(picture).replace(QStringLiteral(".png"),
                                                      QStringLiteral("-detail-%1.png").arg(piece));
        ok = image.copy(x, 0, std::min(kDetailWidth, pixels.width() - x), pixels.height())
                 .save(name, "PNG") &&
             ok;
    }
    return ok;
}

bool WritePicture(ywx::CQuorvinReaderApp& app, const QString& chartPath, const QString& picture)
{
    if (!app.OpenDocumentFile(chartPath)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(chartPath), qPrintable(app.GetStartError()));
        return false;
    }
    ywx::CQVChart chart(app.GetOpenChart());
    chart.Rebuild();
    if (!ywx::WriteChartPicture(chart, picture, ywx::kPictureFilePng, true)) {
        std::fprintf(stderr, "%s: the picture cannot be written\n", qPrintable(picture));
        return false;
    }
    std::printf("%s\n", qPrintable(picture));
    return WriteDetail(chart, picture);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [SAMPLE_CHART]\n", argv[0]);
        return 2;
    }
    QApplication qtApp(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "%s: the folder cannot be made\n", argv[1]);
        return 1;
    }
    ywx::StartApplication(nullptr);
    ywx::XPtr<ywx::CQuorvinReaderApp> app(
        new ywx::CQuorvinReaderApp(QLocale::c(), out.absolutePath()));
    app->SetCreatesWindows(false);
    // The services the program starts before it opens a file (rich text for page texts among
    // them), without the rest of its start-up, which reads and writes the user's settings.
    if (!app->InitServices()) {
        std::fprintf(stderr, "the reader's services do not start\n");
        return 1;
    }

    bool ok = true;
    if (argc > 2) {
        ok = WritePicture(*app, QString::fromLocal8Bit(argv[2]), out.filePath("sample.png")) && ok;
    }
    const QDir charts(out.filePath(QStringLiteral("charts")));
    QDir().mkpath(charts.path());
    for (const qvtest::SArrangement& arrangement : qvtest::FileArrangements()) {
        const QString name = QStringLiteral("arrangement-%1-%2")
                                 .arg(arrangement.code, 3, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(arrangement.style));
        const QString chartPath = charts.filePath(name + QStringLiteral(".qvml"));
        QFile file(chartPath);
        const std::string xml = qvtest::ArrangementChart(arrangement).xml;
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(xml.data(), static_cast<qint64>(xml.size())) !=
                static_cast<qint64>(xml.size())) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(chartPath));
            ok = false;
            continue;
        }
        file.close();
        ok = WritePicture(*app, chartPath, out.filePath(name + QStringLiteral(".png"))) && ok;
    }
    app->EndServices();
    return ok ? 0 : 1;
}

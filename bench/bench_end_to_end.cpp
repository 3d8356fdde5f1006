// From a chart file to the first picture on screen, stage by stage: read the file's bytes,
// build the project from them, build the chart's scene (with its first layout), lay it out
// again, and paint the first window-sized view (1600 x 1000 pixels) at zoom to fit and at 100 %.
// Each stage reports its time in milliseconds and the peak resident memory while it ran (MB);
// total_ms is the whole road. Generated charts of 1,000, 10,000 and 100,000 persons (mixed
// arrangements, fields, groups, sub-charts, free objects and auxiliary lines, fixed seed), and
// the chart of --chart FILE when one is given; --no-paint leaves out the two paint stages.
// With QV_BENCH_IMAGES=DIR in the environment each painted view is also saved there as a PNG
// (<persons>_fit.png, <persons>_100.png), so that two builds' pictures can be compared.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchArguments.h"
#include "BenchGui.h"
#include "BenchMemory.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "layout/CLayoutInfo.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace ywx;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;
constexpr double kDpi = 96.0;
// The window paints this many logical pixels beyond its area on each side.
constexpr double kVisibleInflation = 2.0;
constexpr uint32_t kSeed = 42;

// Fonts and pictures need the program's start-up with a GUI application.
void EnsureStarted()
{
    qvbench::EnsureGuiApplication();
    StartApplication(nullptr);
}

const QString& GeneratedChart(int persons)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(persons);
    if (it == files.end()) {
        qvtest::CContentChartBuilder builder(kSeed);
        builder.SetMixedArrangements(true);
        const std::string text = builder.Generate(persons);
        const QString path = dir.filePath(QStringLiteral("chart_%1.qvml").arg(persons));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        it = files.emplace(persons, path).first;
    }
    return it->second;
}

// Times one stage and records its peak resident memory.
class CStage {
public:
    CStage(benchmark::State& state, const char* name) : m_state(state), m_name(name)
    {
        qvbench::ResetPeak();
        m_timer.start();
    }
    ~CStage()
    {
        const double ms = static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
        m_state.counters[m_name + "_ms"] = ms;
        m_state.counters[m_name + "_MB"] =
            static_cast<double>(qvbench::StatusBytes("VmHWM:")) / (1024.0 * 1024.0);
    }
    CStage(const CStage&) = delete;
    CStage& operator=(const CStage&) = delete;

private:
    benchmark::State& m_state;
    std::string m_name;
    QElapsedTimer m_timer;
};

// Paints the view of the chart as the window paints it: its page from the top left at the given
// zoom, only what the 1600 x 1000 pixels show (and the view's two pixels more). The zoom is in
// the surface's pixels per inch and the context's scale, not in a page scale, and the paint is
// on screen, so small content is left out and lines take the screen path as in the window.
// Kept apart, so that a profiler can single it out (--toggle-collect='*PaintView*').
[[gnu::noinline]] void PaintView(CQVChart& chart, QImage& image, double zoom)
{
    image.fill(Qt::white);
    const QRectF frame = chart.GetOutputPageFrame();
    const double dpi = kDpi * zoom;
    const double inflation = kVisibleInflation / kDpi;
    const CDRect visible(frame.left() - inflation, frame.top() - inflation,
                         frame.left() + kViewWidth / dpi + inflation,
                         frame.top() + kViewHeight / dpi + inflation);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter, dpi, dpi);
    chart.PrepareGraphics(g, nullptr, nullptr);
    ChartDrawContext context;
    // What the window's context holds at the first view: its zoom, no selection, not off screen.
    context.InitFromScale(zoom, nullptr);
    context.clipRect = &visible;
    {
        const qvplatform::CGraphics::State state = g.Save();
        chart.DrawBackground(g, &context);
        g.Restore(state);
    }
    chart.Draw(g, &context);
}

// Saves a painted view when QV_BENCH_IMAGES names a folder; outside the timed stages.
void SaveView(const QImage& image, const QString& name)
{
    const char* dir = std::getenv("QV_BENCH_IMAGES");
    if (dir != nullptr && *dir != '\0') {
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    }
}

// The second layout of an unchanged chart, apart so that a profiler can single it out
// (callgrind --toggle-collect='*LayOutAgain*').
[[gnu::noinline]] void LayOutAgain(CQVChart& chart)
{
    CLayoutInfo info;
    chart.Layout(info);
}

void RunEndToEnd(benchmark::State& state, const QString& path)
{
    EnsureStarted();
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    size_t boxes = 0;
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        {
            CStage stage(state, "read");
            QFile file(path);
            QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            benchmark::DoNotOptimize(bytes.constData());
        }
        XPtr<CProject> project;
        int32_t code = kFileNoData;
        {
            CStage stage(state, "project");
            code = LoadProjectFromFile(&project, app.Get(), &path, kFormatAny, -1);
        }
        XPtr<XChart> model;
        if (IsFailureCode(code) || !project || !GetCurrentChart(*project, &model)) {
            state.SkipWithError("the chart did not open");
            break;
        }
        auto chart = std::make_unique<CQVChart>(model.Get());
        {
            CStage stage(state, "scene");
            chart->Rebuild();
        }
        {
            CStage stage(state, "layout");
            LayOutAgain(*chart);
        }
        QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
        if (!qvbench::NoPaintArgument()) {
            CStage stage(state, "paint_fit");
            const QRectF frame = chart->GetOutputPageFrame();
            const double fit = std::min(kViewWidth / (frame.width() * kDpi),
                                        kViewHeight / (frame.height() * kDpi));
            PaintView(*chart, image, std::min(1.0, fit));
        }
        const QString label = QFileInfo(path).completeBaseName();
        if (!qvbench::NoPaintArgument()) {
            SaveView(image, label + QStringLiteral("_fit"));
            {
                CStage stage(state, "paint_100");
                PaintView(*chart, image, 1.0);
            }
            SaveView(image, label + QStringLiteral("_100"));
        }
        state.counters["total_ms"] = static_cast<double>(total.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        CQVBoxList list;
        chart->CollectBoxes(list, false);
        boxes = list.GetCount();
        chart.reset();
        project = nullptr;
        state.ResumeTiming();
    }
    state.counters["boxes"] = static_cast<double>(boxes);
}

void BM_EndToEnd(benchmark::State& state)
{
    RunEndToEnd(state, GeneratedChart(static_cast<int>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EndToEnd)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

void qvbench::RegisterChartFileBenchmarks()
{
    const QString path = ChartFileArgument();
    if (path.isEmpty()) {
        return;
    }
    benchmark::RegisterBenchmark("BM_EndToEndFile",
                                 [path](benchmark::State& state) { RunEndToEnd(state, path); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

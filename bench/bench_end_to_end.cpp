// From a chart file to the first picture on screen, stage by stage: read the file's bytes,
// build the project from them, build the chart's scene (with its first layout), lay it out
// again, paint the first window-sized view (1600 x 1000 pixels) at zoom to fit and at 100 %
// where the root box is, and make a picture of the whole chart as saving one does, at a scale
// that fits 4,000 pixels. Each stage reports its time in milliseconds and the peak resident
// memory while it ran (MB), and the anonymous memory resident as it ends (<stage>_anon_MB: what
// the stage's results hold, without the mapped files); total_ms is all of that but the picture,
// and first_view_ms what a user opening the chart waits for (project, scene, paint at 100 %).
// Generated charts of 1,000, 10,000 and 100,000 persons of two kinds, fixed seed:
// BM_EndToEndRealistic like users' charts (eight and more fields a box, photos, texts in several
// scripts, one shared box layout), BM_EndToEnd the content builder's (mixed arrangements, groups,
// sub-charts, free objects and auxiliary lines); at 100,000 each stage also reports its growth
// from 10,000 (<stage>_x, when the 10,000 run came first). The chart of --chart FILE runs too
// when one is given; --no-paint leaves out the paint and picture stages.
// With QV_BENCH_IMAGES=DIR in the environment each painted view is also saved there as a PNG
// (<chart>_fit.png, <chart>_100.png, <chart>_picture.png), so that two builds' pictures can be
// compared.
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

#include "BenchArguments.h"
#include "BenchContentChart.h"
#include "BenchGui.h"
#include "BenchMemory.h"
#include "ChartXmlGenerator.h"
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
#include "scene/ChartPicture.h"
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
// The whole-chart picture's longer side, in pixels.
constexpr int kPictureSide = 4000;
// Above the root box the view shows this much of the page, in inches.
constexpr double kAboveRoot = 0.25;

enum class EChartKind { kBuilder, kRealistic };

// Fonts and pictures need the program's start-up with a GUI application.
void EnsureStarted()
{
    qvbench::EnsureGuiApplication();
    StartApplication(nullptr);
}

// The name of a generated chart's file, without its extension.
QString ChartLabel(int persons, EChartKind kind)
{
    return (kind == EChartKind::kRealistic ? QStringLiteral("realistic_%1")
                                           : QStringLiteral("content_%1"))
        .arg(persons);
}

const QString& GeneratedChart(int persons, EChartKind kind)
{
    if (kind != EChartKind::kRealistic) {
        return qvbench::MixedContentChartFile(persons);
    }
    return qvbench::TextFileOnce(ChartLabel(persons, kind) + QStringLiteral(".qvml"), [persons] {
        qvbench::CChartXmlGenerator generator(kSeed);
        generator.SetRealistic(true);
        return generator.Generate(persons);
    });
}

// Each stage's time of the last run of a chart, by chart and stage: the 100,000 run divides its
// own by the 10,000 run's.
using CStageTimes = std::map<std::string, double>;
CStageTimes& TimesOf(const QString& chartKey)
{
    static std::map<QString, CStageTimes> times;
    return times[chartKey];
}

// Times one stage and records its peak resident memory.
class CStage {
public:
    CStage(benchmark::State& state, const char* name, CStageTimes& times)
        : m_state(state), m_name(name), m_times(times)
    {
        qvbench::ResetPeak();
        m_timer.start();
    }
    ~CStage()
    {
        const double ms = static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
        m_state.counters[m_name + "_ms"] = ms;
        m_times[m_name] = ms;
        m_state.counters[m_name + "_MB"] =
            static_cast<double>(qvbench::StatusBytes("VmHWM:")) / (1024.0 * 1024.0);
        // What the stage leaves held, apart from the peak and from mapped files.
        m_state.counters[m_name + "_anon_MB"] =
            static_cast<double>(qvbench::StatusBytes("RssAnon:")) / (1024.0 * 1024.0);
    }
    CStage(const CStage&) = delete;
    CStage& operator=(const CStage&) = delete;

private:
    benchmark::State& m_state;
    std::string m_name;
    CStageTimes& m_times;
    QElapsedTimer m_timer;
};

// The first box the chart lists (CQVChart::CollectBoxes: each box before its children, the
// co-boxes among them after the others), found by a walk that stops there. Listing every box of
// a large chart to take the first cost the stage more than its paint.
CQVBox* FirstListedBox(CQVGroupBox* box)
{
    if (auto* plain = dynamic_cast<CQVBox*>(box)) {
        return plain;
    }
    for (const bool coBoxes : {false, true}) {
        for (CQVGroupBox* child : box->GetChildren()) {
            if (child->IsCoBox() != coBoxes) {
                continue;
            }
            if (CQVBox* found = FirstListedBox(child)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Where the first view shows the chart: the root box's top centre at 100 %, as the window
// scrolls to it; the page's top left at zoom to fit and when there is no box.
QPointF RootViewCentre(CQVChart& chart)
{
    CQVGroupBox* tree = chart.GetRootGroupBox();
    CQVBox* root = tree != nullptr ? FirstListedBox(tree) : nullptr;
    if (root == nullptr) {
        return {};
    }
    CDRect rect;
    root->GetRect(rect);
    return {(rect.left + rect.right) / 2, rect.top};
}

// Paints the view of the chart as the window paints it: from the page's top left at zoom to
// fit, else with the root box's top centre at the view's top centre, only what the 1600 x 1000
// pixels show (and the view's two pixels more). The zoom is in the surface's pixels per inch and
// the context's scale, not in a page scale, and the paint is on screen, so small content is left
// out and lines take the screen path as in the window.
// Kept apart, so that a profiler can single it out (--toggle-collect='*PaintView*').
[[gnu::noinline]] void PaintView(CQVChart& chart, QImage& image, double zoom, bool atRoot)
{
    image.fill(Qt::white);
    const QRectF frame = chart.GetOutputPageFrame();
    const double dpi = kDpi * zoom;
    const double inflation = kVisibleInflation / kDpi;
    QPointF topLeft = frame.topLeft();
    if (atRoot) {
        const QPointF root = RootViewCentre(chart);
        topLeft = QPointF(std::max(frame.left(), root.x() - kViewWidth / dpi / 2),
                          std::max(frame.top(), root.y() - kAboveRoot));
    }
    const CDRect visible(topLeft.x() - inflation, topLeft.y() - inflation,
                         topLeft.x() + kViewWidth / dpi + inflation,
                         topLeft.y() + kViewHeight / dpi + inflation);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter, dpi, dpi);
    chart.PrepareGraphics(g, nullptr, nullptr);
    // The view scrolled: its top left is the visible area's.
    g.TranslateTransform(frame.left() - topLeft.x(), frame.top() - topLeft.y());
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

// The picture of the whole chart as saving one makes it, apart for the profiler.
[[gnu::noinline]] QImage MakePicture(CQVChart& chart)
{
    return RenderChartPicture(chart, true, kPictureSide);
}

// Saves a painted view when QV_BENCH_IMAGES names a folder; outside the timed stages.
void SaveView(const QImage& image, const QString& name)
{
    const char* dir = std::getenv("QV_BENCH_IMAGES");
    if (dir != nullptr && *dir != '\0') {
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    }
}

// Saves the opened project as a chart file when QV_BENCH_SAVE names a folder, outside the timed
// stages, so that two builds' readings of a chart can be compared by what they write.
void SaveProject(CProject& project, const QString& name)
{
    const char* dir = std::getenv("QV_BENCH_SAVE");
    if (dir != nullptr && *dir != '\0') {
        const QString path =
            QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".qvml"));
        project.SaveToFile(&path, kFormatByExtension);
    }
}

// The second layout of an unchanged chart, apart so that a profiler can single it out
// (callgrind --toggle-collect='*LayOutAgain*').
[[gnu::noinline]] void LayOutAgain(CQVChart& chart)
{
    CLayoutInfo info;
    chart.Layout(info);
}

void RunEndToEnd(benchmark::State& state, const QString& path, const QString& growthFrom)
{
    EnsureStarted();
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    const QString label = QFileInfo(path).completeBaseName();
    CStageTimes& times = TimesOf(label);
    size_t boxes = 0;
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        {
            CStage stage(state, "read", times);
            QFile file(path);
            QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            benchmark::DoNotOptimize(bytes.constData());
        }
        XPtr<CProject> project;
        int32_t code = kFileNoData;
        {
            CStage stage(state, "project", times);
            code = LoadProjectFromFile(&project, app.Get(), &path, kFormatAny, -1);
        }
        XPtr<XChart> model;
        if (IsFailureCode(code) || !project || !GetCurrentChart(*project, &model)) {
            state.SkipWithError("the chart did not open");
            break;
        }
        SaveProject(*project, label);
        auto chart = std::make_unique<CQVChart>(model.Get());
        {
            CStage stage(state, "scene", times);
            chart->Rebuild();
        }
        {
            CStage stage(state, "layout", times);
            LayOutAgain(*chart);
        }
        QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
        if (!qvbench::NoPaintArgument()) {
            {
                CStage stage(state, "paint_fit", times);
                const QRectF frame = chart->GetOutputPageFrame();
                const double fit = std::min(kViewWidth / (frame.width() * kDpi),
                                            kViewHeight / (frame.height() * kDpi));
                PaintView(*chart, image, std::min(1.0, fit), false);
            }
            SaveView(image, label + QStringLiteral("_fit"));
            {
                CStage stage(state, "paint_100", times);
                PaintView(*chart, image, 1.0, true);
            }
            SaveView(image, label + QStringLiteral("_100"));
        }
        state.counters["total_ms"] = static_cast<double>(total.nsecsElapsed()) / 1e6;
        if (!qvbench::NoPaintArgument()) {
            // The reader opens a chart at 100 %: a user waits for the project, the scene with
            // its first layout and that one paint. The read of the bytes before the project
            // (which reads the file again), the second layout and the view at zoom to fit are
            // not on that road.
            state.counters["first_view_ms"] =
                times["project"] + times["scene"] + times["paint_100"];
        }
        if (!qvbench::NoPaintArgument()) {
            QImage picture;
            {
                CStage stage(state, "picture", times);
                picture = MakePicture(*chart);
            }
            if (picture.isNull()) {
                state.SkipWithError("the chart gave no picture");
                break;
            }
            SaveView(picture, label + QStringLiteral("_picture"));
        }
        state.PauseTiming();
        CQVBoxList list;
        chart->CollectBoxes(list, false);
        boxes = list.GetCount();
        chart.reset();
        project = nullptr;
        state.ResumeTiming();
    }
    state.counters["boxes"] = static_cast<double>(boxes);
    if (growthFrom.isEmpty()) {
        return;
    }
    // The growth of each stage from the smaller run, which ran before.
    const CStageTimes& before = TimesOf(growthFrom);
    for (const auto& [stage, ms] : times) {
        const auto it = before.find(stage);
        if (it != before.end() && it->second > 0) {
            state.counters[stage + "_x"] = ms / it->second;
        }
    }
}

constexpr int kGrowthFrom = 10000;
constexpr int kGrowthTo = 100000;

void RunGenerated(benchmark::State& state, EChartKind kind)
{
    const int persons = static_cast<int>(state.range(0));
    const QString growthFrom = persons == kGrowthTo ? ChartLabel(kGrowthFrom, kind) : QString();
    RunEndToEnd(state, GeneratedChart(persons, kind), growthFrom);
    state.SetComplexityN(state.range(0));
}

void BM_EndToEnd(benchmark::State& state)
{
    RunGenerated(state, EChartKind::kBuilder);
}
BENCHMARK(BM_EndToEnd)
    ->Arg(1000)
    ->Arg(kGrowthFrom)
    ->Arg(kGrowthTo)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_EndToEndRealistic(benchmark::State& state)
{
    RunGenerated(state, EChartKind::kRealistic);
}
BENCHMARK(BM_EndToEndRealistic)
    ->Arg(1000)
    ->Arg(kGrowthFrom)
    ->Arg(kGrowthTo)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

void qvbench::RegisterChartFileBenchmarks()
{
    const QString path = ChartFileArgument();
    if (path.isEmpty()) {
        return;
    }
    benchmark::RegisterBenchmark(
        "BM_EndToEndFile", [path](benchmark::State& state) { RunEndToEnd(state, path, QString()); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterChartParseBenchmark(path);
}

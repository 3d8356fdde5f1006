// The scene's spatial index: a whole load of a chart-like scene (boxes in rows, two line
// segments per box) at 10,000 and 100,000 boxes, loaded again into the same index as every
// layout pass does; then view-sized queries and point queries in walk order; then moves one by
// one, as routing a chart's auxiliary lines makes them between two loads.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "scene/CQVElement.h"
#include "scene/ElementKind.h"
#include "scene/SceneIndex.h"

namespace {

using namespace ywx;

constexpr double kWidth = 1.5;
constexpr double kHeight = 0.75;
constexpr int kPerRow = 400;

class CPlainElement final : public CQVElement {
public:
    explicit CPlainElement(int kind) : CQVElement(nullptr), m_kind(kind) {}
    int GetKind() const override { return m_kind; }
    CDRect& GetRect(CDRect& rect) const override { return rect; }

private:
    int m_kind;
};

struct SScene {
    std::vector<std::unique_ptr<CPlainElement>> elements;
    std::vector<CSceneIndex::SItem> items;
    CDRect bounds;
};

// Boxes in rows with a vertical and a horizontal segment each, in a walk-like order.
const SScene& Scene(int boxes)
{
    static std::vector<std::unique_ptr<SScene>> scenes;
    for (const auto& scene : scenes) {
        if (scene->elements.size() == static_cast<size_t>(boxes) * 3) {
            return *scene;
        }
    }
    auto scene = std::make_unique<SScene>();
    for (int i = 0; i < boxes; ++i) {
        const double x = (i % kPerRow) * (kWidth + 0.25);
        const double y = (i / kPerRow) * (kHeight + 0.5);
        const CDRect box(x, y, x + kWidth, y + kHeight);
        const CDRect down(x + kWidth / 2, y + kHeight, x + kWidth / 2 + 0.01, y + kHeight + 0.25);
        const CDRect across(x, y + kHeight + 0.25, x + kWidth + 0.25, y + kHeight + 0.26);
        for (const auto& [kind, rect] :
             {std::pair{int(ekBox), box}, {int(ekConnector), down}, {int(ekConnector), across}}) {
            scene->elements.push_back(std::make_unique<CPlainElement>(kind));
            scene->items.push_back({scene->elements.back().get(), rect});
            scene->bounds.UnionWith(rect);
        }
    }
    scenes.push_back(std::move(scene));
    return *scenes.back();
}

void BM_SceneIndexLoad(benchmark::State& state)
{
    const SScene& scene = Scene(static_cast<int>(state.range(0)));
    CSceneIndex index;
    for (auto _ : state) {
        index.BulkLoad(scene.items);
        benchmark::DoNotOptimize(index.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.items.size()));
}
BENCHMARK(BM_SceneIndexLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SceneIndexQueries(benchmark::State& state)
{
    const SScene& scene = Scene(static_cast<int>(state.range(0)));
    CSceneIndex index;
    index.BulkLoad(scene.items);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(scene.bounds.left, scene.bounds.right);
    std::uniform_real_distribution<double> y(scene.bounds.top, scene.bounds.bottom);
    std::vector<CQVElement*> out;
    for (auto _ : state) {
        // A 1600 x 1000 pixel view at 100 %, then 100 clicks.
        const double left = x(random);
        const double top = y(random);
        index.Query({left, top, left + 16.7, top + 10.4}, ekBox | ekConnector, false, out);
        benchmark::DoNotOptimize(out.data());
        for (int i = 0; i < 100; ++i) {
            index.QueryPoint({x(random), y(random)}, 0.05, 0, true, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_SceneIndexQueries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SceneIndexMoves(benchmark::State& state)
{
    const SScene& scene = Scene(static_cast<int>(state.range(0)));
    CSceneIndex index;
    std::mt19937 random(9);
    std::uniform_int_distribution<size_t> pick(0, scene.items.size() - 1);
    for (auto _ : state) {
        state.PauseTiming();
        index.BulkLoad(scene.items);
        state.ResumeTiming();
        // As many moves as a large chart has auxiliary lines.
        for (int i = 0; i < 2500; ++i) {
            const CSceneIndex::SItem& item = scene.items[pick(random)];
            CDRect moved = item.rect;
            moved.Offset(0.5, 0.5);
            index.Update(item.element, moved);
        }
        benchmark::DoNotOptimize(index.GetCount());
    }
}
BENCHMARK(BM_SceneIndexMoves)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// The edge index of auxiliary-line routing: Build from a laid-out chart plus 1,000 crossing
// costs and 1,000 next-edge searches, at 1,000, 4,999 (the most boxes indexed one by one),
// 10,000 and 100,000 boxes. Boxes stand in rows by level, so that thousands of box sides share
// one key, with a connecting line from each box to its parent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchTreeModel.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "layout/ISegment.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CEdgeIndex.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"

namespace {

using namespace ywx;

constexpr double kWidth = 1.5;
constexpr double kHeight = 0.75;
constexpr double kGapX = 0.25;
constexpr double kGapY = 0.5;

// Places the boxes level by level in rows and joins each to its parent.
class CRowChart final : public CQVChart {
public:
    using CQVChart::CQVChart;

    void Layout(const CLayoutInfo& /*info*/) override
    {
        m_bounds = CDRect();
        if (GetRootGroupBox() == nullptr) {
            return;
        }
        std::vector<CQVGroupBox*> level{GetRootGroupBox()};
        for (int depth = 0; !level.empty(); ++depth) {
            std::vector<CQVGroupBox*> next;
            double x = 0;
            const double y = depth * (kHeight + kGapY);
            for (CQVGroupBox* element : level) {
                auto* box = dynamic_cast<CQVBox*>(element);
                if (box == nullptr) {
                    continue;
                }
                box->SetRect(x, y, x + kWidth, y + kHeight);
                m_bounds.UnionWith(CDRect(x, y, x + kWidth, y + kHeight));
                x += kWidth + kGapX;
                if (CQVGroupBox* parent = box->GetParent()) {
                    CDRect above;
                    dynamic_cast<CQVBox*>(parent)->GetRect(above, false);
                    auto* segment = dynamic_cast<CQVConnectorSegment*>(
                        box->GetConnector().CreateSegment(nullptr, 0));
                    segment->SetPoints((above.left + above.right) / 2, above.bottom,
                                       x - kWidth / 2 - kGapX, y);
                }
                for (CQVGroupBox* child : box->GetChildren()) {
                    next.push_back(child);
                }
            }
            level.swap(next);
        }
    }
    CDRect GetContentBounds(bool, bool, CDRect*) const override { return m_bounds; }

    CDRect m_bounds;
};

void BM_EdgeIndexBuildAndQueries(benchmark::State& state)
{
    const int64_t n = state.range(0);
    XPtr<qvbench::CBenchTreeModel> model = qvbench::MakeTreeModel(n);
    CRowChart chart(model.Get());
    chart.Rebuild();
    const CDRect bounds = chart.m_bounds;
    std::mt19937 random(49);
    std::uniform_real_distribution<double> xs(bounds.left, bounds.right);
    std::uniform_real_distribution<double> ys(bounds.top, bounds.bottom);
    struct SQuery {
        CDPoint p;
        CDPoint q;
    };
    std::vector<SQuery> queries(1000);
    for (size_t i = 0; i < queries.size(); ++i) {
        const CDPoint p(xs(random), ys(random));
        // Short and long segments, both ways.
        const double reach = i % 4 == 0 ? 1000.0 : 5.0;
        queries[i] = i % 2 == 0 ? SQuery{p, {std::min(p.x + reach, bounds.right), p.y}}
                                : SQuery{p, {p.x, std::min(p.y + reach, bounds.bottom)}};
    }
    const int directions[] = {CEdgeIndex::kDirectionRight, CEdgeIndex::kDirectionLeft,
                              CEdgeIndex::kDirectionUp, CEdgeIndex::kDirectionDown};
    CEdgeIndex& index = chart.GetEdgeIndex();
    int64_t checksum = 0;
    for (auto _ : state) {
        index.Build(&chart, true);
        for (const SQuery& query : queries) {
            checksum += index.CrossingCost(query.p, query.q, 1.0 / 72);
        }
        for (size_t i = 0; i < queries.size(); ++i) {
            CDPoint b;
            int weight = 0;
            if (index.FindNextEdge(queries[i].p, directions[i % 4], &b, &weight)) {
                checksum += weight;
            }
        }
        index.Clear();
    }
    benchmark::DoNotOptimize(checksum);
    state.SetComplexityN(n);
}
BENCHMARK(BM_EdgeIndexBuildAndQueries)
    ->Arg(1000)
    ->Arg(4999)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Build alone, to show it grows near-linearly with the boxes indexed.
void BM_EdgeIndexBuildOnly(benchmark::State& state)
{
    const int64_t n = state.range(0);
    XPtr<qvbench::CBenchTreeModel> model = qvbench::MakeTreeModel(n);
    CRowChart chart(model.Get());
    chart.Rebuild();
    CEdgeIndex& index = chart.GetEdgeIndex();
    for (auto _ : state) {
        index.Build(&chart, true);
        // The first read makes the query structure.
        benchmark::DoNotOptimize(index.CrossingCost({0, 0}, {1, 0}, 0));
        index.Clear();
    }
}
BENCHMARK(BM_EdgeIndexBuildOnly)
    ->Arg(1000)
    ->Arg(4999)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The queries alone on a built index, to show they stay nearly flat as the chart grows.
void BM_EdgeIndexQueriesOnly(benchmark::State& state)
{
    const int64_t n = state.range(0);
    XPtr<qvbench::CBenchTreeModel> model = qvbench::MakeTreeModel(n);
    CRowChart chart(model.Get());
    chart.Rebuild();
    const CDRect bounds = chart.m_bounds;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> xs(bounds.left, bounds.right);
    std::uniform_real_distribution<double> ys(bounds.top, bounds.bottom);
    CEdgeIndex& index = chart.GetEdgeIndex();
    index.Build(&chart, true);
    // The first read makes the query structure; the loop times the reads alone.
    int64_t checksum = index.CrossingCost({0, 0}, {1, 0}, 0);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const CDPoint p(xs(random), ys(random));
            checksum += index.CrossingCost(p, {bounds.right, p.y}, 0);
            CDPoint b;
            index.FindNextEdge(p, CEdgeIndex::kDirectionDown, &b, nullptr);
        }
    }
    index.Clear();
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_EdgeIndexQueriesOnly)
    ->Arg(1000)
    ->Arg(4999)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The tree layout of charts arranged in one column, box lists and assistant groups, end to end
// (build the maker tree, arrange, connect, place, free), at 1,000 / 10,000 / 100,000 boxes: one
// column holds a tenth of the boxes, the rest is a tree whose branches cycle through the
// one-column, box-list and tree arrangements, every seventh box with an assistants' group.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/layout/FakeOutline.h"
#include "layout/makers/CLayoutMaker.h"

using qvtest::CFakeContour;
using qvtest::CFakeOutline;

namespace {

struct CBenchChart {
    std::unique_ptr<CFakeContour> root;
    std::vector<CFakeContour*> boxes;

    ~CBenchChart()
    {
        for (size_t i = boxes.size(); i-- > 1;) {
            boxes[i]->children.clear();
        }
    }
};

// columnCode: the arrangement of the long column (an assistant code makes it the root's
// assistants' group).
std::unique_ptr<CBenchChart> BuildChart(int count, int columnCode)
{
    auto chart = std::make_unique<CBenchChart>();
    chart->root = std::make_unique<CFakeContour>(1.5, 0.5);
    CFakeContour* root = chart->root.get();
    root->spacing.topSpacing = 0.1;
    root->spacing.bottomSpacing = 0.1;
    root->spacing.horizSpacing = 0.2;
    root->spacing.vertSpacing = 0.1;
    root->spacing.grpDistance = 0.2;
    root->groupFrameThickness = 2.0 / 144;
    chart->boxes.push_back(root);
    const bool assistants = (columnCode & 0x1F) == 21;
    CFakeContour* column = root->Add(assistants ? 0.0 : 1.0, assistants ? 0.0 : 0.5);
    column->group = assistants;
    column->code = columnCode;
    chart->boxes.push_back(column);
    int made = 2;
    for (; made < count / 10; ++made) {
        chart->boxes.push_back(column->Add(made % 2 == 0 ? 1.0 : 1.4, 0.5));
    }
    const int codes[] = {10, 13, 16, 18, 0, 11, 19, 23, 14};
    const int assistantCodes[] = {21, 53, 85, 117, 149, 181, 213, 245};
    std::vector<CFakeContour*> open{root};
    size_t next = 0;
    int branch = 0;
    while (made < count && next < open.size()) {
        CFakeContour* parent = open[next++];
        parent->code = parent == root ? 0 : codes[branch % 9];
        if (branch % 7 == 3 && made + 3 <= count) {
            CFakeContour* group = parent->Add(0, 0);
            group->group = true;
            group->code = assistantCodes[branch % 8];
            chart->boxes.push_back(group);
            for (int i = 0; i < 2; ++i) {
                chart->boxes.push_back(group->Add(1.0, 0.5));
            }
            made += 3;
        }
        ++branch;
        for (int i = 0; i < 5 && made < count; ++i, ++made) {
            CFakeContour* c = parent->Add(i % 2 == 0 ? 1.0 : 1.6, 0.5);
            chart->boxes.push_back(c);
            open.push_back(c);
        }
    }
    return chart;
}

void BM_Arrangements(benchmark::State& state, int columnCode)
{
    const int count = int(state.range(0));
    auto chart = BuildChart(count, columnCode);
    CFakeOutline outline;
    outline.root = chart->root.get();
    // One run before timing: the first run of a size pays the page faults of its pool.
    nsLayout::RunLayout(&outline, true, nullptr).reset();
    for (CFakeContour* b : chart->boxes) {
        b->segments.clear();
    }
    for (auto _ : state) {
        std::unique_ptr<nsLayout::CLayoutMaker> maker =
            nsLayout::RunLayout(&outline, true, nullptr);
        benchmark::DoNotOptimize(maker.get());
        maker->ReleasePass();
        maker.reset();
        state.PauseTiming();
        for (CFakeContour* b : chart->boxes) {
            b->segments.clear();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(int64_t(chart->boxes.size()));
}

// The column's arrangement: one column, box list, superior box, and the root's assistants in one
// column, in a box list and in two columns.
#define QV_COLUMN_BENCH(name, code)                \
    BENCHMARK_CAPTURE(BM_Arrangements, name, code) \
        ->RangeMultiplier(10)                      \
        ->Range(1000, 100000)                      \
        ->Unit(benchmark::kMillisecond)            \
        ->Complexity(benchmark::oN)
QV_COLUMN_BENCH(one_column, 10);
QV_COLUMN_BENCH(box_list, 16);
QV_COLUMN_BENCH(superior_box, 19);
QV_COLUMN_BENCH(assistants_one_column, 53);
QV_COLUMN_BENCH(assistants_box_list, 117);
QV_COLUMN_BENCH(assistants_two_columns, 85);

}  // namespace

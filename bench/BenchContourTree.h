#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../tests/layout/FakeOutline.h"
#include "layout/makers/CLayoutMaker.h"

namespace qvbench {

// A tree of fake contours for the layout benchmarks: the root and every box, root first.
struct CBenchContourTree {
    std::unique_ptr<qvtest::CFakeContour> root;
    std::vector<qvtest::CFakeContour*> boxes;

    // Taken apart from the bottom: the boxes' own destructors would nest as deep as the tree.
    ~CBenchContourTree()
    {
        for (size_t i = boxes.size(); i-- > 1;) {
            boxes[i]->children.clear();
        }
    }

    // Drops the segments a layout left on the boxes, so that the next run starts clean.
    void ClearSegments()
    {
        for (qvtest::CFakeContour* b : boxes) {
            b->segments.clear();
        }
    }

    // Times the layout of the outline over this tree, each run on boxes cleared of the last
    // one's segments; the clearing is not timed.
    void TimeLayouts(benchmark::State& state, qvtest::CFakeOutline& outline)
    {
        for (auto _ : state) {
            std::unique_ptr<nsLayout::CLayoutMaker> maker =
                nsLayout::RunLayout(&outline, true, nullptr);
            benchmark::DoNotOptimize(maker.get());
            maker->ReleasePass();
            maker.reset();
            state.PauseTiming();
            ClearSegments();
            state.ResumeTiming();
        }
        state.SetComplexityN(int64_t(boxes.size()));
    }
};

}  // namespace qvbench

#pragma once

#include <cstddef>
#include <vector>

namespace ywx {

class CLayoutInfo;
class CQVBox;

// The first measure pass of a layout measures every box in walk order, and a box of automatic
// width is widened to the widest box met so far at its level or below: the walk's order shows
// in the result. On a large chart, given threads (SetMeasureThreads), the pass measures the
// boxes on them first, a stretch of the walk at a time, each at the width its level is expected
// to have when the walk reaches it (its width at the start of the stretch, then, for the boxes
// that a wider box before them in the stretch widened, that box's), and then walks them in
// order on the calling thread: a box measured at the width the walk gives it is only noted in
// its level, and a box measured at another width is put back as it was and measured again
// there. Every box comes out as the walk alone would make it. The threads stay for the level pass
// (WidenBoxesInOrder), which arranges each box again on the thread that arranged it and so finds
// its texts measured.
//
// Measures the boxes in that order with the request, as box->Measure(info) one after another.
void MeasureBoxesInOrder(const std::vector<CQVBox*>& boxes, CLayoutInfo* info);
// Makes the room the next first measure pass of about that many boxes keeps its entries in,
// and has its pages made present on another core while the layout's earlier passes run: a
// large chart's pass would otherwise clear tens of megabytes of fresh pages on the layout's
// thread. The room goes with that pass, whether it measures ahead or not.
void PrepareMeasureAhead(size_t boxes);

// Gives the boxes the widths of their levels (box->SetWidth(widths[i], info) one after
// another in order), on the threads the first measure pass started when it started any: each
// box is arranged again at its width alone, and what it does to the request is done to the
// request in order. The threads end.
void WidenBoxesInOrder(const std::vector<CQVBox*>& boxes, const std::vector<double>& widths,
                       CLayoutInfo* info);

// Ends the threads a layout's first measure pass started for its level pass, if they are still
// there (when the layout ends).
void EndMeasureTeam();

// Threads the pass measures on at most, the calling one included (up to 8): 0 (the default)
// as many as the environment variable QV_LAYOUT_THREADS gives, else one a processor; 1
// measures on the calling thread alone.
void SetMeasureThreads(int threads);
// The threads a pass would measure on now, the calling one included, as set above.
int MeasureThreadCount();

// Charts with fewer boxes are measured on the calling thread alone.
constexpr size_t kLeastBoxesMeasuredAhead = 1000;

// What the last pass did (for tests and benchmarks).
struct SMeasureAheadCounts {
    // Threads it measured on, the calling one included.
    int threads = 1;
    // Boxes measured ahead of the walk, and those of them measured again in the walk.
    size_t measuredAhead = 0;
    size_t measuredAgain = 0;
    // Measures the threads made ahead of the walk, every round counted.
    size_t measures = 0;
    // Boxes widened to their levels on other threads.
    size_t widenedAside = 0;
};
SMeasureAheadCounts LastMeasureAheadCounts();

}  // namespace ywx

/*
 * Drives the tree layout over a CFakeContour tree and reads the outcome back from the same tree. A
 * test builds the boxes, gives them spacing, and calls RunMakers, which leaves rectangles and
 * segments stored in the contours. The remaining helpers only read those stored values, so they
 * mean something only after a run.
 */
#pragma once

// Running the tree layout over outlines built in code, and reading what it placed.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/FakeOutline.h"
#include "layout/LayoutUnits.h"
#include "layout/makers/CLayoutMaker.h"

namespace qvtest {

inline nsLayout::BranchSpacing MakerSpacing(double top, double bottom, double horiz, double vert,
                                            double group = 0.0)
{
    nsLayout::BranchSpacing s;
    s.topSpacing = top;
    s.bottomSpacing = bottom;
    s.horizSpacing = horiz;
    s.vertSpacing = vert;
    s.grpDistance = group;
    return s;
}

// Wraps the caller's tree in a temporary outline and runs the layout twice over it. The tree is
// changed in place, and only the second run's maker is returned.
inline std::unique_ptr<nsLayout::CLayoutMaker> RunMakers(CFakeContour& root, int orientation = 0,
                                                         int alignmentFlags = 0,
                                                         ywx::CDSize drillMark = {0.25, 0.25})
{
    CFakeOutline outline;
    outline.root = &root;
    outline.orientation = orientation;
    outline.alignmentFlags = alignmentFlags;
    outline.drillMark = drillMark;
    // The annotation run first, as the driver does: the boxes learn their link values.
    nsLayout::RunLayout(&outline, false, nullptr);
    return nsLayout::RunLayout(&outline, true, nullptr);
}

struct CBox {
    double l, t, r, b;
};

inline CBox BoxOf(const CFakeContour* c)
{
    return {c->rect[0], c->rect[1], c->rect[2], c->rect[3]};
}

inline void ExpectSegmentAt(const CFakeSegment* s, double x1, double y1, double x2, double y2)
{
    // A fatal assertion leaves only this function, which protects the reads below from a null
    // segment; the calling test carries on.
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->x1, x1, 1e-9);
    EXPECT_NEAR(s->y1, y1, 1e-9);
    EXPECT_NEAR(s->x2, x2, 1e-9);
    EXPECT_NEAR(s->y2, y2, 1e-9);
}

// Every box (not group) of the tree, depth first.
inline void CollectBoxes(CFakeContour* c, std::vector<CFakeContour*>& out)
{
    // An explicit stack replaces recursion, so a deep tree does not use up the call stack. Results
    // are appended to out without clearing it.
    std::vector<CFakeContour*> stack{c};
    while (!stack.empty()) {
        CFakeContour* top = stack.back();
        stack.pop_back();
        if (!top->group) {
            out.push_back(top);
        }
        // Pushed last to first so that the first child is popped first. Children of a group are
        // still visited, though the group itself is left out.
        for (auto it = top->children.rbegin(); it != top->children.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
}

// Boxes that overlap by more than rounding; empty when none do.
inline std::vector<std::pair<CFakeContour*, CFakeContour*>> Overlaps(CFakeContour& root)
{
    std::vector<CFakeContour*> boxes;
    CollectBoxes(&root, boxes);
    std::vector<std::pair<CFakeContour*, CFakeContour*>> out;
    const double eps = 1e-6;
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const CBox a = BoxOf(boxes[i]);
            const CBox b = BoxOf(boxes[j]);
            // Both axes must overlap by more than eps. Boxes spanning 0 to 1 and 1 to 2 only
            // touch: 1 < 0.999999 is false, so the pair is not reported.
            if (a.l < b.r - eps && b.l < a.r - eps && a.t < b.b - eps && b.t < a.b - eps) {
                out.emplace_back(boxes[i], boxes[j]);
            }
        }
    }
    return out;
}

}  // namespace qvtest

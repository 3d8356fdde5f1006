#pragma once

// Helpers of the arrangement tests: running the layout over outlines built in code, reading box
// rectangles and segments, and the checks every generated branch must pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "layout/FakeOutline.h"
#include "layout/LayoutUnits.h"
#include "layout/makers/CLayoutMaker.h"

namespace qvtest {

inline nsLayout::BranchSpacing MakeSpacing(double top, double bottom, double horiz, double vert,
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

// One run of the layout (full: the arranging run, else the annotation run alone).
inline std::unique_ptr<nsLayout::CLayoutMaker> RunOutline(CFakeContour& root, int orientation = 0,
                                                          bool full = true, int alignment = 0,
                                                          ywx::CDSize drillMark = {0.25, 0.25})
{
    CFakeOutline outline;
    outline.root = &root;
    outline.orientation = orientation;
    outline.alignmentFlags = alignment;
    outline.drillMark = drillMark;
    return nsLayout::RunLayout(&outline, full, nullptr);
}

// The annotation run first, as the driver does (the boxes learn their link values), then the
// arranging run.
inline std::unique_ptr<nsLayout::CLayoutMaker> RunMakers(CFakeContour& root, int orientation = 0,
                                                         int alignment = 0,
                                                         ywx::CDSize drillMark = {0.25, 0.25})
{
    RunOutline(root, orientation, false, alignment, drillMark);
    return RunOutline(root, orientation, true, alignment, drillMark);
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
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->x1, x1, 1e-9);
    EXPECT_NEAR(s->y1, y1, 1e-9);
    EXPECT_NEAR(s->x2, x2, 1e-9);
    EXPECT_NEAR(s->y2, y2, 1e-9);
}

struct CUnitRect {
    nsLayout::LUnit l, t, r, b;
};

inline CUnitRect UnitRect(const CFakeContour* c)
{
    using nsLayout::RoundTimes144;
    return {RoundTimes144(c->rect[0]), RoundTimes144(c->rect[1]), RoundTimes144(c->rect[2]),
            RoundTimes144(c->rect[3])};
}

// Every box of the tree (groups left out), parents before children.
inline std::vector<CFakeContour*> AllBoxes(CFakeContour& root)
{
    std::vector<CFakeContour*> all{&root};
    for (size_t i = 0; i < all.size(); ++i) {
        for (const auto& c : all[i]->children) {
            all.push_back(c.get());
        }
    }
    std::erase_if(all, [](const CFakeContour* c) { return c->group; });
    return all;
}

// Boxes that overlap by more than rounding; empty when none do. Sorted by left edge, each box is
// compared only with those that start before it ends along x.
inline std::vector<std::pair<CFakeContour*, CFakeContour*>> Overlaps(CFakeContour& root)
{
    std::vector<CFakeContour*> boxes = AllBoxes(root);
    std::sort(boxes.begin(), boxes.end(),
              [](const CFakeContour* a, const CFakeContour* b) { return a->rect[0] < b->rect[0]; });
    std::vector<std::pair<CFakeContour*, CFakeContour*>> out;
    const double eps = 1e-6;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const CBox a = BoxOf(boxes[i]);
        for (size_t j = i + 1; j < boxes.size() && boxes[j]->rect[0] < a.r - eps; ++j) {
            const CBox b = BoxOf(boxes[j]);
            if (b.l < a.r - eps && a.l < b.r - eps && a.t < b.b - eps && b.t < a.b - eps) {
                out.emplace_back(boxes[i], boxes[j]);
            }
        }
    }
    return out;
}

inline void ExpectNoOverlap(CFakeContour& root)
{
    const auto overlaps = Overlaps(root);
    for (const auto& [a, b] : overlaps) {
        ADD_FAILURE() << "boxes at (" << a->rect[0] << ", " << a->rect[1] << ") and (" << b->rect[0]
                      << ", " << b->rect[1] << ") overlap";
    }
}

// The rows of a top-down branch whose rows line up by their tops: each child's row index and
// its column (its place among the distinct left edges of the children, left to right).
struct CGridPlaces {
    std::vector<int> row;
    std::vector<int> column;
};

inline CGridPlaces GridPlaces(const CFakeContour& parent)
{
    std::map<nsLayout::LUnit, int> tops;
    std::map<nsLayout::LUnit, int> lefts;
    for (const auto& c : parent.children) {
        tops[UnitRect(c.get()).t] = 0;
        lefts[UnitRect(c.get()).l] = 0;
    }
    int k = 0;
    for (auto& [y, i] : tops) {
        i = k++;
    }
    k = 0;
    for (auto& [x, i] : lefts) {
        i = k++;
    }
    CGridPlaces out;
    for (const auto& c : parent.children) {
        out.row.push_back(tops[UnitRect(c.get()).t]);
        out.column.push_back(lefts[UnitRect(c.get()).l]);
    }
    return out;
}

// A parent with count leaf children of one size and the given spacing.
inline std::unique_ptr<CFakeContour> Fan(int code, int count, double w = 1.0, double h = 0.5)
{
    auto root = std::make_unique<CFakeContour>(2.0, 1.0);
    root->spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
    root->code = code;
    for (int i = 0; i < count; ++i) {
        root->Add(w, h);
    }
    return root;
}

}  // namespace qvtest
